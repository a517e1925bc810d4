#pragma once
// LxEasingCurve: maps the linear progress of an animation to the eased progress. Types:
//   0 linear (t), 1 quadratic in (t^2), 2 quadratic out (-t(t - 2)),
//   3 quadratic in and out (u = 2t: u^2/2 below 1, else -((u - 1)(u - 3) - 1)/2),
//   4 quadratic out and in (-(2t)(2t - 2)/2 below 0.5, else (2t - 1)^2/2 + 1/2);
// any other type is linear. A new curve has type 0.

class LxEasingCurve {
public:
    using Function = double (*)(double);

    LxEasingCurve(int type = 0) { setType(type); }

    void setType(int type);
    int type() const { return m_type; }
    // t is clamped to [0, 1] first.
    double valueForProgress(double t) const;

    bool operator==(const LxEasingCurve& o) const { return m_type == o.m_type; }
    bool operator!=(const LxEasingCurve& o) const { return !(*this == o); }

private:
    int m_type = 0;
    Function m_function = nullptr;
};

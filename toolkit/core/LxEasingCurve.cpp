/*
 * Easing functions chosen by index and evaluated on progress clamped to [0, 1].
 */
#include "LxEasingCurve.h"

namespace {

double linear(double t)
{
    return t;
}

double inQuad(double t)
{
    return t * t;
}

double outQuad(double t)
{
    return -t * (t - 2.0);
}

double inOutQuad(double t)
{
    const double u = t * 2.0;
    if (u < 1.0)
        return u * u / 2.0;
    // Example: t = 0.75 gives u = 1.5 and a value of 0.875; both halves give 0.5 at t = 0.5.
    return -((u - 1.0) * (u - 3.0) - 1.0) / 2.0;
}

double outInQuad(double t)
{
    if (t < 0.5)
        return outQuad(t * 2.0) / 2.0;
    return inQuad(t * 2.0 - 1.0) / 2.0 + 0.5;
}

}  // namespace

void LxEasingCurve::setType(int type)
{
    // The table order fixes the type numbers; an index outside it falls back to linear, while
    // m_type keeps the value given.
    static const Function functions[] = {linear, inQuad, outQuad, inOutQuad, outInQuad};
    m_type = type;
    m_function = type >= 0 && type < static_cast<int>(sizeof(functions) / sizeof(functions[0])) ? functions[type]
                                                                                                 : linear;
}

double LxEasingCurve::valueForProgress(double t) const
{
    if (t < 0.0)
        t = 0.0;
    else if (t > 1.0)
        t = 1.0;
    return m_function(t);
}

#pragma once
// Value types of the toolkit's geometry: integer rectangles with inclusive corners (LxRect),
// rectangles, points and sizes of doubles (LxRectF, LxPointF, LxSizeF), and the rounding of
// doubles to pixels (nearest integer, halves towards positive infinity).

#include <cmath>

inline int lxRound(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

constexpr double kLxEpsilon = 1e-9;

inline bool lxFuzzyEqual(double a, double b)
{
    return std::fabs(a - b) < kLxEpsilon;
}

struct LxPointF {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const LxPointF& o) const { return lxFuzzyEqual(x, o.x) && lxFuzzyEqual(y, o.y); }
    bool operator!=(const LxPointF& o) const { return !(*this == o); }
};

struct LxPoint {
    int x = 0;
    int y = 0;
    bool operator==(const LxPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const LxPoint& o) const { return !(*this == o); }
};

struct LxSizeF {
    double width = 0.0;
    double height = 0.0;
};

// (left, top, right, bottom), right and bottom inclusive; the null rectangle is (0, 0, -1, -1).
struct LxRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    static LxRect fromSize(int x, int y, int width, int height) { return {x, y, x + width - 1, y + height - 1}; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool isNull() const { return left == 0 && top == 0 && right == -1 && bottom == -1; }
    bool isEmpty() const { return right < left || bottom < top; }
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    // Holds every pixel of o (an empty o is held by any non-empty rectangle).
    bool contains(const LxRect& o) const
    {
        return !isEmpty() && (o.isEmpty() || (o.left >= left && o.right <= right && o.top >= top && o.bottom <= bottom));
    }
    bool intersects(const LxRect& o) const
    {
        return !isEmpty() && !o.isEmpty() && left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
    // The common part; null when the two do not meet.
    LxRect intersected(const LxRect& o) const
    {
        if (!intersects(o))
            return LxRect();
        return {left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
                bottom < o.bottom ? bottom : o.bottom};
    }
    // The smallest rectangle holding both; an empty operand is ignored.
    LxRect united(const LxRect& o) const
    {
        if (o.isEmpty())
            return *this;
        if (isEmpty())
            return o;
        return {left < o.left ? left : o.left, top < o.top ? top : o.top, right > o.right ? right : o.right,
                bottom > o.bottom ? bottom : o.bottom};
    }
    bool operator==(const LxRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const LxRect& o) const { return !(*this == o); }
};

// (x, y, width, height) in doubles.
struct LxRectF {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool isEmpty() const { return width <= kLxEpsilon || height <= kLxEpsilon; }
    LxRectF translated(double dx, double dy) const { return {x + dx, y + dy, width, height}; }
    bool contains(const LxPointF& p) const { return p.x >= x && p.x < right() && p.y >= y && p.y < bottom(); }
    bool contains(const LxRectF& o) const
    {
        return !isEmpty() && o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom();
    }
    bool intersects(const LxRectF& o) const
    {
        return !isEmpty() && !o.isEmpty() && x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
    // The common part; (0, 0, 0, 0) when the two do not meet.
    LxRectF intersected(const LxRectF& o) const
    {
        if (!intersects(o))
            return LxRectF();
        const double l = x > o.x ? x : o.x;
        const double t = y > o.y ? y : o.y;
        const double r = right() < o.right() ? right() : o.right();
        const double b = bottom() < o.bottom() ? bottom() : o.bottom();
        return {l, t, r - l, b - t};
    }
    // The smallest integer rectangle (inclusive corners) holding every pixel the rectangle touches.
    LxRect toAlignedRect() const
    {
        const int l = static_cast<int>(std::floor(x)), t = static_cast<int>(std::floor(y));
        const int r = static_cast<int>(std::ceil(right())), b = static_cast<int>(std::ceil(bottom()));
        return {l, t, r - 1, b - 1};
    }
    // Rounded to pixels: inclusive corners of the rounded position and size.
    LxRect toRect() const { return LxRect::fromSize(lxRound(x), lxRound(y), lxRound(width), lxRound(height)); }
    // The smallest rectangle holding both; an empty operand is ignored.
    LxRectF united(const LxRectF& o) const
    {
        if (o.isEmpty())
            return *this;
        if (isEmpty())
            return o;
        const double l = x < o.x ? x : o.x;
        const double t = y < o.y ? y : o.y;
        const double r = right() > o.right() ? right() : o.right();
        const double b = bottom() > o.bottom() ? bottom() : o.bottom();
        return {l, t, r - l, b - t};
    }
    bool operator==(const LxRectF& o) const
    {
        return lxFuzzyEqual(x, o.x) && lxFuzzyEqual(y, o.y) && lxFuzzyEqual(width, o.width)
               && lxFuzzyEqual(height, o.height);
    }
    bool operator!=(const LxRectF& o) const { return !(*this == o); }
};

// Colour as red, green, blue, alpha bytes; argb() is the GDI+ value.
struct LxColor {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    unsigned char a = 255;

    unsigned argb() const
    {
        return (static_cast<unsigned>(a) << 24) | (static_cast<unsigned>(r) << 16)
               | (static_cast<unsigned>(g) << 8) | b;
    }
    bool operator==(const LxColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const LxColor& o) const { return !(*this == o); }
};

#pragma once
// LxRegion: an owned GDI+ clip region, built from a rounded rectangle (inclusive corners plus the
// corner ellipse size). Copies clone the region; a region that could not be made is null.

#include "LxGdiplus.h"
#include "LxGeometry.h"

class LxRegion {
public:
    LxRegion() = default;
    LxRegion(const LxRect& rect, int ellipseWidth, int ellipseHeight);
    LxRegion(const LxRegion& other);
    LxRegion& operator=(const LxRegion& other);
    LxRegion(LxRegion&&) noexcept = default;
    LxRegion& operator=(LxRegion&&) noexcept = default;

    bool isNull() const { return !m_region; }
    // Multiplies every coordinate by the factor (a region built in device pixels, given to an
    // item that a view scales, divides by the view's scale: it lands on whole pixels again).
    void scale(double factor);
    Gdiplus::GpRegion* get() const { return m_region.get(); }

private:
    LxGpRegion m_region;
};

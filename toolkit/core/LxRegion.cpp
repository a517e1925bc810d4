/*
 * Owns a GDI+ region made from a GDI rounded-rectangle region; copies clone it, and a failing GDI
 * or GDI+ step leaves it null, which scale ignores.
 */
#include "LxRegion.h"

using namespace Gdiplus;

LxRegion::LxRegion(const LxRect& rect, int ellipseWidth, int ellipseHeight)
{
    UniqueRegionHandle hrgn(
        CreateRoundRectRgn(rect.left, rect.top, rect.right + 2, rect.bottom + 2, ellipseWidth, ellipseHeight));
    // hrgn frees the GDI handle on leaving; GDI+ builds its own region from it here.
    if (hrgn && LxGdip::GdipCreateRegionHrgn(hrgn.get(), m_region.put()) != Ok)
        m_region.reset();
}

void LxRegion::scale(double factor)
{
    LxGpMatrix matrix;
    const auto f = static_cast<Gdiplus::REAL>(factor);
    if (m_region && LxGdip::GdipCreateMatrix2(f, 0, 0, f, 0, 0, matrix.put()) == Gdiplus::Ok)
        LxGdip::GdipTransformRegion(m_region.get(), matrix.get());
}

LxRegion::LxRegion(const LxRegion& other)
{
    if (other.m_region && LxGdip::GdipCloneRegion(other.m_region.get(), m_region.put()) != Ok)
        m_region.reset();
}

LxRegion& LxRegion::operator=(const LxRegion& other)
{
    // The clone is made in a temporary and moved in, so a failed clone nulls this object.
    if (this != &other)
        *this = LxRegion(other);
    return *this;
}

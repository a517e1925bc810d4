/*
 * Keeps the process-wide default family and size, creates GDI+ fonts with a sans-serif fallback,
 * caches one GDI+ font per family, style and size, and measures text through one lazily made
 * memory DC and graphics. Measuring scales the font by the layout scale, asks GDI+ for the box and
 * divides the box by the scale again, so results are in 96-DPI units. clearFontCache releases both
 * the font cache and the measuring graphics, and it must run before GDI+ shuts down.
 */
#include "LxFont.h"

#include <cwchar>

#include <cmath>

using namespace Gdiplus;

namespace {

// The defaults read by the constructors and changed by the static setters; a function-local
// static, so it exists before the first font is made.
struct DefaultFont {
    LxString family = L"SimSun";
    double size = 14.0;
};

DefaultFont& defaults()
{
    static DefaultFont value;
    return value;
}

// The generic sans-serif family, looked up once and owned by GDI+.
GpFontFamily* sansSerif()
{
    // Stays null while the lookup fails, so the next call tries again.
    static GpFontFamily* family = nullptr;
    if (!family)
        LxGdip::GdipGetGenericFontFamilySansSerif(&family);
    return family;
}

LxGpFontFamily familyByName(const LxString& name)
{
    LxGpFontFamily family;
    // On failure the wrapper is reset, so callers can test it for emptiness.
    if (LxGdip::GdipCreateFontFamilyFromName(name.c_str(), nullptr, family.put()) != Ok)
        family.reset();
    return family;
}

// One memory DC and GDI+ graphics for every measurement, made on first use and released with the
// font cache, before GDI+ shuts down.
struct Measurer {
    UniqueMemoryDc dc;
    LxGpGraphics graphics;
};

Measurer& measurer()
{
    static auto* value = new Measurer();  // emptied before GDI+ shuts down
    return *value;
}

GpGraphics* measuringGraphics()
{
    Measurer& m = measurer();
    // The DC is kept when graphics creation fails, so a later call retries only the graphics; a
    // null result makes measure return an empty box.
    if (!m.graphics) {
        if (!m.dc)
            m.dc.reset(CreateCompatibleDC(nullptr));
        if (!m.dc || LxGdip::GdipCreateFromHDC(m.dc.get(), m.graphics.put()) != Ok) {
            m.graphics.reset();
            return nullptr;
        }
        lxApplyRenderingSettings(m.graphics.get());
    }
    return m.graphics.get();
}

double g_layoutScale = 1.0;

// With a scale of 1.5, a 14 px font is measured at 21 px and a box 30 wide comes back 20 wide; a
// width of 0 is passed to GDI+ as a layout width of 0.
LxRectF measure(const LxString& text, const LxFont& font, int flags, double width)
{
    const double scale = g_layoutScale;
    LxFont scaled = font;
    if (scale != 1.0)
        scaled.setSize(font.size() * scale);
    GpGraphics* graphics = measuringGraphics();
    GpFont* gpFont = LxFont::sharedGdipFont(scaled);
    LxGpStringFormat format = lxStringFormat(flags);
    // Any missing GDI+ object gives the empty rectangle (0, 0, 0, 0).
    if (!graphics || !gpFont || !format)
        return {};
    RectF layout(0.0f, 0.0f, static_cast<REAL>(width * scale), 0.0f);
    RectF box(0.0f, 0.0f, 0.0f, 0.0f);
    LxGdip::GdipMeasureString(graphics, text.c_str(), static_cast<INT>(text.size()), gpFont, &layout, format.get(),
                              &box, nullptr, nullptr);
    if (scale == 1.0)
        return {box.X, box.Y, box.Width, box.Height};
    return {box.X / scale, box.Y / scale, box.Width / scale, box.Height / scale};
}

}  // namespace

LxFont::LxFont() : m_family(defaults().family), m_size(defaults().size) {}

LxFont::LxFont(const LxString& family) : m_family(family), m_size(defaults().size) {}

LxFont::LxFont(const LxString& family, double size, int style, LxColor color)
    : m_family(family), m_style(style), m_size(size), m_color(color)
{
}

LxFont LxFont::defaultFont()
{
    return LxFont();
}

void LxFont::setDefaultFontFamily(const LxString& family)
{
    defaults().family = family;
}

void LxFont::setDefaultFontSize(double px)
{
    defaults().size = px;
}

bool LxFont::adoptDefaultFont(const LxString& family, double px)
{
    // The test uses the current default size and style, not px.
    if (!fontExists(LxFont(family)))
        return false;
    setDefaultFontFamily(family);
    setDefaultFontSize(px);
    return true;
}

bool LxFont::fontExists(const LxFont& font)
{
    LxGpFontFamily family = familyByName(font.family());
    if (!family)
        return false;
    LxGpFont gpFont;
    return LxGdip::GdipCreateFont(family.get(), static_cast<REAL>(font.size()), font.style(), UnitPixel,
                                  gpFont.put())
               == Ok
           && gpFont;
}

LxGpFont LxFont::createGdipFont(const LxFont& font)
{
    LxGpFontFamily named = familyByName(font.family());
    GpFontFamily* family = named ? named.get() : sansSerif();
    LxGpFont gpFont;
    const REAL size = static_cast<REAL>(font.size());
    // A family that exists but cannot make a font in this style also falls through to sans-serif.
    if (family && LxGdip::GdipCreateFont(family, size, font.style(), UnitPixel, gpFont.put()) == Ok && gpFont)
        return gpFont;
    if (sansSerif() && LxGdip::GdipCreateFont(sansSerif(), size, font.style(), UnitPixel, gpFont.put()) == Ok)
        return gpFont;
    return LxGpFont();
}

namespace {

LxMap<LxString, Gdiplus::GpFont*>& fontCache()
{
    static auto* cache = new LxMap<LxString, Gdiplus::GpFont*>();  // emptied before GDI+ shuts down
    return *cache;
}

}  // namespace

Gdiplus::GpFont* LxFont::sharedGdipFont(const LxFont& font)
{
    wchar_t suffix[64];
    // The key is family, style and size to four decimals, e.g. family|1|14.0000; colour is not
    // part of it, so fonts that differ only in colour share one GDI+ font.
    swprintf(suffix, 64, L"|%d|%.4f", font.style(), font.size());
    LxString key = font.family();
    key += suffix;
    if (Gdiplus::GpFont* cached = fontCache().value(key, nullptr))
        return cached;
    LxGpFont created = createGdipFont(font);
    if (!created)
        return nullptr;
    // The cache owns the font from here on; clearFontCache deletes it.
    Gdiplus::GpFont* raw = created.release();
    fontCache().insert(key, raw);
    return raw;
}

void LxFont::clearFontCache()
{
    // The graphics go before the DC they were made from.
    measurer().graphics.reset();
    measurer().dc.reset();
    for (const auto& entry : fontCache())
        LxGdip::GdipDeleteFont(entry.second);
    fontCache().clear();
}

LxString LxFont::resolvedFamilyName(const LxFont& font)
{
    LxGpFont gpFont = createGdipFont(font);
    GpFontFamily* family = nullptr;
    wchar_t name[LF_FACESIZE] = {};
    if (!gpFont || LxGdip::GdipGetFamily(gpFont.get(), &family) != Ok)
        return LxString();
    // The family given by GdipGetFamily is wrapped, so it is released on return.
    LxGpFontFamily owned(family);
    LxGdip::GdipGetFamilyName(family, name, LANG_NEUTRAL);
    return LxString(name);
}

void LxFont::setLayoutScale(double scale)
{
    // A zero or negative scale is ignored and the previous scale stays.
    if (scale > 0.0)
        g_layoutScale = scale;
}

double LxFont::layoutScale()
{
    return g_layoutScale;
}

LxRectF LxFont::measureText(const LxString& text, const LxFont& font)
{
    return measure(text, font, StringFormatFlagsMeasureTrailingSpaces, 0.0);
}

LxRectF LxFont::measureText(const LxString& text, const LxFont& font, double width)
{
    LxRectF box = measure(text, font, StringFormatFlagsMeasureTrailingSpaces | StringFormatFlagsNoClip, width);
    // Only the width is rounded up (20.3 becomes 21); position and height stay as measured.
    box.width = std::ceil(box.width);
    return box;
}

/*
 * Starts GDI+ for the lifetime of a session object and, when that object is destroyed, releases
 * cached images and fonts before shutting GDI+ down. It also sets the rendering hints that
 * graphics objects use and builds string formats from the generic default.
 */
#include "LxGdiplus.h"

#include "LxFont.h"

#include "SetupLog.h"
#include "LxImage.h"

using namespace Gdiplus;

LxGdiplusSession::LxGdiplusSession()
{
    GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    input.DebugEventCallback = nullptr;
    input.SuppressBackgroundThread = FALSE;
    input.SuppressExternalCodecs = FALSE;
    ULONG_PTR token = 0;
    const Status status = GdiplusStartup(&token, &input, nullptr);
    // Only a successful start stores the token, so the destructor shuts down only a GDI+ that was
    // started.
    if (status != Ok)
        logPrint(L"LxGdiplusSession::LxGdiplusSession, GdiplusStartup failed with status %d.", static_cast<int>(status));
    else
        m_token = token;
}

LxGdiplusSession::~LxGdiplusSession()
{
    if (!m_token)
        return;
    // Decoded images hold GDI+ bitmaps: they go before GDI+ does.
    LxImageCache::clear();
    LxFont::clearFontCache();
    GdiplusShutdown(m_token);
}

void lxApplyRenderingSettings(GpGraphics* graphics)
{
    if (!graphics)
        return;
    LxGdip::GdipSetTextRenderingHint(graphics, TextRenderingHintAntiAliasGridFit);
    LxGdip::GdipSetInterpolationMode(graphics, InterpolationModeLowQuality);
    LxGdip::GdipSetCompositingQuality(graphics, CompositingQualityHighSpeed);
}

LxGpStringFormat lxStringFormat(int extraFlags)
{
    GpStringFormat* generic = nullptr;
    LxGpStringFormat copy;
    if (LxGdip::GdipStringFormatGetGenericDefault(&generic) != Ok || !generic)
        return copy;
    // The generic format is shared, so a clone is changed instead; the extra flags are added to
    // the clone's own flags and do not replace them.
    if (LxGdip::GdipCloneStringFormat(generic, copy.put()) != Ok)
        return LxGpStringFormat();
    INT flags = 0;
    LxGdip::GdipGetStringFormatFlags(copy.get(), &flags);
    LxGdip::GdipSetStringFormatFlags(copy.get(), flags | extraFlags);
    return copy;
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "LxPainter.h"
#include "LxPixelBuffer.h"
#include "LxRegion.h"
#include "LxTransform.h"

namespace {

const LxColor kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};
const LxColor kGrey{128, 128, 128, 255}, kNone{0, 0, 0, 0};

class PainterTest : public DrawingTest {};

}  // namespace

TEST_F(PainterTest, NinePatchOf65By30DrawsCornersFullTilesAndRemainders)
{
    LxOffscreenLayer layer(80, 40);
    RecordingPainter painter(layer);
    painter.drawNinePatch(LxRect::fromSize(0, 0, 65, 30), ninePatchImage(), {10, 10, 10, 10});

    // (target x, y, w, h) <- (source x, y, w, h), in drawing order.
    const int expected[][8] = {
        {0, 0, 10, 10, 0, 0, 10, 10},    {55, 0, 10, 10, 20, 0, 10, 10},   // top corners
        {0, 20, 10, 10, 0, 20, 10, 10},  {55, 20, 10, 10, 20, 20, 10, 10}, // bottom corners
        {10, 0, 10, 10, 10, 0, 10, 10},  {10, 20, 10, 10, 10, 20, 10, 10}, // top and bottom tiles
        {20, 0, 10, 10, 10, 0, 10, 10},  {20, 20, 10, 10, 10, 20, 10, 10},
        {30, 0, 10, 10, 10, 0, 10, 10},  {30, 20, 10, 10, 10, 20, 10, 10},
        {40, 0, 10, 10, 10, 0, 10, 10},  {40, 20, 10, 10, 10, 20, 10, 10},
        {50, 0, 5, 10, 10, 0, 5, 10},    {50, 20, 5, 10, 10, 20, 5, 10},   // remainders of width 5
        {0, 10, 10, 10, 0, 10, 10, 10},  {55, 10, 10, 10, 20, 10, 10, 10}, // the one row of side tiles
    };
    ASSERT_EQ(painter.calls.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const int* e = expected[i];
        EXPECT_EQ(painter.calls[i].target, LxRect::fromSize(e[0], e[1], e[2], e[3]));
        EXPECT_EQ(painter.calls[i].source, LxRect::fromSize(e[4], e[5], e[6], e[7]));
    }
}

TEST_F(PainterTest, NinePatchCornersKeepTheirSizeAtEveryTargetSize)
{
    const struct {
        int width, height;
    } sizes[] = {{30, 30}, {65, 30}, {100, 47}, {21, 23}, {200, 120}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        LxOffscreenLayer layer(size.width + 4, size.height + 4);
        LxPainter painter(layer);
        painter.drawNinePatch(LxRect::fromSize(2, 2, size.width, size.height), ninePatchImage(), {10, 10, 10, 10});
        const int r = 2 + size.width - 1, b = 2 + size.height - 1;
        // Each corner is exactly 10 x 10 in its colour: its inner pixel is still the corner colour
        // and the next pixel inwards is an edge (or outside) pixel.
        EXPECT_TRUE(colorNear(layer.pixel(2, 2), kRed));
        EXPECT_TRUE(colorNear(layer.pixel(11, 11), kRed));
        EXPECT_TRUE(colorNear(layer.pixel(r, 2), kGreen));
        EXPECT_TRUE(colorNear(layer.pixel(r - 9, 11), kGreen));
        EXPECT_TRUE(colorNear(layer.pixel(2, b), kBlue));
        EXPECT_TRUE(colorNear(layer.pixel(11, b - 9), kBlue));
        EXPECT_TRUE(colorNear(layer.pixel(r, b), kYellow));
        EXPECT_TRUE(colorNear(layer.pixel(r - 9, b - 9), kYellow));
        if (size.width > 20) {
            EXPECT_TRUE(colorNear(layer.pixel(12, 2), kGrey));
            EXPECT_TRUE(colorNear(layer.pixel(r - 10, b), kGrey));
        }
        // Nothing outside the target, and the centre is left to the caller.
        EXPECT_TRUE(colorNear(layer.pixel(1, 1), kNone));
        EXPECT_TRUE(colorNear(layer.pixel(r + 1, b + 1), kNone));
        if (size.width > 20 && size.height > 20) {
            EXPECT_TRUE(colorNear(layer.pixel(12, 12), kNone));
        }
    }
}

TEST_F(PainterTest, NinePatchSmallerThanItsMarginsStaysInsideItsTarget)
{
    // 12 x 8 is less than the 10 + 10 margins both ways: each side shows its share of its margin
    // (6 and 6 across, 4 and 4 down) and nothing lands beside the target.
    LxOffscreenLayer layer(24, 20);
    LxPainter painter(layer);
    painter.drawNinePatch(LxRect::fromSize(6, 6, 12, 8), ninePatchImage(), {10, 10, 10, 10});
    EXPECT_TRUE(colorNear(layer.pixel(6, 6), kRed));
    EXPECT_TRUE(colorNear(layer.pixel(11, 9), kRed));
    EXPECT_TRUE(colorNear(layer.pixel(12, 6), kGreen));
    EXPECT_TRUE(colorNear(layer.pixel(17, 9), kGreen));
    EXPECT_TRUE(colorNear(layer.pixel(6, 13), kBlue));
    EXPECT_TRUE(colorNear(layer.pixel(17, 13), kYellow));
    for (int x = 0; x < 24; ++x)
        for (int y = 0; y < 20; ++y) {
            const bool inside = x >= 6 && x <= 17 && y >= 6 && y <= 13;
            if (!inside) {
                EXPECT_TRUE(colorNear(layer.pixel(x, y), kNone)) << x << ", " << y;
            }
        }
}

TEST_F(PainterTest, FillsAndOpacityScaleAlpha)
{
    LxOffscreenLayer layer(20, 10);
    LxPainter painter(layer);
    painter.fillRect({0, 0, 10, 10}, {10, 20, 30, 255});
    painter.setOpacity(0.5);
    painter.fillRect({10, 0, 10, 10}, {255, 255, 255, 255});
    EXPECT_TRUE(colorNear(layer.pixel(5, 5), {10, 20, 30, 255}));
    EXPECT_TRUE(colorNear(layer.pixel(15, 5), {255, 255, 255, 128}, 3));
}

TEST_F(PainterTest, SaveRestoreAndTransformMoveDrawing)
{
    LxOffscreenLayer layer(30, 30);
    LxPainter painter(layer);
    painter.save();
    painter.setTransform(LxTransform::fromTranslate(20, 20));
    EXPECT_EQ(painter.transform(), LxTransform::fromTranslate(20, 20));
    painter.fillRect({0, 0, 5, 5}, kRed);
    painter.restore();
    EXPECT_TRUE(painter.transform().isIdentity());
    painter.restore();  // nothing left to pop: harmless
    painter.setClipRect({0, 0, 3, 3}, 0);
    painter.fillRect({0, 0, 10, 10}, kBlue);
    EXPECT_TRUE(colorNear(layer.pixel(22, 22), kRed));
    EXPECT_TRUE(colorNear(layer.pixel(2, 2), kBlue));
    EXPECT_TRUE(colorNear(layer.pixel(5, 5), kNone));
}

TEST_F(PainterTest, LayerIsDrawnWithItsOpacity)
{
    LxOffscreenLayer source(10, 10);
    {
        LxPainter painter(source);
        painter.fillRect({0, 0, 10, 10}, kRed);
    }
    source.setOpacity(0.25);
    LxOffscreenLayer target(10, 10);
    LxPainter painter(target);
    painter.drawLayer(source);
    EXPECT_TRUE(colorNear(target.pixel(5, 5), {255, 0, 0, 64}, 3));
}

TEST_F(PainterTest, NullImagesDrawNothing)
{
    LxOffscreenLayer layer(10, 10);
    RecordingPainter painter(layer);
    const LxImage null;
    painter.drawImage(0, 0, 10, 10, null);
    painter.drawNinePatch(LxRect::fromSize(0, 0, 10, 10), null, {2, 2, 2, 2});
    EXPECT_TRUE(painter.calls.empty());
    EXPECT_EQ(paintedPixels(layer), 0);
}

TEST_F(PainterTest, PaintsIntoA32BitBackBuffer)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = -16;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap dib(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_TRUE(dib);
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    HGDIOBJ old = SelectObject(dc.get(), dib.get());
    {
        LxPainter painter(dc.get());
        ASSERT_TRUE(painter.isActive());
        painter.fillRect({4, 4, 8, 8}, {66, 147, 210, 255});
    }
    GdiFlush();
    const auto* pixels = static_cast<const unsigned*>(bits);
    EXPECT_EQ(pixels[8 * 16 + 8] & 0xFFFFFF, 0x4293D2u);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0u);
    SelectObject(dc.get(), old);
}

TEST_F(PainterTest, ClipRegionsAndTransformInverse)
{
    LxOffscreenLayer layer(20, 20);
    LxPainter painter(layer);
    const LxRegion region(LxRect{0, 0, 9, 9}, 0, 0);
    ASSERT_FALSE(region.isNull());
    const LxRegion copy = region;
    painter.setClipRegion(copy, 0);
    painter.fillRect({0, 0, 20, 20}, kRed);
    EXPECT_TRUE(colorNear(layer.pixel(5, 5), kRed));
    EXPECT_TRUE(colorNear(layer.pixel(15, 15), kNone));

    bool invertible = true;
    EXPECT_TRUE(LxTransform(0, 0, 0, 0, 3, 4).inverted(&invertible).isIdentity());
    EXPECT_FALSE(invertible);
    const LxTransform scale(2, 0, 0, 2, 10, 20);
    EXPECT_EQ(scale.inverted(&invertible).map(scale.map({3, 5})), (LxPointF{3, 5}));
    EXPECT_TRUE(invertible);
}

// Opaque fills and unscaled layers at whole pixels are written into the layer's rows directly;
// everything else goes through GDI+. Each case draws the same into two layers, once with a painter
// that may write directly and once through GDI+ alone: the pixels must agree.
TEST_F(PainterTest, DirectWritesGiveGdiplusPixels)
{
    const LxImage image = ninePatchImage();
    ASSERT_GE(image.width(), 13);
    ASSERT_GE(image.height(), 11);
    LxOffscreenLayer source(24, 18);
    {
        LxPainter painter(source.graphics());
        painter.drawImage(0, 0, 24, 18, image);
        painter.fillRect({4, 4, 8, 6}, {200, 40, 90, 120});
    }
    struct Case {
        const char* name;
        std::function<void(LxPainter&)> draw;
        int directWrites;
        int tolerance;
    };
    const LxColor kTeal{20, 160, 150, 255};
    const std::vector<Case> cases = {
        {"fill", [&](LxPainter& p) { p.fillRect({3, 4, 20, 10}, kTeal); }, 1, 0},
        {"fill moved and clipped",
         [&](LxPainter& p) {
             p.setTransform(LxTransform::fromTranslate(7, -2));
             p.setClipRect({0, 0, 12, 12}, 0);
             p.fillRect({-5, 0, 40, 40}, kTeal);
         },
         1, 0},
        {"fill beyond the layer", [&](LxPainter& p) { p.fillRect({30, 20, 100, 100}, kTeal); }, 1, 0},
        {"fill at half pixels", [&](LxPainter& p) { p.fillRect({3.5, 4, 20, 10}, kTeal); }, 0, 0},
        {"translucent fill", [&](LxPainter& p) { p.fillRect({3, 4, 20, 10}, {20, 160, 150, 100}); }, 0, 0},
        {"fill with opacity",
         [&](LxPainter& p) {
             p.setOpacity(0.5);
             p.fillRect({3, 4, 20, 10}, kTeal);
         },
         0, 0},
        // Scaled (a view at a DPI other than 96), a fill covers whole device pixels: written
        // directly too.
        {"fill scaled",
         [&](LxPainter& p) {
             p.setTransform(LxTransform(2, 0, 0, 2, 1, 1));
             p.fillRect({3, 4, 10, 5}, kTeal);
         },
         1, 0},
        {"fill scaled by 1.25",
         [&](LxPainter& p) {
             p.setTransform(LxTransform(1.25, 0, 0, 1.25, 0, 0));
             p.fillRect({3, 3, 10, 7}, kTeal);
         },
         1, 0},
        {"fill in two clip rectangles",
         [&](LxPainter& p) {
             p.setClipRect({0, 0, 10, 10}, 0);
             p.setClipRect({20, 20, 10, 10}, 3);
             p.fillRect({0, 0, 40, 40}, kTeal);
         },
         1, 0},
        {"image part at its size",
         [&](LxPainter& p) { p.drawImage(LxRect::fromSize(5, 6, 12, 9), image, LxRect::fromSize(1, 2, 12, 9)); }, 1, 2},
        {"image part stretched where it varies",
         [&](LxPainter& p) { p.drawImage(LxRect::fromSize(5, 6, 30, 20), image, LxRect::fromSize(0, 0, 12, 9)); }, 0, 0},
        // A whole image at another size: its stretched copy, resampled once, is written directly.
        // The resampling maps pixel centres onto pixel centres, where GDI+ maps pixel corners:
        // stretched by 2 pixels the sampling moves by well under a pixel, a few steps of colour at
        // the image's sharp edges.
        {"whole image stretched a little",
         [&](LxPainter& p) { p.drawImage(4, 3, image.width() + 2, image.height(), image); }, 1, 16},
        {"layer", [&](LxPainter& p) { p.drawLayer(source, 5, 7); }, 1, 2},
        {"layer partly outside", [&](LxPainter& p) { p.drawLayer(source, 30, -6); }, 1, 2},
        {"layer clipped and moved",
         [&](LxPainter& p) {
             p.setTransform(LxTransform::fromTranslate(-3, 4));
             p.setClipRect({6, 0, 9, 9}, 0);
             p.drawLayer(source, 2, 2);
         },
         1, 2},
        {"layer in a rounded clip",
         [&](LxPainter& p) {
             p.setClipRegion(LxRegion(LxRect{3, 2, 30, 24}, 8, 8), 0);
             p.drawLayer(source, 5, 7);
         },
         1, 2},
        {"layer with opacity",
         [&](LxPainter& p) {
             p.setOpacity(0.5);
             p.drawLayer(source, 5, 7);
         },
         1, 3},
    };
    for (const Case& c : cases) {
        LxOffscreenLayer direct(40, 30), plain(40, 30);
        int writes = 0;
        for (LxOffscreenLayer* layer : {&direct, &plain}) {
            // Something to blend over: a translucent ground and an opaque bar.
            LxPainter ground(layer->graphics());
            ground.fillRect({0, 0, 40, 30}, {90, 90, 200, 140});
            ground.fillRect({0, 10, 40, 5}, {250, 250, 250, 255});
            auto painter = layer == &direct ? std::make_unique<LxPainter>(*layer)
                                            : std::make_unique<LxPainter>(layer->graphics());
            c.draw(*painter);
            if (layer == &direct)
                writes = painter->directWrites();
        }
        EXPECT_EQ(writes, c.directWrites) << c.name;
        int worst = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const LxColor a = direct.pixel(x, y), b = plain.pixel(x, y);
                for (int d : {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a})
                    worst = std::max(worst, std::abs(d));
            }
        EXPECT_LE(worst, c.tolerance) << c.name;
    }
}

TEST(ResampleTest, PixelCentresMapOntoPixelCentres)
{
    // Rows of premultiplied pixels: black to white, and a translucent grey that must stay whole.
    const unsigned black = 0xFF000000, white = 0xFFFFFFFF, grey = 0x80404040;
    const struct Case {
        const char* name;
        std::vector<unsigned> from;
        std::vector<unsigned> expected;
    } cases[] = {
        {"same size", {black, white, grey}, {black, white, grey}},
        // Centres at -0.25 (the edge holds), 0.25, 0.75 and 1.25 (the edge holds).
        {"twice as wide", {black, white}, {black, 0xFF404040, 0xFFBFBFBF, white}},
        {"half as wide", {black, white, white, black}, {0xFF808080, 0xFF808080}},
        {"uniform", {grey, grey}, {grey, grey, grey}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned> from = c.from, to(c.expected.size(), 0x12345678);
        const LxPixelBuffer source{reinterpret_cast<unsigned char*>(from.data()), 0, int(from.size()), 1};
        const LxPixelBuffer target{reinterpret_cast<unsigned char*>(to.data()), 0, int(to.size()), 1};
        ASSERT_TRUE(lxResampleBilinear(source, target)) << c.name;
        EXPECT_EQ(to, c.expected) << c.name;
    }
    // Down a column too: 2 rows onto 4, bottom-up rows (a negative stride) as a DIB has them.
    unsigned column[2] = {black, white}, tall[4] = {};
    const LxPixelBuffer up{reinterpret_cast<unsigned char*>(&column[1]), -4, 1, 2};
    const LxPixelBuffer down{reinterpret_cast<unsigned char*>(&tall[0]), 4, 1, 4};
    ASSERT_TRUE(lxResampleBilinear(up, down));
    EXPECT_EQ(std::vector<unsigned>(tall, tall + 4), (std::vector<unsigned>{white, 0xFFBFBFBF, 0xFF404040, black}));
    EXPECT_FALSE(lxResampleBilinear(LxPixelBuffer{}, down));
}

// A button's middle is a narrow part of its image stretched wide: it must cover its whole target
// in the image's colour, up to the edge pieces on both sides (no seam).
TEST_F(PainterTest, StretchedPartKeepsItsColourToTheEdges)
{
    LxOffscreenLayer grey(39, 30);
    LxPainter(grey).fillRect({0, 0, 39, 30}, {0x9a, 0xa6, 0xb0, 255});
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"stretched-grey.png";
    ASSERT_TRUE(grey.savePng(path.c_str()));
    const LxImage image = LxImage::fromFile(path.c_str());
    DeleteFileW(path.c_str());
    ASSERT_EQ(image.width(), 39);
    LxOffscreenLayer layer(90, 30);
    LxPainter painter(layer);
    painter.drawImage(LxRect::fromSize(15, 0, 60, 30), image, LxRect::fromSize(15, 0, 9, 30));
    EXPECT_EQ(painter.directWrites(), 1);
    for (int x = 14; x <= 75; ++x)
        for (int y : {0, 15, 29}) {
            const bool inside = x >= 15 && x < 75;
            ASSERT_TRUE(colorNear(layer.pixel(x, y), inside ? LxColor{0x9a, 0xa6, 0xb0, 255} : kNone, 0))
                << x << "," << y;
        }
}

TEST_F(PainterTest, ScaledDrawingLandsOnWholeDevicePixelsAndTextGrowsWithTheScale)
{
    // The ink rows of a capital drawn at the scale: glyphs are made at the scaled size.
    const auto inkHeight = [](double scale) {
        LxOffscreenLayer layer(120, 120);
        LxPainter painter(layer);
        painter.setTransform(LxTransform(scale, 0, 0, scale, 0, 0));
        painter.drawText({2, 2, 40, 24}, L"H", LxFont(LxFont().family(), 14));
        LxGdip::GdipFlush(layer.graphics(), Gdiplus::FlushIntentionSync);
        int top = -1, bottom = -1;
        for (int y = 0; y < layer.height(); ++y)
            for (int x = 0; x < layer.width(); ++x)
                if (layer.pixel(x, y).a > 64) {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
        return top < 0 ? 0 : bottom - top + 1;
    };
    const int ink = inkHeight(1.0);
    ASSERT_GT(ink, 5);
    for (const double scale : {1.25, 1.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        // A fill covers whole device pixels: no edge is half transparent.
        LxOffscreenLayer layer(40, 40);
        LxPainter painter(layer);
        painter.setTransform(LxTransform(scale, 0, 0, scale, 0, 0));
        painter.fillRect({3, 3, 10, 7}, kRed);
        LxGdip::GdipFlush(layer.graphics(), Gdiplus::FlushIntentionSync);
        const LxRect device{lxRound(3 * scale), lxRound(3 * scale), lxRound(13 * scale) - 1, lxRound(10 * scale) - 1};
        for (int y = 0; y < layer.height(); ++y)
            for (int x = 0; x < layer.width(); ++x) {
                const bool inside = x >= device.left && x <= device.right && y >= device.top && y <= device.bottom;
                ASSERT_TRUE(colorNear(layer.pixel(x, y), inside ? kRed : kNone, 0)) << x << ", " << y;
            }
        const int scaledInk = inkHeight(scale);
        EXPECT_NEAR(scaledInk, ink * scale, 1.5) << "ink " << ink << " at 96 DPI";
    }
}

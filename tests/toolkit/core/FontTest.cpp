/*
 * Checks LxFont: its default family, size, style and colour, how the static default setters and
 * adoptDefaultFont change later default-built fonts, text measuring with and without a wrap width,
 * the fallback for a family that does not exist, and the alpha used for opaque text. Tests that
 * change the process-wide defaults set them back to the starting family and size before they end,
 * because every later default-built font reads them.
 */
#include <gtest/gtest.h>

#include "DrawingFixture.h"
#include "LxFont.h"
#include "LxPainter.h"

namespace {

class FontTest : public DrawingTest {};

}  // namespace

TEST_F(FontTest, DefaultFontAndFamilyConstructor)
{
    const LxFont font;
    EXPECT_EQ(font.family(), LxString(L"SimSun"));
    EXPECT_EQ(font.size(), 14.0);
    EXPECT_EQ(font.style(), 0);
    EXPECT_EQ(font.color(), (LxColor{0, 0, 0, 255}));

    // The family constructor reads the default size when it runs, so `named` keeps 12 even though
    // the default goes back to 14 on the next line.
    LxFont::setDefaultFontSize(12.0);
    const LxFont named(L"Microsoft YaHei");
    LxFont::setDefaultFontSize(14.0);
    EXPECT_EQ(named.family(), LxString(L"Microsoft YaHei"));
    EXPECT_EQ(named.size(), 12.0);
}

TEST_F(FontTest, AdoptsADefaultFontOnlyWhenGdiplusCanMakeIt)
{
    // A family GDI+ cannot make is refused and leaves both defaults as they were, which the next
    // two checks confirm.
    EXPECT_FALSE(LxFont::adoptDefaultFont(L"No Such Family Zq", 9.0));
    EXPECT_EQ(LxFont().family(), LxString(L"SimSun"));
    EXPECT_EQ(LxFont().size(), 14.0);
    EXPECT_TRUE(LxFont::adoptDefaultFont(L"Microsoft YaHei", 12.0));
    EXPECT_EQ(LxFont().family(), LxString(L"Microsoft YaHei"));
    EXPECT_EQ(LxFont().size(), 12.0);
    // Puts back the defaults the other tests expect.
    LxFont::setDefaultFontFamily(L"SimSun");
    LxFont::setDefaultFontSize(14.0);
}

TEST_F(FontTest, MeasuresLatinAndChineseText)
{
    const struct {
        const wchar_t* family;
        const wchar_t* text;
    } rows[] = {{L"SimSun", L"Install"}, {L"SimSun", L"\x5b89\x88c5\x5411\x5bfc"},
                {L"Microsoft YaHei", L"Zorvi \x5b89\x88c5"}, {L"DejaVu Sans", L"Hello"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.family);
        const LxFont font(row.family, 14.0);
        const LxRectF box = LxFont::measureText(row.text, font);
        EXPECT_GT(box.width, 0.0);
        EXPECT_GT(box.height, 0.0);
        // With a wrap width of 200 the width comes back whole, which the check below shows by
        // truncating it to int and comparing.
        const LxRectF wrapped = LxFont::measureText(row.text, font, 200.0);
        EXPECT_GT(wrapped.width, 0.0);
        EXPECT_EQ(wrapped.width, static_cast<double>(static_cast<int>(wrapped.width)));
    }
    // Trailing spaces count.
    const LxFont font(L"SimSun", 14.0);
    EXPECT_GT(LxFont::measureText(L"ab   ", font).width, LxFont::measureText(L"ab", font).width);
}

TEST_F(FontTest, MissingFamilyFallsBackToSansSerif)
{
    const LxFont missing(L"No Such Family Anywhere", 14.0);
    // The missing family is reported as absent, yet it still resolves to a name and measures to a
    // non-zero width.
    EXPECT_FALSE(LxFont::fontExists(missing));
    EXPECT_TRUE(LxFont::fontExists(LxFont(L"SimSun", 14.0)));

    Gdiplus::GpFontFamily* generic = nullptr;
    ASSERT_EQ(LxGdip::GdipGetGenericFontFamilySansSerif(&generic), Gdiplus::Ok);
    wchar_t genericName[LF_FACESIZE] = {};
    LxGdip::GdipGetFamilyName(generic, genericName, LANG_NEUTRAL);
    // The expected name is read from GDI+'s generic sans-serif family, so the check holds whatever
    // family the system maps that to.
    EXPECT_EQ(LxFont::resolvedFamilyName(missing), LxString(genericName));
    EXPECT_GT(LxFont::measureText(L"fallback", missing).width, 0.0);
}

TEST_F(FontTest, OpaqueTextIsDrawnWithAlpha254)
{
    const struct {
        unsigned char alpha;
        int drawn;
    } rows[] = {{255, 254}, {128, 128}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.alpha));
        LxOffscreenLayer layer(120, 30);
        LxPainter painter(layer);
        painter.drawText({0, 0, 120, 30}, L"\x2588\x2588 HH \x5b89\x88c5", LxFont(L"SimSun", 20.0, 0, {0, 0, 0, row.alpha}));
        EXPECT_GT(paintedPixels(layer), 20);
        EXPECT_EQ(maxAlpha(layer), row.drawn);
    }
}

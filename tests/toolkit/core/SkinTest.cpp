/*
 * Checks the build's rendered skin images. Sizes are read back from PNG files under a skin folder
 * beside the binaries, and icon group counts are read from each program's resources. The last test
 * checks that an image drawn at a window scale takes the rendering made for that scale and copies
 * its pixels unchanged. Size rows are tables of name, width and height, checked by a shared helper
 * with a trace that names the table and the row.
 */
#include <gtest/gtest.h>

#include "DrawingFixture.h"
#include "LxResourceLib.h"
#include "LxTransform.h"
#include "LxUrl.h"
#include "TestSupport.h"

namespace {

class SkinTest : public DrawingTest {
public:
    // The PNGs the build rendered for one embedded table (build/<arch>/skin/<table>/).
    static std::wstring rendered(const wchar_t* table, const wchar_t* name)
    {
        // Goes up one level from the binary folder, then into skin\<table>\<name>.
        return test::binFolder() + L"..\\skin\\" + table + L"\\" + name;
    }
};

struct SizeRow {
    const wchar_t* name;
    int width, height;
};

// A failing ASSERT here returns from this helper only, so a missing file stops the rest of that
// table's rows, but the caller goes on to its next table.
void expectSizes(const wchar_t* table, const SizeRow* rows, std::size_t count,
                 std::wstring (*path)(const wchar_t*, const wchar_t*))
{
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(testing::Message() << "table " << table << ", row " << i);
        // path is the fixture's rendered, passed as a plain function pointer.
        const LxImage image = LxImage::fromFile(path(table, rows[i].name).c_str());
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), rows[i].width);
        EXPECT_EQ(image.height(), rows[i].height);
    }
}

}  // namespace

TEST_F(SkinTest, InstallerImagesHaveTheirSizes)
{
    const SizeRow rows[] = {
        {L"prompt_bk.png", 340, 200},        {L"title.png", 35, 10},
        {L"normal_close.png", 30, 30},       {L"hover_close.png", 30, 30},
        {L"press_close.png", 30, 30},        {L"cancel_normal.png", 39, 30},
        {L"cancel_hover.png", 39, 30},       {L"cancel_down.png", 39, 30},
        {L"button_normal.png", 37, 30},      {L"button_disable.png", 37, 30},
        {L"background.png", 520, 326},       {L"install_normal.png", 183, 163},
        {L"install_disable.png", 183, 163},  {L"customize_collapse.png", 16, 16},
        {L"customize_expand.png", 16, 16},   {L"line.png", 19, 1},
        {L"browser_normal.png", 10, 24},     {L"protocol_frame.png", 35, 63},
        {L"button_normal_custom.png", 43, 36}, {L"button_disable_custom.png", 43, 36},
        {L"progressbar_bk.png", 34, 2},      {L"progressbar.png", 24, 2},
        {L"Zorvi.png", 520, 276},
    };
    expectSizes(L"zorviSetupSkinTable", rows, std::size(rows), &SkinTest::rendered);
    const SizeRow large[] = {{L"switch_in_decompress_background_zh-CN.png", 440, 279},
                             {L"switch_in_decompress_background_2_zh-CN.png", 440, 279},
                             {L"switch_in_decompress_background_3_zh-CN.png", 440, 279}};
    expectSizes(L"zorviSetupLargeTable", large, std::size(large), &SkinTest::rendered);
}

TEST_F(SkinTest, UninstallerImagesHaveTheirSizes)
{
    const SizeRow rows[] = {
        {L"prompt_bk.png", 340, 200},    {L"background.png", 520, 326},  {L"title.png", 35, 10},
        {L"normal_close.png", 30, 30},   {L"min_normal.png", 30, 30},    {L"min_press.png", 30, 30},
        {L"button_normal.png", 37, 30},  {L"button_disable.png", 37, 30}, {L"cancel_down.png", 39, 30},
        {L"recycle.png", 240, 250},      {L"uninstalling.png", 176, 157}, {L"uninstall_done.png", 162, 156},
        {L"progressbar_bk.png", 34, 2},  {L"progressbar.png", 24, 2},
    };
    expectSizes(L"zorviUninstallSkinTable", rows, std::size(rows), &SkinTest::rendered);
}

TEST_F(SkinTest, ProgramIconsCarryEveryRenderedSize)
{
    const struct {
        const wchar_t* program;
        int id, images;
    } rows[] = {{L"ZorviSetup.exe", 101, 4}, {L"ZorviSetup.exe", 102, 2}, {L"Uninstall.exe", 101, 4},
                {L"Uninstall.exe", 102, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.id);
        // Loaded as a data file and image resource, so only the program's resources are read and
        // none of its code runs.
        UniqueLibrary module(LoadLibraryExW((test::binFolder() + row.program).c_str(), nullptr,
                                           LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        ASSERT_TRUE(module);
        HRSRC group = FindResourceW(module.get(), MAKEINTRESOURCEW(row.id), MAKEINTRESOURCEW(14));
        ASSERT_NE(group, nullptr);
        // The group data is read as WORDs, so index 2 is the third field, the count.
        const auto* header = static_cast<const WORD*>(LockResource(LoadResource(module.get(), group)));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header[2], row.images);  // GRPICONDIR: reserved, type, count
    }
}

TEST_F(SkinTest, ScaledDrawingTakesTheRenderingForTheScalePixelForPixel)
{
    const LxImage image = imageFromUrl(LxUrl(L"lxgui:close_normal.png"));
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), 44);
    ASSERT_EQ(image.height(), 22);
    // The scale a window draws at, and the rendering's size: the smallest at least as large,
    // the 2x one beyond.
    const struct {
        double scale;
        int width, height;
    } rows[] = {{1.0, 44, 22},   {1.1, 55, 28},  {1.25, 55, 28}, {1.3, 66, 33},
                {1.5, 66, 33},   {1.75, 88, 44}, {2.0, 88, 44},  {3.0, 88, 44}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "scale " << row.scale);
        // A rendering is the smallest one at least as large as the scale; 44 x 22 at 1.3 is past
        // the 1.25 rendering (55 x 28), so it takes the 1.5 one (66 x 33).
        const LxImage rendering = image.renderingFor(row.scale);
        EXPECT_EQ(rendering.width(), row.width);
        EXPECT_EQ(rendering.height(), row.height);
        // Only at scale 1 is the rendering the image's own record.
        EXPECT_EQ(rendering.sameRecord(image), row.scale == 1.0);
    }
    // Drawn at 1.5 and 2 from a place of whole device pixels, the window shows the rendering's
    // own pixels, none resampled.
    for (const double scale : {1.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "drawn at " << scale);
        const LxImage rendering = image.renderingFor(scale);
        LxOffscreenLayer layer(120, 60);
        LxPainter painter(layer);
        painter.setTransform(LxTransform(scale, 0, 0, scale, 0, 0));
        // The 1x image is drawn at (2, 2) in logical units; the painter's scale chooses the
        // rendering.
        painter.drawImage(LxRect::fromSize(2, 2, 44, 22), image, LxRect::fromSize(0, 0, 44, 22));
        // Synchronous flush, so the layer's pixels hold the drawing before they are read.
        LxGdip::GdipFlush(layer.graphics(), Gdiplus::FlushIntentionSync);
        Gdiplus::Rect all(0, 0, rendering.width(), rendering.height());
        Gdiplus::BitmapData data = {};
        // Locked as 32-bit premultiplied ARGB, so each pixel reads as one unsigned value, which
        // can then be compared with the layer's.
        ASSERT_EQ(LxGdip::GdipBitmapLockBits(rendering.bitmap(), &all, Gdiplus::ImageLockModeRead,
                                              PixelFormat32bppPARGB, &data),
                  Gdiplus::Ok);
        // The logical offset of 2 in device pixels: 3 at scale 1.5, 4 at scale 2.
        const int origin = lxRound(2 * scale);
        const LxPixelBuffer drawn = layer.pixels();
        int differing = 0;
        for (int y = 0; y < rendering.height(); ++y) {
            // Stride is in bytes, so each row is stepped in bytes before the pixels are read as
            // unsigned.
            const auto* row = reinterpret_cast<const unsigned*>(static_cast<const unsigned char*>(data.Scan0) + y * data.Stride);
            for (int x = 0; x < rendering.width(); ++x)
                differing += drawn.row(origin + y)[origin + x] != row[x];
        }
        // Unlocked before the check, so a failed expectation still leaves the bitmap unlocked.
        LxGdip::GdipBitmapUnlockBits(rendering.bitmap(), &data);
        EXPECT_EQ(differing, 0);
    }
}

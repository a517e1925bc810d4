#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "DrawingFixture.h"
#include "LxPainter.h"
#include "TestSupport.h"

namespace {

class GalleryTest : public DrawingTest {};

}  // namespace

TEST_F(GalleryTest, RendersEveryItemKindToAPng)
{
    test::TempFolder folder;
    const std::wstring png = folder / L"gallery.png";
    const test::ProcessResult run =
        test::runProgram(test::binFolder() + L"lxgallery.exe", L"--render \"" + png + L"\"");
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);

    const LxImage image = LxImage::fromFile(png.c_str());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 640);
    EXPECT_EQ(image.height(), 650);

    // Not blank: many colours, drawn everywhere from the title to the last text row.
    LxOffscreenLayer layer(640, 650);
    {
        LxPainter painter(layer);
        painter.drawImage(0, 0, 640, 650, image);
    }
    std::set<unsigned> colours;
    for (int y = 0; y < 650; y += 3)
        for (int x = 0; x < 640; x += 3)
            colours.insert(layer.pixel(x, y).argb());
    EXPECT_GT(colours.size(), 50u);
    EXPECT_TRUE(colorNear(layer.pixel(30, 90), {66, 147, 210, 255}));       // the first rectangle
    EXPECT_TRUE(colorNear(layer.pixel(125, 100), {232, 74, 60, 255}));     // raised by its z value
}

namespace {

// The colour of a screen pixel.
LxColor screenPixel(int x, int y)
{
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return {GetRValue(c), GetGValue(c), GetBValue(c), 255};
}

// Writes the screen's rectangle below build/ as a PNG, for a look by eye.
void saveScreen(const RECT& r, const wchar_t* name)
{
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right - r.left, r.bottom - r.top);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    Gdiplus::GpBitmap* image = nullptr;
    if (LxGdip::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) == Gdiplus::Ok) {
        const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
        LxGdip::GdipSaveImageToFile(image, (test::binFolder() + L"..\\..\\" + name).c_str(), &png, nullptr);
        LxGdip::GdipDisposeImage(image);
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// The pixel at (x, y) once it holds still (the same in two readings 30 ms apart) and differs from
// `other` (when given), waiting at most 10 s; at the deadline, the last reading.
LxColor settledPixel(int x, int y, const LxColor* other = nullptr)
{
    LxColor previous = screenPixel(x, y);
    for (const ULONGLONG end = GetTickCount64() + 10000; GetTickCount64() < end;) {
        Sleep(30);
        const LxColor now = screenPixel(x, y);
        if (now == previous && (!other || now != *other))
            return now;
        previous = now;
    }
    return previous;
}

}  // namespace

TEST_F(GalleryTest, ShowOpensAWindowWhoseStateFramesFollowTheMouse)
{
    test::RunningProgram gallery(test::binFolder() + L"lxgallery.exe", L"--show");
    ASSERT_TRUE(gallery.started());
    HWND window = nullptr;
    for (int i = 0; i < 300 && !window; ++i, Sleep(50))
        window = FindWindowW(L"DUI_HOST_WINDOW", L"lxgallery");
    ASSERT_NE(window, nullptr);
    RECT r = {};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 650);
    // Painted: the first rectangle of the scene shows.
    const LxColor blue{66, 147, 210, 255};
    LxColor first = screenPixel(r.left + 30, r.top + 90);
    for (const ULONGLONG end = GetTickCount64() + 10000; !colorNear(first, blue) && GetTickCount64() < end;
         first = screenPixel(r.left + 30, r.top + 90))
        Sleep(30);
    ASSERT_TRUE(colorNear(first, blue)) << "the gallery was not painted: " << testing::PrintToString(first);

    // A point of the normal state frame's border, clear of its label.
    const int x = r.left + 20 + 3, y = r.top + 286 + 14;
    SetCursorPos(r.left + 600, r.top + 400);
    const LxColor normal = settledPixel(x, y);
    saveScreen(r, L"gallery-normal.png");
    SetCursorPos(x, y);
    const LxColor hover = settledPixel(x, y, &normal);
    saveScreen(r, L"gallery-hover.png");
    INPUT press = {};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &press, sizeof press);
    const LxColor pressed = settledPixel(x, y, &hover);
    saveScreen(r, L"gallery-pressed.png");
    press.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &press, sizeof press);
    EXPECT_NE(normal, hover);
    EXPECT_NE(hover, pressed);
    // Released: hovered again.
    LxColor released = screenPixel(x, y);
    for (const ULONGLONG end = GetTickCount64() + 10000; released != hover && GetTickCount64() < end;
         released = screenPixel(x, y))
        Sleep(30);
    EXPECT_EQ(released, hover);

    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(gallery.waitExit(20000), 0);
}

TEST_F(GalleryTest, RefusesAnUnknownCommandLine)
{
    const test::ProcessResult run = test::runProgram(test::binFolder() + L"lxgallery.exe", L"--shout");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2);
}

// The uninstaller's progress window laid out at the four display scales on its bare scene (no
// native window): where each part lands in device pixels, and where the window's hit test finds
// the close button.

#include <windows.h>

#include <gtest/gtest.h>

#include "LxApplication.h"
#include "LxEvent.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsView.h"
#include "LxProgressBar.h"
#include "LxPushButton.h"
#include "LxPrinters.h"
#include "ZorviMainWindow.h"

namespace {

// The item's scene rectangle through the window's view, its edges rounded to device pixels.
LxRect deviceRect(const LxFrameWindow& window, const LxGraphicsItem* item)
{
    const LxRectF r = window.view()->mapFromScene(item->sceneBoundingRect());
    const int left = lxRound(r.x), top = lxRound(r.y);
    return LxRect{left, top, lxRound(r.x + r.width) - 1, lxRound(r.y + r.height) - 1};
}

// The window's answer to the system's hit test at a point of its client area (device pixels).
int hitCode(LxFrameWindow& window, int x, int y)
{
    LxNcHitTestEvent event;
    event.windowRect = {0, 0, 0, 0};
    event.screenPos = {x, y};
    event.windowPos = {x, y};
    event.viewPos = {x, y};
    window.view()->sendEvent(&event);
    return event.result;
}

LxRect sized(int x, int y, int w, int h)
{
    return LxRect::fromSize(x, y, w, h);
}

}  // namespace

TEST(UninstallWindowScale, ProgressWindowPartsAtEachScale)
{
    LxApplication app;
    // Device rectangles (x, y, width, height): the 538 x 342 window with its shadow margin, its
    // content, the close button (top right), the done picture (185, 42 in the content), the
    // progress bar (76 from either side, 36 above the bottom) and the OK button (210 from the
    // left, 44 above the bottom). Edges land on the nearest device pixel of their 96-DPI place
    // times the scale, measured from the window's device size.
    const struct {
        int dpi;
        LxRect whole, content, close, status, bar, ok;
    } rows[] = {
        {96, sized(0, 0, 538, 342), sized(8, 8, 522, 326), sized(500, 8, 30, 30), sized(193, 50, 162, 156),
         sized(84, 296, 370, 2), sized(218, 260, 90, 30)},
        {120, sized(0, 0, 673, 428), sized(10, 10, 653, 408), sized(626, 10, 37, 38), sized(241, 63, 203, 195),
         sized(105, 371, 463, 2), sized(273, 326, 112, 37)},
        {144, sized(0, 0, 807, 513), sized(12, 12, 783, 489), sized(750, 12, 45, 45), sized(290, 75, 243, 234),
         sized(126, 444, 555, 3), sized(327, 390, 135, 45)},
        {192, sized(0, 0, 1076, 684), sized(16, 16, 1044, 652), sized(1000, 16, 60, 60), sized(386, 100, 324, 312),
         sized(168, 592, 740, 4), sized(436, 520, 180, 60)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.dpi << " DPI");
        ZorviMainWindow window;
        window.setDpi(row.dpi);
        EXPECT_EQ(window.windowRect(), sized(0, 0, 538, 342)) << "the program's sizes stay in 96-DPI units";
        window.showDone();  // the OK button shows
        EXPECT_EQ(deviceRect(window, window.fullContentLayer()), row.whole);
        EXPECT_EQ(deviceRect(window, &window), row.content);
        EXPECT_EQ(deviceRect(window, window.closeButton()), row.close);
        EXPECT_EQ(deviceRect(window, window.statusPicture()), row.status);
        EXPECT_EQ(deviceRect(window, window.progressBar()), row.bar);
        EXPECT_EQ(deviceRect(window, window.okButton()), row.ok);

        // The hit test maps device pixels back: the close button keeps the press, the empty
        // background just left of it drags the window.
        const LxRect close = row.close;
        EXPECT_EQ(hitCode(window, (close.left + close.right) / 2, (close.top + close.bottom) / 2), LxFrameWindow::Client);
        EXPECT_EQ(hitCode(window, close.left - 2, (close.top + close.bottom) / 2), LxFrameWindow::Caption);
        const LxRect ok = row.ok;
        EXPECT_EQ(hitCode(window, ok.left + 1, ok.bottom - 1), LxFrameWindow::Client);
        EXPECT_EQ(hitCode(window, ok.left - 2, ok.bottom - 1), LxFrameWindow::Caption);
    }
}

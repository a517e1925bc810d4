// Repaint benchmark: a 538 x 453 scene of the item kinds a wizard uses, shown in a real toolkit
// window, repainted through the scene, view and window adapter (dirty area -> invalidation ->
// WM_PAINT -> back buffer -> UpdateLayeredWindow), against a bare GDI+ fill of a DIB of the same
// size presented with UpdateLayeredWindow. Runs alternate; medians are printed, with the drawing
// time of each item kind alone and the cost of presenting only a button-sized dirty part. Then the
// same scene at 192 DPI (a view scale of 2: 1076 x 906 device pixels) against a bare window of
// that device size. Asserts nothing.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <vector>

#include "LxApplication.h"
#include "LxDefaultEventHandlers.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsRectItem.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxGraphicsView.h"
#include "LxItemTreePainter.h"
#include "LxOffscreenLayer.h"
#include "LxPainter.h"
#include "LxResourceLib.h"
#include "LxWindow.h"
#include "LxWindowAdapter.h"

namespace {

// The scene's logical size. Every window and offscreen layer in this file has this size, except in
// the scaled test.
constexpr int kWidth = 538;
constexpr int kHeight = 453;

double now()
{
    // The frequency is read once, on the first call. now() returns milliseconds, so every time
    // printed is in ms: for example, a count of 3,000,000 at 10,000,000 ticks per second gives 300
    // ms.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Takes a copy and sorts it. For an even count this is the upper middle value: with 60 runs it is
// index 30, the 31st smallest. An empty vector gives 0, which the printed ratios guard against.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The position is relative to the parent item. The font has the given size and the colour (51, 51,
// 51, 255).
LxGraphicsSimpleTextItem* text(LxGraphicsItem* parent, double x, double y, const wchar_t* value, double size = 12)
{
    auto* item = new LxGraphicsSimpleTextItem(parent);
    item->setFont(LxFont(L"Microsoft YaHei", size, 0, {51, 51, 51, 255}));
    item->setText(value);
    item->setPos(x, y);
    return item;
}

// A frame with one image per layer, 0 to 4. Its caption is centred from its own measured size:
// with w = 100 and a caption 60 wide, x = 20.
LxGraphicsFrameItem* frameButton(LxGraphicsItem* parent, double x, double y, double w, double h, const wchar_t* label)
{
    auto* frame = new LxGraphicsFrameItem(parent);
    frame->setMargins({4, 4, 4, 4});
    const wchar_t* const images[] = {L"lxgui:button_normal.png", L"lxgui:button_hover.png",
                                     L"lxgui:button_pressdown.png", L"lxgui:button_focus.png",
                                     L"lxgui:button_disable.png"};
    for (int layer = 0; layer < 5; ++layer)
        frame->setImage(layer, LxString(images[layer]));
    frame->setGeometry(x, y, w, h);
    LxGraphicsSimpleTextItem* caption = text(frame, 0, 0, label);
    caption->setPos((w - caption->width()) / 2, (h - caption->height()) / 2);
    // A z value of LayerCount puts the caption above every image layer of the frame.
    caption->setZValue(LxGraphicsFrameItem::LayerCount);
    return frame;
}

// A wizard page: shadowed frame, title bar with icon and close button, licence text, a check box,
// a folder edit, a progress bar and two buttons. Returns the install button.
LxGraphicsItem* buildWizard(LxGraphicsScene* scene)
{
    auto* root = new LxGraphicsItem(nullptr, scene);
    root->setGeometry(0, 0, kWidth, kHeight);
    auto* shadow = new LxGraphicsMarginsPixmapItem(root);
    shadow->setPixmapUrl(L"lxgui:shadow.png");
    shadow->setMargins({22, 22, 22, 22});
    // The shadow covers the whole scene. The body is inset 12 on each side, so it is 514 x 429.
    shadow->setGeometry(0, 0, kWidth, kHeight);
    auto* body = new LxGraphicsRectItem(root);
    body->setGeometry(12, 12, kWidth - 24, kHeight - 24);
    body->setColor({255, 255, 255, 255});
    auto* title = new LxGraphicsRectItem(body);
    title->setGeometry(0, 0, kWidth - 24, 36);
    title->setColor({66, 147, 210, 255});
    auto* icon = new LxGraphicsPixmapItem(title);
    icon->setPixmap(imageFromUrl(L"lxgui:icon.png"));
    icon->setPos(8, 8);
    text(title, 34, 8, L"\x5b89\x88c5\x5411\x5bfc", 14);
    auto* close = new LxGraphicsFrameItem(title);
    close->setImage(0, LxString(L"lxgui:close_hover.png"));
    // Only layer 0 has an image. x = 538 - 24 - 40 = 474, inside the title's width of 514.
    close->setGeometry(kWidth - 24 - 40, 4, 28, 28);
    auto* head = new LxGraphicsPixmapItem(body);
    head->setPixmap(imageFromUrl(L"lxgui:head.png"));
    head->setPos(20, 50);
    // Nine lines, 20 apart, from y 50 to y 210 in body coordinates.
    for (int line = 0; line < 9; ++line)
        text(body, 80, 50 + line * 20, L"\x6b22\x8fce\x4f7f\x7528\x5b89\x88c5\x5411\x5bfc\xff0c\x8bf7\x9605\x8bfb "
                                       L"the licence agreement before you install.");
    auto* check = new LxGraphicsPixmapItem(body);
    check->setPixmap(imageFromUrl(L"lxgui:checkbox_selected_normal.png"));
    check->setPos(20, 250);
    text(body, 44, 249, L"\x6211\x5df2\x9605\x8bfb\x5e76\x540c\x610f");
    auto* edit = new LxGraphicsMarginsPixmapItem(body);
    edit->setPixmapUrl(L"lxgui:edit_focus.png");
    edit->setMargins({3, 3, 3, 3});
    edit->setGeometry(20, 290, 380, 28);
    text(edit, 6, 5, L"C:\\Program Files\\tenvale\\zorvi\\");
    auto* track = new LxGraphicsRectItem(body);
    track->setGeometry(20, 340, kWidth - 64, 8);
    track->setColor({226, 232, 238, 255});
    auto* bar = new LxGraphicsRectItem(track);
    // The bar covers 260 of the track's 474 (538 - 64).
    bar->setGeometry(0, 0, 260, 8);
    bar->setColor({66, 147, 210, 255});
    // Both buttons are placed from the body's bottom-right corner and are 100 x 32: cancel at
    // (284, 379), install at (394, 379).
    frameButton(body, kWidth - 24 - 230, kHeight - 24 - 50, 100, 32, L"\x53d6\x6d88");
    // The install button is returned because main repaints it alone and climbs from it to the root
    // to find every item.
    return frameButton(body, kWidth - 24 - 120, kHeight - 24 - 50, 100, 32, L"\x7acb\x5373\x5b89\x88c5");
}

// The bare counterpart: a layered window over a DIB that GDI+ fills whole and that is presented.
class BareWindow {
public:
    // A second instance's RegisterClassW fails because the class already exists; CreateWindowExW
    // then uses the class registered first, which has the same procedure. DefWindowProcW paints
    // nothing, so the window shows only what present() gives it.
    explicit BareWindow(int width = kWidth, int height = kHeight) : m_width(width), m_height(height)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"BenchGuiBare";
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(WS_EX_LAYERED, wc.lpszClassName, nullptr, WS_POPUP, 600, 100, m_width, m_height,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        m_buffer.resize(m_width, m_height);
        // SW_SHOWNOACTIVATE leaves activation with the toolkit window.
        ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
    }
    ~BareWindow() { DestroyWindow(m_hwnd); }
    // The whole buffer, or only the dirty part of it when one is given.
    void present(const RECT* dirty = nullptr)
    {
        m_buffer.begin();
        HDC screen = GetDC(m_hwnd);
        // The same position as at creation, so presenting never moves the window.
        POINT position = {600, 100}, source = {0, 0};
        SIZE size = {m_width, m_height};
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UPDATELAYEREDWINDOWINFO info = {};
        info.cbSize = sizeof(info);
        info.hdcDst = screen;
        info.pptDst = &position;
        info.psize = &size;
        info.hdcSrc = m_buffer.dc();
        info.pptSrc = &source;
        info.pblend = &blend;
        info.dwFlags = ULW_ALPHA;
        // A null rectangle presents the whole buffer. main passes a 100 x 32 rectangle to time a
        // present that declares only that part changed.
        info.prcDirty = dirty;
        UpdateLayeredWindowIndirect(m_hwnd, &info);
        ReleaseDC(m_hwnd, screen);
        m_buffer.end();
    }
    void repaint()
    {
        // The bare counterpart of a full repaint: fill the whole buffer with one GDI+ solid brush,
        // then present all of it.
        Gdiplus::GpGraphics* graphics = m_buffer.begin();
        LxGpBrush brush;
        LxGdip::GdipCreateSolidFill(0xfff6f8fa, reinterpret_cast<Gdiplus::GpSolidFill**>(brush.put()));
        LxGdip::GdipFillRectangleI(graphics, brush.get(), 0, 0, m_width, m_height);
        m_buffer.end();
        present();
    }

private:
    int m_width;
    int m_height;
    HWND m_hwnd = nullptr;
    LxBackBuffer m_buffer;
};

// The wizard scene at 192 DPI, repainted whole, against the bare window of its device size:
// "<ours ms> <bare ms>" medians.
void scaledRepaint(double scale, int runs, double* ours, double* bareMedian)
{
    LxGraphicsScene scene;
    scene.setEventHandler(new LxDefaultSceneEventHandler());
    scene.setFlag(LxGraphicsScene::OwnsTopLevelItems);
    buildWizard(&scene);
    LxGraphicsView view(&scene);
    view.setEventHandler(new LxDefaultViewEventHandler());
    const LxRectF size{0, 0, double(kWidth), double(kHeight)};
    view.setSceneRect(size);
    // The scene and viewport rectangles stay in logical units. Only the view's geometry and window
    // use the device size that toDevice derives with the scale.
    view.setViewportRect(size);
    view.setScale(scale);
    const int width = view.toDevice(kWidth), height = view.toDevice(kHeight);
    view.setGeometry({0, 0, double(width), double(height)});
    view.show(SW_SHOWNOACTIVATE, LxRect::fromSize(40, 40, width, height));
    auto* window = static_cast<LxWindow*>(view.window());
    HWND hwnd = window->hwnd();
    BareWindow bare(width, height);
    const auto repaint = [&] {
        // A rectangle one unit past every edge of the scene, so every item lies inside the dirty
        // area.
        scene.update({-1, -1, kWidth + 2, kHeight + 2});
        scene.processUpdates();
        // There is no message loop here: UpdateWindow sends WM_PAINT at once when the window has
        // an invalid region. That puts the painting and presenting inside the timed call; without
        // it the invalidation would never be drawn.
        UpdateWindow(hwnd);
    };
    // Five untimed rounds first, so fonts, images and GDI+ are loaded before timing.
    for (int i = 0; i < 5; ++i) {
        repaint();
        bare.repaint();
    }
    std::vector<double> times, bareTimes;
    // Ours and the bare window alternate within each run, so both meet the same machine load.
    for (int i = 0; i < runs; ++i) {
        double start = now();
        repaint();
        times.push_back(now() - start);
        start = now();
        bare.repaint();
        bareTimes.push_back(now() - start);
    }
    *ours = median(times);
    *bareMedian = median(bareTimes);
    // The bare window is destroyed when this returns, after the view's window is closed.
    window->close();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    LxApplication app;
    LxGraphicsScene scene;
    scene.setEventHandler(new LxDefaultSceneEventHandler());
    scene.setFlag(LxGraphicsScene::OwnsTopLevelItems);
    LxGraphicsItem* install = buildWizard(&scene);
    LxGraphicsView view(&scene);
    view.setEventHandler(new LxDefaultViewEventHandler());
    // The view window at x 40 ends at 578, before the bare window's 600, so neither covers the
    // other.
    view.show(SW_SHOWNOACTIVATE, LxRect::fromSize(40, 100, kWidth, kHeight));
    auto* window = static_cast<LxWindow*>(view.window());
    HWND hwnd = window->hwnd();
    BareWindow bare;
    // Paints the first frame before anything is timed.
    scene.processUpdates();
    UpdateWindow(hwnd);

    auto fullRepaint = [&] {
        scene.update({-1, -1, kWidth + 2, kHeight + 2});
        scene.processUpdates();
        UpdateWindow(hwnd);
    };
    // Marks only the install button's area dirty, so this times a partial repaint through the same
    // path as a full one.
    auto buttonRepaint = [&] {
        install->update();
        scene.processUpdates();
        UpdateWindow(hwnd);
    };
    for (int i = 0; i < 5; ++i) {  // warm caches: fonts, images, GDI+
        fullRepaint();
        buttonRepaint();
        bare.repaint();
    }
    // Counts the adapter's presents across the timed runs only. If each of the 120 repaints
    // presents once, the count is 120.
    const int presentsBefore = window->adapter()->presentCount();
    std::vector<double> ours, bareTimes, button, presentOnly, presentPart;
    // The size of a button. It is used only for the bare window's partial present.
    const RECT buttonPart = {200, 200, 300, 232};
    const int runs = 60;
    // Each run times five things in a fixed order: the full repaint, the bare repaint, the button
    // repaint, a bare whole present and a bare partial present.
    for (int i = 0; i < runs; ++i) {
        double start = now();
        fullRepaint();
        ours.push_back(now() - start);
        start = now();
        bare.repaint();
        bareTimes.push_back(now() - start);
        start = now();
        buttonRepaint();
        button.push_back(now() - start);
        start = now();
        bare.present();
        presentOnly.push_back(now() - start);
        start = now();
        bare.present(&buttonPart);
        presentPart.push_back(now() - start);
    }
    const int presents = window->adapter()->presentCount() - presentsBefore;
    // Drawing alone, into an offscreen layer: the whole scene and the button's area.
    std::vector<double> drawFull, drawButton;
    {
        // Drawing into an offscreen layer leaves out invalidation and presenting. The empty
        // rectangle is timed as the whole scene, and the button's scene bounding rectangle as its
        // area.
        LxOffscreenLayer layer(kWidth, kHeight);
        LxPainter painter(layer);
        const LxRectF buttonArea = install->sceneBoundingRect();
        for (int i = 0; i < runs; ++i) {
            double start = now();
            view.drawViewPort(painter, LxRectF());
            drawFull.push_back(now() - start);
            start = now();
            view.drawViewPort(painter, buttonArea);
            drawButton.push_back(now() - start);
        }
    }
    // Where the drawing time goes: each item kind's subtrees alone (children included).
    struct Kind {
        const wchar_t* name;
        std::vector<LxGraphicsItem*> items;
        std::vector<double> times;
    };
    // Kinds are kept in the order first seen. kindOf returns a reference that each caller uses at
    // once, before a later push_back could move the element.
    std::vector<Kind> kinds;
    const auto kindOf = [&kinds](const wchar_t* name) -> Kind& {
        for (Kind& kind : kinds)
            if (wcscmp(kind.name, name) == 0)
                return kind;
        kinds.push_back({name, {}, {}});
        return kinds.back();
    };
    // A std::function lets the lambda call itself. It recurses only into rectangles; every other
    // matched child is counted with its whole subtree. The first test that matches wins, and
    // children of no listed type are skipped together with their descendants.
    const std::function<void(LxGraphicsItem*)> collect = [&](LxGraphicsItem* item) {
        for (LxGraphicsItem* child : item->childItems()) {
            if (lx_cast<LxGraphicsMarginsPixmapItem>(child))
                kindOf(L"nine-patch images").items.push_back(child);
            else if (lx_cast<LxGraphicsFrameItem>(child))
                kindOf(L"frame buttons").items.push_back(child);
            else if (lx_cast<LxGraphicsSimpleTextItem>(child))
                kindOf(L"texts").items.push_back(child);
            else if (lx_cast<LxGraphicsPixmapItem>(child))
                kindOf(L"images").items.push_back(child);
            else if (lx_cast<LxGraphicsRectItem>(child)) {
                kindOf(L"rectangles").items.push_back(child);
                collect(child);
            }
        }
    };
    // The install button's parent is the body and the body's parent is the root, so collection
    // starts at the root and finds the shadow, the body and everything under it.
    collect(install->parentItem()->parentItem());
    {
        LxOffscreenLayer layer(kWidth, kHeight);
        LxPainter painter(layer);
        // Runs are the outer loop, so every kind is timed once per run and all kinds meet the same
        // conditions.
        for (int i = 0; i < runs; ++i)
            for (Kind& kind : kinds) {
                const double start = now();
                for (LxGraphicsItem* item : kind.items) {
                    if (lx_cast<LxGraphicsRectItem>(item)) {
                        // The rectangle alone: its children are counted under their own kinds.
                        painter.save();
                        // save and restore keep this item's scene transform from carrying over to
                        // the next item.
                        painter.setTransform(item->sceneTransform());
                        item->paint(&painter, nullptr);
                        painter.restore();
                    } else {
                        // Draws the item's subtree with an identity transform and an empty
                        // rectangle.
                        lxDrawItem(painter, *item, LxTransform(), LxRectF());
                    }
                }
                kind.times.push_back(now() - start);
            }
    }
    // Each ratio below is printed as 0 when its divisor's median is 0.
    const double full = median(ours), plain = median(bareTimes), small = median(button);
    wprintf(L"full repaint of a %d x %d wizard scene: median %.3f ms (%d runs, %d presents)\n", kWidth, kHeight, full,
            runs, presents);
    wprintf(L"bare GDI+ fill and UpdateLayeredWindow of the same size: median %.3f ms\n", plain);
    wprintf(L"repaint of one button (100 x 32): median %.3f ms (%.2f of a full repaint)\n", small,
            full > 0 ? small / full : 0.0);
    wprintf(L"drawing alone into a layer: whole scene %.3f ms, button area %.3f ms\n", median(drawFull),
            median(drawButton));
    wprintf(L"UpdateLayeredWindow alone, same size: median %.3f ms; with a 100 x 32 dirty part: %.3f ms\n",
            median(presentOnly), median(presentPart));
    // What presenting costs is the platform's: a small dirty part costs about as much as the whole
    // window wherever the bare figures above say so. The drawing is ours.
    wprintf(L"button drawing ratio=%.3f (button area / whole scene, drawing alone)\n",
            median(drawFull) > 0 ? median(drawButton) / median(drawFull) : 0.0);
    for (const Kind& kind : kinds)
        wprintf(L"  drawing the %ls alone (%d): %.3f ms\n", kind.name, static_cast<int>(kind.items.size()),
                median(kind.times));
    // The first window is closed before the scaled test builds its own scene and windows.
    window->close();
    double scaled = 0, scaledBare = 0;
    scaledRepaint(2.0, runs, &scaled, &scaledBare);
    // The device size printed here is computed from kWidth and kHeight times 2, not read from the
    // view.
    wprintf(L"full repaint of the wizard scene at 192 DPI (%d x %d device pixels): median %.3f ms; bare GDI+ fill "
            L"and UpdateLayeredWindow of that size: %.3f ms; 192-DPI ratio=%.3f (target 2)\n",
            lxRound(kWidth * 2.0), lxRound(kHeight * 2.0), scaled, scaledBare, scaledBare > 0 ? scaled / scaledBare : 0.0);
    // The full repaint over the bare fill and present at the logical size is printed last, on a
    // line of its own.
    wprintf(L"ratio=%.3f\n", plain > 0 ? full / plain : 0.0);
    fflush(stdout);
    return 0;
}

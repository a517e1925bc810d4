// lxgallery: a scene of every toolkit item kind.
//   lxgallery.exe --render <file.png>   draws it offscreen, writes it as a PNG and exits (0 on success)
//   lxgallery.exe --show                shows it in a window: the state frames follow the mouse
//                                       (hover and press), a click prints "clicked <name>" on
//                                       standard output, Escape closes the window and ends (0);
//                                       beside it a frame window with a title bar ("lxgallery frame",
//                                       300 x 200 at the screen's top-left) to drag, resize and close,
//                                       a scroll page ("lxgallery scroll", at the right) with a
//                                       long document to scroll by wheel, track and thumb; the live
//                                       row's last button opens a message box over the gallery
//                                       ("opened message box", then its answer and "message box
//                                       deleted").
//                                       Once all three are on screen it prints "shown <x> <y> <width>
//                                       <height> <title>" for each, and "key up <vk>" (hex) whenever
//                                       the release of a key reaches one of them: its press and the
//                                       characters it typed have been handled by then, as has all
//                                       input before it.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <memory>

#include "GalleryScene.h"
#include "GalleryScroll.h"
#include "LxApplication.h"
#include "LxDefaultEventHandlers.h"
#include "LxFrameWindow.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsView.h"
#include "LxItemTreePainter.h"
#include "LxOffscreenLayer.h"
#include "LxPainter.h"
#include "LxTitleBar.h"
#include "LxWindow.h"
#include "SetupLog.h"

namespace {

// "shown <x> <y> <width> <height> <title>": where a window is once the gallery has placed it.
void printShown(HWND window, const wchar_t* title)
{
    RECT r = {};
    if (!window || !GetWindowRect(window, &r))
        return;
    wprintf(L"shown %ld %ld %ld %ld %ls\n", r.left, r.top, r.right - r.left, r.bottom - r.top, title);
    fflush(stdout);
}

// Prints "key up <vk>" for every key release; the release is queued after the key's press and the
// characters it typed, so a driver that awaits this line knows that the key has been handled.
void printKeyUp(LxEvent* event)
{
    wprintf(L"key up %02x\n", static_cast<unsigned>(static_cast<LxKeyEvent*>(event)->virtualKey));
    fflush(stdout);
}

// Receives the key releases that frame windows relay to their own handlers (their views keep the
// filter that relays them).
class KeyUpReporter : public LxRttiObject {
public:
    void released(LxRttiObject*, LxEvent* event) { printKeyUp(event); }
};

int render(const wchar_t* path)
{
    LxGraphicsItem* root = buildGalleryScene();
    LxOffscreenLayer layer(kGalleryWidth, kGalleryHeight);
    bool saved = false;
    {
        LxPainter painter(layer);
        lxPaintItemTree(painter, *root);
        saved = layer.savePng(path);
    }
    delete root;
    return saved ? 0 : 1;
}

// Makes a state frame behave like a button: hover and press show their layers.
class FrameButtonHandler : public LxDefaultItemEventHandler {
public:
    explicit FrameButtonHandler(LxGraphicsFrameItem* frame) : LxDefaultItemEventHandler(frame), m_frame(frame) {}
    void hoverEnter(LxHoverEvent*) override { m_frame->setHover(true); }
    void hoverLeave(LxHoverEvent*) override { m_frame->setHover(false); }
    void mouseDown(LxMouseEvent* event) override
    {
        m_frame->setPressed(true);
        event->accept();
    }
    void mouseUp(LxMouseEvent* event) override
    {
        m_frame->setPressed(false);
        event->accept();
    }
    void mouseClicked(LxMouseClickedEvent* event) override
    {
        wprintf(L"clicked %ls\n", m_frame->objectName().c_str());
        fflush(stdout);
        event->accept();
    }

private:
    LxGraphicsFrameItem* m_frame;
};

int show()
{
    LxGraphicsScene scene;
    scene.setEventHandler(new LxDefaultSceneEventHandler());
    scene.setFlag(LxGraphicsScene::OwnsTopLevelItems);
    LxList<LxGraphicsFrameItem*> frames;
    scene.addItem(buildGalleryScene(&frames));
    for (LxGraphicsFrameItem* frame : frames) {
        if (frame->stateBits() & LxGraphicsFrameItem::StateDisabled)
            continue;
        frame->setFlag(LxGraphicsItem::ItemAcceptsHover | LxGraphicsItem::ItemIsFocusable);
        frame->setFocusPolicy(2);
        frame->setAcceptedMouseButtons(1);
        frame->setEventHandler(new FrameButtonHandler(frame));
    }

    LxGraphicsView view(&scene);
    auto* handler = new LxDefaultViewEventHandler();
    view.setEventHandler(handler);
    // The whole window is client area.
    handler->setFilter(LxNcHitTestEvent::staticClassInfo(), [](LxGraphicsView*, LxEvent* event) {
        static_cast<LxNcHitTestEvent*>(event)->result = HTCLIENT;
        event->accept();
    });
    // The gallery shows first; the two other windows are built while it is already on screen.
    view.setSceneRect({0, 0, kGalleryWidth, kGalleryHeight});
    view.setViewportRect({0, 0, kGalleryWidth, kGalleryHeight});
    view.show(SW_SHOW, LxRect::fromSize(0, 0, kGalleryWidth, kGalleryHeight));
    auto* window = static_cast<LxWindow*>(view.window());
    if (!window || !window->hwnd())
        return 1;
    window->setTitle(L"lxgallery");
    window->centerWindow();

    // The frame window's check by hand and from outside; Escape on the gallery closes it too.
    LxFrameWindow frame;
    frame.setWindowTitle(L"lxgallery frame");
    frame.setCenterOnShow(false);
    frame.setWindowGeometry(0, 0, 300, 200);
    new LxTitleBar(&frame);
    const std::unique_ptr<LxFrameWindow> scrollPage(buildGalleryScrollPage());
    // Escape on the gallery or on the scroll page closes every window, and so ends the loop.
    const auto closeOnEscape = [&frame, &scrollPage, &view](LxGraphicsView*, LxEvent* event) {
        if (static_cast<LxKeyEvent*>(event)->virtualKey == VK_ESCAPE) {
            frame.close();
            scrollPage->close();
            // The view made its window itself: it is an LxWindow.
            if (LxViewWindow* shown = view.window())
                static_cast<LxWindow*>(shown)->close();
            event->accept();
        }
    };
    handler->setFilter(LxKeyDownEvent::staticClassInfo(), closeOnEscape);
    handler->setFilter(LxKeyUpEvent::staticClassInfo(), [](LxGraphicsView*, LxEvent* event) { printKeyUp(event); });
    if (LxViewEventHandler* pageHandler = scrollPage->view() ? scrollPage->view()->eventHandler() : nullptr)
        pageHandler->setFilter(LxKeyDownEvent::staticClassInfo(), closeOnEscape);
    static KeyUpReporter keyUps;  // outlives the windows
    frame.eventSignalDispatch()->connect(LxKeyUpEvent::staticClassInfo(), &keyUps, &KeyUpReporter::released);
    scrollPage->eventSignalDispatch()->connect(LxKeyUpEvent::staticClassInfo(), &keyUps, &KeyUpReporter::released);
    frame.showWindow(SW_SHOWNOACTIVATE);
    scrollPage->showWindow(SW_SHOWNOACTIVATE);
    SetForegroundWindow(window->hwnd());
    SetFocus(window->hwnd());
    printShown(window->hwnd(), L"lxgallery");
    printShown(frame.nativeWindowHandle(), L"lxgallery frame");
    printShown(scrollPage->nativeWindowHandle(), L"lxgallery scroll");
    return LxApplication::instance()->exec();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    LxApplication app;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    int result = 2;
    if (argv && argc == 3 && wcscmp(argv[1], L"--render") == 0)
        result = render(argv[2]);
    else if (argv && argc == 2 && wcscmp(argv[1], L"--show") == 0)
        result = show();
    else
        fwprintf(stderr, L"usage: lxgallery --render <file.png> | --show\n");
    LocalFree(argv);
    return result;
}

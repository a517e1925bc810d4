/*
 * Registers the uninstaller's embedded skin and the "uninstall" assign, then builds skinned items
 * and wires window behaviour from them. Each factory creates an item as a child of the given
 * parent and sets its normal image plus its state-1 and state-2 images. The close button's
 * "uninstall:" image paths resolve only once registerUninstallSkin has added that assign.
 * routeSystemClose installs two filters on the window view's event handler that both call the same
 * callback. keepWindowSize hands a SizeKeeper to the window as its child object, so nothing else
 * has to keep or delete it.
 */
#include "ZorviUninstallSkin.h"

#include <windows.h>

#include "LxAssignLib.h"
#include "LxEmbeddedTable.h"
#include "LxEvent.h"
#include "LxEventHandler.h"
#include "LxFrameWindow.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxGraphicsView.h"
#include "LxPushButton.h"
#include "LxObject.h"
#include "LxResourceLib.h"
#include "LxWeakRef.h"

// Generated from skin/uninstaller at build time.
extern const LxEmbeddedTable zorviUninstallSkinTable;

const LxColor kUninstallMessageColor{66, 147, 210, 255};
const LxColor kUninstallButtonTextColor{255, 255, 255, 255};

void registerUninstallSkin()
{
    // Holds the outcome of the last registration, so a failed registration is tried again on the
    // next call and a successful one is never repeated.
    static bool registered = false;
    if (!registered) {
        registered = registerEmbeddedResources(zorviUninstallSkinTable.count, zorviUninstallSkinTable.names,
                                               zorviUninstallSkinTable.data, zorviUninstallSkinTable.sizes);
    }
    // The assign is added on every call, unlike the table registration above.
    LxAssignLib::instance()->addAssign(L"uninstall", L"dll:///res");
}

LxGraphicsPixmapItem* uninstallPicture(LxGraphicsItem* parent, const LxString& url)
{
    auto* picture = new LxGraphicsPixmapItem(parent);
    picture->setPixmap(imageFromUrl(LxUrl(url)));
    return picture;
}

LxPushButton* uninstallCloseButton(LxGraphicsItem* parent)
{
    auto* close = new LxPushButton(parent);
    close->setBackgroundImage(L"uninstall:normal_close.png");
    close->setStateImage(1, L"uninstall:hover_close.png");
    close->setStateImage(2, L"uninstall:press_close.png");
    // Anchoring both the top and the right line keeps the button in the parent's top-right corner
    // whenever the parent changes size.
    lxAnchors(close)->setTop(lineOf(parent, LxAnchorLine::Top));
    lxAnchors(close)->setRight(lineOf(parent, LxAnchorLine::Right));
    close->setObjectName(L"closeButton");
    return close;
}

LxPushButton* uninstallTextButton(LxGraphicsItem* parent, const LxString& text, const LxString& normal,
                                  const LxString& hover, const LxString& pressed)
{
    auto* button = new LxPushButton(parent);
    button->setTextOnly();
    button->setText(text);
    button->textItem()->setColor(kUninstallButtonTextColor);
    button->setBackgroundImage(normal);
    button->setStateImage(1, hover);
    button->setStateImage(2, pressed);
    // The 15-pixel side margins are given before the 90 x 30 size, so only the middle 60 pixels of
    // the image stretch across the button.
    button->background()->setMargins({15, 0, 15, 0});
    button->setSize(90, 30);
    return button;
}

void setUninstallButtonEnabled(LxPushButton* button, bool enabled)
{
    button->setEnabled(enabled);
    // The background's disabled look follows the enabled flag in both directions.
    button->background()->setDisabled(!enabled);
    if (!enabled) {
        // A button made unusable under the pointer keeps no hover or pressed look.
        button->background()->setHover(false);
        button->background()->setPressed(false);
    }
}

void routeSystemClose(LxFrameWindow* window, std::function<void()> onClose)
{
    LxViewEventHandler* handler = window->view()->eventHandler();
    // Each filter captures its own copy of onClose, so the caller's function object may go away
    // once this returns.
    handler->setFilter(LxKeyDownEvent::staticClassInfo(), [onClose](LxGraphicsView*, LxEvent* event) {
        const auto* key = static_cast<LxKeyEvent*>(event);
        // Both conditions must hold: F4 alone, or Alt with another key, passes through unaccepted
        // and onClose does not run.
        if (key->virtualKey == VK_F4 && (key->modifiers() & LxKeyEvent::Alt)) {
            event->accept();
            onClose();
        }
    });
    handler->setFilter(LxWinSysCommandEvent::staticClassInfo(), [onClose](LxGraphicsView*, LxEvent* event) {
        auto* command = static_cast<LxWinSysCommandEvent*>(event);
        // The system uses the low four bits of a WM_SYSCOMMAND wParam, so they are masked off
        // before the comparison with SC_CLOSE.
        if ((command->wParam & 0xFFF0) == SC_CLOSE) {
            // Zero is the result a window returns when it has processed WM_SYSCOMMAND itself.
            command->result = 0;
            event->accept();
            onClose();
        }
    });
}

namespace {

// Puts its window back to its size whenever it is resized after its first show; the sizes the
// native window passes through while it is made are not attempts to resize it.
class SizeKeeper : public LxObject, public LxSignalReceiver {
public:
    // Passing window to LxObject makes this object a child of window, and both connections are
    // made here, before the window is first shown.
    SizeKeeper(LxFrameWindow* window, int width, int height)
        : LxObject(window), m_window(window), m_width(width), m_height(height)
    {
        window->eventSignalDispatch()->connect(LxResizeEvent::staticClassInfo(), this, &SizeKeeper::onResize);
        window->eventSignalDispatch()->connect(LxWinOnShowEvent::staticClassInfo(), this, &SizeKeeper::onShown);
    }

private:
    void onResize(LxRttiObject*, LxEvent*)
    {
        // Before the first show event, resizes pass through untouched. After it, a drag from 538 x
        // 342 to 600 x 342 is answered at once with resize(538, 342).
        if (m_shown)
            m_window->resize(m_width, m_height);
    }
    void onShown(LxRttiObject*, LxEvent*) { m_shown = true; }

    LxFrameWindow* m_window;  // the parent: outlives this object
    int m_width;
    int m_height;
    // Set once by onShown and never cleared, so hiding and showing again changes nothing.
    bool m_shown = false;
};

}  // namespace

void keepWindowSize(LxFrameWindow* window, int width, int height)
{
    // The pointer is dropped on purpose: the window owns the keeper as its child object.
    new SizeKeeper(window, width, height);
}

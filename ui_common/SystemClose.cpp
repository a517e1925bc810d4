#include "SystemClose.h"

#include <windows.h>

#include "LxEvent.h"
#include "LxEventHandler.h"
#include "LxEventSignalDispatch.h"
#include "LxFrameWindow.h"
#include "LxGraphicsView.h"
#include "LxObject.h"
#include "LxWeakRef.h"

void routeSystemClose(LxFrameWindow* window, std::function<void()> onClose,
                      std::function<void(unsigned command)> onOtherCommand)
{
    LxViewEventHandler* handler = window->view() ? window->view()->eventHandler() : nullptr;
    if (!handler)
        return;
    handler->setFilter(LxKeyDownEvent::staticClassInfo(), [onClose](LxGraphicsView*, LxEvent* event) {
        const auto* key = static_cast<LxKeyEvent*>(event);
        if (key->virtualKey == VK_F4 && (key->modifiers() & LxKeyEvent::Alt)) {
            event->accept();
            onClose();
        }
    });
    handler->setFilter(LxWinSysCommandEvent::staticClassInfo(),
                       [onClose, onOtherCommand](LxGraphicsView*, LxEvent* event) {
                           auto* command = static_cast<LxWinSysCommandEvent*>(event);
                           // The low four bits of the command are the system's own.
                           const unsigned kind = static_cast<unsigned>(command->wParam & 0xFFF0);
                           if (kind == SC_CLOSE) {
                               command->result = 0;
                               event->accept();
                               onClose();
                           } else if (onOtherCommand) {
                               onOtherCommand(kind);
                           }
                       });
}

namespace {

// Puts its window back to its size whenever it is resized after its first show; the sizes the
// native window passes through while it is made are not attempts to resize it.
class SizeKeeper : public LxObject, public LxWeakTarget {
public:
    SizeKeeper(LxFrameWindow* window, int width, int height)
        : LxObject(window), m_window(window), m_width(width), m_height(height)
    {
        window->eventSignalDispatch()->connect(LxResizeEvent::staticClassInfo(), this, &SizeKeeper::onResize);
        window->eventSignalDispatch()->connect(LxWinOnShowEvent::staticClassInfo(), this, &SizeKeeper::onShown);
    }

private:
    void onResize(LxRttiObject*, LxEvent*)
    {
        if (m_shown)
            m_window->resize(m_width, m_height);
    }
    void onShown(LxRttiObject*, LxEvent*) { m_shown = true; }

    LxFrameWindow* m_window;  // the parent: outlives this object
    int m_width;
    int m_height;
    bool m_shown = false;
};

}  // namespace

void keepWindowSize(LxFrameWindow* window, int width, int height)
{
    new SizeKeeper(window, width, height);
}

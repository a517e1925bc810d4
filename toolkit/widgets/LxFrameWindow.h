#pragma once
// LxFrameWindow: the toolkit's top-level window. It is a widget item that owns its own scene and
// view and is shown in a layered native window: a soft shadow in an 8-pixel margin around the
// content, rounded corners, dragging by its empty areas (and by widgets whose hit-test mode is 1),
// resizing by a 4-pixel border with a larger bottom-right corner, and no shadow or rounding while
// maximised. Its layers, bottom to top:
//
//     "_fullcontentlayer"  the whole native window; the scene's top item
//       "border"           the shadow nine-patch, filling the full content layer (centre not drawn)
//       "contentcontainerlayer"  inset by the shadow margin; clips its children to rounded corners
//         "background"     the window's background frame
//         "window"         this item (program content goes here)
//         "popupLayer"     above the content, for pop-ups
//
// The view's window events (resize, move, hit test, show, window messages, the cursor's way back
// from the border, key release) are handled here and then relayed to this item's own event
// signal table, so program code connects to them on the frame window.
//
// Operations that need the native window store their values until it exists and apply them when
// it is shown. UI thread only.

#include <windows.h>

#include "LxGraphicsItem.h"
#include "LxObject.h"
#include "LxSignal.h"
#include "LxWidgetItem.h"

class LxEvent;
class LxGraphicsScene;
class LxGraphicsMarginsPixmapItem;
class LxGraphicsView;
class LxNcHitTestEvent;
class LxResizeEvent;
class LxWindow;

class LxFrameWindow : public LxWidgetItem, public LxObject {
    LX_DECLARE_CLASS(LxFrameWindow)

public:
    // Window attributes with a meaning; the others are free bits.
    enum Attribute { DeleteOnClose = 55, Resizable = 133, AttributeCount = 160 };
    // Windows hit-test codes answered for the native window.
    enum HitCode { Client = 1, Caption = 2, Left = 10, Right = 11, Top = 12, TopLeft = 13, TopRight = 14,
                   Bottom = 15, BottomLeft = 16, BottomRight = 17 };
    static constexpr int kResizeBorder = 4;
    static constexpr int kCornerGrip = 10;  // the bottom-right corner reaches this much further in

    explicit LxFrameWindow(LxObject* objectParent = nullptr);
    // Destroys the native window (without deferred deletion), then the view, the scene and the layers.
    ~LxFrameWindow() override;

    using LxGraphicsItem::objectName;
    using LxGraphicsItem::setObjectName;

    void setWindowTitle(const LxString& title);
    const LxString& windowTitle() const { return m_title; }
    // The icon resource of the program file, set as the window's big icon.
    void setWindowIcon(int resourceId);
    int windowIcon() const { return m_icon; }
    // Inclusive corners: the position in screen pixels, the size in 96-DPI units (the native
    // window is that size times its view's scale). Moves and sizes the native window when it
    // exists and differs (a shown window is kept inside its screen's work area), else lays the
    // layers out for that size.
    void setWindowRect(const LxRect& rect);
    void setWindowGeometry(int x, int y, int width, int height);
    LxRect windowRect() const { return m_rect; }
    void resize(int width, int height);
    void setWindowHeight(int height);
    void setCenterOnShow(bool on) { m_centerOnShow = on; }
    bool centerOnShow() const { return m_centerOnShow; }
    // Take effect at the next resize of the native window.
    void setCornerRadius(int radius) { m_cornerRadius = radius; }
    int cornerRadius() const { return m_cornerRadius; }
    void setShadowMargin(int margin) { m_shadowMargin = margin; }
    int shadowMargin() const { return m_shadowMargin; }
    // Draws the window at dpi / 96 (see lxScaleForDpi): the native window, when it exists, takes
    // the scaled size and is laid out again. The first show takes the DPI the system gives the
    // native window; WM_DPICHANGED the new one (through the window adapter).
    void setDpi(int dpi);

    // Makes the native window on first use (at the stored rectangle), then shows it with the
    // Windows show command (SW_HIDE, SW_SHOWMAXIMIZED, SW_RESTORE, ...).
    void showWindow(int showCommand);
    void create() { showWindow(SW_HIDE); }
    // Holds the window's frames: it draws nothing, and so shows nothing, until releaseFrames(),
    // which draws it whole at once. Held before its first show, the window is shown without a
    // frame, and one closed before the release never reaches the screen.
    void holdFrames();
    void releaseFrames();
    // Hides this item and destroys the native window; with DeleteOnClose the frame window is then
    // deleted on a later tick.
    void close();

    // The keyboard's buttons: Enter clicks the default button unless the focus item takes the key
    // itself (a focused button clicks itself), Escape the cancel button; a hidden or disabled one
    // is not clicked. Naming a default button (giveFocus) gives it focus (without showing it until a key is
    // pressed, see LxGraphicsScene::kInitialFocusReason), unless a prompt holds the focus scope.
    // Null names none.
    void setDefaultButton(LxGraphicsItem* button, bool giveFocus = true);
    void setCancelButton(LxGraphicsItem* button);
    LxGraphicsItem* defaultButton() const;
    LxGraphicsItem* cancelButton() const;

    // Numbers at or above AttributeCount are ignored (and read as clear).
    void setAttribute(int number, bool on = true);
    bool testAttribute(int number) const;

    HWND nativeWindowHandle() const;
    LxGraphicsFrameItem* backgroundItem() const { return background(); }
    LxGraphicsItem* popupLayer() const { return m_popupLayer; }
    LxGraphicsItem* fullContentLayer() const { return m_fullContentLayer; }
    LxGraphicsItem* contentContainer() const { return m_contentContainer; }
    LxGraphicsMarginsPixmapItem* shadowItem() const { return m_shadow; }
    LxGraphicsView* view() const { return m_view; }
    LxGraphicsScene* scene() const { return m_scene; }

    // The hit code of a point (relative to the window's top-left corner) for the current window
    // rectangle and resizable attribute, before items are asked: border codes, else client.
    int borderHitCode(int x, int y) const;

private:
    LxRect deviceRect(const LxRect& rect) const;
    LxRectF layerRect(double deviceWidth, double deviceHeight) const;
    void onResize(LxResizeEvent* event);
    void onHitTest(LxNcHitTestEvent* event);
    void onShown();
    void relay(LxEvent* event);
    void nativeDestroyed();
    void layOutForMargins(bool maximised);
    void showBorderBands(bool maximised);
    LxWindow* nativeWindow() const;

    LxGraphicsScene* m_scene = nullptr;
    LxGraphicsView* m_view = nullptr;
    LxGraphicsItem* m_fullContentLayer = nullptr;
    LxGraphicsItem* m_contentContainer = nullptr;
    LxGraphicsItem* m_popupLayer = nullptr;
    LxGraphicsMarginsPixmapItem* m_shadow = nullptr;
    LxGraphicsItem* m_borderBands[4] = {};  // see showBorderBands()
    LxString m_title;
    int m_icon = 101;
    LxRect m_rect{0, 0, 639, 479};
    bool m_centerOnShow = true;
    bool m_shownOnce = false;  // the current native window has had its first show
    bool m_connected = false;  // connected to the current native window's destroyed signal
    int m_cornerRadius = 5;
    int m_shadowMargin = 8;
    unsigned m_attributes[AttributeCount / 32] = {};
};

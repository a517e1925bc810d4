#pragma once
// LxPushButton: a skinned button. Its background frame shows the state images (0 normal, 1 hover,
// 2 pressed, 3 focus, 4 disabled; by default the built-in four-character button, 60 x 20); a
// content item fills the button and holds an optional icon and an optional text, side by side
// (horizontal, the default) or the icon above the text. It is a tab stop, and Space or Enter on it
// clicks it. While the left button is held on it, the
// content sits one pixel right and one down (the pressed offset).
//
//     auto* ok = new LxPushButton(page);
//     ok->setText(L"OK");
//     ok->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this, &Page::onOk);
//
// An image URL that does not resolve gives an empty image: setBackgroundImage then makes the
// button 0 x 0. Nothing is reported. UI thread only.

#include "LxContainers.h"
#include "LxGeometry.h"
#include "LxWidgetItem.h"

class LxGraphicsPixmapItem;
class LxGraphicsSimpleTextItem;

class LxPushButton : public LxWidgetItem {
    LX_DECLARE_CLASS(LxPushButton)

public:
    explicit LxPushButton(LxGraphicsItem* parent = nullptr);

    // Loads the image, takes its size as the button's rectangle (the position stays) and makes it
    // the normal state's image.
    void setBackgroundImage(const LxString& url);
    // The image of one state index of the background (0 to 4).
    void setStateImage(int state, const LxString& url);

    // Create the text or icon item on first use, set its content and show it.
    virtual void setText(const LxString& text);
    virtual void setIcon(const LxString& url);
    // Deletes the icon and centres the text in the content item (a text made here stays hidden
    // until setText); setIconOnly does the same the other way round.
    void setTextOnly();
    void setIconOnly();

    // true: icon left of the text; false: icon above it. Re-anchors both, which drops earlier
    // spacing: apply setContentSpacing afterwards.
    void setOrientation(bool horizontal);
    bool isHorizontal() const { return m_horizontal; }
    // With both icon and text: the icon's leading margin, the text's leading margin and the text's
    // trailing margin (leading is left when horizontal, top when vertical; trailing is right).
    void setContentSpacing(double iconMargin, double textMargin, double textEndMargin);
    // With both icon and text: horizontal sets the width, vertical the height, to what icon, text
    // and their margins take.
    void adjustSizeToContent();

    LxGraphicsSimpleTextItem* textItem() const { return m_text; }
    LxGraphicsPixmapItem* iconItem() const { return m_icon; }
    LxGraphicsItem* contentItem() const { return m_content; }
    // How far the content moves while the button is pressed (1, 1).
    LxPointF pressedOffset() const { return m_pressedOffset; }
    void setPressedOffset(const LxPointF& offset) { m_pressedOffset = offset; }

protected:
    // Installs the press-offset filters on the current event handler.
    void addPressFilters();
    LxGraphicsSimpleTextItem* ensureText();
    LxGraphicsPixmapItem* ensureIcon();

private:
    void setContentShift(double dx, double dy);
    void centreAlone(LxGraphicsItem* item);

    LxGraphicsItem* m_content = nullptr;       // children of the button: deleted with it
    LxGraphicsPixmapItem* m_icon = nullptr;
    LxGraphicsSimpleTextItem* m_text = nullptr;
    bool m_horizontal = true;
    LxPointF m_pressedOffset{1.0, 1.0};
};

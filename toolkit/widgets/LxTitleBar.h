#pragma once
// LxTitleBar: an optional strip across the top of a frame window: the window's icon and title on
// the left, the minimise, maximise and close buttons on the right (a window that cannot be resized
// gets only the close button). Icon, caption and the empty bar drag the window. The bar attaches
// itself when it is made a child of a frame window (or built with one as parent). UI thread only.
//
//     new LxTitleBar(frame);  // anchored across the top of frame, 50 pixels high

#include "LxWidgetItem.h"

class LxFrameWindow;
class LxImageWidget;
class LxLabel;
class LxPushButton;
class LxRowPositioner;

class LxTitleBar : public LxWidgetItem {
    LX_DECLARE_CLASS(LxTitleBar)

public:
    static constexpr double kHeight = 50;

    explicit LxTitleBar(LxGraphicsItem* parent = nullptr);

    // Builds the buttons for frame (nothing when it is the frame already attached), takes its
    // title as the caption and anchors the bar across the frame's top.
    void attachTo(LxFrameWindow* frame);
    LxFrameWindow* frameWindow() const { return m_frame; }
    LxImageWidget* icon() const { return m_icon; }
    LxLabel* caption() const { return m_caption; }
    LxRowPositioner* buttonRow() const { return m_buttons; }
    // The button of that object name ("minimum", "restore", "maximum", "closed"), or null.
    LxPushButton* button(const LxString& name) const;

    LxVariant itemChange(const LxVariant& value, int change, const LxVariant& newValue) override;

private:
    void buttonClicked(LxRttiObject* target, LxEvent* event);

    LxFrameWindow* m_frame = nullptr;  // not owned
    LxImageWidget* m_icon = nullptr;
    LxLabel* m_caption = nullptr;
    LxRowPositioner* m_buttons = nullptr;
};

/*
 * Builds a check box from a push button by hiding its frame and showing a check-mark icon picked
 * by checked state and interaction state. The installed event handler refreshes the icon after
 * each mouse, hover and focus change once the base handler has updated the frame's state bits, and
 * toggles on a click. setChecked stores the state, updates the icon and sends one event. Text and
 * icon changes also resize the box to its content.
 */
#include "LxCheckBox.h"

#include "LxGraphicsFrameItem.h"

LX_DEFINE_CLASS(LxCheckBoxEvent, 0, LxWidgetEvent)
LX_DEFINE_CLASS(LxCheckBox, lxTypeTag("CBOX"), LxPushButton)
LX_DEFINE_CLASS(LxCheckBoxEventHandler, lxTypeTag("CBER"), LxWidgetEventHandler)

namespace {

// Icons by state index (0 normal, 1 hover, 2 pressed, 3 focus, 4 disabled), unchecked and checked.
const wchar_t* const kIcons[5][2] = {
    {L"lxgui:checkbox_default_normal.png", L"lxgui:checkbox_selected_normal.png"},
    {L"lxgui:checkbox_default_hover.png", L"lxgui:checkbox_selected_hover.png"},
    {L"lxgui:checkbox_default_pressdown.png", L"lxgui:checkbox_selected_pressdown.png"},
    {L"lxgui:checkbox_default_pressdown.png", L"lxgui:checkbox_selected_pressdown.png"},
    {L"lxgui:checkbox_default_disable.png", L"lxgui:checkbox_selected_disable.png"},
};

// Checks run in priority order, so a disabled box that is also hovered shows the disabled icon.
int stateIndex(unsigned char bits)
{
    if (bits & LxGraphicsFrameItem::StateDisabled)
        return LxGraphicsFrameItem::Disabled;
    if (bits & LxGraphicsFrameItem::StatePressed)
        return LxGraphicsFrameItem::Pressed;
    if (bits & LxGraphicsFrameItem::StateFocused)
        return LxGraphicsFrameItem::Focused;
    if (bits & LxGraphicsFrameItem::StateHover)
        return LxGraphicsFrameItem::Hover;
    return LxGraphicsFrameItem::Normal;
}

}  // namespace

LxCheckBox::LxCheckBox(LxGraphicsItem* parent) : LxPushButton(parent)
{
    // A tab stop that a click does not focus; Space toggles it.
    setFocusPolicy(1);
    if (LxGraphicsFrameItem* frame = background())
        frame->setVisible(false);
    auto* handler = new LxCheckBoxEventHandler(this);
    handler->setKeyClicks(LxWidgetEventHandler::SpaceClicks);
    setEventHandler(handler);
    // The icon is set before the empty text so the final content fit includes it.
    updateIcon();
    setText(LxString());
    setContentSpacing(2, 2, 2);
}

void LxCheckBox::setChecked(bool checked)
{
    // Stored as 0 or 1 so it can index the unchecked or checked column of kIcons directly.
    const int value = checked ? 1 : 0;
    if (value == m_checked)
        return;
    m_checked = value;
    updateIcon();
    // The icon is already updated when receivers get the event.
    LxCheckBoxEvent event(value != 0);
    lxSendWidgetEvent(this, &event);
}

void LxCheckBox::updateIcon()
{
    const LxGraphicsFrameItem* frame = background();
    // Without a background frame the state is normal.
    const int state = stateIndex(frame ? frame->stateBits() : 0);
    setIcon(kIcons[state][m_checked]);
}

void LxCheckBox::setText(const LxString& text)
{
    LxPushButton::setText(text);
    adjustSizeToContent();
}

void LxCheckBox::setIcon(const LxString& url)
{
    LxPushButton::setIcon(url);
    adjustSizeToContent();
}

LxCheckBox* LxCheckBoxEventHandler::checkBox() const
{
    return lx_cast<LxCheckBox>(owner());
}

void LxCheckBoxEventHandler::refresh()
{
    if (LxCheckBox* box = checkBox())
        box->updateIcon();
}

void LxCheckBoxEventHandler::mouseDown(LxMouseEvent* event)
{
    // Each handler calls the base first so the frame's state bits are current when refresh reads
    // them.
    LxWidgetEventHandler::mouseDown(event);
    refresh();
}

void LxCheckBoxEventHandler::mouseUp(LxMouseEvent* event)
{
    LxWidgetEventHandler::mouseUp(event);
    refresh();
}

void LxCheckBoxEventHandler::hoverEnter(LxHoverEvent* event)
{
    LxWidgetEventHandler::hoverEnter(event);
    refresh();
}

void LxCheckBoxEventHandler::hoverLeave(LxHoverEvent* event)
{
    LxWidgetEventHandler::hoverLeave(event);
    refresh();
}

void LxCheckBoxEventHandler::focusIn(LxFocusEvent* event)
{
    LxWidgetEventHandler::focusIn(event);
    refresh();
}

void LxCheckBoxEventHandler::focusOut(LxFocusEvent* event)
{
    LxWidgetEventHandler::focusOut(event);
    refresh();
}

void LxCheckBoxEventHandler::mouseClicked(LxMouseClickedEvent* event)
{
    if (LxCheckBox* box = checkBox())
        box->setChecked(!box->isChecked());
    // Accepting the click without the base handler makes the toggle its only effect.
    event->accept();
}

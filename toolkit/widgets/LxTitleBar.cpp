/*
 * Builds a title bar from an image icon and a text label anchored at its left, then, once it knows
 * its frame window, a row of push buttons anchored at its top right. The constructor attaches at
 * once when the parent is already a frame window; otherwise itemChange attaches when the bar is
 * reparented under one. attachTo rebuilds the button row from the spec tables and connects each
 * button's click to buttonClicked. buttonClicked turns the clicked button's object name into a
 * close or show-window command on the attached frame.
 */
#include "LxTitleBar.h"

#include "LxAnchors.h"
#include "LxFrameWindow.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxImageWidget.h"
#include "LxLabel.h"
#include "LxPositioner.h"
#include "LxPushButton.h"

LX_DEFINE_CLASS(LxTitleBar, lxTypeTag("TEAR"), LxWidgetItem)

namespace {

// The object name is also the key that buttonClicked matches on; the three paths are the images
// for the normal, hover and pressed states.
struct ButtonSpec {
    const wchar_t* name;
    const wchar_t* normal;
    const wchar_t* hover;
    const wchar_t* pressed;
    bool visible;
};

// Added in this order for resizable frames. The restore button starts hidden.
const ButtonSpec kSizingButtons[] = {
    {L"minimum", L"lxgui:min_normal.png", L"lxgui:min_hover.png", L"lxgui:min_down.png", true},
    {L"restore", L"lxgui:restore_normal.png", L"lxgui:restore_hover.png", L"lxgui:restore_down.png", false},
    {L"maximum", L"lxgui:max_normal.png", L"lxgui:max_hover.png", L"lxgui:max_down.png", true},
};
// Added for every frame, resizable or not, after any sizing buttons.
const ButtonSpec kCloseButton = {L"closed", L"lxgui:close_normal.png", L"lxgui:close_hover.png",
                                 L"lxgui:close_down.png", true};

}  // namespace

LxTitleBar::LxTitleBar(LxGraphicsItem* parent) : LxWidgetItem(parent)
{
    setHeight(kHeight);
    // Clears all four flags on the bar itself.
    setFlag(ItemIsMovable | ItemIsFocusable | ItemAcceptsHover | ItemStopsHitTest, false);
    setAcceptedMouseButtons(1, false);
    setHitTestMode(1);
    setObjectName(L"titlebar");

    // Icon sits 3 pixels in from the bar's left edge, centred vertically.
    m_icon = new LxImageWidget(this);
    m_icon->setObjectName(L"icon");
    LxAnchors* iconAnchors = lxAnchors(m_icon);
    iconAnchors->setLeftMargin(3);
    iconAnchors->setLeft(LxAnchorLine(this, LxAnchorLine::Left));
    iconAnchors->setVerticalCenter(LxAnchorLine(this, LxAnchorLine::VerticalCenter));
    m_icon->setHitTestMode(1);
    m_icon->setImage(L"lxgui:head.png");

    m_caption = new LxLabel(this);
    m_caption->setObjectName(L"caption");
    m_caption->textItem()->setFontSize(18);
    LxAnchors* captionAnchors = lxAnchors(m_caption);
    captionAnchors->setLeftMargin(2);
    // Anchored to the icon's right edge, so the caption shifts with the icon's width.
    captionAnchors->setLeft(LxAnchorLine(m_icon, LxAnchorLine::Right));
    captionAnchors->setVerticalCenter(LxAnchorLine(this, LxAnchorLine::VerticalCenter));
    m_caption->setHitTestMode(1);

    if (auto* frame = lx_cast<LxFrameWindow>(parent))
        attachTo(frame);
}

LxVariant LxTitleBar::itemChange(const LxVariant& value, int change, const LxVariant& newValue)
{
    // Only parent changes matter. attachTo ignores the frame already attached, so a repeated
    // notice for the same frame rebuilds nothing.
    if (change == ParentChange) {
        if (auto* frame = lx_cast<LxFrameWindow>(parentItem()))
            attachTo(frame);
    }
    return LxWidgetItem::itemChange(value, change, newValue);
}

LxPushButton* LxTitleBar::button(const LxString& name) const
{
    // Before any frame is attached there is no row, so every name gives null.
    if (!m_buttons)
        return nullptr;
    // First child with that name wins; lx_cast gives null when that child is not a push button.
    for (LxGraphicsItem* child : m_buttons->childItems())
        if (child->objectName() == name)
            return lx_cast<LxPushButton>(child);
    return nullptr;
}

void LxTitleBar::attachTo(LxFrameWindow* frame)
{
    if (!frame || frame == m_frame)
        return;
    m_frame = frame;
    // The previous row is deleted before the new one is built, so moving to another frame leaves
    // only one row.
    delete m_buttons;
    m_buttons = new LxRowPositioner(this);
    m_buttons->setObjectName(L"buttonList");
    m_buttons->setSpacing(0);
    LxAnchors* rowAnchors = lxAnchors(m_buttons);
    rowAnchors->setTopMargin(1);
    rowAnchors->setRight(LxAnchorLine(this, LxAnchorLine::Right));
    rowAnchors->setTop(LxAnchorLine(this, LxAnchorLine::Top));

    // Each button raises a mouse-clicked signal that reaches buttonClicked with the button as
    // target.
    const auto add = [this](const ButtonSpec& spec) {
        auto* button = new LxPushButton(m_buttons);
        button->setObjectName(spec.name);
        button->setBackgroundImage(spec.normal);
        button->setStateImage(1, spec.hover);
        button->setStateImage(2, spec.pressed);
        button->setVisible(spec.visible);
        button->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this,
                                               &LxTitleBar::buttonClicked);
    };
    // Resizable frames get minimum, restore, maximum, closed; others get only closed.
    if (frame->testAttribute(LxFrameWindow::Resizable))
        for (const ButtonSpec& spec : kSizingButtons)
            add(spec);
    add(kCloseButton);

    // The title is read at attach time.
    m_caption->setText(frame->windowTitle());
    LxAnchors* anchors = lxAnchors(this);
    anchors->setLeft(LxAnchorLine(frame, LxAnchorLine::Left));
    anchors->setRight(LxAnchorLine(frame, LxAnchorLine::Right));
    anchors->setTop(LxAnchorLine(frame, LxAnchorLine::Top));
}

void LxTitleBar::buttonClicked(LxRttiObject* target, LxEvent*)
{
    auto* button = lx_cast<LxPushButton>(target);
    // Anything that is not a push button, or a click with no frame attached, does nothing.
    if (!button || !m_frame)
        return;
    const LxString& name = button->objectName();
    // Dispatch on object name: for example, "closed" closes the frame and "maximum" shows it
    // maximised.
    if (name == LxString(L"closed"))
        m_frame->close();
    else if (name == LxString(L"maximum"))
        m_frame->showWindow(SW_MAXIMIZE);
    else if (name == LxString(L"minimum"))
        m_frame->showWindow(SW_MINIMIZE);
    else if (name == LxString(L"restore"))
        m_frame->showWindow(SW_RESTORE);
}

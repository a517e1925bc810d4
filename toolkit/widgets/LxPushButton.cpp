/*
 * Builds a skinned button from three parts: a background frame holding state images, a content
 * item that fills the button, and an optional icon and text created lazily inside that content
 * item. setOrientation re-anchors the icon and text to the content and to each other.
 * setContentSpacing and adjustSizeToContent then read or write those anchors, so they must come
 * after it. Filters on mouse-down and mouse-up move the content by the pressed offset, using its
 * anchor margins.
 */
#include "LxPushButton.h"

#include "LxAnchors.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxResourceLib.h"
#include "LxUrl.h"
#include "LxWidgetEventHandler.h"

LX_DEFINE_CLASS(LxPushButton, lxTypeTag("PBTN"), LxWidgetItem)

namespace {

const wchar_t kNormalImage[] = L"lxgui:btn_4word_normal.png";

}  // namespace

LxPushButton::LxPushButton(LxGraphicsItem* parent) : LxWidgetItem(parent)
{
    auto* handler = new LxWidgetEventHandler(this);
    // Space and Enter on the focused button count as clicks.
    handler->setKeyClicks(LxWidgetEventHandler::SpaceClicks | LxWidgetEventHandler::EnterClicks);
    setEventHandler(handler);
    setObjectName(L"pushButton");
    // A tab stop as well as a click-focus item.
    setFocusPolicy(3);
    setFlag(ItemTabLeaves);
    if (LxGraphicsFrameItem* frame = background()) {
        frame->setMargins({3, 3, 3, 3});
        frame->setImage(LxGraphicsFrameItem::Normal, LxString(kNormalImage));
        frame->setImage(LxGraphicsFrameItem::Hover, LxString(L"lxgui:btn_4word_hover.png"));
        frame->setImage(LxGraphicsFrameItem::Pressed, LxString(L"lxgui:btn_4word_pushed.png"));
    }
    // Loads the normal image again as an image so that its size becomes the button's rectangle.
    setBackgroundImage(kNormalImage);
    m_content = new LxGraphicsItem(this);
    if (m_content) {
        m_content->setObjectName(L"content");
        m_content->setFlag(ItemHasNoContents);
        // Filling the button lets the press shift be expressed as opposite margins, and gives icon
        // and text a single item to anchor to.
        lxAnchors(m_content)->setFill(this);
    }
    // No icon or text exists yet, so this only records the orientation; ensureText and ensureIcon
    // apply it again when they create an item.
    setOrientation(true);
    addPressFilters();
}

void LxPushButton::addPressFilters()
{
    LxItemEventHandler* handler = eventHandler();
    if (!handler)
        return;
    // The filters read m_pressedOffset at press time, so setPressedOffset takes effect on the next
    // press without reinstalling them. They go on the handler present now.
    handler->addFilter(LxMouseDownEvent::staticClassInfo(), [this](LxGraphicsItem*, LxEvent*) {
        setContentShift(m_pressedOffset.x, m_pressedOffset.y);
    });
    handler->addFilter(LxMouseUpEvent::staticClassInfo(),
                       [this](LxGraphicsItem*, LxEvent*) { setContentShift(0.0, 0.0); });
}

void LxPushButton::setContentShift(double dx, double dy)
{
    if (!m_content)
        return;
    LxAnchors* anchors = lxAnchors(m_content);
    // Equal and opposite margins move the content without resizing it. For example, offset (1, 1)
    // gives left 1, right -1, top 1, bottom -1: one pixel right and one down.
    anchors->setLeftMargin(dx);
    anchors->setRightMargin(-dx);
    anchors->setTopMargin(dy);
    anchors->setBottomMargin(-dy);
}

void LxPushButton::setBackgroundImage(const LxString& url)
{
    const LxImage image = imageFromUrl(LxUrl(url));
    // The rectangle starts at 0, 0 in item coordinates; an empty image gives a 0 x 0 button.
    setRect({0, 0, double(image.width()), double(image.height())});
    if (LxGraphicsFrameItem* frame = background())
        frame->setImage(LxGraphicsFrameItem::Normal, image);
}

void LxPushButton::setStateImage(int state, const LxString& url)
{
    if (LxGraphicsFrameItem* frame = background())
        frame->setImage(state, url);
}

LxGraphicsSimpleTextItem* LxPushButton::ensureText()
{
    if (!m_text && m_content) {
        m_text = new LxGraphicsSimpleTextItem(m_content);
        if (m_text) {
            m_text->setObjectName(L"text");
            // Created hidden, so setTextOnly on a fresh button shows nothing until setText.
            m_text->setVisible(false);
            // Re-anchors both items now that there is one more, so the text follows the icon; this
            // clears earlier setContentSpacing margins.
            setOrientation(m_horizontal);
        }
    }
    return m_text;
}

LxGraphicsPixmapItem* LxPushButton::ensureIcon()
{
    if (!m_icon && m_content) {
        m_icon = new LxGraphicsPixmapItem(m_content);
        if (m_icon) {
            m_icon->setObjectName(L"icon");
            m_icon->setVisible(false);
            setOrientation(m_horizontal);
        }
    }
    return m_icon;
}

void LxPushButton::setText(const LxString& text)
{
    if (LxGraphicsSimpleTextItem* item = ensureText()) {
        item->setText(text);
        item->setVisible(true);
    }
}

void LxPushButton::setIcon(const LxString& url)
{
    if (LxGraphicsPixmapItem* item = ensureIcon()) {
        item->setPixmap(imageFromUrl(LxUrl(url)));
        item->setVisible(true);
    }
}

void LxPushButton::centreAlone(LxGraphicsItem* item)
{
    if (!item)
        return;
    lxClearAnchors(item);
    // Clearing first drops the side-by-side anchors, which would fight the centring.
    lxAnchors(item)->setCenterIn(m_content);
}

void LxPushButton::setTextOnly()
{
    // The pointer is nulled so that setOrientation and the spacing methods see the icon is gone.
    delete m_icon;
    m_icon = nullptr;
    centreAlone(ensureText());
}

void LxPushButton::setIconOnly()
{
    delete m_text;
    m_text = nullptr;
    centreAlone(ensureIcon());
}

void LxPushButton::setOrientation(bool horizontal)
{
    m_horizontal = horizontal;
    if (!m_content)
        return;
    if (m_icon) {
        lxClearAnchors(m_icon);
        LxAnchors* anchors = lxAnchors(m_icon);
        if (horizontal) {
            anchors->setLeft(LxAnchorLine(m_content, LxAnchorLine::Left));
            anchors->setVerticalCenter(LxAnchorLine(m_content, LxAnchorLine::VerticalCenter));
        } else {
            anchors->setTop(LxAnchorLine(m_content, LxAnchorLine::Top));
            anchors->setHorizontalCenter(LxAnchorLine(m_content, LxAnchorLine::HorizontalCenter));
        }
    }
    if (m_text) {
        lxClearAnchors(m_text);
        LxAnchors* anchors = lxAnchors(m_text);
        if (horizontal) {
            // Without an icon the text starts at the content's leading edge.
            anchors->setLeft(m_icon ? LxAnchorLine(m_icon, LxAnchorLine::Right) : LxAnchorLine(m_content, LxAnchorLine::Left));
            anchors->setVerticalCenter(LxAnchorLine(m_content, LxAnchorLine::VerticalCenter));
        } else {
            anchors->setTop(m_icon ? LxAnchorLine(m_icon, LxAnchorLine::Bottom) : LxAnchorLine(m_content, LxAnchorLine::Top));
            anchors->setHorizontalCenter(LxAnchorLine(m_content, LxAnchorLine::HorizontalCenter));
        }
    }
}

void LxPushButton::setContentSpacing(double iconMargin, double textMargin, double textEndMargin)
{
    // The margins only make sense between two anchored items, so with one of them missing nothing
    // is set.
    if (!m_icon || !m_text)
        return;
    LxAnchors* icon = lxAnchors(m_icon);
    LxAnchors* text = lxAnchors(m_text);
    if (m_horizontal) {
        icon->setLeftMargin(iconMargin);
        text->setLeftMargin(textMargin);
    } else {
        icon->setTopMargin(iconMargin);
        text->setTopMargin(textMargin);
    }
    // The trailing margin is the text's right margin in both orientations.
    text->setRightMargin(textEndMargin);
}

void LxPushButton::adjustSizeToContent()
{
    if (!m_icon || !m_text)
        return;
    const LxAnchors* icon = lxAnchors(m_icon);
    const LxAnchors* text = lxAnchors(m_text);
    // For example, an icon 16 wide, a text 40 wide and margins 4, 4 and 6 give a width of 70. The
    // vertical case adds the icon's top margin and the text's top and bottom margins instead.
    if (m_horizontal)
        setWidth(m_icon->width() + m_text->width() + icon->leftMargin() + text->leftMargin() + text->rightMargin());
    else
        setHeight(m_icon->height() + m_text->height() + icon->topMargin() + text->topMargin() + text->bottomMargin());
}

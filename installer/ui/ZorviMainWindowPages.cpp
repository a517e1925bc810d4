// The three pages of ZorviMainWindow: the first page (install button, agreement and licence view,
// the custom area with the install folder and the disk space) with its handlers, the progress page
// and the finish page.

#include <shlobj.h>

#include <cstdio>
#include <functional>
#include <string>

#include "LxAnchors.h"
#include "LxCursor.h"
#include "LxEditValidators.h"
#include "LxEventHandler.h"
#include "LxGraphicsEditText.h"
#include "LxResourceLib.h"
#include "LxScrollArea.h"
#include "LxScrollBar.h"
#include "LxSimpleEdit.h"
#include "LxTextDocument.h"
#include "Paths.h"
#include "SetupLog.h"
#include "Text.h"
#include "UniqueResource.h"
#include "LxCheckBox.h"
#include "LxEvent.h"
#include "LxEventSignalDispatch.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxPositioner.h"
#include "LxProgressBar.h"
#include "LxPushButton.h"
#include "LxWidgetEventHandler.h"
#include "SetupSkin.h"
#include "ZorviMainWindow.h"

namespace {

// Anchors one line of item to one line of target. A margin is applied only for the left, right,
// top and bottom lines; a vertical centre gets none, so callers use setVerticalCenterOffset
// instead.
void anchor(LxGraphicsItem* item, unsigned line, LxGraphicsItem* target, unsigned targetLine, double margin = 0)
{
    LxAnchors* anchors = lxAnchors(item);
    anchors->setAnchor(line, LxAnchorLine(target, targetLine));
    switch (line) {
    case LxAnchorLine::Left: anchors->setLeftMargin(margin); break;
    case LxAnchorLine::Right: anchors->setRightMargin(margin); break;
    case LxAnchorLine::Top: anchors->setTopMargin(margin); break;
    case LxAnchorLine::Bottom: anchors->setBottomMargin(margin); break;
    default: break;
    }
}

constexpr LxColor kLinkBlue = setupskin::kLinkBlue;
constexpr LxColor kLinkHoverBlue{123, 188, 233, 255};
constexpr LxColor kEditText{51, 51, 51, 255};
constexpr LxColor kSpaceText{166, 178, 187, 255};
constexpr LxColor kBrowseText{64, 64, 64, 255};
constexpr LxColor kLicenceHeading{110, 116, 128, 255};
constexpr LxColor kLicenceButtonText{254, 254, 254, 255};
constexpr int kBold = 1;       // GDI+ font style bits
constexpr int kUnderline = 4;
constexpr int kHandCursor = 13;
constexpr int kPathWidthLimit = 120;  // display width units of the path edit

// The kinds that onLinkEvents passes on. _onAgreementChanged also passes kLinkClick to reset the
// colours without touching the cursor.
enum LinkEvent { kLinkClick, kLinkEnter, kLinkLeave };

// A text item that takes the mouse as a widget does: hover, the left button and clicks.
void makeClickable(LxGraphicsItem* item)
{
    item->setFlag(LxGraphicsItem::ItemIsFocusable | LxGraphicsItem::ItemAcceptsHover | LxGraphicsItem::ItemStopsClickFocus
                  | LxGraphicsItem::ItemStopsHitTest);
    item->setAcceptedMouseButtons(1);
    // onLinkEvents adds its filters to the handler set here, so each plain text item gets
    // makeClickable before onLinkEvents.
    item->setEventHandler(new LxDefaultItemEventHandler(item));
}

// Clicks and hover changes of an item, as one call with the kind of event.
void onLinkEvents(LxGraphicsItem* item, std::function<void(int)> call)
{
    LxItemEventHandler* handler = item->eventHandler();
    // Each filter holds its own copy of call.
    handler->addFilter(LxMouseClickedEvent::staticClassInfo(), [call](LxGraphicsItem*, LxEvent*) { call(kLinkClick); });
    handler->addFilter(LxHoverEnterEvent::staticClassInfo(), [call](LxGraphicsItem*, LxEvent*) { call(kLinkEnter); });
    handler->addFilter(LxHoverLeaveEvent::staticClassInfo(), [call](LxGraphicsItem*, LxEvent*) { call(kLinkLeave); });
}

// The toggle's images: the three states of the closed toggle, or one image for all when open.
void setCustomizeImages(LxPushButton* toggle, bool open)
{
    // Following the image names, state 1 is hover and state 2 is pressed; when open, all three
    // states use one image.
    toggle->setBackgroundImage(open ? L"setup:customize_expand.png" : L"setup:customize_collapse.png");
    toggle->setStateImage(1, open ? L"setup:customize_expand.png" : L"setup:customize_collapse_hover.png");
    toggle->setStateImage(2, open ? L"setup:customize_expand.png" : L"setup:customize_collapse_click.png");
}

int g_savedCursor = -1;  // the shape before the hand, while the hand shows

void setHandCursor(bool on)
{
    LxCursorManager* cursors = LxCursorManager::instance();
    // Worked cases: the first enter saves the current shape, or 0 if there is no cursor, and shows
    // the hand. A second enter while the hand shows does nothing. A leave restores the saved shape
    // and sets -1 again, and a leave with no hand showing does nothing.
    if (on && g_savedCursor < 0) {
        g_savedCursor = cursors->current() ? cursors->current()->shape() : 0;
        cursors->setCursor(kHandCursor);
    } else if (!on && g_savedCursor >= 0) {
        cursors->setCursor(g_savedCursor);
        g_savedCursor = -1;
    }
}

// The licence, UTF-8 in the skin, as the toolkit's text.
LxString licenceText()
{
    const LxByteArray bytes = readUrl(LxUrl(L"setup:licence_zh-CN.txt"));
    // With no licence in the skin, the view shows only its heading.
    if (bytes.isEmpty()) {
        logPrint(L"ZorviMainWindow, the licence text is missing from the skin.");
        return LxString();
    }
    // The bytes are decoded as UTF-8 into a wide string for the toolkit.
    const std::wstring text = multiByteToWide(bytes.constData(), static_cast<int>(bytes.size()), CP_UTF8);
    return LxString(text.c_str(), text.size());
}

// A text-only button on a nine-patch skin: images of the normal, hover and pressed states named
// <prefix>normal<suffix>, <prefix>hover<suffix> and <prefix>click<suffix>.
LxPushButton* skinnedTextButton(LxGraphicsItem* parent, const wchar_t* text, double fontSize, const LxColor& colour,
                                const std::wstring& prefix, const std::wstring& suffix, const LxMargins& margins,
                                double width, double height)
{
    auto* button = new LxPushButton(parent);
    button->setText(text);
    setupskin::styleText(button->textItem(), fontSize, colour);
    button->setTextOnly();
    // Example: prefix "setup:browser_" and suffix ".png" give setup:browser_normal.png,
    // setup:browser_hover.png and setup:browser_click.png.
    button->setBackgroundImage((prefix + L"normal" + suffix).c_str());
    button->setStateImage(1, (prefix + L"hover" + suffix).c_str());
    button->setStateImage(2, (prefix + L"click" + suffix).c_str());
    button->background()->setMargins(margins);
    button->setSize(width, height);
    return button;
}

// A widget that fills a page item and drags the window where nothing else is hit.
LxWidgetItem* pageWidget(LxGraphicsItem* pageItem)
{
    auto* widget = new LxWidgetItem(pageItem);
    widget->setHitTestMode(1);
    lxAnchors(widget)->setFill(pageItem);
    return widget;
}

// A picture across the top of the page, as high as its image.
LxGraphicsPixmapItem* topPicture(LxGraphicsItem* page, const wchar_t* url)
{
    LxGraphicsPixmapItem* picture = setupskin::pixmap(page, url);
    // The image's height is read before the anchors are set and applied after them; the width
    // follows the page through the left and right anchors.
    const double height = picture->height();
    anchor(picture, LxAnchorLine::Top, page, LxAnchorLine::Top);
    anchor(picture, LxAnchorLine::Left, page, LxAnchorLine::Left);
    anchor(picture, LxAnchorLine::Right, page, LxAnchorLine::Right);
    picture->setHeight(height);
    return picture;
}

}  // namespace

void ZorviMainWindow::buildFirstPage()
{
    LxWidgetItem* page = pageWidget(m_pages[FirstPage]);
    m_firstPage = page;
    topPicture(page, L"setup:background.png");

    m_installButton = new LxPushButton(page);
    m_installButton->setBackgroundImage(L"setup:install_normal.png");
    m_installButton->setStateImage(1, L"setup:install_hover.png");
    m_installButton->setStateImage(2, L"setup:install_down.png");
    // State 4 is the disabled image, shown while the agreement is unticked.
    m_installButton->setStateImage(4, L"setup:install_disable.png");
    m_installButton->setIconOnly();
    m_installButton->setSize(183, 163);
    anchor(m_installButton, LxAnchorLine::Left, page, LxAnchorLine::Left, 179);
    anchor(m_installButton, LxAnchorLine::Top, page, LxAnchorLine::Top, 67);
    m_installButton->setObjectName(L"nextButton");
    m_installButton->setAccessibleName(L"安装");
    m_installButton->setAccessibleDescription(L"nextButton");
    m_installButton->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this,
                                                    &ZorviMainWindow::onInstallClicked);

    m_agreement = new LxCheckBox(page);
    m_agreement->setText(L"已阅读并同意Zorvi语音软件");
    setupskin::styleText(m_agreement->textItem(), 12, kLinkBlue);
    // Ticked at start, so the install button starts enabled.
    m_agreement->setChecked(true);
    anchor(m_agreement, LxAnchorLine::Left, page, LxAnchorLine::Left, 38);
    anchor(m_agreement, LxAnchorLine::Top, page, LxAnchorLine::Top, 280);
    m_agreement->setObjectName(L"agreementCheckbox");
    m_agreement->eventSignalDispatch()->connect(LxCheckBoxEvent::staticClassInfo(), this,
                                                &ZorviMainWindow::_onAgreementChanged);
    m_agreement->adjustSizeToContent();
    lxAnchors(m_agreement->textItem())->setVerticalCenterOffset(1);
    // Hover over the checkbox recolours its text and the licence link together and shows the hand.
    // A click goes through as kLinkClick, which only resets the colour; the tick itself reaches
    // _onAgreementChanged.
    onLinkEvents(m_agreement, [this](int kind) { _onLinkHover(kind, true); });

    m_licenceLink = new LxGraphicsSimpleTextItem(page);
    makeClickable(m_licenceLink);
    m_licenceLink->setFont(LxFont(LxFont().family(), 12, kUnderline, kLinkBlue));
    m_licenceLink->setText(L"许可协议");
    // The negative margin pulls the link 5 units into the checkbox's right edge, so the text and
    // the link read as one line.
    anchor(m_licenceLink, LxAnchorLine::Left, m_agreement, LxAnchorLine::Right, -5);
    lxAnchors(m_licenceLink)->setVerticalCenter(LxAnchorLine(m_agreement, LxAnchorLine::VerticalCenter));
    lxAnchors(m_licenceLink)->setVerticalCenterOffset(1);
    m_licenceLink->setObjectName(L"agreementLabel");
    lxMakeKeyClickable(m_licenceLink);
    onLinkEvents(m_licenceLink, [this](int kind) {
        if (kind == kLinkClick)
            _showLicence();
        else
            _onLinkHover(kind, true);
    });

    m_customizeButton = new LxPushButton(page);
    setCustomizeImages(m_customizeButton, false);
    m_customizeButton->setIconOnly();
    m_customizeButton->setSize(16, 16);
    anchor(m_customizeButton, LxAnchorLine::Right, page, LxAnchorLine::Right, 38);
    lxAnchors(m_customizeButton)->setVerticalCenter(LxAnchorLine(m_agreement, LxAnchorLine::VerticalCenter));
    lxAnchors(m_customizeButton)->setVerticalCenterOffset(2);
    m_customizeButton->setObjectName(L"customizeInstallButton");
    m_customizeButton->setAccessibleName(L"自定义安装");
    m_customizeButton->setAccessibleDescription(L"customizeInstallButton");
    m_customizeLabel = new LxGraphicsSimpleTextItem(page);
    makeClickable(m_customizeLabel);
    m_customizeLabel->setText(L"自定义安装");
    setupskin::styleText(m_customizeLabel, 12, kLinkBlue);
    anchor(m_customizeLabel, LxAnchorLine::Right, m_customizeButton, LxAnchorLine::Left);
    lxAnchors(m_customizeLabel)->setVerticalCenter(LxAnchorLine(m_agreement, LxAnchorLine::VerticalCenter));
    lxAnchors(m_customizeLabel)->setVerticalCenterOffset(2);
    m_customizeLabel->setObjectName(L"customizeInstallLabel");
    // The chevron and its text are one toggle: the focus ring goes round both.
    m_customizeButton->setFocusRingPartner(m_customizeLabel);
    // Both items toggle the area on click; hover recolours only the label and does not change the
    // cursor.
    for (LxGraphicsItem* item : {static_cast<LxGraphicsItem*>(m_customizeButton), static_cast<LxGraphicsItem*>(m_customizeLabel)})
        onLinkEvents(item, [this](int kind) {
            if (kind == kLinkClick)
                _onCustomizeClicked();
            else
                m_customizeLabel->setColor(kind == kLinkEnter ? kLinkHoverBlue : kLinkBlue);
        });

    // The custom area hangs below m_agreement, so both views are built only after the agreement
    // exists.
    buildCustomArea(page);
    buildLicenceView(page);
}

void ZorviMainWindow::buildCustomArea(LxWidgetItem* page)
{
    m_customArea = new LxGraphicsItem(page);
    m_customArea->setFlag(ItemHasNoContents);
    m_customArea->setObjectName(L"customizeArea");
    anchor(m_customArea, LxAnchorLine::Left, page, LxAnchorLine::Left);
    anchor(m_customArea, LxAnchorLine::Right, page, LxAnchorLine::Right);
    // 19 below the agreement and 111 high, which is exactly kLargeHeight − kSmallHeight (453 −
    // 342), the height the toggle adds to the window.
    anchor(m_customArea, LxAnchorLine::Top, m_agreement, LxAnchorLine::Bottom, 19);
    m_customArea->setHeight(111);
    m_customArea->setVisible(false);

    auto* rule = new LxGraphicsMarginsPixmapItem(m_customArea);
    rule->setPixmapUrl(L"setup:line.png");
    rule->setMargins({2, 0, 2, 0});
    rule->setHeight(1);
    anchor(rule, LxAnchorLine::Left, m_customArea, LxAnchorLine::Left, 38);
    anchor(rule, LxAnchorLine::Right, m_customArea, LxAnchorLine::Right, 38);
    anchor(rule, LxAnchorLine::Top, m_customArea, LxAnchorLine::Top);

    auto* caption = new LxGraphicsSimpleTextItem(m_customArea);
    caption->setText(L"安装目录：");
    setupskin::styleText(caption, 12, kEditText);
    anchor(caption, LxAnchorLine::Left, m_customArea, LxAnchorLine::Left, 72);
    anchor(caption, LxAnchorLine::Top, rule, LxAnchorLine::Bottom, 15);

    // Images are setup:browser_normal.png, setup:browser_hover.png and setup:browser_click.png;
    // the button is 70 × 26.
    m_browseButton = skinnedTextButton(m_customArea, L"浏览", 12, kBrowseText, L"setup:browser_", L".png",
                                       {2, 2, 2, 2}, 70, 26);
    anchor(m_browseButton, LxAnchorLine::Right, m_customArea, LxAnchorLine::Right, 72);
    anchor(m_browseButton, LxAnchorLine::Top, caption, LxAnchorLine::Bottom, 7);
    m_browseButton->setObjectName(L"broswerButton");
    // Hover switches the hand cursor through setHandCursor, and a click opens the folder dialog.
    onLinkEvents(m_browseButton, [this](int kind) {
        if (kind == kLinkClick)
            _onBrowseClicked();
        else
            setHandCursor(kind == kLinkEnter);
    });

    m_pathEdit = new LxLineEdit(m_customArea);
    LxTextDocument* document = m_pathEdit->editText()->document();
    // The same kPathWidthLimit, summed with widthOf, is what _onBrowseClicked checks before it
    // puts a chosen path into the edit.
    document->addValidator(new LxNumWidthDocValidater(document, kPathWidthLimit));
    m_pathEdit->setHeight(26);
    m_pathEdit->editText()->setTextOffsetY(4);
    document->charFormat(0)->setFont(LxFont(L"Courier New", 12, 0, kEditText));
    anchor(m_pathEdit, LxAnchorLine::Left, m_customArea, LxAnchorLine::Left, 72);
    // The edit stretches from 72 at the left to 10 short of the browse button.
    anchor(m_pathEdit, LxAnchorLine::Right, m_browseButton, LxAnchorLine::Left, 10);
    anchor(m_pathEdit, LxAnchorLine::Top, caption, LxAnchorLine::Bottom, 7);
    m_pathEdit->setObjectName(L"setupPathEdit");
    m_pathEdit->setFlag(ItemTabLeaves);  // its editing keys stay its own; Tab moves on
    m_pathEdit->setAccessibleName(L"安装目录");
    m_pathEdit->setAccessibleDescription(L"setupPathEdit");

    m_requireLabel = new LxGraphicsSimpleTextItem(m_customArea);
    m_requireLabel->setText(L"所需空间：");
    setupskin::styleText(m_requireLabel, 12, kSpaceText);
    anchor(m_requireLabel, LxAnchorLine::Left, m_customArea, LxAnchorLine::Left, 72);
    anchor(m_requireLabel, LxAnchorLine::Top, m_pathEdit, LxAnchorLine::Bottom, 4);
    m_requireLabel->setObjectName(L"requireLabel");

    m_freeLabel = new LxGraphicsSimpleTextItem(m_customArea);
    m_freeLabel->setText(L"可用空间：");
    setupskin::styleText(m_freeLabel, 12, kSpaceText);
    // Right-aligned with the edit and centred on the required-space label's line.
    anchor(m_freeLabel, LxAnchorLine::Right, m_pathEdit, LxAnchorLine::Right);
    lxAnchors(m_freeLabel)->setVerticalCenter(LxAnchorLine(m_requireLabel, LxAnchorLine::VerticalCenter));
    m_freeLabel->setObjectName(L"freeLabel");
}

void ZorviMainWindow::buildLicenceView(LxWidgetItem* page)
{
    // Covers the page but for 30 at the sides, 50 at the top and 86 at the bottom, which leaves
    // room for the licence button; hidden until _showLicence.
    m_licenceFrame = new LxGraphicsMarginsPixmapItem(page);
    m_licenceFrame->setPixmapUrl(L"setup:protocol_frame.png");
    m_licenceFrame->setMargins({10, 10, 10, 10});
    LxAnchors* frameAnchors = lxAnchors(m_licenceFrame);
    frameAnchors->setFill(page);
    frameAnchors->setLeftMargin(30);
    frameAnchors->setTopMargin(50);
    frameAnchors->setRightMargin(30);
    frameAnchors->setBottomMargin(86);
    m_licenceFrame->setVisible(false);

    auto* area = new LxScrollArea(m_licenceFrame);
    area->background()->setVisible(false);
    LxAnchors* areaAnchors = lxAnchors(area);
    areaAnchors->setFill(m_licenceFrame);
    areaAnchors->setBottomMargin(8);
    // The negative margin lets the area, and its scroll bar, reach 3 past the frame's right edge.
    areaAnchors->setRightMargin(-3);
    area->setObjectName(L"licenceScollArea");

    auto* column = new LxColumnPositioner(area);
    // The wheel goes to the focus item: the column takes the focus while the licence shows, and
    // its handler hands the wheel to the area.
    column->setFlag(ItemIsFocusable | ItemAcceptsHover | ItemStopsHitTest);
    column->setAcceptedMouseButtons(1);
    column->setEventHandler(new LxDefaultItemEventHandler(column));
    column->setAccessibleName(L"许可协议");  // what a screen reader says when it takes focus
    area->setContent(column);
    m_licenceArea = area;
    anchor(column, LxAnchorLine::Left, area, LxAnchorLine::Left, 12);
    anchor(column, LxAnchorLine::Right, area, LxAnchorLine::Right, 10);
    // A 10-unit spacer above the heading.
    auto* spacing = new LxGraphicsItem(column);
    spacing->setFlag(ItemHasNoContents);
    spacing->setSize(1, 10);
    auto* heading = new LxGraphicsSimpleTextItem(column);
    heading->setFont(LxFont(LxFont().family(), 12, kBold, kLicenceHeading));
    // The heading is its title line followed by a line of 56 dashes.
    const std::wstring headingText = L"使用协议\n" + std::wstring(56, L'-');
    heading->setText(LxString(headingText.c_str(), headingText.size()));
    m_licenceText = new LxGraphicsSimpleTextItem(column);
    m_licenceText->setFont(LxFont(LxFont().family(), 12, 0, kEditText));
    // The text gets its size only in _showLicence.
    m_licenceText->setText(licenceText());
    m_licenceText->setObjectName(L"licenceText");
    // Wrapped to the column's width once the column has one.
    m_licenceColumn = column;

    // Its images are setup:button_normal_custom.png, setup:button_hover_custom.png and
    // setup:button_click_custom.png.
    m_licenceButton = skinnedTextButton(page, L"确定", 14, kLicenceButtonText, L"setup:button_", L"_custom.png",
                                        {20, 0, 20, 0}, 106, 36);
    anchor(m_licenceButton, LxAnchorLine::Left, page, LxAnchorLine::Left, 216);
    anchor(m_licenceButton, LxAnchorLine::Bottom, page, LxAnchorLine::Bottom, 25);
    m_licenceButton->setVisible(false);
    m_licenceButton->setObjectName(L"licenceButton");
    m_licenceButton->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this,
                                                    &ZorviMainWindow::_hideLicence);
}

void ZorviMainWindow::buildProgressPage()
{
    LxGraphicsItem* pageItem = m_pages[ProgressPage];
    LxGraphicsPixmapItem* background = setupskin::pixmap(pageItem, L"setup:background.png");
    lxAnchors(background)->setFill(pageItem);

    // Starts on kSwitchPictureUrls[0]; switchPicture replaces the pixmap from the loaded list.
    m_picture = setupskin::pixmap(background, L"setup:switch_in_decompress_background_zh-CN.png");
    const double pictureHeight = m_picture->height();
    anchor(m_picture, LxAnchorLine::Top, background, LxAnchorLine::Top, 3);
    anchor(m_picture, LxAnchorLine::Left, background, LxAnchorLine::Left, 50);
    m_picture->setHeight(pictureHeight);

    m_progressBar = new LxProgressBar(background);
    m_progressBar->setInsets(0, 0, 0, 0);
    LxGraphicsFrameItem* track = m_progressBar->background();
    lxAnchors(track)->setFill(m_progressBar);
    lxAnchors(track)->setMargins(0);
    track->setImage(0, L"setup:progressbar_bk.png");
    m_progressBar->setBarImage(L"setup:progressbar.png");
    m_progressBar->setHeight(2);
    // A 2-high bar 14 below the picture, inset 76 from each side.
    anchor(m_progressBar, LxAnchorLine::Top, m_picture, LxAnchorLine::Bottom, 14);
    anchor(m_progressBar, LxAnchorLine::Left, background, LxAnchorLine::Left, 76);
    anchor(m_progressBar, LxAnchorLine::Right, background, LxAnchorLine::Right, 76);
    // The bar takes no focus, hover or left button.
    m_progressBar->setFlag(ItemIsFocusable | ItemAcceptsHover, false);
    m_progressBar->setAcceptedMouseButtons(LxMouseEvent::LeftButton, false);
    m_progressBar->setHitTestMode(1);
    m_progressBar->setObjectName(L"progressBar");
}

LxCheckBox* ZorviMainWindow::addOption(LxGraphicsItem* column, const wchar_t* name, const wchar_t* text)
{
    auto* option = new LxCheckBox(column);
    option->setText(text);
    option->textItem()->setColor(setupskin::kLinkBlue);
    // Every option starts ticked; leaveFinishPage reads them all when the page is left.
    option->setChecked(true);
    option->setObjectName(name);
    return option;
}

void ZorviMainWindow::buildFinishPage()
{
    LxWidgetItem* page = pageWidget(m_pages[FinishPage]);
    LxGraphicsPixmapItem* picture = topPicture(page, L"setup:Zorvi.png");

    auto* rule = new LxGraphicsMarginsPixmapItem(page);
    rule->setPixmapUrl(L"setup:line.png");
    rule->setMargins({2, 0, 2, 0});
    anchor(rule, LxAnchorLine::Top, picture, LxAnchorLine::Bottom);
    anchor(rule, LxAnchorLine::Left, picture, LxAnchorLine::Left, 39);
    anchor(rule, LxAnchorLine::Right, picture, LxAnchorLine::Right, 39);

    auto* left = new LxColumnPositioner(page);
    // The left column holds three options at x 90 and the right column two at x 314, both 40 below
    // the picture.
    left->setSpacing(11);
    anchor(left, LxAnchorLine::Top, picture, LxAnchorLine::Bottom, 40);
    anchor(left, LxAnchorLine::Left, page, LxAnchorLine::Left, 90);
    auto* right = new LxColumnPositioner(page);
    right->setSpacing(12);
    anchor(right, LxAnchorLine::Top, picture, LxAnchorLine::Bottom, 40);
    anchor(right, LxAnchorLine::Left, page, LxAnchorLine::Left, 314);

    m_runZorvi = addOption(left, L"runZorviCheckbox", L"立即运行Zorvi");
    // This option also chooses the page opened on leaving: the release note when ticked, the home
    // page otherwise.
    m_viewNew = addOption(left, L"viewNewCheckbox", L"显示新特性");
    m_pelio = addOption(left, L"pelioCheckbox", L"创建Pelio游戏桌面图标");
    m_autoRun = addOption(right, L"autoRunCheckbox", L"开机启动Zorvi");
    m_favor = addOption(right, L"favorCheckbox", L"收藏Tenvale游戏网");

    m_finishButton = skinnedTextButton(page, L"立即体验", 16, setupskin::kWhite, L"setup:button_", L"_custom.png",
                                       {20, 0, 20, 0}, 106, 36);
    // State 4, the disabled image, is set only for this button.
    m_finishButton->setStateImage(4, L"setup:button_disable_custom.png");
    anchor(m_finishButton, LxAnchorLine::Left, page, LxAnchorLine::Left, 210);
    anchor(m_finishButton, LxAnchorLine::Bottom, page, LxAnchorLine::Bottom, 217);
    m_finishButton->setObjectName(L"finishButton");
    // On the finish page, onCloseClicked calls leaveFinishPage, so the finish and close buttons
    // act alike.
    m_finishButton->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this,
                                                   &ZorviMainWindow::onCloseClicked);
}

void ZorviMainWindow::_onAgreementChanged(LxRttiObject*, LxEvent* event)
{
    const bool ticked = static_cast<LxCheckBoxEvent*>(event)->checked;
    m_installButton->setEnabled(ticked);
    // The background's disabled state follows the button's enabled state.
    m_installButton->background()->setDisabled(!ticked);
    // kLinkClick with cursor false resets both colours to kLinkBlue and leaves the cursor alone.
    _onLinkHover(kLinkClick, false);
}

void ZorviMainWindow::_onLinkHover(int kind, bool cursor)
{
    // Enter gives the hover blue; leave and click both give the plain link blue.
    const LxColor& colour = kind == kLinkEnter ? kLinkHoverBlue : kLinkBlue;
    m_agreement->textItem()->setColor(colour);
    m_licenceLink->setColor(colour);
    if (cursor && kind != kLinkClick)
        setHandCursor(kind == kLinkEnter);
}

void ZorviMainWindow::_setFirstViewVisible(bool visible)
{
    // The custom area comes back only when the toggle had opened it: in the closed window it would
    // show cut off below the agreement. The install button, covered by the licence, goes too, so
    // that Tab does not reach it there.
    m_customArea->setVisible(visible && m_customOpen);
    for (LxGraphicsItem* item : {static_cast<LxGraphicsItem*>(m_installButton), static_cast<LxGraphicsItem*>(m_agreement),
                                 static_cast<LxGraphicsItem*>(m_licenceLink), static_cast<LxGraphicsItem*>(m_customizeLabel),
                                 static_cast<LxGraphicsItem*>(m_customizeButton)})
        item->setVisible(visible);
    m_licenceFrame->setVisible(!visible);
    m_licenceButton->setVisible(!visible);
}

void ZorviMainWindow::_showLicence()
{
    setHandCursor(false);
    _setFirstViewVisible(false);
    // The text wraps at the column's width, known once the view is laid out.
    const double width = m_licenceColumn->width();
    // Skipped while the column has no width yet, or when the text already has that width, so the
    // text is measured again only when the width changes.
    if (width > 0 && m_licenceText->width() != width) {
        const LxRectF needed = LxFont::measureText(m_licenceText->text(), m_licenceText->font(), width);
        m_licenceText->setSize(width, needed.height);
        // The scroll bars follow the text's new height.
        m_licenceArea->updateScrollBars();
    }
    if (LxScrollBar* bar = m_licenceArea->verticalBar())
        bar->setAccessibleName(L"许可协议");
    // The column takes the focus so that the wheel reaches the scroll area while the licence
    // shows.
    m_licenceColumn->setFocus();
    // While the licence shows, its button is the default; _hideLicence gives the role back to the
    // install button.
    setDefaultButton(m_licenceButton, false);
}

void ZorviMainWindow::_hideLicence(LxRttiObject*, LxEvent*)
{
    _setFirstViewVisible(true);
    setDefaultButton(m_installButton);
}

void ZorviMainWindow::_onCustomizeClicked()
{
    m_customOpen = !m_customOpen;
    // On opening, the window grows before the area shows; on closing, the area hides before the
    // window shrinks. Either way the area never shows in a window too small for it.
    if (m_customOpen) {
        setWindowHeight(kLargeHeight);
        setCustomizeImages(m_customizeButton, true);
        m_customArea->setVisible(true);
    } else {
        m_customArea->setVisible(false);
        setCustomizeImages(m_customizeButton, false);
        setWindowHeight(kSmallHeight);
    }
    // The click came while the pointer hovered, so the label is set back from the hover blue.
    m_customizeLabel->setColor(kLinkBlue);
}

void ZorviMainWindow::_onBrowseClicked()
{
    // The hand is dropped before the modal dialog opens.
    setHandCursor(false);
    BROWSEINFOW info = {};
    info.hwndOwner = nativeWindowHandle();
    info.lpszTitle = L"";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    // Cancelling the dialog returns null, and the folder stays as it was.
    if (!chosen)
        return;
    wchar_t buffer[MAX_PATH] = {};
    // The path is read before the item list is freed; a failed conversion leaves an empty path,
    // and the function returns.
    const BOOL converted = SHGetPathFromIDListW(chosen, buffer);
    CoTaskMemFree(chosen);
    std::wstring path = converted ? buffer : L"";
    if (path.empty())
        return;
    // Examples: a chosen "D:\" becomes "D:\zorvi", and "D:\Games" becomes "D:\Games\zorvi".
    path += path.back() == L'\\' ? L"zorvi" : L"\\zorvi";
    // The edit's validator would cut a longer path short, and the setup path would follow the
    // cut text into a folder nobody chose.
    int width = 0;
    // The same per-character widths that the edit's validator counts against kPathWidthLimit.
    for (const wchar_t c : path)
        width += LxNumWidthDocValidater::widthOf(c);
    if (width > kPathWidthLimit) {
        logPrint(L"ZorviMainWindow::_onBrowseClicked, %ls is longer than the path edit takes, the folder stays",
                 path.c_str());
        return;
    }
    logPrint(L"ZorviMainWindow::_onBrowseClicked, %ls", path.c_str());
    m_pathEdit->setText(LxString(path.c_str(), path.size()));
    // Read back from the edit, so m_setupPath holds exactly the text the edit shows.
    const LxString text = m_pathEdit->text();
    m_setupPath.assign(text.c_str());
}

void ZorviMainWindow::_onPathEdited(LxRttiObject*, LxEvent*)
{
    const LxString text = m_pathEdit->text();
    // Each edit updates the path and the free space on its drive. The required space comes from
    // the archive, not the path, so it is not updated here.
    m_setupPath.assign(text.c_str());
    _updateFreeSpace();
}

void ZorviMainWindow::_updateFreeSpace()
{
    wchar_t figure[32];
    // MiB divided by 1024 gives GiB with two decimals: 51200 MiB shows as "50.00G". swprintf
    // writes at most 32 characters, the terminator included.
    std::swprintf(figure, 32, L"%.2fG", getFreeSpaceMB(m_setupPath) / 1024.0);
    m_freeLabel->setText((std::wstring(L"可用空间：") + figure).c_str());
}

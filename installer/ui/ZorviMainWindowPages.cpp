// The three pages of ZorviMainWindow: what the first page needs to start the installation (its
// background and install button), the progress page and the finish page.

#include "LxAnchors.h"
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
    topPicture(page, L"setup:background.png");

    m_installButton = new LxPushButton(page);
    m_installButton->setBackgroundImage(L"setup:install_normal.png");
    m_installButton->setStateImage(1, L"setup:install_hover.png");
    m_installButton->setStateImage(2, L"setup:install_down.png");
    m_installButton->setStateImage(4, L"setup:install_disable.png");
    m_installButton->setIconOnly();
    m_installButton->setSize(183, 163);
    anchor(m_installButton, LxAnchorLine::Left, page, LxAnchorLine::Left, 179);
    anchor(m_installButton, LxAnchorLine::Top, page, LxAnchorLine::Top, 67);
    m_installButton->setObjectName(L"nextButton");
    m_installButton->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this,
                                                    &ZorviMainWindow::onInstallClicked);
}

void ZorviMainWindow::buildProgressPage()
{
    LxGraphicsItem* pageItem = m_pages[ProgressPage];
    LxGraphicsPixmapItem* background = setupskin::pixmap(pageItem, L"setup:background.png");
    lxAnchors(background)->setFill(pageItem);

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
    anchor(m_progressBar, LxAnchorLine::Top, m_picture, LxAnchorLine::Bottom, 14);
    anchor(m_progressBar, LxAnchorLine::Left, background, LxAnchorLine::Left, 76);
    anchor(m_progressBar, LxAnchorLine::Right, background, LxAnchorLine::Right, 76);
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
    left->setSpacing(11);
    anchor(left, LxAnchorLine::Top, picture, LxAnchorLine::Bottom, 40);
    anchor(left, LxAnchorLine::Left, page, LxAnchorLine::Left, 90);
    auto* right = new LxColumnPositioner(page);
    right->setSpacing(12);
    anchor(right, LxAnchorLine::Top, picture, LxAnchorLine::Bottom, 40);
    anchor(right, LxAnchorLine::Left, page, LxAnchorLine::Left, 314);

    m_runZorvi = addOption(left, L"runZorviCheckbox", L"立即运行Zorvi");
    m_viewNew = addOption(left, L"viewNewCheckbox", L"显示新特性");
    m_pelio = addOption(left, L"pelioCheckbox", L"创建Pelio游戏桌面图标");
    m_autoRun = addOption(right, L"autoRunCheckbox", L"开机启动Zorvi");
    m_favor = addOption(right, L"favorCheckbox", L"收藏Tenvale游戏网");

    m_finishButton = new LxPushButton(page);
    m_finishButton->setText(L"立即体验");
    setupskin::styleText(m_finishButton->textItem(), 16, setupskin::kWhite);
    m_finishButton->setTextOnly();
    m_finishButton->setBackgroundImage(L"setup:button_normal_custom.png");
    m_finishButton->setStateImage(1, L"setup:button_hover_custom.png");
    m_finishButton->setStateImage(2, L"setup:button_click_custom.png");
    m_finishButton->setStateImage(4, L"setup:button_disable_custom.png");
    m_finishButton->background()->setMargins({20, 0, 20, 0});
    m_finishButton->setSize(106, 36);
    anchor(m_finishButton, LxAnchorLine::Left, page, LxAnchorLine::Left, 210);
    anchor(m_finishButton, LxAnchorLine::Bottom, page, LxAnchorLine::Bottom, 217);
    m_finishButton->setObjectName(L"finishButton");
    m_finishButton->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this,
                                                   &ZorviMainWindow::onCloseClicked);
}

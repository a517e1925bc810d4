#include "SetupSkin.h"

#include "LxAnchors.h"
#include "LxAssignLib.h"
#include "LxEmbeddedTable.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxPushButton.h"
#include "LxResourceLib.h"

// Generated from skin/installer by the build.
extern const LxEmbeddedTable zorviSetupSkinTable;
extern const LxEmbeddedTable zorviSetupLargeTable;

namespace setupskin {

void install()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        for (const LxEmbeddedTable* table : {&zorviSetupSkinTable, &zorviSetupLargeTable})
            registerEmbeddedResources(table->count, table->names, table->data, table->sizes);
    }
    LxAssignLib::instance()->addAssign(L"setup", L"dll:///res");
}

LxGraphicsPixmapItem* pixmap(LxGraphicsItem* parent, const wchar_t* url)
{
    auto* item = new LxGraphicsPixmapItem(parent);
    item->setPixmap(imageFromUrl(LxUrl(url)));
    return item;
}

LxGraphicsPixmapItem* addTitleMark(LxGraphicsItem* window)
{
    LxGraphicsPixmapItem* title = pixmap(window, L"setup:title.png");
    LxAnchors* anchors = lxAnchors(title);
    anchors->setLeft(LxAnchorLine(window, LxAnchorLine::Left));
    anchors->setLeftMargin(10);
    anchors->setTop(LxAnchorLine(window, LxAnchorLine::Top));
    anchors->setTopMargin(10);
    return title;
}

LxPushButton* addCloseButton(LxGraphicsItem* window)
{
    auto* close = new LxPushButton(window);
    close->setBackgroundImage(L"setup:normal_close.png");
    close->setStateImage(1, L"setup:hover_close.png");
    close->setStateImage(2, L"setup:press_close.png");
    lxAnchors(close)->setTop(LxAnchorLine(window, LxAnchorLine::Top));
    lxAnchors(close)->setRight(LxAnchorLine(window, LxAnchorLine::Right));
    close->setObjectName(L"closeButton");
    return close;
}

void styleText(LxGraphicsSimpleTextItem* text, double size, const LxColor& color)
{
    if (!text)
        return;
    text->setFontSize(size);
    text->setColor(color);
}

void applyBlueButton(LxPushButton* button)
{
    button->setBackgroundImage(L"setup:button_normal.png");
    button->background()->setMargins({15, 0, 15, 0});
    button->setStateImage(3, L"setup:button_hover.png");
    button->setStateImage(1, L"setup:button_hover.png");
    button->setStateImage(2, L"setup:button_click.png");
    button->setStateImage(4, L"setup:button_disable.png");
    button->setSize(90, 30);
}

}  // namespace setupskin

/*
 * Defines the installer's skin: a single ProgramSkin named "setup" over the two generated image
 * tables, pixmap items loaded from URLs, and the blue prompt-button style that applyBlueButton
 * sets state by state.
 */
#include "SetupSkin.h"

#include "LxEmbeddedTable.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxPushButton.h"
#include "LxResourceLib.h"

// Generated from skin/installer by the build.
extern const LxEmbeddedTable zorviSetupSkinTable;
extern const LxEmbeddedTable zorviSetupLargeTable;

namespace setupskin {

const ProgramSkin& skin()
{
    // As a function-local static, the skin is built on the first call only, and that
    // initialization is thread-safe in C++11.
    static const ProgramSkin setup(L"setup", {&zorviSetupSkinTable, &zorviSetupLargeTable});
    return setup;
}

LxGraphicsPixmapItem* pixmap(LxGraphicsItem* parent, const wchar_t* url)
{
    auto* item = new LxGraphicsPixmapItem(parent);
    item->setPixmap(imageFromUrl(LxUrl(url)));
    return item;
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

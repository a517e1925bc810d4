/*
 * Provides the uninstaller's ProgramSkin, built once on the first call over the embedded table
 * under the name "uninstall", and the text-button factory. The buttons are laid out by the caller.
 */
#include "ZorviUninstallSkin.h"

#include "LxEmbeddedTable.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxPushButton.h"

// Generated from skin/uninstaller at build time.
extern const LxEmbeddedTable zorviUninstallSkinTable;

const ProgramSkin& uninstallSkin()
{
    // As a function-local static, the skin is built once on the first call, and every caller
    // shares the same object.
    static const ProgramSkin uninstall(L"uninstall", {&zorviUninstallSkinTable});
    return uninstall;
}

LxPushButton* uninstallTextButton(LxGraphicsItem* parent, const LxString& text, const LxString& normal,
                                  const LxString& hover, const LxString& pressed)
{
    auto* button = new LxPushButton(parent);
    button->setTextOnly();
    button->setText(text);
    button->textItem()->setColor(kUninstallButtonTextColor);
    button->setBackgroundImage(normal);
    button->setStateImage(1, hover);
    button->setStateImage(2, pressed);
    // The 15-pixel side margins are given before the 90 x 30 size, so only the middle 60 pixels of
    // the image stretch.
    button->background()->setMargins({15, 0, 15, 0});
    button->setSize(90, 30);
    return button;
}

#pragma once
// What the two uninstaller windows are built from: the uninstaller's embedded skin, reached as
// "uninstall:<name>.png", the colours of their texts, and their skinned text buttons. UI thread
// only.

#include "LxContainers.h"
#include "LxGeometry.h"
#include "ProgramSkin.h"

class LxGraphicsItem;
class LxPushButton;

// Blue of the windows' messages and white of their button texts.
constexpr LxColor kUninstallMessageColor{66, 147, 210, 255};
constexpr LxColor kUninstallButtonTextColor{255, 255, 255, 255};
constexpr int kUninstallWindowIcon = 101;  // the program's icon resource

// The uninstaller's embedded table and its "uninstall" path assign.
const ProgramSkin& uninstallSkin();

// A 90 x 30 text button with white text over a nine-patch (margins 15, 0, 15, 0) of the normal,
// hover and pressed images.
LxPushButton* uninstallTextButton(LxGraphicsItem* parent, const LxString& text, const LxString& normal,
                                  const LxString& hover, const LxString& pressed);

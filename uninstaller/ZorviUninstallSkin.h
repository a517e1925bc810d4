#pragma once
// What the two uninstaller windows are built from: the uninstaller's embedded skin, reached as
// "uninstall:<name>.png", the colours of their texts, and their pictures and skinned buttons. UI
// thread only.

#include <functional>

#include "LxAnchors.h"
#include "LxContainers.h"
#include "LxGeometry.h"

class LxFrameWindow;
class LxGraphicsItem;
class LxGraphicsPixmapItem;
class LxPushButton;

// Blue of the windows' messages and white of their button texts.
extern const LxColor kUninstallMessageColor;
extern const LxColor kUninstallButtonTextColor;

// Registers the embedded skin table (once per process) and the "uninstall" path assign.
void registerUninstallSkin();

// A picture item, child of parent, showing the image of url at its own size.
LxGraphicsPixmapItem* uninstallPicture(LxGraphicsItem* parent, const LxString& url);
// The close button at the top-right corner of parent: normal, hover and pressed images.
LxPushButton* uninstallCloseButton(LxGraphicsItem* parent);
// A 90 x 30 text button with white text over a nine-patch (margins 15, 0, 15, 0) of the normal,
// hover and pressed images.
LxPushButton* uninstallTextButton(LxGraphicsItem* parent, const LxString& text, const LxString& normal,
                                  const LxString& hover, const LxString& pressed);
// Makes a button unusable (no input reaches it, its disabled image shows) or usable again.
void setUninstallButtonEnabled(LxPushButton* button, bool enabled);

// The line of target to anchor to, for short anchor statements.
inline LxAnchorLine lineOf(LxGraphicsItem* target, LxAnchorLine::Line line)
{
    return LxAnchorLine(target, line);
}

// The system's requests to close window (Alt+F4, which the window would otherwise only see as a
// key, and the close command of its system menu or task-bar button) run onClose instead of the
// system's own closing.
void routeSystemClose(LxFrameWindow* window, std::function<void()> onClose);

// Undoes every resize of window after its first show, back to width x height. The object that
// does it is a child object of window.
void keepWindowSize(LxFrameWindow* window, int width, int height);

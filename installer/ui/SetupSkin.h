#pragma once
// The installer windows' shared skin: the embedded image tables behind the "setup:" assign, the
// colours of the texts, and the pieces that both windows carry in their top corners. UI thread only.

#include "LxGeometry.h"

class LxGraphicsItem;
class LxGraphicsPixmapItem;
class LxGraphicsSimpleTextItem;
class LxPushButton;

namespace setupskin {

constexpr int kWindowIcon = 102;  // the program's icon resource
constexpr LxColor kBlue{66, 147, 210, 255};      // status and prompt texts
constexpr LxColor kLinkBlue{32, 124, 187, 255};  // check box texts
constexpr LxColor kWhite{255, 255, 255, 255};

// Registers the installer's embedded tables (once) and makes "setup:" stand for them: an image
// named setup:<name> is the embedded resource res/<name>. An earlier "setup" assign is replaced.
void install();

// A pixmap item child of parent showing the image of url, sized to it.
LxGraphicsPixmapItem* pixmap(LxGraphicsItem* parent, const wchar_t* url);
// The small title mark, 10 pixels in from the top-left corner of window.
LxGraphicsPixmapItem* addTitleMark(LxGraphicsItem* window);
// The 30 x 30 close button in the top-right corner of window, named "closeButton".
LxPushButton* addCloseButton(LxGraphicsItem* window);
// Font size and colour of a text item.
void styleText(LxGraphicsSimpleTextItem* text, double size, const LxColor& color);
// The blue button of the prompts: images of the normal, hover, pressed and disabled states,
// nine-patch margins 15, 0, 15, 0, 90 x 30.
void applyBlueButton(LxPushButton* button);

}  // namespace setupskin

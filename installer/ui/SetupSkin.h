#pragma once
// The installer windows' skin: the embedded image tables behind the "setup:" assign, the colours
// of the texts, and the installer's own button styles. UI thread only.

#include "LxGeometry.h"
#include "ProgramSkin.h"

class LxGraphicsItem;
class LxGraphicsPixmapItem;
class LxGraphicsSimpleTextItem;
class LxPushButton;

namespace setupskin {

constexpr int kWindowIcon = 102;  // the program's icon resource
constexpr LxColor kBlue{66, 147, 210, 255};      // status and prompt texts
constexpr LxColor kLinkBlue{32, 124, 187, 255};  // check box texts
constexpr LxColor kWhite{255, 255, 255, 255};

// The installer's embedded tables, reached as setup:<name> (the embedded resource res/<name>).
const ProgramSkin& skin();

// Registers the tables (once) and makes "setup:" stand for them (ProgramSkin::install).
inline void install()
{
    skin().install();
}

// A pixmap item child of parent showing the image of url, sized to it.
LxGraphicsPixmapItem* pixmap(LxGraphicsItem* parent, const wchar_t* url);
// Font size and colour of a text item.
inline void styleText(LxGraphicsSimpleTextItem* text, double size, const LxColor& color)
{
    styleSkinText(text, size, color);
}
// The blue button of the prompts: images of the normal, hover, pressed and disabled states,
// nine-patch margins 15, 0, 15, 0, 90 x 30.
void applyBlueButton(LxPushButton* button);

}  // namespace setupskin

#pragma once
// A program's embedded skin: its image tables, reached through one path assign as
// "<assign>:<name>", and the pieces both programs' windows build from it (pictures, the title mark,
// the close button, text styles, usable and unusable buttons). UI thread only.

#include <initializer_list>
#include <string>
#include <vector>

#include "LxAnchors.h"
#include "LxContainers.h"
#include "LxGeometry.h"

struct LxEmbeddedTable;
class LxGraphicsItem;
class LxGraphicsPixmapItem;
class LxGraphicsSimpleTextItem;
class LxPushButton;

class ProgramSkin {
public:
    // assign: the name that stands for the tables' "res/" folder, such as L"setup".
    ProgramSkin(const wchar_t* assign, std::initializer_list<const LxEmbeddedTable*> tables);

    // Registers each table once per process and makes the assign stand for them (an earlier assign
    // of the same name is replaced). A table whose registration fails is logged and tried again
    // on the next call; false then, and its images stay missing (drawn as nothing).
    bool install() const;

    // "<assign>:<name>".
    LxString url(const wchar_t* name) const;

    // A picture item, child of parent, showing the image name at its own size.
    LxGraphicsPixmapItem* picture(LxGraphicsItem* parent, const wchar_t* name) const;
    // The small title mark ("title.png"), 10 pixels in from the top-left corner of window.
    LxGraphicsPixmapItem* addTitleMark(LxGraphicsItem* window) const;
    // The close button in the top-right corner of parent (normal, hover and pressed images),
    // named "closeButton".
    LxPushButton* addCloseButton(LxGraphicsItem* parent) const;

private:
    std::wstring m_assign;
    std::vector<const LxEmbeddedTable*> m_tables;
};

// Font size and colour of a text item; nothing for null.
void styleSkinText(LxGraphicsSimpleTextItem* text, double size, const LxColor& color);

// Makes a button unusable (no input reaches it, its disabled image shows) or usable again.
void setSkinButtonEnabled(LxPushButton* button, bool enabled);

// The line of target to anchor to, for short anchor statements.
inline LxAnchorLine lineOf(LxGraphicsItem* target, LxAnchorLine::Line line)
{
    return LxAnchorLine(target, line);
}

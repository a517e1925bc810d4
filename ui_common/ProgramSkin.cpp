/*
 * Registers a skin's embedded image tables once per process and makes the skin's assign name stand
 * for the embedded resource root. url then builds "<assign>:<name>" addresses from it. picture,
 * addTitleMark and addCloseButton load their images through url, so those images resolve only
 * after install has registered the tables and the assign. The two free functions set a text item's
 * look and switch a button between usable and unusable looks.
 */
#include "ProgramSkin.h"

#include <set>

#include "LxAssignLib.h"
#include "LxEmbeddedTable.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxPushButton.h"
#include "LxResourceLib.h"
#include "SetupLog.h"

namespace {

// The tables registered so far in this process.
std::set<const LxEmbeddedTable*>& registeredTables()
{
    // A function-local static is made on first call and is shared by every ProgramSkin, so a table
    // listed by two skins is registered once.
    static std::set<const LxEmbeddedTable*> tables;
    return tables;
}

}  // namespace

ProgramSkin::ProgramSkin(const wchar_t* assign, std::initializer_list<const LxEmbeddedTable*> tables)
    : m_assign(assign), m_tables(tables)
{
}

bool ProgramSkin::install() const
{
    bool ok = true;
    for (const LxEmbeddedTable* table : m_tables) {
        if (registeredTables().count(table))
            continue;
        // A failed table stays out of the set, so the next install call tries it again.
        if (registerEmbeddedResources(table->count, table->names, table->data, table->sizes)) {
            registeredTables().insert(table);
        } else {
            logPrint(L"ProgramSkin::install, the images of the \"%ls\" skin could not be registered.",
                     m_assign.c_str());
            ok = false;
        }
    }
    // The assign is added even when a table failed, so images from the tables that did register
    // still resolve.
    LxAssignLib::instance()->addAssign(LxString(m_assign.c_str()), L"dll:///res");
    return ok;
}

LxString ProgramSkin::url(const wchar_t* name) const
{
    // Example: assign L"setup" and name L"title.png" give "setup:title.png".
    const std::wstring text = m_assign + L":" + name;
    return LxString(text.c_str(), text.size());
}

LxGraphicsPixmapItem* ProgramSkin::picture(LxGraphicsItem* parent, const wchar_t* name) const
{
    auto* item = new LxGraphicsPixmapItem(parent);
    item->setPixmap(imageFromUrl(LxUrl(url(name))));
    return item;
}

LxGraphicsPixmapItem* ProgramSkin::addTitleMark(LxGraphicsItem* window) const
{
    LxGraphicsPixmapItem* title = picture(window, L"title.png");
    LxAnchors* anchors = lxAnchors(title);
    anchors->setLeft(lineOf(window, LxAnchorLine::Left));
    anchors->setLeftMargin(10);
    anchors->setTop(lineOf(window, LxAnchorLine::Top));
    anchors->setTopMargin(10);
    return title;
}

LxPushButton* ProgramSkin::addCloseButton(LxGraphicsItem* parent) const
{
    auto* close = new LxPushButton(parent);
    close->setBackgroundImage(url(L"normal_close.png"));
    close->setStateImage(1, url(L"hover_close.png"));
    close->setStateImage(2, url(L"press_close.png"));
    lxAnchors(close)->setTop(lineOf(parent, LxAnchorLine::Top));
    lxAnchors(close)->setRight(lineOf(parent, LxAnchorLine::Right));
    close->setObjectName(L"closeButton");
    close->setAccessibleName(L"关闭");  // "close": what a screen reader says; tools find the identifier
    close->setAccessibleDescription(L"closeButton");
    return close;
}

void styleSkinText(LxGraphicsSimpleTextItem* text, double size, const LxColor& color)
{
    if (!text)
        return;
    text->setFontSize(size);
    text->setColor(color);
}

void setSkinButtonEnabled(LxPushButton* button, bool enabled)
{
    button->setEnabled(enabled);
    // Both the button and its background are switched, so input and the drawn state stay in step.
    button->background()->setDisabled(!enabled);
    if (!enabled) {
        // A button made unusable under the pointer keeps no hover or pressed look.
        button->background()->setHover(false);
        button->background()->setPressed(false);
    }
}

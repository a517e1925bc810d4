/*
 * Installs the skin, then sets the window's icon, title, size and fixed size before adding, from
 * the skin, a background filling the window, the title mark and the close button.
 */
#include "PromptWindow.h"

#include "LxFont.h"
#include "LxGraphicsPixmapItem.h"
#include "LxPushButton.h"
#include "ProgramSkin.h"

LX_DEFINE_ABSTRACT_CLASS(PromptWindow, lxTypeTag("ZPRW"), LxFrameWindow)

PromptWindow::PromptWindow(const ProgramSkin& skin, int icon, const wchar_t* title, const wchar_t* name)
{
    LxFont::setDefaultFontSize(12);
    skin.install();

    setWindowIcon(icon);
    setWindowTitle(title);
    setObjectName(name);
    setWindowGeometry(0, 0, kWidth, kHeight);
    setHitTestMode(1);
    setAttribute(Resizable, false);

    m_background = skin.picture(this, L"prompt_bk.png");
    lxAnchors(m_background)->setFill(this);
    skin.addTitleMark(this);
    m_close = skin.addCloseButton(this);
}

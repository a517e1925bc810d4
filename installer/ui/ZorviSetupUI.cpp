/*
 * Connects the setup controller to two windows, a check window and the main wizard, each held in a
 * ProgramWindow. The show methods fetch a window, give it the controller and then show it. The on
 * methods only post a message and return. Only onShowSetupExist and onPrepareShowMainUI post to
 * the check window; every other on method posts to the main window.
 */
#include "ZorviSetupUI.h"

#include <cstring>

#include "SetupLog.h"
#include "ZorviCheckWindow.h"
#include "ZorviMainWindow.h"

ZorviSetupUI::ZorviSetupUI() = default;

// Resets the check window first; left to member destruction, m_main, declared later, would go
// before m_check.
ZorviSetupUI::~ZorviSetupUI()
{
    m_check.reset();
    m_main.reset();
}

void ZorviSetupUI::showCheckUI()
{
    ZorviCheckWindow& window = m_check.window();
    window.setSetupUI(this);
    // Both links are set before show, so the window holds them by the time it is visible.
    window.setControl(m_control);
    window.holdFramesWhileChecking();
    m_check.show(SW_SHOW);
    logStartupStep(L"the check window is shown");
}

void ZorviSetupUI::showSetupMainUI(const std::wstring& path)
{
    logPrint(L"ZorviSetupUI::showSetupMainUI, setup path is %ls", path.c_str());
    logStartupStep(L"the wizard is asked for");
    ZorviMainWindow& window = m_main.window();
    window.setControl(m_control);
    window.initSetupPath(path);
    logStartupStep(L"the wizard is built");
    m_main.show(SW_SHOWNORMAL);
    logStartupStep(L"the wizard is shown");
}

void ZorviSetupUI::onShowZorviRunning()
{
    logPrint(L"ZorviSetupUI::onShowZorviRunning, post message MSG_ZORVI_RUNNING to main window.");
    m_main.post(MSG_ZORVI_RUNNING, 0, 0);
}

void ZorviSetupUI::onShowSetupExist()
{
    logPrint(L"ZorviSetupUI::onShowSetupExist, post message MSG_SETUP_EXIST to check window.");
    m_check.post(MSG_SETUP_EXIST, 0, 0);
}

void ZorviSetupUI::onDecompressBegin()
{
    logPrint(L"ZorviSetupUI::onDecompressBegin, post message MSG_DECOMPRESS_BEGIN to main window.");
    m_main.post(MSG_DECOMPRESS_BEGIN, 0, 0);
}

void ZorviSetupUI::onDecompressProgress(int index, int total)
{
    // Index and total are posted unchanged as wParam and lParam: file 3 of 10 posts wParam 3 and
    // lParam 10.
    m_main.post(MSG_DECOMPRESS_PROGRESS, static_cast<WPARAM>(index), static_cast<LPARAM>(total));
}

void ZorviSetupUI::onPrepareShowMainUI(const std::wstring& path)
{
    logPrint(L"ZorviSetupUI::onPrepareShowMainUI, post message MSG_SHOW_MAIN_UI to main window.");
    // The path is posted as a heap copy that includes its terminator. It is freed here only when
    // the post fails; otherwise it is left to whoever handles MSG_SHOW_MAIN_UI.
    auto* copy = new wchar_t[path.size() + 1];
    std::memcpy(copy, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    if (!m_check.post(MSG_SHOW_MAIN_UI, reinterpret_cast<WPARAM>(copy), 0))
        delete[] copy;
}

void ZorviSetupUI::onDecompressFinish()
{
    logPrint(L"ZorviSetupUI::onDecompressFinish, post message MSG_DECOMPRESS_FINISH to main window.");
    m_main.post(MSG_DECOMPRESS_FINISH, 0, 0);
}

void ZorviSetupUI::onQuitSetup()
{
    logPrint(L"ZorviSetupUI::onQuitSetup, post message MSG_QUIT_SETUP to main window.");
    m_main.post(MSG_QUIT_SETUP, 0, 0);
}

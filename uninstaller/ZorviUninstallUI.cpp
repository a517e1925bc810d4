/*
 * Implements IUninstallUI by creating each window on its first show and recording its native
 * handle. Every later request reaches a window only as a message posted to that handle, which the
 * window handles from its own message loop. The prompt receives MSG_UNINST_CLIENT_RUNNING and
 * MSG_UNINST_PROMPT_DONE, and the progress window receives MSG_UNINST_PROGRESS and
 * MSG_UNINST_CLEAN_FINISH. Any post made before the matching show call goes to a null handle and
 * is dropped.
 */
#include "ZorviUninstallUI.h"

#include "ZorviMainWindow.h"
#include "ZorviPromptWindow.h"

namespace {
bool post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // PostMessageW with a null window would land in the calling thread's own queue; a window that
    // is gone takes nothing (its progress number is then freed by the caller).
    return window && IsWindow(window) && PostMessageW(window, message, wParam, lParam);
}
} // namespace

ZorviUninstallUI::ZorviUninstallUI() = default;

ZorviUninstallUI::~ZorviUninstallUI() = default;

void ZorviUninstallUI::setControl(IUninstallControl* control)
{
    m_control = control;
    // setControl and showPromptUI both pass the control on, so the order of the two calls does not
    // matter.
    if (m_prompt)
        m_prompt->setControl(control);
}

void ZorviUninstallUI::showPromptUI()
{
    if (!m_prompt)
        m_prompt = std::make_unique<ZorviPromptWindow>();
    m_prompt->setControl(m_control);
    m_prompt->showWindow(SW_SHOWNORMAL);
    // The handle is read after showWindow, so posts made after this call reach the native window.
    m_promptHandle = m_prompt->nativeWindowHandle();
}

void ZorviUninstallUI::showClientRunning()
{
    post(m_promptHandle, MSG_UNINST_CLIENT_RUNNING, 0, 0);
}

void ZorviUninstallUI::closePrompt()
{
    post(m_promptHandle, MSG_UNINST_PROMPT_DONE, 0, 0);
}

void ZorviUninstallUI::showMainUI()
{
    if (!m_main)
        m_main = std::make_unique<ZorviMainWindow>();
    m_main->showWindow(SW_SHOWNORMAL);
    m_mainHandle = m_main->nativeWindowHandle();
}

void ZorviUninstallUI::setProgress(const std::wstring&, int done, int total)
{
    // The fraction is heap-allocated so it outlives this call. For done 3 and total 12 it is 0.25,
    // and total 0 gives 0.0 instead of a division by zero.
    auto* fraction = new double(total != 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0);
    if (!post(m_mainHandle, MSG_UNINST_PROGRESS, 0, reinterpret_cast<LPARAM>(fraction)))
        delete fraction;
}

void ZorviUninstallUI::showCleanFinish()
{
    post(m_mainHandle, MSG_UNINST_CLEAN_FINISH, 0, 0);
}

/*
 * Forwards controller requests to the prompt and main windows, showing them directly and posting
 * window messages for updates that may come from other threads.
 */
#include "ZorviUninstallUI.h"

#include "ZorviMainWindow.h"
#include "ZorviPromptWindow.h"

ZorviUninstallUI::ZorviUninstallUI() = default;

ZorviUninstallUI::~ZorviUninstallUI() = default;

void ZorviUninstallUI::setControl(IUninstallControl* control)
{
    m_control = control;
    // The prompt gets the control now only if it already exists.
    if (ZorviPromptWindow* prompt = m_prompt.get())
        prompt->setControl(control);
}

void ZorviUninstallUI::showPromptUI()
{
    m_prompt.window().setControl(m_control);
    m_prompt.show(SW_SHOWNORMAL);
}

void ZorviUninstallUI::showClientRunning()
{
    m_prompt.post(MSG_UNINST_CLIENT_RUNNING);
}

void ZorviUninstallUI::closePrompt()
{
    m_prompt.post(MSG_UNINST_PROMPT_DONE);
}

void ZorviUninstallUI::showMainUI()
{
    m_main.show(SW_SHOWNORMAL);
}

void ZorviUninstallUI::setProgress(const std::wstring&, int done, int total)
{
    // For example, 3 of 4 gives 0.75; a total of 0 gives 0.0, avoiding division by zero. A
    // successful post hands the heap value to the window.
    auto* fraction = new double(total != 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0);
    if (!m_main.post(MSG_UNINST_PROGRESS, 0, reinterpret_cast<LPARAM>(fraction)))
        delete fraction;
}

void ZorviUninstallUI::showCleanFinish()
{
    m_main.post(MSG_UNINST_CLEAN_FINISH);
}

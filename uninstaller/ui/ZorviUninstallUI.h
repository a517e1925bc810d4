#pragma once
// The bridge from the controller to the uninstaller windows: window operations on the main thread,
// and posting operations that any thread may call. The windows' native handles are taken on the
// main thread when they are shown, before any task that posts to them starts. A post to a window
// that does not exist (yet, or any more) is dropped, and a progress number that could not be
// posted is freed. The bridge owns the windows (ProgramWindow) and deletes them on destruction.

#include "ProgramWindow.h"
#include "UninstallInterfaces.h"

class ZorviMainWindow;
class ZorviPromptWindow;

class ZorviUninstallUI final : public IUninstallUI {
public:
    ZorviUninstallUI();
    ~ZorviUninstallUI() override;
    ZorviUninstallUI(const ZorviUninstallUI&) = delete;
    ZorviUninstallUI& operator=(const ZorviUninstallUI&) = delete;

    void showPromptUI() override;
    void showClientRunning() override;
    void closePrompt() override;
    void showMainUI() override;
    void setProgress(const std::wstring& name, int done, int total) override;
    void showCleanFinish() override;
    void setControl(IUninstallControl* control) override;

    IUninstallControl* control() const { return m_control; }
    HWND promptWindowHandle() const { return m_prompt.handle(); }
    HWND mainWindowHandle() const { return m_main.handle(); }
    ZorviPromptWindow* promptWindow() const { return m_prompt.get(); }
    ZorviMainWindow* mainWindow() const { return m_main.get(); }

private:
    IUninstallControl* m_control = nullptr;
    ProgramWindow<ZorviPromptWindow> m_prompt;
    ProgramWindow<ZorviMainWindow> m_main;
};

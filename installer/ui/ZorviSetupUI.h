#pragma once
// The bridge from the controller to the installer windows: window operations on the main thread,
// and posting operations that any thread may call. A post to a window that does not exist (yet, or
// any more) is dropped; a heap string that could not be posted is freed. The bridge owns the
// windows (ProgramWindow) and deletes them when it goes.

#include "ProgramWindow.h"
#include "SetupInterfaces.h"

class ZorviCheckWindow;
class ZorviMainWindow;

class ZorviSetupUI final : public ISetupUI {
public:
    ZorviSetupUI();
    ~ZorviSetupUI() override;
    ZorviSetupUI(const ZorviSetupUI&) = delete;
    ZorviSetupUI& operator=(const ZorviSetupUI&) = delete;

    void showCheckUI() override;
    void showSetupMainUI(const std::wstring& path) override;
    void setControl(ISetupControl* control) override { m_control = control; }
    void onShowZorviRunning() override;
    void onShowSetupExist() override;
    void onDecompressBegin() override;
    void onDecompressProgress(int index, int total) override;
    void onPrepareShowMainUI(const std::wstring& path) override;
    void onDecompressFinish() override;
    void onQuitSetup() override;

    ISetupControl* control() const { return m_control; }
    HWND checkWindowHandle() const { return m_check.handle(); }
    HWND mainWindowHandle() const { return m_main.handle(); }

    // The windows while they exist (null before); UI thread only.
    ZorviCheckWindow* checkWindow() const { return m_check.get(); }
    ZorviMainWindow* mainWindow() const { return m_main.get(); }

private:
    ISetupControl* m_control = nullptr;
    ProgramWindow<ZorviCheckWindow> m_check;
    ProgramWindow<ZorviMainWindow> m_main;
};

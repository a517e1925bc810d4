#pragma once
// A window bridge for controllers under test that shows nothing and takes every report: the
// installer's tests link no windows.

#include <memory>

#include "SetupInterfaces.h"

namespace test {

class NoWindowsUI final : public ISetupUI {
public:
    void showCheckUI() override {}
    void showSetupMainUI(const std::wstring&) override {}
    void setControl(ISetupControl*) override {}
    void onShowZorviRunning() override {}
    void onShowSetupExist() override {}
    void onDecompressBegin() override {}
    void onDecompressProgress(int, int) override {}
    void onPrepareShowMainUI(const std::wstring&) override {}
    void onDecompressFinish() override {}
    void onQuitSetup() override {}
};

inline std::unique_ptr<ISetupUI> noWindows()
{
    return std::make_unique<NoWindowsUI>();
}

}  // namespace test

// The uninstall controller in this process, with a recording bridge in place of the windows: its
// teardown while the file cleaner is still reporting.

#include <windows.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "UninstallFixture.h"
#include "ZorviUninstallControl.h"
#include "ZorviUninstallCore.h"

namespace {

using namespace uninstall_test;

// What the bridge was asked to do, in order, kept by the test beyond the bridge's life, and the
// moment from which the bridge lets progress reports through.
struct BridgeCalls {
    struct Call {
        std::wstring name;
        std::wstring corePath;  // the controller's core, read during the call
    };
    std::mutex lock;
    std::vector<Call> calls;
    UniqueHandle releaseProgress{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

    void add(const std::wstring& name, const std::wstring& corePath)
    {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back({name, corePath});
    }
};

// A bridge without windows that records every request. During each request it reads the
// controller's core, as the controller's own reports do: a report reaching a core whose
// destruction has begun would read a dead object. Progress reports wait until the test lets them
// through, so that the cleaner reports while the controller is being torn down.
class RecordingUI final : public IUninstallUI {
public:
    explicit RecordingUI(BridgeCalls& calls) : m_calls(calls) {}

    void showPromptUI() override { record(L"showPromptUI"); }
    void showClientRunning() override { record(L"showClientRunning"); }
    void closePrompt() override { record(L"closePrompt"); }
    void showMainUI() override { record(L"showMainUI"); }
    void setProgress(const std::wstring&, int, int) override
    {
        WaitForSingleObject(m_calls.releaseProgress.get(), 30000);
        record(L"setProgress");
    }
    void showCleanFinish() override { record(L"showCleanFinish"); }
    void setControl(IUninstallControl* control) override { m_control = static_cast<ZorviUninstallControl*>(control); }

private:
    void record(const wchar_t* name) { m_calls.add(name, m_control->core().path()); }

    BridgeCalls& m_calls;
    ZorviUninstallControl* m_control = nullptr;
};

using test::quoted;

TEST(UninstallControl, TeardownWaitsForTheCleanerWithTheCoreAndBridgeWhole)
{
    UserStateGuard user;
    FixtureInstallation install;
    install.registerWith(user);
    BridgeCalls bridge;
    size_t callsBeforeTeardown = 0;
    {
        ZorviUninstallControl control(std::make_unique<RecordingUI>(bridge));
        // The delete model without a progress window: the message loop would not even start.
        ASSERT_EQ(control.uninstall((L"-delete -path " + quoted(install.folder())).c_str()), UninstallModelDelete);
        {
            std::lock_guard<std::mutex> guard(bridge.lock);
            callsBeforeTeardown = bridge.calls.size();
        }
        SetEvent(bridge.releaseProgress.get());
    }  // torn down while the cleaner has all its reports still to make

    std::vector<std::wstring> names;
    for (const BridgeCalls::Call& call : bridge.calls) {
        names.push_back(call.name);
        EXPECT_EQ(call.corePath, install.path()) << testing::PrintToString(call.name);
    }
    EXPECT_EQ(callsBeforeTeardown, 1u);
    ASSERT_GE(names.size(), 4u) << testing::PrintToString(names);
    EXPECT_EQ(names.front(), L"showMainUI");
    EXPECT_EQ(names.back(), L"showCleanFinish");
    EXPECT_EQ(std::count(names.begin(), names.end(), L"showCleanFinish"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), L"setProgress"), static_cast<long>(names.size()) - 2);

    // The whole delete run is complete once the controller is gone.
    expectUninstalled(install, user);
    EXPECT_EQ(user.records().size(), 2u) << "installstat.exe and zorvirun.exe ran";
}

// The result line of the window models, whose exit code is 0 whatever happened: a prompt closed
// before anything started, and a delete run with and without an installed file that stayed.
TEST(UninstallControl, WindowModelsEndWithWhatTheyDid)
{
    UserStateGuard user;
    struct Case {
        const char* name;
        bool deleteModel;
        bool heldFile;
        const wchar_t* meaning;
    };
    const Case cases[] = {
        {"prompt closed", false, false, L"cancelled"},
        {"delete", true, false, L"removed"},
        {"delete with a file held open", true, true, L"files-remained"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureInstallation install;
        // The prompt model acts on the program's own folder: here that of the test program, which the
        // registry names as the installation.
        UniqueRegKey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                                  nullptr),
                  ERROR_SUCCESS);
        const std::wstring bin = test::binFolder();
        RegSetValueExW(key.get(), L"RootPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(bin.c_str()),
                       static_cast<DWORD>((bin.size() + 1) * sizeof(wchar_t)));
        UniqueFileHandle held;
        if (c.heldFile)
            held.reset(CreateFileW((install / L"zorvi.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        BridgeCalls bridge;
        LogWatch log(L"setupV2.log");
        {
            ZorviUninstallControl control(std::make_unique<RecordingUI>(bridge));
            SetEvent(bridge.releaseProgress.get());
            control.uninstall(c.deleteModel ? (L"-delete -path " + quoted(install.folder())).c_str() : L"Uninstall.exe");
            control.endRun(0);
        }
        EXPECT_EQ(test::lastLogMessage(log.text()), std::wstring(L"RESULT code=0 meaning=") + c.meaning)
            << testing::PrintToString(log.text());
    }
}

} // namespace

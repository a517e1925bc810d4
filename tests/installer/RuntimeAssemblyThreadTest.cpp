// The runtime-assembly thread as the controller drives it: started once the wizard's extraction has
// succeeded, never before, never after a failed or refused one and never in the silent model; asked
// to stop by quitSetup when it takes too long, and left behind when it hangs.

#include <windows.h>

#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "AssemblyTestSupport.h"
#include "InstallAssembly.h"
#include "NoWindowsUI.h"
#include "SavedState.h"
#include "SetupLog.h"
#include "TestSupport.h"
#include "ZorviSetupControl.h"
#include "ZorviSetupCore.h"

namespace {

// Replaces the assembly cache that new CInstallAssembly objects use, for the test's lifetime.
class ScopedDefaultCache {
public:
    explicit ScopedDefaultCache(test::FakeAssemblyCache* cache)
        : m_previous(CInstallAssembly::setDefaultCreateAssemblyCache(&test::FakeAssemblyCache::create))
    {
        cache->install();
    }
    ~ScopedDefaultCache() { CInstallAssembly::setDefaultCreateAssemblyCache(m_previous); }
    ScopedDefaultCache(const ScopedDefaultCache&) = delete;
    ScopedDefaultCache& operator=(const ScopedDefaultCache&) = delete;

private:
    CInstallAssembly::CreateAssemblyCacheProc m_previous;
};

// An install folder holding the client executable and the sample runtime folder.
std::wstring prepareInstallFolder(const test::TempFolder& temp)
{
    test::copySampleRuntime(temp.path());
    test::writeFile(temp / L"zorvi.exe", "MZ");
    return temp.path();
}

// The WM_QUIT codes posted to this thread so far.
std::vector<int> takeQuitCodes()
{
    std::vector<int> codes;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        codes.push_back(static_cast<int>(msg.wParam));
    return codes;
}

TEST(RuntimeAssemblyThread, StartsOnceAfterASuccessfulExtractionInTheWizardOnly)
{
    struct Case {
        const char* name;
        bool silent;
        bool extracted;  // the extraction's outcome
        bool started;    // by the controller
    };
    const Case cases[] = {
        {"wizard, extracted", false, true, true},
        {"wizard, extraction failed or refused", false, false, false},
        {"silent model", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SavedInstallerFootprint footprint;  // the post-install steps register the folder
        test::TempFolder temp(L"crt");
        const std::wstring installPath = prepareInstallFolder(temp);
        test::FakeAssemblyCache cache;
        ScopedDefaultCache defaultCache(&cache);
        test::ScopedLog log;
        {
            ZorviSetupControl control(test::noWindows());
            if (c.silent) {
                // A path on a drive that cannot exist: the silent run stops before extracting.
                control.startSetup(L"ZorviSetup.exe -silence ?:\\Zorvi");
                ASSERT_TRUE(control.silent());
                EXPECT_EQ(takeQuitCodes(), std::vector<int>{-3});
            }
            control.setSetupPath(installPath);
            control.onDecompressBegin();
            EXPECT_FALSE(log.contains(L"begin install crt")) << "nothing is installed before the files are there";
            control.onDecompressFinish(c.extracted);
            // A direct start runs only when the controller has not started the thread already.
            control.core().startInstallCrt();
            EXPECT_TRUE(control.core().waitInstallCrt(30000));
            takeQuitCodes();
        }
        EXPECT_EQ(log.contains(L"] ZorviSetupCore::startInstallCrt, already started.\r\n"), c.started);
        if (c.started)
            EXPECT_LT(log.text().find(L"] ZorviSetupControl::onDecompressFinish, success.\r\n"),
                      log.text().find(L"begin install crt"));
        EXPECT_EQ(log.count(L"] ----------------begin install crt----------------------\r\n"), 1);
        EXPECT_EQ(log.count(L"] ZorviSetupCore::_installCrt, installAsm return-value is 0.\r\n"), 1);
        ASSERT_EQ(cache.calls().size(), 2u);
        EXPECT_EQ(cache.calls()[0].path, installPath + L"Microsoft.VC90.CRT\\Microsoft.VC90.CRT.manifest");
        EXPECT_EQ(cache.calls()[0].identifier, installPath + L"zorvi.exe");
    }
}

// quitSetup from the finish page, or the controller going away when the last window closed: a
// thread that hangs in the assembly cache while it holds the log's lock delays either by about its
// wait, the stop request and one wait for the log, and is never terminated: it ends on its own
// once the call returns, stopping before its next step.
TEST(RuntimeAssemblyThread, AHangingStepThatHoldsTheLogIsLeftBehindWithinABoundedTime)
{
    const char* cases[] = {"quitSetup", "controller destroyed"};
    for (const char* how : cases) {
        SCOPED_TRACE(how);
        const bool quit = how == cases[0];
        test::TempFolder temp(L"crt");
        const std::wstring installPath = prepareInstallFolder(temp);
        UniqueHandle entered(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        UniqueHandle gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        test::FakeAssemblyCache cache;
        cache.setGate(entered.get(), gate.get(), true);
        ScopedDefaultCache defaultCache(&cache);
        test::ScopedLog log;

        auto control = std::make_unique<ZorviSetupControl>(test::noWindows());
        control->setSetupPath(installPath);
        control->core().startInstallCrt();
        ASSERT_EQ(WaitForSingleObject(entered.get(), 30000), WAIT_OBJECT_0) << "the thread reached the cache";

        const ULONGLONG start = GetTickCount64();
        if (quit)
            control->quitSetup();
        else
            control.reset();
        const ULONGLONG waited = GetTickCount64() - start;
        std::printf("%s returned after %llu ms\n", how, waited);
        EXPECT_GE(waited, 2000u + ZorviSetupCore::kCrtStopGraceMs - 100) << "it waits for the thread first";
        EXPECT_LT(waited, 20000u) << "and not without limit";

        ASSERT_NE(cache.callerThread(), nullptr);
        EXPECT_EQ(WaitForSingleObject(cache.callerThread(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
            << "the thread is left running, not terminated";
        EXPECT_EQ(takeQuitCodes(), quit ? std::vector<int>{0} : std::vector<int>{});
        const std::wstring before = log.text();
        EXPECT_NE(before.find(L"] ZorviSetupCore::waitInstallCrt, runtime-assembly thread still runs after 2000 ms, it "
                              L"is asked to stop.\r\n"),
                  std::wstring::npos)
            << testing::PrintToString(before);
        EXPECT_NE(before.find(L"] ZorviSetupCore::waitInstallCrt, runtime-assembly thread hangs in a system call, setup "
                              L"goes on without it.\r\n"),
                  std::wstring::npos);
        EXPECT_EQ(before.find(L"] Quit application, exit code is 0\r\n") != std::wstring::npos, quit);
        EXPECT_EQ(before.find(L"end install crt"), std::wstring::npos);
        if (quit)
            EXPECT_TRUE(control->core().crtLeftBehind()) << "the process is to end without it";

        SetEvent(gate.get());
        ASSERT_EQ(WaitForSingleObject(cache.callerThread(), 30000), WAIT_OBJECT_0) << "it ends on its own";
        DWORD exitCode = 1;
        GetExitCodeThread(cache.callerThread(), &exitCode);
        EXPECT_EQ(exitCode, 0u);
        EXPECT_EQ(cache.calls().size(), 1u) << "the policy is not installed after the stop";
        EXPECT_TRUE(log.contains(L"] CInstallAssembly, stopped before the policy is installed.\r\n"));
        EXPECT_TRUE(log.contains(L"] ----------------end install crt----------------------\r\n"));
        control.reset();
    }
}

} // namespace

// ZorviSetup entry: log file and banner, toolkit application, controller, message loop; the exit
// code is the quit code, logged with the run's result as the last line. A runtime-assembly thread
// that hangs in a system call does not hold up the end: once the result is logged, the process
// ends at once, without the orderly exit that could wait for locks that thread holds.

#include <windows.h>

#include <memory>

#include "LxApplication.h"
#include "LxFont.h"
#include "SetupLog.h"
#include "SystemLibrary.h"
#include "ZorviSetupControl.h"
#include "ZorviSetupCore.h"
#include "ZorviSetupUI.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandTail, int)
{
    restrictDllSearchToSystemFolder();
    logSetFileName(L"setupV2.log");
    const std::wstring logProblem = logUseCommandLineFile(GetCommandLineW());
    logPrint(L"\n\n--------------------------------- Setup start, command line is %ls ----------------------------",
             commandTail ? commandTail : L"");
    if (!logProblem.empty())
        logPrint(L"%ls", logProblem.c_str());
    logStartupStep(L"the entry point runs");

    int exitCode = 0;
    {
        LxApplication app;
        // The skin is drawn for this family; without it the toolkit keeps its own default.
        LxFont::adoptDefaultFont(L"Microsoft YaHei", 12);
        ZorviSetupControl control(std::make_unique<ZorviSetupUI>());
        control.startSetup();
        exitCode = app.exec();
        logPrint(L"-------------------------------------end install---------------------------------------------------\n\n");
        control.endRun(exitCode);
        if (control.core().crtLeftBehind())
            TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    }
    return exitCode;
}

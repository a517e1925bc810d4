// Uninstall entry: log file and banner, toolkit application, controller, message loop; the exit code
// is the quit code, logged with the run's result as the last line.

#include <windows.h>

#include <memory>

#include "LxApplication.h"
#include "LxFont.h"
#include "SetupLog.h"
#include "SystemLibrary.h"
#include "ZorviUninstallControl.h"
#include "ZorviUninstallUI.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandTail, int)
{
    restrictDllSearchToSystemFolder();
    logSetFileName(L"unistV2.log");
    const std::wstring logProblem = logUseCommandLineFile(GetCommandLineW());
    logPrint(L"\r\n\r\nUninstall start, command line is %ls", commandTail ? commandTail : L"");
    if (!logProblem.empty())
        logPrint(L"%ls", logProblem.c_str());

    int exitCode = 0;
    {
        LxApplication app;
        // The skin is drawn for this family; without it the toolkit keeps its own default.
        LxFont::adoptDefaultFont(L"Microsoft YaHei", 12);
        ZorviUninstallControl control(std::make_unique<ZorviUninstallUI>());
        control.uninstall();
        exitCode = app.exec();
        control.endRun(exitCode);
    }
    return exitCode;
}

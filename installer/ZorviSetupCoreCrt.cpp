// The core's runtime-assembly thread: installs the client's "Microsoft.VC90.CRT" assembly from the
// install folder once the wizard's extraction has succeeded, so that its files are in place and
// checked. The work stops before its next step once the core raises the stop flag.

#include <memory>
#include <string>

#include "InstallAssembly.h"
#include "SetupLog.h"
#include "ZorviSetupCore.h"

unsigned __stdcall ZorviSetupCore::_installCrt(void* work)
{
    const std::unique_ptr<std::shared_ptr<CrtWork>> reference(static_cast<std::shared_ptr<CrtWork>*>(work));
    const std::shared_ptr<CrtWork> crt = reference ? *reference : nullptr;
    logPrint(L"----------------begin install crt----------------------");
    int result = -1;
    if (crt) {
        CInstallAssembly assembly;
        assembly.setStopFlag(&crt->stop);
        const std::wstring& path = crt->installPath;
        result = assembly.installAsm(path + L"Microsoft.VC90.CRT", path + L"zorvi.exe");
    }
    logPrint(L"ZorviSetupCore::_installCrt, installAsm return-value is %d.", result);
    logPrint(L"----------------end install crt----------------------");
    return 0;
}

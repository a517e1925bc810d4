#include "RunExeFile.h"

#include <windows.h>

#include <vector>

#include "SetupLog.h"
#include "UniqueResource.h"

bool runExeFile(const std::wstring& program, const std::wstring& parameters, bool wait)
{
    constexpr size_t kCapacity = 4096;
    // The program comes first, quoted, as every program expects its argv[0].
    const std::wstring text = L"\"" + program + L"\"" + (parameters.empty() ? L"" : L" " + parameters);
    if (text.size() >= kCapacity) {
        logPrint(L"runExeFile, command line is too long (%d characters).", static_cast<int>(text.size()));
        return false;
    }
    // CreateProcessW may write into the command line, so it gets a buffer of its own.
    std::vector<wchar_t> commandLine(kCapacity, L'\0');
    text.copy(commandLine.data(), text.size());

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        logPrint(L"runExeFile, CreateProcess return false, last error is %d.", static_cast<int>(GetLastError()));
        return false;
    }
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    if (wait && WaitForSingleObject(process.get(), 10000) == WAIT_TIMEOUT)
        logPrint(L"runExeFile, WaitForSingleObject timeout.");
    return true;
}

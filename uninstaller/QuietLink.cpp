/*
 * Connects the uninstaller to the copy it starts. CQuietCopyStarter makes a pipe and an
 * inheritable handle to its own process, passes both as decimal handle values in -notify and
 * -parent, and starts the copy so that it inherits only those. It then reads one 32-bit result
 * from the pipe. CQuietParentLink, in the copy, turns those switches back into handles, writes the
 * result once and can wait for the uninstaller to end. waitForResult reads from the handle that a
 * successful start leaves.
 */
#include "QuietLink.h"

#include <cwchar>

#include "CommandLine.h"
#include "SetupLog.h"

namespace {

// Command lines are built in a buffer of this many characters, and the text must be strictly
// shorter so a terminating zero remains.
constexpr size_t kCommandLineCapacity = 4096;

std::wstring handleText(HANDLE handle)
{
    // Decimal is the form handleOption parses back, and an inherited handle keeps the same value
    // in the child.
    return std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
}

// The handle that a switch's decimal value names; null when the switch is missing or not a number.
HANDLE handleOption(const std::vector<std::wstring>& tokens, const wchar_t* option)
{
    const std::wstring* value = findOption(tokens, option);
    if (!value || value->empty())
        return nullptr;
    wchar_t* end = nullptr;
    const unsigned long long number = wcstoull(value->c_str(), &end, 10);
    // Trailing non-digits reject the value, and 0 counts as missing: "12x" and "0" both give null.
    if (*end != L'\0' || number == 0)
        return nullptr;
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(number));
}

// The attribute list that limits what a started process inherits to the given handles.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : m_handles(std::move(handles))
    {
        SIZE_T size = 0;
        // This first call only reports the buffer size needed for one attribute, so its result is
        // ignored.
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        m_buffer.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_buffer.data());
        if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size))
            return;
        m_list = list;
        // The list refers to m_handles' storage rather than copying it, which is why the vector is
        // a member that lives as long as the list.
        if (!UpdateProcThreadAttribute(m_list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, m_handles.data(),
                                       m_handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
            DeleteProcThreadAttributeList(m_list);
            m_list = nullptr;
        }
    }
    ~InheritedHandles()
    {
        if (m_list)
            DeleteProcThreadAttributeList(m_list);
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST list() const { return m_list; }

private:
    std::vector<HANDLE> m_handles;
    std::vector<unsigned char> m_buffer;
    LPPROC_THREAD_ATTRIBUTE_LIST m_list = nullptr;
};

} // namespace

bool CQuietCopyStarter::start(const std::wstring& program, const std::wstring& parameters)
{
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        logPrint(L"CQuietCopyStarter::start, CreatePipe fail, last error is %d.", static_cast<int>(GetLastError()));
        return false;
    }
    m_read.reset(readEnd);
    UniqueHandle write(writeEnd);
    // The read end stays in this process only; if the copy inherited it, the read would not fail
    // when the copy exits.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE selfHandle = nullptr;
    // A real, inheritable handle to this process, with just the rights the copy uses to wait on it
    // and read its id and program name.
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &selfHandle,
                         SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0)) {
        logPrint(L"CQuietCopyStarter::start, DuplicateHandle fail, last error is %d.", static_cast<int>(GetLastError()));
        m_read.reset();
        return false;
    }
    UniqueHandle self(selfHandle);

    const std::wstring text =
        parameters + L" -notify " + handleText(write.get()) + L" -parent " + handleText(self.get());
    logPrint(L"CQuietCopyStarter::start, para is %ls", text.c_str());
    if (text.size() >= kCommandLineCapacity) {
        logPrint(L"CQuietCopyStarter::start, parameter text is too long (%d characters).", static_cast<int>(text.size()));
        m_read.reset();
        return false;
    }
    std::vector<wchar_t> commandLine(kCommandLineCapacity, L'\0');
    text.copy(commandLine.data(), text.size());

    InheritedHandles inherited({write.get(), self.get()});
    STARTUPINFOEXW startup = {};
    // cb has to match the structure actually passed, which depends on whether the list was built.
    startup.StartupInfo.cb = inherited.list() ? sizeof startup : sizeof startup.StartupInfo;
    startup.lpAttributeList = inherited.list();
    PROCESS_INFORMATION info = {};
    // Without the list the copy inherits every inheritable handle, which are only these two.
    const DWORD flags = inherited.list() ? EXTENDED_STARTUPINFO_PRESENT : 0;
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                        &startup.StartupInfo, &info)) {
        logPrint(L"CQuietCopyStarter::start, CreateProcess return false, last error is %d.",
                 static_cast<int>(GetLastError()));
        m_read.reset();
        return false;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    // The copy holds the only write end now: when it ends without a report, the read fails.
    return true;
}

bool CQuietCopyStarter::waitForResult(int* code)
{
    int32_t value = 0;
    DWORD read = 0;
    char* bytes = reinterpret_cast<char*>(&value);
    DWORD total = 0;
    // Loops because a pipe read may return fewer than four bytes; a failed or empty read ends it,
    // as when the copy exits and its write end closes.
    while (m_read && total < sizeof value && ReadFile(m_read.get(), bytes + total, sizeof value - total, &read, nullptr) &&
           read > 0)
        total += read;
    // The read end is closed in every case, so a second call reads nothing and returns false.
    m_read.reset();
    if (total != sizeof value) {
        logPrint(L"CQuietCopyStarter::waitForResult, the copy ended without a result, last error is %d.",
                 static_cast<int>(GetLastError()));
        return false;
    }
    *code = value;
    return true;
}

CQuietParentLink::CQuietParentLink(const std::vector<std::wstring>& tokens)
{
    if (HANDLE notify = handleOption(tokens, L"-notify")) {
        if (GetFileType(notify) == FILE_TYPE_PIPE)
            m_notify.reset(notify);
        else
            logPrint(L"CQuietParentLink, -notify names no pipe, no result is sent.");
    }
    if (HANDLE parent = handleOption(tokens, L"-parent")) {
        // 0 here means the value is no usable process handle, so it is neither kept nor closed.
        const DWORD id = GetProcessId(parent);
        if (id != 0) {
            m_parent.reset(parent);
            m_parentId = id;
            wchar_t program[MAX_PATH] = {};
            DWORD size = MAX_PATH;
            // On success size holds the path length without its terminating zero, so only the path
            // is copied.
            if (QueryFullProcessImageNameW(parent, 0, program, &size))
                m_parentProgram.assign(program, size);
        } else {
            logPrint(L"CQuietParentLink, -parent names no process.");
        }
    }
}

void CQuietParentLink::report(int code)
{
    if (!m_notify)
        return;
    const int32_t value = code;
    DWORD written = 0;
    if (!WriteFile(m_notify.get(), &value, sizeof value, &written, nullptr) || written != sizeof value)
        logPrint(L"CQuietParentLink::report, the result cannot be sent, last error is %d.",
                 static_cast<int>(GetLastError()));
    // Closing after the first write makes report one-shot and lets the uninstaller's read finish.
    m_notify.reset();
}

bool CQuietParentLink::waitForParentEnd(DWORD timeoutMs) const
{
    // A timeout or a failed wait gives false.
    return !m_parent || WaitForSingleObject(m_parent.get(), timeoutMs) == WAIT_OBJECT_0;
}

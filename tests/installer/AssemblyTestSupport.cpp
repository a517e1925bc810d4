/*
 * Provides three test helpers that put process or system state back when they go out of scope.
 * ScopedLog redirects the shared setup log to a per-process, per-instance file in the log folder
 * and switches back on destruction. ScopedAssemblyStore snapshots the files under the Windows
 * side-by-side store whose relative path contains a marker; on destruction it deletes files that
 * were added and rewrites files that changed. FakeAssemblyCache is handed out by the static
 * create() through s_current. It records each InstallAssembly call, answers by call index from a
 * script and can park callers on an event gate.
 */
#include "AssemblyTestSupport.h"

#include <shlobj.h>

#include <algorithm>
#include <cwctype>

#include "SetupLog.h"
#include "TestSupport.h"

namespace test {

ScopedLog::ScopedLog()
{
    // The static serial keeps names unique within one process, and the process id separates
    // concurrent test processes; e.g. the third instance in process 4242 writes
    // assembly-4242-3.log.
    static int serial = 0;
    const std::wstring& folder = setupLog().folder();
    // filePath() is expected to begin with folder(); substr drops that prefix, because
    // logSetFileName takes a name inside the log folder.
    m_previous = setupLog().filePath().substr(folder.size());
    const std::wstring name =
        L"assembly-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial) + L".log";
    m_path = folder + name;
    logSetFileName(name.c_str());
}

ScopedLog::~ScopedLog()
{
    logSetFileName(m_previous.c_str());
    logPrint(L"test log switched back");  // moves the open handle away from the private file
    DeleteFileW(m_path.c_str());
}

std::wstring ScopedLog::text() const
{
    return readUtf16File(m_path);
}

int ScopedLog::count(const std::wstring& what) const
{
    // Counts non-overlapping occurrences in the whole text, resuming after each match, so two
    // matches on one line count twice; e.g. "aa" in "aaaa" gives 2.
    const std::wstring all = text();
    int found = 0;
    for (size_t at = all.find(what); at != std::wstring::npos; at = all.find(what, at + what.size()))
        ++found;
    return found;
}

std::wstring sampleRuntimeFolder()
{
    return binFolder() + L"fixtures\\Microsoft.VC90.CRT\\";
}

std::wstring copySampleRuntime(const std::wstring& folder)
{
    const std::wstring target = folder + L"Microsoft.VC90.CRT\\";
    // An existing target folder makes CreateDirectoryW fail harmlessly, and FALSE lets CopyFileW
    // overwrite, so a second call refreshes the copy.
    CreateDirectoryW(target.c_str(), nullptr);
    for (const std::wstring& name : listFiles(sampleRuntimeFolder()))
        CopyFileW((sampleRuntimeFolder() + name).c_str(), (target + name).c_str(), FALSE);
    return target;
}

namespace {

std::wstring lowerCase(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

std::wstring parentOf(const std::wstring& path)
{
    // Walks up one level per call; e.g. x86\a\b.dll gives x86\a, then x86, then empty, which ends
    // the folder loops below.
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

} // namespace

ScopedAssemblyStore::ScopedAssemblyStore(const wchar_t* marker) : m_marker(lowerCase(marker))
{
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    m_root = std::wstring(windows) + L"\\WinSxS\\";
    // Stores each matching file's content with all its ancestor folders relative to the root, so
    // the destructor can tell which folders an install created.
    for (const std::wstring& file : matching()) {
        m_files[file] = readFile(m_root + file);
        for (std::wstring folder = parentOf(file); !folder.empty(); folder = parentOf(folder))
            m_folders.insert(folder);
    }
}

ScopedAssemblyStore::~ScopedAssemblyStore()
{
    std::set<std::wstring> added;
    // A matching file not known at construction was added, so it is deleted and its unrecorded
    // ancestors are queued, stopping at the first folder that already existed.
    for (const std::wstring& file : matching()) {
        if (m_files.count(file))
            continue;
        DeleteFileW((m_root + file).c_str());
        for (std::wstring folder = parentOf(file); !folder.empty() && !m_folders.count(folder); folder = parentOf(folder))
            added.insert(folder);
    }
    for (const auto& [file, content] : m_files) {
        // A recorded file whose content now differs is written back, after SHCreateDirectoryExW
        // recreates its whole folder chain in case an install removed it.
        if (readFile(m_root + file) != content) {
            SHCreateDirectoryExW(nullptr, (m_root + parentOf(file)).c_str(), nullptr);
            writeFile(m_root + file, content);
        }
    }
    // Deepest first, and only when empty.
    for (auto folder = added.rbegin(); folder != added.rend(); ++folder)
        RemoveDirectoryW((m_root + *folder).c_str());
}

std::vector<std::wstring> ScopedAssemblyStore::matching() const
{
    std::vector<std::wstring> files;
    // Matching is case-insensitive because the constructor lowered the marker and each path is
    // lowered here before the substring search.
    for (const std::wstring& file : listFiles(m_root))
        if (lowerCase(file).find(m_marker) != std::wstring::npos)
            files.push_back(file);
    return files;
}

FakeAssemblyCache* FakeAssemblyCache::s_current = nullptr;

FakeAssemblyCache::FakeAssemblyCache(std::vector<HRESULT> answers) : m_answers(std::move(answers)) {}

FakeAssemblyCache::~FakeAssemblyCache()
{
    // The pointer is cleared only if it still names this instance, so destroying an older fake
    // leaves a newer installed one in place.
    if (s_current == this)
        s_current = nullptr;
}

// *cache is set before the check, so without an installed fake the caller gets null and E_FAIL;
// otherwise the caller receives one added reference.
HRESULT WINAPI FakeAssemblyCache::create(IAssemblyCache** cache, DWORD)
{
    *cache = s_current;
    if (!s_current)
        return E_FAIL;
    s_current->AddRef();
    return S_OK;
}

HRESULT WINAPI FakeAssemblyCache::createNothing(IAssemblyCache** cache, DWORD)
{
    *cache = nullptr;
    return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
}

HRESULT STDMETHODCALLTYPE FakeAssemblyCache::QueryInterface(REFIID iid, void** object)
{
    if (iid == IID_IUnknown || iid == __uuidof(IAssemblyCache)) {
        *object = this;
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE FakeAssemblyCache::InstallAssembly(DWORD flags, LPCWSTR manifest,
                                                             LPCFUSION_INSTALL_REFERENCE reference)
{
    // GetCurrentThread returns a pseudo-handle that only means "this thread" to its holder;
    // duplicating it gives a real handle that callerThread() can use from the test thread.
    HANDLE thread = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    m_caller.reset(thread);
    Call call;
    call.path = manifest ? manifest : L"";
    call.flags = flags;
    if (reference) {
        call.reference = *reference;
        call.identifier = reference->szIdentifier ? reference->szIdentifier : L"";
    }
    // The index is taken before push_back, so it selects the scripted answer: the third call
    // returns m_answers[2], and calls past the script return S_OK.
    const size_t index = m_calls.size();
    m_calls.push_back(call);
    // The call is recorded before blocking, so the test can inspect it while the caller waits; the
    // log lock, when taken, is released once the gate opens and log leaves scope.
    if (m_gate) {
        std::unique_lock<std::timed_mutex> log;
        if (m_holdLogLock)
            log = setupLog().holdLock();
        SetEvent(m_entered);
        WaitForSingleObject(m_gate, INFINITE);
    }
    return index < m_answers.size() ? m_answers[index] : S_OK;
}

} // namespace test

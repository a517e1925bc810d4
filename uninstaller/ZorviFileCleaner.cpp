/*
 * Removes one installation from its folder. execute runs a fixed order: undo an interrupted
 * installation, move the working directory to this program's folder, run the client's statistics
 * and unregistration tools, end programs running directly from the folder, delete by the install
 * record (or empty the whole folder when it is registered but has no record), delete the caches
 * and close the removal. m_remaining holds what could not be deleted and is shared by
 * _deleteRecorded, _closeRemoval, _updateRecord and finishRemoval, which the caller runs after
 * execute once the spared program is gone. Progress goes to the sink through one process-wide
 * counter.
 */
#include "ZorviFileCleaner.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <functional>
#include <set>

#include "InstallRecord.h"
#include "InstallTransaction.h"
#include "LauncherRecord.h"
#include "PathNames.h"
#include "Paths.h"
#include "ProcessList.h"
#include "RunExeFile.h"
#include "SetupLog.h"
#include "Text.h"
#include "UniqueResource.h"

namespace {
// Steps reported in this process; never reset.
std::atomic<int> g_progressCounter{0};
} // namespace

// Waits for the worker thread through the base class before the members go, so a running execute
// never touches a destroyed m_path or m_remaining.
ZorviFileCleaner::~ZorviFileCleaner()
{
    CWorkerThread::stop();
}

void ZorviFileCleaner::setPath(const std::wstring& path)
{
    logPrint(L"ZorviFileCleaner::setPath, path is %ls.", path.c_str());
    // An empty path is refused, so a call with nothing cannot clear a folder set earlier; m_path
    // keeps its old value.
    if (path.empty()) {
        logPrint(L"ZorviFileCleaner::setPath, path is empty.");
        return;
    }
    m_path = path;
}

void ZorviFileCleaner::execute()
{
    logPrint(L"ZorviFileCleaner::execute begin.");
    // An installation that a run left half done is undone first: what remains is then what the
    // last complete installation put there.
    CInstallTransaction::recoverInterrupted(m_path);
    // Windows cannot remove a folder that is some process's working directory, so this process's
    // own working directory is moved to its program folder before anything is deleted.
    _setCurrentDirectory();
    // The first progress step carries the uninstaller's own name inside the folder.
    _reportProgress(m_path + L"UnInstall.exe");
    // Both tools live in the version folder that is deleted below; each is waited for (at most 10
    // s inside runExeFile) so it has run before its files go.
    _startInstallstat();
    _startZorviRun();
    _killProcesses();

    logPrint(L"Begin delete files, directory is %ls", m_path.c_str());
    // With no folder nothing is deleted and the steps below, including the finish report, do not
    // run.
    if (m_path.empty()) {
        logPrint(L"Exception case.");
        return;
    }
    std::vector<std::wstring> record;
    // m_hasRecord later decides whether _closeRemoval rewrites the record or lists whatever is
    // left in the folder.
    m_hasRecord = readInstallRecord(m_path, &record);
    // Cleared so a second execute starts without the leftovers of an earlier one.
    m_remaining.clear();
    if (m_hasRecord) {
        _deleteRecorded(record);
    } else if (isRegisteredInstallFolder(m_path)) {
        logPrint(L"ZorviFileCleaner::execute, %ls has no install record, the whole folder is removed.", m_path.c_str());
        _deleteDirectory(m_path);
    } else {
        logPrint(L"ZorviFileCleaner::execute, %ls holds no installation any more, no file of it is removed.",
                 m_path.c_str());
    }
    // The caches go in every branch, record or not.
    _deleteCaches();
    logPrint(L"End delete files.");
    _closeRemoval();
    // The sink is read once, so the test and the call use the same pointer.
    if (IUninstallControlSink* sink = m_sink)
        sink->onCleanFinish();
}

bool ZorviFileCleaner::deleteInstalledFile(const std::wstring& path)
{
    // A read-only file of the installation goes like any other.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // DeleteFileW fails on a read-only file, so the bit is cleared first.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (DeleteFileW(path.c_str())) {
        logPrint(L"delete file %ls success", path.c_str());
        return true;
    }
    const DWORD error = GetLastError();
    logPrint(L"delete file %ls fail, last error is %d", path.c_str(), static_cast<int>(error));
    // On failure the read-only bit is set back, so a file that stays keeps its attributes.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(path.c_str(), attributes);
    return false;
}

void ZorviFileCleaner::_deleteRecorded(const std::vector<std::wstring>& record)
{
    // The version folders are the client's own: it may have written more into them than the
    // installer did.
    std::vector<std::wstring> versions;
    // Version folders are emptied whole, whatever they hold, before the record's own entries are
    // handled.
    readLauncherVersionFolders(m_path, &versions);
    for (const std::wstring& folder : versions) {
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        // A version folder that is a junction or symbolic link is never entered, so what it points
        // to stays untouched; RemoveDirectoryW below then removes the link itself or the emptied
        // folder.
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            _deleteDirectory(folder);
        if (!RemoveDirectoryW(folder.c_str()))
            logPrint(L"RemoveDirectory %ls fail, last error is %d", folder.c_str(), static_cast<int>(GetLastError()));
    }

    std::set<std::wstring> folders;
    for (const std::wstring& entry : record) {
        // Every folder on the way to an entry was made for the installation.
        for (size_t slash = entry.find(L'\\'); slash != std::wstring::npos && slash + 1 < entry.size();
             slash = entry.find(L'\\', slash + 1))
            folders.insert(entry.substr(0, slash));
        // Entries are relative to m_path, and a trailing backslash marks a folder that is only
        // queued. E.g. "bin\plugins\" queues "bin" from the loop above and "bin\plugins" here;
        // "bin\a.dll" queues "bin" and the file is deleted.
        if (entry.back() == L'\\') {
            folders.insert(entry.substr(0, entry.size() - 1));
            continue;
        }
        const std::wstring path = m_path + entry;
        const DWORD attributes = GetFileAttributesW(path.c_str());
        // An entry already gone counts as removed: it is neither listed as remaining nor reported.
        if (attributes == INVALID_FILE_ATTRIBUTES)
            continue;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            logPrint(L"ZorviFileCleaner::_deleteRecorded, %ls is a folder now, not the file installed there; kept.",
                     path.c_str());
            continue;
        }
        // A failed deletion keeps its full path in m_remaining, which _updateRecord later cuts
        // back into a record entry.
        if (!deleteInstalledFile(path))
            m_remaining.push_back(path);
        _reportProgress(path);
    }
    // Deepest first; a folder that still holds anything stays.
    std::vector<std::wstring> ordered(folders.begin(), folders.end());
    // Folders are sorted by their number of backslashes, most first, so "bin\plugins" (1) goes
    // before "bin" (0); RemoveDirectoryW fails on a folder that still holds anything, which is how
    // folders holding kept files stay.
    std::sort(ordered.begin(), ordered.end(), [](const std::wstring& a, const std::wstring& b) {
        return std::count(a.begin(), a.end(), L'\\') > std::count(b.begin(), b.end(), L'\\');
    });
    for (const std::wstring& folder : ordered)
        RemoveDirectoryW((m_path + folder).c_str());

    // The record file is skipped below because it is still needed until _closeRemoval rewrites or
    // deletes it.
    const std::wstring recordFile = installRecordPath(m_path);
    // A std::function is needed so that the lambda can call itself for each subfolder; link
    // folders are logged rather than entered, and failed deletions are skipped because they were
    // logged already.
    std::function<void(const std::wstring&)> logKept = [&](const std::wstring& folder) {
        forEachFolderEntry(folder, [&](const std::wstring& child, const WIN32_FIND_DATAW& data) {
            if (samePath(child, recordFile) || std::find(m_remaining.begin(), m_remaining.end(), child) != m_remaining.end())
                return;
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                logKept(child);
                return;
            }
            logPrint(L"ZorviFileCleaner::_deleteRecorded, kept %ls, the installation did not put it there.", child.c_str());
        });
    };
    // The walk starts at the install folder, so every kept file of the whole tree is named once in
    // the log.
    logKept(m_path);
}

void ZorviFileCleaner::_deleteCaches()
{
    for (const std::wstring& cache : {getSetupCacheFolder(m_path), getUpdateCacheFolder(m_path)}) {
        if (GetFileAttributesW(cache.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        // The cache is emptied first because RemoveDirectoryW succeeds only on an empty folder;
        // what stays is logged with the error.
        deleteFolderContents(cache);
        if (RemoveDirectoryW(cache.c_str()))
            logPrint(L"ZorviFileCleaner::_deleteCaches, removed %ls", cache.c_str());
        else
            logPrint(L"ZorviFileCleaner::_deleteCaches, %ls stays, last error is %d", cache.c_str(),
                     static_cast<int>(GetLastError()));
    }
}

void ZorviFileCleaner::_closeRemoval()
{
    if (m_hasRecord) {
        // With a record, m_remaining already lists the failed deletions, and the record is
        // rewritten from it.
        _updateRecord();
    } else {
        // Without a record, m_remaining is rebuilt from what is really left: each file or link
        // found, and each empty subfolder that could not be removed.
        m_remaining.clear();
        std::function<void(const std::wstring&, bool)> visit = [&](const std::wstring& folder, bool isRoot) {
            bool holdsAnything = false;
            forEachFolderEntry(folder, [&](const std::wstring& child, const WIN32_FIND_DATAW& data) {
                holdsAnything = true;
                const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                if (isFolder && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                    visit(child, false);
                else
                    m_remaining.push_back(child);
            });
            // An empty subfolder is listed, but never the root, whose removal RemoveDirectoryW
            // decides below.
            if (!holdsAnything && !isRoot)
                m_remaining.push_back(folder);
        };
        visit(m_path, true);
    }
    // Removing the install folder succeeds only when it is empty, and only then is the publisher's
    // parent folder tried.
    if (!RemoveDirectoryW(m_path.c_str()))
        logPrint(L"RemoveDirectory %ls fail, last error is %d", m_path.c_str(), static_cast<int>(GetLastError()));
    else
        removeEmptyPublisherFolder(m_path);
}

bool ZorviFileCleaner::finishRemoval()
{
    // Every path that no longer exists is dropped, e.g. the spared program that the caller has
    // just deleted.
    m_remaining.erase(std::remove_if(m_remaining.begin(), m_remaining.end(),
                                     [](const std::wstring& path) {
                                         return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
                                     }),
                      m_remaining.end());
    m_sparedProgram.clear();  // from now on it counts like any other file
    // Only an installation that had a record gets it rewritten; without one there is no record to
    // update.
    if (m_hasRecord && !m_path.empty())
        _updateRecord();
    return m_remaining.empty();
}

void ZorviFileCleaner::_updateRecord()
{
    std::vector<std::wstring> still;
    // Keeps the paths that still exist, except the spared program while it is set, relative to
    // m_path by cutting off its length: with m_path "C:\App\", "C:\App\bin\a.dll" becomes
    // "bin\a.dll".
    for (const std::wstring& path : m_remaining)
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
            (m_sparedProgram.empty() || !samePath(path, m_sparedProgram)))
            still.push_back(path.substr(m_path.size()));
    const std::wstring record = installRecordPath(m_path);
    // When nothing stays the record is deleted too, so no record is left to guide a later run.
    if (still.empty()) {
        if (GetFileAttributesW(record.c_str()) != INVALID_FILE_ATTRIBUTES)
            deleteInstalledFile(record);
    } else {
        writeInstallRecord(m_path, still);
    }
}

std::wstring ZorviFileCleaner::publisherFolderOf(const std::wstring& installFolder)
{
    // The installer makes "<parent>\tenvale\zorvi".
    std::wstring folder = installFolder;
    // Trailing backslashes go first, so the last part is the install folder itself: "C:\X\Y\app\"
    // becomes "C:\X\Y\app", the parent "C:\X\Y", returned only when "Y" matches the publisher name
    // without regard to case.
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    const size_t slash = folder.find_last_of(L'\\');
    // A path without a backslash, or whose parent has none, such as "C:\app" with parent "C:", has
    // no publisher folder.
    if (slash == std::wstring::npos)
        return {};
    const std::wstring parent = folder.substr(0, slash);
    const size_t parentSlash = parent.find_last_of(L'\\');
    if (parentSlash == std::wstring::npos || !equalsIgnoreCase(parent.substr(parentSlash + 1), L"tenvale"))
        return {};
    return parent;
}

void ZorviFileCleaner::removeEmptyPublisherFolder(const std::wstring& installFolder)
{
    // The publisher's folder goes with the last of its products.
    const std::wstring parent = publisherFolderOf(installFolder);
    // RemoveDirectoryW fails on a folder that is not empty, so another product's files keep it in
    // place.
    if (!parent.empty() && RemoveDirectoryW(parent.c_str()))
        logPrint(L"ZorviFileCleaner::removeEmptyPublisherFolder, removed the empty folder %ls", parent.c_str());
}

void ZorviFileCleaner::_setCurrentDirectory()
{
    wchar_t module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    // A failed or cut-off module path (MAX_PATH characters or more) leaves the working directory
    // as it is.
    if (length == 0 || length >= MAX_PATH)
        return;
    // Cutting at the last backslash leaves the folder of this program.
    if (wchar_t* slash = wcsrchr(module, L'\\')) {
        *slash = L'\0';
        SetCurrentDirectoryW(module);
    }
}

void ZorviFileCleaner::_reportProgress(const std::wstring& name)
{
    // Without a sink the counter is not raised; the total stays kProgressTotal whatever the number
    // of steps.
    if (IUninstallControlSink* sink = m_sink)
        sink->onCleanProgress(name, ++g_progressCounter, kProgressTotal);
}

int ZorviFileCleaner::_readProductNumber()
{
    // Reads the number after the first '=' on the first line of ProductInfo.txt in the setup
    // cache; any failure, a value of 0 or no digits gives 1.
    const std::wstring file = getSetupCacheFolder(m_path) + L"ProductInfo.txt";
    UniqueFileHandle handle(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle)
        return 1;
    // The first three bytes are skipped as the UTF-8 byte order mark; a file shorter than that
    // gives 1.
    char bom[3];
    DWORD read = 0;
    if (!ReadFile(handle.get(), bom, sizeof bom, &read, nullptr) || read != sizeof bom)
        return 1;
    // The first line, line feed included, at most 1023 bytes.
    std::string line;
    char byte = 0;
    while (line.size() < 1023 && ReadFile(handle.get(), &byte, 1, &read, nullptr) && read == 1) {
        line += byte;
        if (byte == '\n')
            break;
    }
    const std::wstring text = multiByteToWide(line.data(), static_cast<int>(line.size()), CP_UTF8);
    const size_t equals = text.find(L'=');
    if (equals == std::wstring::npos)
        return 1;
    // wcstol stops at the first character that is not a digit: "a=42\r\n" gives 42, "a=x" gives 0
    // and so 1.
    const long value = wcstol(text.c_str() + equals + 1, nullptr, 10);
    return value != 0 ? static_cast<int>(value) : 1;
}

void ZorviFileCleaner::_startInstallstat()
{
    const int number = _readProductNumber();
    // For product number 3 the parameters are "|<version>|3|u|" inside quotes, so the tool
    // receives them as one argument.
    const std::wstring parameters =
        std::wstring(L"\"|") + kClientVersion + L"|" + std::to_wstring(number) + L"|u|\"";
    const std::wstring program = m_path + kClientVersion + L"\\installstat.exe";
    _reportProgress(program);
    // A failed start is only logged by runExeFile; the cleaning goes on either way.
    runExeFile(program, parameters, true);
    logPrint(L"ZorviFileCleaner::_startInstallstat, path is %ls, parameter is %ls", program.c_str(),
             parameters.c_str());
}

void ZorviFileCleaner::_startZorviRun()
{
    const std::wstring program = m_path + kClientVersion + L"\\zorvirun.exe";
    _reportProgress(program);
    // Waited for like the statistics tool, at most 10 s, so the unregistration has run before the
    // folder is deleted.
    runExeFile(program, L"-unreg", true);
    logPrint(L"ZorviFileCleaner::_startZorviRun, path is %ls, parameter is %ls", program.c_str(), L"-unreg");
}

void ZorviFileCleaner::_killProcesses()
{
    const DWORD self = GetCurrentProcessId();
    forEachProcess([&](const PROCESSENTRY32W& process) {
        // This program may itself have been started from the install folder with -path naming it.
        if (process.th32ProcessID == self || (m_sparedProcess != 0 && process.th32ProcessID == m_sparedProcess))
            return true;
        // The program's folder keeps its final backslash, like m_path, so only programs directly
        // in the install folder match, not those in its subfolders.
        std::wstring folder = processImagePath(process.th32ProcessID);
        const size_t slash = folder.find_last_of(L'\\');
        if (slash != std::wstring::npos)
            folder.erase(slash + 1);
        if (folder.empty() || !samePath(folder, m_path))
            return true;
        const unsigned id = process.th32ProcessID;
        // SYNCHRONIZE allows the wait below and PROCESS_TERMINATE the termination.
        UniqueHandle handle(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, process.th32ProcessID));
        if (!handle) {
            logPrint(L"ZorviFileCleaner::_killProcesses, %ls (process %u) runs from the install folder and cannot be "
                     L"opened, last error is %d.",
                     process.szExeFile, id, static_cast<int>(GetLastError()));
        } else if (WaitForSingleObject(handle.get(), 500) == WAIT_TIMEOUT) {
            // A process still running after 500 ms is terminated with exit code 0; one that ends
            // within the wait is left alone.
            if (TerminateProcess(handle.get(), 0))
                logPrint(L"ZorviFileCleaner::_killProcesses, %ls (process %u) runs from the install folder, it is ended.",
                         process.szExeFile, id);
            else
                logPrint(L"ZorviFileCleaner::_killProcesses, %ls (process %u) runs from the install folder and cannot be "
                         L"ended, last error is %d.",
                         process.szExeFile, id, static_cast<int>(GetLastError()));
        }
        // Returning true keeps the enumeration going over every process.
        return true;
    });
}

void ZorviFileCleaner::_deleteDirectory(const std::wstring& folder)
{
    if (folder.empty()) {
        logPrint(L"ZorviFileCleaner::_deleteDirectory, directory is empty.");
        return;
    }
    forEachFolderEntry(folder, [this](const std::wstring& child, const WIN32_FIND_DATAW& data) {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A directory link (junction or symbolic link) is removed as a link: what it points to
            // may lie outside the install folder and is never entered.
            if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                if (!RemoveDirectoryW(child.c_str()))
                    logPrint(L"remove directory link %ls fail, last error is %d", child.c_str(),
                             static_cast<int>(GetLastError()));
                return;
            }
            // Real subfolders are emptied first and then removed; a folder that still holds
            // anything stays, and that is not logged here.
            _deleteDirectory(child);
            RemoveDirectoryW(child.c_str());
            return;
        }
        // A failure is logged by deleteInstalledFile but not added to m_remaining; without a
        // record, _closeRemoval rescans the folder for what stayed.
        deleteInstalledFile(child);
        _reportProgress(child);
    });
}

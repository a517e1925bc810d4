/*
 * Makes an installation into a folder undoable. CInstallTransaction keeps a journal in a hidden
 * rollback folder inside the install folder: a header line, then "new", "dir" or "moved" lines,
 * each written before its change is made. Replaced files move into numbered stash names there, and
 * a note in the data folder names the install folder. Callers call begin first, then makeFolder,
 * reserveReplacements, prepareFile or moveAside before each write, and finally commit, which
 * deletes the journal and then the stashes, on a CRollbackRemoval thread when one is given.
 * rollback, the destructor of a transaction still active, and recoverInterrupted on a later run
 * all replay the steps backwards through _undo.
 */
#include "InstallTransaction.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <set>

#include "InstallRecord.h"
#include "PathNames.h"
#include "Paths.h"
#include "ProtectedFolders.h"
#include "SetupLog.h"
#include "Text.h"

namespace {

// _readJournal refuses a file whose first line is not exactly this.
constexpr char kJournalHeader[] = "Zorvi install journal 1";
constexpr wchar_t kJournalName[] = L"journal.txt";
// A journal larger than this is none of ours.
constexpr LONGLONG kMaxJournalBytes = 64 * 1024 * 1024;

bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Trailing backslashes are stripped, but a drive root keeps its own. For example, "D:\a\\" gives
// "D:\a", while "C:\" stays as it is.
std::wstring withoutBackslash(std::wstring path)
{
    while (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    return path;
}

// Gives empty text when no backslash remains. For example, "C:\a\b\" gives "C:\a", and "C:\a"
// gives "C:".
std::wstring parentOf(const std::wstring& path)
{
    const std::wstring plain = withoutBackslash(path);
    const size_t slash = plain.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : plain.substr(0, slash);
}

bool deleteFileAnyway(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // DeleteFileW refuses a read-only file, so that attribute is cleared first.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return DeleteFileW(path.c_str()) != FALSE;
}

std::wstring tempFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    // GetTempPathW returns the length without the terminator, or the size it needs when the buffer
    // is too small. Zero or anything above MAX_PATH gives empty text, which isWritablePlace reads
    // as no temporary folder.
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    return length > 0 && length <= MAX_PATH ? std::wstring(buffer) : std::wstring();
}

// Where an installation writes: its install folder, the data folder (caches) and the temporary
// folder. A journal step that names anything else is not followed.
bool isWritablePlace(const std::wstring& path, const std::wstring& installFolder)
{
    // Only paths of the form "X:\..." pass, so a journal line naming a share or a relative path is
    // never followed.
    if (path.size() < 4 || path[1] != L':' || path[2] != L'\\')
        return false;
    return isPathInside(path, installFolder) || isPathInside(path, getDataFolder()) ||
           (!tempFolder().empty() && isPathInside(path, tempFolder()));
}

bool writeAll(HANDLE file, const std::string& text)
{
    DWORD done = 0;
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) && done == text.size();
}

// Paths compared as the file system compares them: without regard to letter case.
std::wstring folded(std::wstring path)
{
    // CharUpperBuffW converts the text in place with the system's case mapping.
    if (!path.empty())
        CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    return path;
}

// Whether every file below folder is in replaced (folded paths), and every folder below it holds
// one of them, with no link anywhere: then the folder may go aside whole, since the installation
// brings back each of its files and folders.
bool replacedWhole(const std::wstring& folder, const std::set<std::wstring>& replaced)
{
    // any records whether the folder holds anything at all. An empty folder, or one holding an
    // empty folder, is never whole. Once whole turns false, the remaining entries are skipped.
    bool whole = true, any = false;
    forEachFolderEntry(folder, [&](const std::wstring& child, const WIN32_FIND_DATAW& data) {
        if (!whole)
            return;
        // A link anywhere below keeps the folder from going aside whole, so the link's target is
        // never moved with it.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            whole = false;
        else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            whole = replacedWhole(child, replaced);
        else
            whole = replaced.count(folded(child)) != 0;
        any = true;
    });
    return whole && any;
}

// Puts stash back at path. A folder that stands at path again (the new installation made it, and
// something held in it could not go) gets the stash's entries one by one.
bool restoreEntry(const std::wstring& stash, const std::wstring& path)
{
    if (isFolder(path) && isFolder(stash)) {
        bool all = true;
        forEachFolderEntry(stash, [&](const std::wstring& child, const WIN32_FIND_DATAW& data) {
            // The recursive call comes before "&& all", so every entry is tried even after one
            // fails. The stash folder is removed only when all of them came back.
            all = restoreEntry(child, path + L"\\" + data.cFileName) && all;
        });
        return all && RemoveDirectoryW(stash.c_str());
    }
    // A file standing at path, typically the new installation's copy, is deleted first, read-only
    // or not.
    if (exists(path) && !isFolder(path))
        deleteFileAnyway(path);
    // MOVEFILE_COPY_ALLOWED lets a stash come back from another volume by copy and delete.
    return MoveFileExW(stash.c_str(), path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) != FALSE;
}

std::string utf8(const std::wstring& text)
{
    return wideToMultiByte(text.c_str(), static_cast<int>(text.size()), CP_UTF8);
}

} // namespace

// m_rollbackFolder is computed from the already initialised m_installFolder, so it must be
// declared after it in the class.
CInstallTransaction::CInstallTransaction(const std::wstring& installFolder)
    : m_installFolder(withBackslash(installFolder)), m_rollbackFolder(rollbackFolder(m_installFolder))
{
}

CInstallTransaction::~CInstallTransaction()
{
    // A transaction that ends without commit or rollback, through an early return or an exception,
    // is undone here.
    if (active()) {
        logPrint(L"CInstallTransaction, the installation in %ls did not complete.", m_installFolder.c_str());
        rollback();
    }
}

std::wstring CInstallTransaction::rollbackFolder(const std::wstring& installFolder)
{
    // The rollback folder lies inside the install folder, so the stashes stay on the same volume
    // as the files they came from.
    return withBackslash(installFolder) + L".zorvi-rollback\\";
}

std::wstring CInstallTransaction::_notePath()
{
    // The note lives outside the install folder, so recoverInterrupted finds an interrupted
    // installation even when a later run is given another folder.
    return getDataFolder() + L"setup\\pending-install.txt";
}

bool CInstallTransaction::begin()
{
    if (active())
        return true;
    // Undoes any journal that an earlier interrupted run left behind before the journal below is
    // created, so this run never overwrites it.
    recoverInterrupted(m_installFolder);
    // The install folder and its parents that this installation makes: noted once the journal is open.
    std::vector<std::wstring> made;
    for (std::wstring at = withoutBackslash(m_installFolder); at.size() > 3 && !exists(at); at = parentOf(at))
        made.push_back(at);
    std::reverse(made.begin(), made.end());
    // Creates the install folder and its missing parents as well, and their NewFolder lines are
    // written by the loop after the journal opens.
    if (!makeFolder(m_rollbackFolder)) {
        logPrint(L"CInstallTransaction::begin, the rollback folder %ls cannot be made, nothing is changed.",
                 m_rollbackFolder.c_str());
        return false;
    }
    SetFileAttributesW(withoutBackslash(m_rollbackFolder).c_str(), FILE_ATTRIBUTE_HIDDEN);
    const std::wstring journal = m_rollbackFolder + kJournalName;
    UniqueFileHandle file(CreateFileW(journal.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    // The header is flushed before anything changes, so any later interruption leaves a journal
    // that _readJournal accepts.
    if (!file || !writeAll(file.get(), std::string(kJournalHeader) + "\r\n") || !FlushFileBuffers(file.get())) {
        logPrint(L"CInstallTransaction::begin, the journal %ls cannot be written, last error is %d; nothing is "
                 L"changed.",
                 journal.c_str(), static_cast<int>(GetLastError()));
        // The handle must close before the half-written journal can be deleted. RemoveDirectoryW
        // then removes the rollback folder only if it is empty.
        file.reset();
        DeleteFileW(journal.c_str());
        RemoveDirectoryW(m_rollbackFolder.c_str());
        return false;
    }
    m_journal = std::move(file);
    for (const std::wstring& folder : made)
        _journal({Step::NewFolder, folder, {}});
    {
        UniqueFileHandle note(CreateFileW(_notePath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        // A missing note is only logged: the journal inside the install folder still allows
        // recovery on a run into the same folder.
        if (!note || !writeAll(note.get(), utf8(m_installFolder)) || !FlushFileBuffers(note.get()))
            logPrint(L"CInstallTransaction::begin, the note %ls cannot be written, last error is %d.",
                     _notePath().c_str(), static_cast<int>(GetLastError()));
    }
    logPrint(L"CInstallTransaction::begin, until the installation is complete, what it replaces is kept in %ls",
             m_rollbackFolder.c_str());
    return true;
}

bool CInstallTransaction::_journal(const Step& step)
{
    if (!active())
        return true;  // no transaction: nothing to keep
    const std::string line = _journalLine(step);
    // A move is made durable before it happens; a new file needs no more than the system's buffers,
    // which outlive an ended process.
    if (!writeAll(m_journal.get(), line) || (step.kind == Step::Moved && !FlushFileBuffers(m_journal.get()))) {
        logPrint(L"CInstallTransaction, the journal cannot be written, last error is %d.",
                 static_cast<int>(GetLastError()));
        return false;
    }
    // m_steps mirrors the journal lines in memory, so a rollback in this run does not read the
    // file back.
    m_steps.push_back(step);
    return true;
}

std::string CInstallTransaction::_journalLine(const Step& step)
{
    std::string line;
    switch (step.kind) {
    case Step::NewFile: line = "new\t" + utf8(step.path); break;
    case Step::NewFolder: line = "dir\t" + utf8(step.path); break;
    // For example, "moved", a tab, the replaced path, a tab, then the stash path. _readJournal
    // splits the line at its first two tabs.
    case Step::Moved: line = "moved\t" + utf8(step.path) + "\t" + utf8(step.stash); break;
    }
    return line + "\r\n";
}

bool CInstallTransaction::reserveReplacements(const std::vector<std::wstring>& paths)
{
    if (!active())
        return true;
    // A journaled move whose stash never came into being is skipped when undoing, so the moves may
    // be written long before they happen: one flush instead of one per replaced file.
    // A folder of the installation whose every file is replaced goes aside whole, in one move; the
    // new files then go into a new folder of that name.
    std::set<std::wstring> replaced;
    // Folded paths, the form in which replacedWhole looks files up.
    for (const std::wstring& path : paths)
        replaced.insert(folded(path));
    const std::wstring root = folded(m_installFolder);
    std::set<std::wstring> candidates;  // existing folders that hold a replaced file, below the install folder
    for (const std::wstring& path : paths) {
        for (std::wstring folder = parentOf(path); folder.size() > root.size() && folded(folder).rfind(root, 0) == 0;
             folder = parentOf(folder))
            candidates.insert(folder);
    }
    std::vector<std::wstring> wholeFolders;
    // A string sorts before any longer string that starts with it, so a folder is visited before
    // those it holds. A folder inside one already chosen is then skipped.
    for (const std::wstring& folder : candidates) {  // parents sort before what they hold
        const bool inWhole = std::any_of(wholeFolders.begin(), wholeFolders.end(), [&](const std::wstring& whole) {
            return folded(folder).rfind(folded(whole) + L"\\", 0) == 0;
        });
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        // Only a real folder whose every file is replaced qualifies; links never go aside whole.
        if (!inWhole && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && replacedWhole(folder, replaced))
            wholeFolders.push_back(folder);
    }
    const auto inWholeFolder = [&](const std::wstring& path) {
        return std::any_of(wholeFolders.begin(), wholeFolders.end(), [&](const std::wstring& whole) {
            return folded(path).rfind(folded(whole) + L"\\", 0) == 0;
        });
    };

    std::vector<Step> steps;
    std::set<std::wstring> seen;
    std::string lines;
    for (const std::wstring& folder : wholeFolders) {
        // The stash names are taken now, but the folders move only after every line has been
        // flushed.
        steps.push_back({Step::Moved, folder, _nextStash()});
        lines += _journalLine(steps.back());
    }
    const size_t folderSteps = steps.size();
    for (const std::wstring& path : paths) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        // Skips missing paths, folders, paths already reserved, duplicates, and files inside a
        // whole folder, which move with that folder.
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) || m_reserved.count(path) ||
            inWholeFolder(path) || !seen.insert(path).second)
            continue;
        steps.push_back({Step::Moved, path, _nextStash()});
        lines += _journalLine(steps.back());
    }
    if (steps.empty())
        return true;
    // A single write and a single flush cover every reserved move.
    if (!writeAll(m_journal.get(), lines) || !FlushFileBuffers(m_journal.get())) {
        logPrint(L"CInstallTransaction::reserveReplacements, the journal cannot be written, last error is %d.",
                 static_cast<int>(GetLastError()));
        return false;  // the stash names stay used: a part of the lines may have been written
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        m_steps.push_back(step);
        // Files are only reserved here; prepareFile moves each one to its stash when it is
        // replaced. Folders move now.
        if (i >= folderSteps) {
            m_reserved.emplace(step.path, step.stash);
        } else if (MoveFileExW(step.path.c_str(), step.stash.c_str(), MOVEFILE_WRITE_THROUGH)) {
            logPrint(L"CInstallTransaction::reserveReplacements, the folder %ls is kept aside whole as %ls until the "
                     L"installation is complete.",
                     step.path.c_str(), step.stash.c_str());
        } else {
            // Something in it is held (or it lies on another volume): its files go aside one by one
            // as they are replaced, under stash names of their own.
            logPrint(L"CInstallTransaction::reserveReplacements, the folder %ls cannot go aside whole (last error "
                     L"%d); its files go one by one.",
                     step.path.c_str(), static_cast<int>(GetLastError()));
        }
    }
    logPrint(L"CInstallTransaction::reserveReplacements, %u files are kept aside as they are replaced, and %u "
             L"folders whole.",
             static_cast<unsigned>(steps.size() - folderSteps), static_cast<unsigned>(folderSteps));
    return true;
}

std::wstring CInstallTransaction::_nextStash()
{
    wchar_t name[16] = {};
    // A six-digit counter: 0 gives "000000", and each call takes the next number, so stash names
    // within this transaction are all distinct.
    swprintf(name, 16, L"%06u", m_nextStash++);
    return m_rollbackFolder + name;
}

bool CInstallTransaction::prepareFile(const std::wstring& path)
{
    std::wstring reservedStash;
    // The reservation is removed even when the file turns out to be missing, so a stash name is
    // never used twice.
    const auto reserved = m_reserved.find(path);
    if (reserved != m_reserved.end()) {
        reservedStash = reserved->second;
        m_reserved.erase(reserved);
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return _journal({Step::NewFile, path, {}});
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        logPrint(L"CInstallTransaction::prepareFile, a folder stands where the file %ls goes.", path.c_str());
        return false;
    }
    // Without a transaction, an existing file is simply left to be overwritten.
    if (!active())
        return true;
    if (reservedStash.empty()) {
        if (!moveAside(path))
            return false;
    } else if (MoveFileExW(path.c_str(), reservedStash.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
        logPrint(L"CInstallTransaction::moveAside, %ls is kept as %ls until the installation is complete.",
                 path.c_str(), reservedStash.c_str());
    } else if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        logPrint(L"CInstallTransaction::moveAside, %ls cannot be moved aside, last error is %d.", path.c_str(),
                 static_cast<int>(GetLastError()));
        return false;
    }
    // The new file is journaled after its move aside, so the backward undo deletes it before the
    // old file comes back.
    return _journal({Step::NewFile, path, {}});
}

bool CInstallTransaction::makeFolder(const std::wstring& folder)
{
    const std::wstring target = withoutBackslash(folder);
    // Existing folders, and names shorter than a drive root, need nothing.
    if (target.size() < 3 || isFolder(target))
        return true;
    // The missing folders, outermost first.
    std::vector<std::wstring> missing;
    for (std::wstring at = target; at.size() > 3 && !exists(at); at = parentOf(at))
        missing.push_back(at);
    std::reverse(missing.begin(), missing.end());
    for (const std::wstring& path : missing) {
        // The line is written before the folder is made. If the run stops in between, undo finds
        // no folder, RemoveDirectoryW fails and nothing happens.
        if (!_journal({Step::NewFolder, path, {}}))
            return false;
        // A folder that appeared meanwhile, made by someone else, is accepted.
        if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            logPrint(L"CInstallTransaction::makeFolder, %ls cannot be made, last error is %d.", path.c_str(),
                     static_cast<int>(GetLastError()));
            return false;
        }
    }
    return true;
}

bool CInstallTransaction::moveAside(const std::wstring& path)
{
    const std::wstring target = withoutBackslash(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    const std::wstring stash = _nextStash();
    // A Moved line is flushed by _journal before the move happens.
    if (!_journal({Step::Moved, target, stash}))
        return false;
    if (MoveFileExW(target.c_str(), stash.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
        logPrint(L"CInstallTransaction::moveAside, %ls is kept as %ls until the installation is complete.",
                 target.c_str(), stash.c_str());
        return true;
    }
    const DWORD error = GetLastError();
    // A link to a folder is handled like a file and never walked into.
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (!folder) {
        logPrint(L"CInstallTransaction::moveAside, %ls cannot be moved aside, last error is %d.", target.c_str(),
                 static_cast<int>(error));
        return false;
    }
    // A folder that cannot go as one (something in it is held, or it lies on another volume) goes
    // entry by entry; what cannot be moved stays.
    bool all = true;
    // Each child gets its own journaled stash. The call comes before "&& all", so every child is
    // tried. The folder itself is removed only once it is empty.
    forEachFolderEntry(target, [&](const std::wstring& child, const WIN32_FIND_DATAW&) { all = moveAside(child) && all; });
    if (all && !RemoveDirectoryW(target.c_str()))
        all = false;
    if (!all)
        logPrint(L"CInstallTransaction::moveAside, %ls cannot be moved aside whole.", target.c_str());
    return all;
}

bool CInstallTransaction::commit(CRollbackRemoval* removal)
{
    if (!active())
        return true;
    const std::wstring journal = m_rollbackFolder + kJournalName;
    // The handle is closed so the file can be deleted. Deleting the journal is the point after
    // which no recovery undoes this installation.
    m_journal.reset();
    if (!DeleteFileW(journal.c_str())) {
        logPrint(L"CInstallTransaction::commit, the journal %ls cannot be deleted, last error is %d.",
                 journal.c_str(), static_cast<int>(GetLastError()));
        // The journal is opened again for appending, so the transaction can still journal steps,
        // roll back or commit again.
        m_journal.reset(CreateFileW(journal.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        return false;
    }
    DeleteFileW(_notePath().c_str());
    m_steps.clear();
    // If no worker thread starts, the stashes are deleted in this thread instead.
    if (removal && removal->start(m_rollbackFolder)) {
        logPrint(L"CInstallTransaction::commit, the installation in %ls is complete; what it replaced is being "
                 L"deleted meanwhile.",
                 m_installFolder.c_str());
        return true;
    }
    _removeRollbackFolder(m_rollbackFolder);
    logPrint(L"CInstallTransaction::commit, the installation in %ls is complete; what it replaced is deleted.",
             m_installFolder.c_str());
    return true;
}

bool CInstallTransaction::rollback()
{
    if (!active())
        return true;
    logPrint(L"CInstallTransaction::rollback, undoing the installation in %ls.", m_installFolder.c_str());
    // The journal is closed first so that it can be deleted once the undo succeeds.
    m_journal.reset();
    const bool restored = _undo(m_steps, m_installFolder);
    if (restored) {
        DeleteFileW((m_rollbackFolder + kJournalName).c_str());
        DeleteFileW(_notePath().c_str());
        _removeRollbackFolder(m_rollbackFolder);
        // Runs after the rollback folder is gone, since that folder lay inside a new install
        // folder and kept it non-empty.
        _removeNewFolders(m_steps);
        m_steps.clear();
        logPrint(L"CInstallTransaction::rollback, the previous installation was restored.");
    } else {
        // The journal stays, so that the next run tries again.
        logPrint(L"CInstallTransaction::rollback, the previous installation could not be restored completely; "
                 L"the next run tries again.");
        // The steps are cleared even when the journal stays, so a second rollback in this run does
        // nothing, and the next run replays the file.
        m_steps.clear();
    }
    return restored;
}

bool CInstallTransaction::_undo(const std::vector<Step>& steps, const std::wstring& installFolder)
{
    bool restored = true;
    std::vector<std::wstring> movedAside;
    // Newest step first: a new file goes before the stash it replaced comes back, and a folder's
    // contents go before the folder.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        switch (step->kind) {
        case Step::NewFile:
            if (exists(step->path) && !isFolder(step->path)) {
                if (deleteFileAnyway(step->path)) {
                    logPrint(L"CInstallTransaction::rollback, removed the new file %ls", step->path.c_str());
                    break;
                }
                const DWORD error = GetLastError();
                // A program running from it (the half-updated folder's own uninstaller, say): its file
                // may be renamed though not deleted. Out of the way, so that the old one can come back;
                // deleted when the system restarts.
                const std::wstring old = movedAsidePath(step->path);
                // Clears an earlier leftover of the same name so the rename can take its place.
                deleteFileAnyway(old);
                if (MoveFileExW(step->path.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING)) {
                    // Passing a null target schedules the file for deletion at restart.
                    MoveFileExW(old.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
                    movedAside.push_back(old);
                    logPrint(L"CInstallTransaction::rollback, the new file %ls is in use (last error %d); moved "
                             L"aside to %ls, which goes at restart",
                             step->path.c_str(), static_cast<int>(error), old.c_str());
                } else {
                    logPrint(L"CInstallTransaction::rollback, the new file %ls cannot be removed, last error is %d",
                             step->path.c_str(), static_cast<int>(error));
                }
            }
            break;
        case Step::NewFolder:
            // RemoveDirectoryW removes only an empty folder, so one that still holds something
            // stays; _removeNewFolders tries again later.
            if (RemoveDirectoryW(step->path.c_str()))
                logPrint(L"CInstallTransaction::rollback, removed the new folder %ls", step->path.c_str());
            break;
        case Step::Moved: {
            // No stash means the move never happened, for example a reserved file that prepareFile
            // never reached.
            if (!exists(step->stash))
                break;  // the move never happened
            const std::wstring parent = parentOf(step->path);
            // The folder that held the entry may be gone, for instance after moveAside emptied it
            // entry by entry, so it is made again.
            if (!parent.empty() && !exists(parent))
                SHCreateDirectoryExW(nullptr, parent.c_str(), nullptr);
            if (restoreEntry(step->stash, step->path)) {
                logPrint(L"CInstallTransaction::rollback, restored %ls", step->path.c_str());
            } else {
                restored = false;
                logPrint(L"CInstallTransaction::rollback, %ls cannot be restored from %ls, last error is %d",
                         step->path.c_str(), step->stash.c_str(), static_cast<int>(GetLastError()));
            }
            break;
        }
        }
    }
    // The record is updated only when the restore is complete, since the record being updated is
    // the restored installation's.
    if (restored && !movedAside.empty())
        _recordMovedAside(installFolder, movedAside);
    return restored;
}

void CInstallTransaction::_recordMovedAside(const std::wstring& installFolder, const std::vector<std::wstring>& files)
{
    // The restored installation's record lists them, so that whoever removes or replaces that
    // installation next removes them too, once the program that held them has ended.
    std::vector<std::wstring> entries;
    if (!readInstallRecord(installFolder, &entries))
        return;
    const std::wstring folder = withBackslash(installFolder);
    for (const std::wstring& file : files) {
        // Only files below the install folder are listed, as relative paths. For example, with
        // folder C:\A\, C:\A\bin\x.old gives bin\x.old.
        if (file.size() > folder.size() && samePath(file.substr(0, folder.size()), folder))
            entries.push_back(file.substr(folder.size()));
    }
    if (writeInstallRecord(installFolder, entries))
        logPrint(L"CInstallTransaction::rollback, the install record of %ls lists what was moved aside.",
                 installFolder.c_str());
}

bool CInstallTransaction::_readJournal(const std::wstring& file, std::vector<Step>* steps)
{
    UniqueFileHandle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    // Zero-byte files pass here and are then refused by the header check, because they have no
    // first line.
    if (!handle || !GetFileSizeEx(handle.get(), &size) || size.QuadPart > kMaxJournalBytes)
        return false;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()))
        return false;
    // The install folder is the rollback folder's parent.
    const std::wstring rollback = withBackslash(parentOf(file));
    const std::wstring installFolder = withBackslash(parentOf(rollback));
    bool header = true;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();  // a last line cut short by the interruption still counts when it parses
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (header) {
            if (line != kJournalHeader)
                return false;
            header = false;
            continue;
        }
        const std::wstring text = multiByteToWide(line.data(), static_cast<int>(line.size()), CP_UTF8);
        const size_t tab = text.find(L'\t');
        // A line without a tab, a line of an unknown kind, or a moved line without its second tab
        // is skipped, not treated as an error.
        if (tab == std::wstring::npos)
            continue;
        const std::wstring kind = text.substr(0, tab);
        Step step{Step::NewFile, text.substr(tab + 1), {}};
        if (kind == L"dir") {
            step.kind = Step::NewFolder;
        } else if (kind == L"moved") {
            const size_t second = step.path.find(L'\t');
            if (second == std::wstring::npos)
                continue;
            step.kind = Step::Moved;
            step.stash = step.path.substr(second + 1);
            step.path.erase(second);
            // A stash must lie in the rollback folder beside this journal, so undoing never moves
            // files from elsewhere into a writable place.
            if (!isPathInside(step.stash, rollback)) {
                logPrint(L"CInstallTransaction, the journal step %ls keeps its file outside the rollback folder, "
                         L"skipped.",
                         text.c_str());
                continue;
            }
        } else if (kind != L"new") {
            continue;
        }
        if (!isWritablePlace(step.path, installFolder)) {
            logPrint(L"CInstallTransaction, the journal step %ls names a place no installation writes to, skipped.",
                     text.c_str());
            continue;
        }
        steps->push_back(std::move(step));
    }
    // False only when no header line was seen, which includes an empty file.
    return !header;
}

void CInstallTransaction::_removeNewFolders(const std::vector<Step>& steps)
{
    // The install folder made by the installation held the rollback folder during the undo.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        if (step->kind == Step::NewFolder && RemoveDirectoryW(step->path.c_str()))
            logPrint(L"CInstallTransaction::rollback, removed the new folder %ls", step->path.c_str());
}

// When stopped is empty, the whole folder is deleted in the calling thread.
void CInstallTransaction::_removeRollbackFolder(const std::wstring& folder, const std::function<bool()>& stopped)
{
    const std::wstring plain = withoutBackslash(folder);
    if (!exists(plain))
        return;
    // Clears the hidden attribute that begin set.
    SetFileAttributesW(plain.c_str(), FILE_ATTRIBUTE_NORMAL);
    // The callback receives each entry with whether it was removed; only entries still standing
    // are handled further.
    deleteFolderContents(plain, [](const std::wstring& path, bool removed) {
        if (removed)
            return;
        // Held by a program that still runs: it goes when the system restarts.
        if (!isFolder(path)) {
            const DWORD attributes = GetFileAttributesW(path.c_str());
            // The read-only attribute is cleared and the delete tried once more before the entry
            // is left for deletion at restart.
            SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
            if (DeleteFileW(path.c_str()))
                return;
        }
        MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        logPrint(L"CInstallTransaction, %ls is in use and is deleted when the system restarts.", path.c_str());
    }, stopped);
    if (stopped && stopped())
        return;  // the next run deletes the rest
    // A folder that still holds entries is scheduled for deletion at restart.
    if (!RemoveDirectoryW(plain.c_str()))
        MoveFileExW(plain.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

CRollbackRemoval::~CRollbackRemoval()
{
    stop();
}

bool CRollbackRemoval::start(const std::wstring& folder)
{
    // One deletion runs at a time; returning false makes commit delete the folder in its own
    // thread.
    if (hasThread()) {
        logPrint(L"CRollbackRemoval::start, a deletion is at work already; %ls is deleted at once.", folder.c_str());
        return false;
    }
    m_folder = folder;
    if (!CWorkerThread::start(0, false)) {
        logPrint(L"CRollbackRemoval::start, no thread can be started, last error is %d; %ls is deleted at once.",
                 static_cast<int>(GetLastError()), folder.c_str());
        return false;
    }
    return true;
}

bool CRollbackRemoval::finish(DWORD timeoutMs)
{
    if (!hasThread())
        return true;
    if (waitFor(timeoutMs)) {
        stop();
        // The folder may still exist after the thread ended, when some entries could only be
        // scheduled for restart.
        const bool gone = !exists(withoutBackslash(m_folder));
        logPrint(gone ? L"CRollbackRemoval::finish, %ls is deleted."
                      : L"CRollbackRemoval::finish, %ls is deleted as far as it can be; the rest goes at restart.",
                 m_folder.c_str());
        return gone;
    }
    stop();
    // What is left has no journal, so recoverInterrupted on a later run removes it as a leftover
    // rollback folder.
    logPrint(L"CRollbackRemoval::finish, %ls is not deleted after %u ms; the next run deletes the rest.",
             m_folder.c_str(), static_cast<unsigned>(timeoutMs));
    return false;
}

void CRollbackRemoval::run()
{
    // The stop request reaches deleteFolderContents and the check after it through the stopped
    // callback.
    CInstallTransaction::_removeRollbackFolder(m_folder, [this] { return stopRequested(); });
}

bool CInstallTransaction::recoverInterrupted(const std::wstring& installFolder)
{
    std::vector<std::wstring> folders;
    // The folders to check are the given folder and, unless samePath finds it already listed, the
    // folder that the note names.
    if (!installFolder.empty())
        folders.push_back(withBackslash(installFolder));
    const std::wstring note = _notePath();
    if (exists(note)) {
        const std::string text = [&] {
            UniqueFileHandle handle(CreateFileW(note.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
            // At most 4095 bytes of the note are read; an unreadable note gives empty text and
            // adds no folder.
            char buffer[4096] = {};
            DWORD read = 0;
            if (handle)
                ReadFile(handle.get(), buffer, sizeof buffer - 1, &read, nullptr);
            return std::string(buffer, read);
        }();
        const std::wstring named = multiByteToWide(text.data(), static_cast<int>(text.size()), CP_UTF8);
        if (!named.empty() && std::none_of(folders.begin(), folders.end(),
                                           [&](const std::wstring& f) { return samePath(f, named); }))
            folders.push_back(withBackslash(named));
    }
    bool recovered = true;
    for (const std::wstring& folder : folders) {
        const std::wstring rollback = rollbackFolder(folder);
        const std::wstring journal = rollback + kJournalName;
        // Without a journal, either a commit finished or nothing was ever started. A rollback
        // folder that remains is only stashes awaiting deletion.
        if (!exists(journal)) {
            if (isFolder(withoutBackslash(rollback)))
                _removeRollbackFolder(rollback);  // a complete run that ended before tidying up
            continue;
        }
        if (isProtectedFolder(folder)) {
            logPrint(L"CInstallTransaction::recoverInterrupted, %ls is a protected folder, its journal is not "
                     L"followed.",
                     folder.c_str());
            continue;
        }
        logPrint(L"CInstallTransaction::recoverInterrupted, an installation into %ls did not complete; the "
                 L"previous installation is restored.",
                 folder.c_str());
        std::vector<Step> steps;
        if (!_readJournal(journal, &steps)) {
            logPrint(L"CInstallTransaction::recoverInterrupted, the journal %ls does not read, it stays.",
                     journal.c_str());
            // The journal and the note both stay, so a later run tries again.
            recovered = false;
            continue;
        }
        if (!_undo(steps, folder)) {
            logPrint(L"CInstallTransaction::recoverInterrupted, the previous installation in %ls could not be "
                     L"restored completely; the journal stays.",
                     folder.c_str());
            recovered = false;
            continue;
        }
        DeleteFileW(journal.c_str());
        _removeRollbackFolder(rollback);
        // Runs after the rollback folder is gone, since it kept a new install folder non-empty.
        _removeNewFolders(steps);
        logPrint(L"CInstallTransaction::recoverInterrupted, the previous installation in %ls was restored.",
                 folder.c_str());
    }
    // The note is deleted only when every folder was recovered, so a failure is retried on the
    // next run.
    if (recovered)
        DeleteFileW(note.c_str());
    return recovered;
}

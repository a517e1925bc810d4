/*
 * Writes extracted items to disk as an IItemOutputer, mapping each item name to a target path
 * through CItemTargets. checkName, called for every item at open, collects the mappable targets,
 * and these are reserved with the install transaction once, on the first item written. Files
 * arrive either whole through output or in pieces through beginFile, writeFile and endFile, which
 * share per-file state. Opening a file retries by renaming a blocking file to ".old", a failed
 * write rewinds to the start of its piece and truncates before retrying, and a file that ends
 * damaged or unwritten is deleted. Paths below the install root are recorded relative to it as
 * installed entries.
 */
#include "DiskOutputer.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "InstallTransaction.h"
#include "PathNames.h"
#include "Paths.h"
#include "SetupInterfaces.h"
#include "SetupLog.h"

namespace {

constexpr int kMaxTries = 5;

std::wstring tempFolder()
{
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"TEMP", buffer, MAX_PATH);
    // GetEnvironmentVariableW returns the needed size when the buffer is too small, so a length of
    // MAX_PATH or more means the value did not fit.
    if (length > 0 && length < MAX_PATH)
        return withBackslash(buffer);
    // Without %TEMP% the items would land at the root of the current drive.
    GetTempPathW(MAX_PATH, buffer);
    return withBackslash(buffer);
}

std::wstring hzhFolder()
{
    wchar_t appData[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE);
    return std::wstring(appData) + L"\\tenvale\\zorvi\\business\\zorvipip\\";
}

} // namespace

CItemTargets CDiskOutputer::itemTargets(const std::wstring& installPath)
{
    return CItemTargets(installPath, getSetupCacheFolder(installPath), tempFolder(), hzhFolder());
}

// m_rootPath is read from m_targets, so m_targets must be initialised, and therefore declared,
// before it.
CDiskOutputer::CDiskOutputer(const std::wstring& installPath, ISetupControlSink* sink, IStopQuery* stopQuery)
    : m_targets(itemTargets(installPath)),
      m_rootPath(m_targets.installRoot()), m_sink(sink), m_stopQuery(stopQuery)
{
    // Puts the file into its closed state before any open or close.
    File_Construct(&m_file);
}

CDiskOutputer::~CDiskOutputer()
{
    if (m_fileOpen)
        File_Close(&m_file);
}

bool CDiskOutputer::isSafeItemName(const std::wstring& name)
{
    return isSafeRelativePath(name);
}

bool CDiskOutputer::mapItemPath(const std::wstring& itemName, std::wstring* target) const
{
    return m_targets.mapItemPath(itemName, target);
}

bool CDiskOutputer::mapsIntoInstallFolder(const std::wstring& name) const
{
    return m_targets.mapsIntoInstallFolder(name);
}

bool CDiskOutputer::checkName(const std::wstring& name)
{
    if (!m_targets.checkName(name))
        return false;
    std::wstring target;
    // Names that map nowhere are still accepted; they simply get no reserved target.
    if (mapItemPath(name, &target))
        m_itemTargets.push_back(target);
    return true;
}

void CDiskOutputer::onProgress(int index, int total)
{
    if (m_sink)
        m_sink->onDecompressProgress(index, total);
}

bool CDiskOutputer::_prepareTarget(const std::wstring& name, std::wstring* target)
{
    logPrint(L"CDiskOutputer::output, file is %ls", name.c_str());
    // A name with no target yields false, and callers then skip the item without failing.
    if (!mapItemPath(name, target))
        return false;
    const std::wstring parent = target->substr(0, target->find_last_of(L'\\'));
    // Reservation happens on the first item prepared, after checkName has seen every name, so the
    // list is complete.
    if (m_transaction && !m_replacementsReserved) {
        m_replacementsReserved = true;
        m_transaction->reserveReplacements(m_itemTargets);
    }
    if (m_transaction) {
        m_transaction->makeFolder(parent);
    } else if (!parent.empty() && GetFileAttributesW(parent.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const int result = SHCreateDirectory(nullptr, parent.c_str());
        if (result != ERROR_SUCCESS && result != ERROR_ALREADY_EXISTS)
            logPrint(L"SHCreateDirectory fail, path is %ls, last error is %d", parent.c_str(), result);
    }
    return true;
}

bool CDiskOutputer::output(const std::wstring& name, bool isDir, const unsigned char* data, size_t size)
{
    if (!isDir) {
        // A file given whole goes through the piecewise path as a single piece. endFile receives
        // the write's outcome, so a failed write also deletes the file.
        if (!beginFile(name, size))
            return false;
        const bool written = writeFile(data, size);
        return endFile(written) && written;
    }
    std::wstring target;
    if (!_prepareTarget(name, &target))
        return true;
    _noteInstalled(target, true);
    return _tryToDecompressItem(true, target);
}

void CDiskOutputer::_noteInstalled(const std::wstring& target, bool isDir)
{
    // Only paths strictly below the root are recorded. With root "C:\App\", "C:\App\bin\a.dll" is
    // recorded as "bin\a.dll"; folders get a trailing backslash.
    if (target.size() <= m_rootPath.size() || target.compare(0, m_rootPath.size(), m_rootPath) != 0)
        return;
    std::wstring entry = target.substr(m_rootPath.size());
    if (isDir)
        entry = withBackslash(entry);
    m_installed.push_back(std::move(entry));
}

bool CDiskOutputer::beginFile(const std::wstring& name, uint64_t)
{
    // The per-file state is reset here, and a skipped file then accepts and discards every piece.
    m_fileSkipped = !_prepareTarget(name, &m_filePath);
    m_filePosition = 0;
    m_writeRetries = 0;
    m_writeFailed = false;
    if (m_fileSkipped)
        return true;
    _noteInstalled(m_filePath, false);
    return _tryToDecompressItem(false, m_filePath);
}

bool CDiskOutputer::writeFile(const unsigned char* data, size_t size)
{
    if (m_fileSkipped)
        return true;
    if (!m_fileOpen || m_writeFailed)
        return false;
    // A failed or short write starts again where this piece begins, and the file is cut there, so
    // that no partial copy of the piece stands in front of it.
    while (true) {
        size_t done = size;
        const WRes error = File_Write(&m_file, data, &done);
        if (error == 0 && done == size) {
            m_filePosition += size;
            return true;
        }
        // m_writeRetries is not reset per piece, so the five retries are shared by the whole file.
        if (m_writeRetries >= kMaxTries) {
            // A write that takes nothing without an error is a full disk as well.
            logPrint(L"CDiskOutputer::writeFile, writing %ls fails, %d of %d bytes written, last error is %d.",
                     m_filePath.c_str(), static_cast<int>(done), static_cast<int>(size),
                     static_cast<int>(error != 0 ? error : ERROR_DISK_FULL));
            m_writeFailed = true;
            return false;
        }
        ++m_writeRetries;
        Int64 start = static_cast<Int64>(m_filePosition);
        File_Seek(&m_file, &start, SZ_SEEK_SET);
        SetEndOfFile(m_file.handle);
    }
}

bool CDiskOutputer::endFile(bool intact)
{
    if (m_fileSkipped)
        return true;
    if (!m_fileOpen)
        return false;
    File_Close(&m_file);
    m_fileOpen = false;
    const bool written = !m_writeFailed;
    logPrint(L"CDiskOutputer::_tryToDecompressItem, strFilePath=%ls, nTryCount=%d, bResult=%d", m_filePath.c_str(),
             m_writeRetries, written && intact ? 1 : 0);
    // Whether the data was damaged or the write failed, the file is closed before it is deleted.
    if (!written || !intact) {
        // What was written of it is incomplete or wrong.
        DeleteFileW(m_filePath.c_str());
        return false;
    }
    return true;
}

void CDiskOutputer::renameToOld(const std::wstring& path)
{
    const std::wstring old = path + L".old";
    // Any earlier ".old" is removed first so that the rename can take its name.
    DeleteFileW(old.c_str());
    // Both names doubly terminated, as the shell expects.
    std::wstring from = path;
    from.push_back(L'\0');
    std::wstring to = old;
    to.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_RENAME;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
    // When the shell rename fails or is aborted, a plain move is tried.
    if (SHFileOperationW(&op) != 0 || op.fAnyOperationsAborted)
        MoveFileW(path.c_str(), old.c_str());
}

bool CDiskOutputer::_tryToDecompressItem(bool isDir, const std::wstring& path)
{
    if (isDir) {
        if (m_transaction)
            return m_transaction->makeFolder(path);
        SHCreateDirectory(nullptr, path.c_str());
        return true;
    }
    if (m_transaction && !m_transaction->prepareFile(path))
        return false;
    int tries = 0;
    WRes error = 0;
    // Each failed open except the last renames the blocking file away. Five failures give four
    // renames and then false.
    while ((error = OutFile_OpenW(&m_file, path.c_str())) != 0) {
        if (++tries >= kMaxTries) {
            logPrint(L"CDiskOutputer::_tryToDecompressItem, strFilePath=%ls, nTryCount=%d, bResult=%d, last error is %d",
                     path.c_str(), kMaxTries, 0, static_cast<int>(error));
            return false;
        }
        renameToOld(path);
    }
    m_fileOpen = true;
    return true;
}

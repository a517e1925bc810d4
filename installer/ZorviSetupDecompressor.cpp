/*
 * Runs the installation of the embedded payload into m_installPath, either on the calling thread
 * (_syncDecompress) or on the worker thread (execute). Both paths do the same steps in order: look
 * for a running client, run _checkBeforeInstall, end the version-folder processes, then run
 * _install. _checkBeforeInstall fills m_installedSize, which _checkFreeSpace reads right after.
 * _decompress fills m_installedEntries, which _writeInstallRecord then uses. Results go to m_sink
 * when one is set, so setSink and setInstallPath must be called before start.
 */
#include "ZorviSetupDecompressor.h"

#include "ClientShutdown.h"
#include "DiskOutputer.h"
#include "InstallRecord.h"
#include "InstallTransaction.h"
#include "PayloadCheck.h"
#include "PayloadResource.h"
#include "Paths.h"
#include "SetupCleanup.h"
#include "SetupLog.h"

ZorviSetupDecompressor::~ZorviSetupDecompressor()
{
    // This runs before the members are destroyed, so the worker is told to stop while the path and
    // sink that execute reads still exist.
    CWorkerThread::stop();
}

bool ZorviSetupDecompressor::start(bool async)
{
    // Asynchronously the result only says whether the thread started; the install result comes
    // later through onDecompressFinish.
    if (async)
        return CWorkerThread::start(0, false);
    return _syncDecompress();
}

void ZorviSetupDecompressor::stop()
{
    CWorkerThread::stop();
}

void ZorviSetupDecompressor::forceQuit()
{
    logPrint(L"ZorviSetupDecompressor::forceQuit, User want to force quit Zorvi.");
    // The flag is atomic because execute polls it on the worker thread while this is called from
    // another thread.
    m_forceQuit.store(true);
}

bool ZorviSetupDecompressor::payloadUnpackedSize(uint64_t* total)
{
    CPayloadResource payload;
    // The && short-circuits, so total is left untouched when the resource does not open.
    return payload.open() && CArchiveExtractor::unpackedSizeOf(payload, total);
}

bool ZorviSetupDecompressor::_decompress(CInstallTransaction* transaction)
{
    CPayloadResource payload;
    if (!payload.open()) {
        logPrint(L"ZorviSetupDecompressor::_decompress, the archive cannot be loaded.");
        return false;
    }
    CDiskOutputer outputer(m_installPath, m_sink, this);
    outputer.setTransaction(transaction);
    if (!extractArchive(payload, payload.digest(), outputer, this))
        return false;
    // The entries are taken only after a successful extraction; on failure _install rolls back
    // without reading them.
    m_installedEntries = outputer.installedEntries();
    return true;
}

bool ZorviSetupDecompressor::_writeInstallRecord(const std::vector<std::wstring>& written,
                                                 CInstallTransaction* transaction) const
{
    // What an earlier installation put here and is still there stays part of the installation.
    std::vector<std::wstring> entries;
    // A previous record entry is kept only if its file still exists. For example, a previous
    // record of "a.dll" and "old.txt" with only a.dll on disk gives the list a.dll followed by
    // everything written now. Entries are appended without any duplicate check.
    std::vector<std::wstring> previous;
    readInstallRecord(m_installPath, &previous);
    for (const std::wstring& entry : previous)
        if (GetFileAttributesW((m_installPath + entry).c_str()) != INVALID_FILE_ATTRIBUTES)
            entries.push_back(entry);
    entries.insert(entries.end(), written.begin(), written.end());
    const std::wstring record = installRecordPath(m_installPath);
    // Both the record and its ".new" sibling are handed to the transaction before
    // writeInstallRecord runs. If either prepareFile fails, nothing is written.
    return transaction->prepareFile(record) && transaction->prepareFile(record + L".new") &&
           writeInstallRecord(m_installPath, std::move(entries));
}

bool ZorviSetupDecompressor::_install(const CPayloadCheck& payload)
{
    // The held-file test runs before begin(), so a file held open rejects the install before
    // anything changes.
    if (!_checkReplaceable(payload))
        return false;
    // Until the new client is complete, nothing of the previous one is deleted or overwritten for
    // good.
    CInstallTransaction transaction(m_installPath);
    if (!transaction.begin())
        return false;
    cleanUpFile(m_installPath, &transaction);
    bool complete = _decompress(&transaction);
    if (!complete)
        logPrint(L"ZorviSetupDecompressor::execute, _decompress return false.");
    // Each step runs only if all the earlier ones succeeded, so a failed extraction skips the
    // client test and the record, and goes straight to the rollback.
    complete = complete && _checkClientInstalled();
    if (complete)
        logPrint(L"ZorviSetupDecompressor::_install, the files are in place; the install record follows.");
    complete = complete && _writeInstallRecord(m_installedEntries, &transaction);
    if (!complete) {
        logPrint(L"ZorviSetupDecompressor::_install, the installation failed; what it changed is undone.");
        transaction.rollback();
        return false;
    }
    // The commit hands over m_rollbackRemoval, which finishRollbackRemoval later waits on.
    return transaction.commit(&m_rollbackRemoval);
}

bool ZorviSetupDecompressor::_checkBeforeInstall(CPayloadCheck* payload)
{
    const std::wstring problem = setupPathProblem(m_installPath);
    if (!problem.empty()) {
        logPrint(L"ZorviSetupDecompressor::_checkBeforeInstall, %ls cannot be used as install folder: %ls.",
                 m_installPath.c_str(), problem.c_str());
        return false;
    }
    CPayloadResource resource;
    if (!resource.open() || !payload->run(resource, resource.digest()))
        return false;
    // This must be set before _checkFreeSpace, which compares the drive's free space against it.
    m_installedSize = payload->installedSize();
    if (!_checkFreeSpace())
        return false;
    // This case is only logged; it does not fail the check.
    if (holdsOtherFiles(m_installPath))
        logPrint(L"ZorviSetupDecompressor::_checkBeforeInstall, %ls holds files but no installation; they are kept "
                 L"and are not part of the installation.",
                 m_installPath.c_str());
    return true;
}

bool ZorviSetupDecompressor::_checkFreeSpace() const
{
    // What the new files replace is kept until they are complete: they need their whole size.
    std::wstring folder = m_installPath;
    while (folder.size() > 3 && GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
        folder.pop_back();
        folder.erase(folder.find_last_of(L'\\') + 1);
    }
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) {
        logPrint(L"ZorviSetupDecompressor::_checkFreeSpace, the free space of %ls cannot be read, last error is %d.",
                 folder.c_str(), static_cast<int>(GetLastError()));
        // An unreadable free-space figure does not block the install.
        return true;  // the writes themselves will tell
    }
    // Exactly enough free space passes.
    if (available.QuadPart >= m_installedSize)
        return true;
    logPrint(L"ZorviSetupDecompressor::_checkFreeSpace, the drive of %ls has %llu bytes free, the client needs %llu; "
             L"nothing is changed.",
             m_installPath.c_str(), static_cast<unsigned long long>(available.QuadPart),
             static_cast<unsigned long long>(m_installedSize));
    return false;
}

bool ZorviSetupDecompressor::_checkReplaceable(const CPayloadCheck& payload) const
{
    const std::wstring held = payload.heldTarget();
    if (held.empty())
        return true;
    logPrint(L"ZorviSetupDecompressor::_checkReplaceable, %ls is held open by another program, nothing is changed.",
             held.c_str());
    return false;
}

bool ZorviSetupDecompressor::_checkClientInstalled() const
{
    const std::wstring client = CPayloadCheck::clientProgram(m_installPath);
    const DWORD attributes = GetFileAttributesW(client.c_str());
    // Only an existing non-directory counts; a folder with the client's name fails.
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    logPrint(L"ZorviSetupDecompressor::_checkClientInstalled, %ls is not a file after extraction.", client.c_str());
    return false;
}

void ZorviSetupDecompressor::execute()
{
    logPrint(L"ZorviSetupDecompressor::execute, aync decompress.");
    bool result = true;
    const ZorviClientShutdown clients(m_installPath);
    DWORD pid = 0;
    if (clients._isZorviRunning(&pid)) {
        if (m_sink)
            m_sink->onZorviRunning();
        // Polls every 10 ms until a stop is requested or forceQuit is set. A force quit closes the
        // clients and then goes on to install.
        while (!stopRequested()) {
            if (m_forceQuit.load()) {
                clients.closeRunningClients();
                break;
            }
            Sleep(10);
        }
    }
    // A stop, during the wait or before it, returns without any onDecompressFinish.
    if (stopRequested())
        return;
    // The folder and the payload are checked before any program is ended or any file touched.
    CPayloadCheck payload(m_installPath);
    if (!_checkBeforeInstall(&payload)) {
        if (m_sink)
            m_sink->onDecompressFinish(false);
        return;
    }
    if (m_sink)
        m_sink->onDecompressBegin();
    // Processes are ended only after every check has passed and onDecompressBegin has been sent.
    clients.terminateVersionFolderProcesses();
    result = _install(payload);
    if (m_sink)
        m_sink->onDecompressFinish(result);
}

bool ZorviSetupDecompressor::_syncDecompress()
{
    logPrint(L"ZorviSetupDecompressor::_syncDecompress begin [silence model].");
    const ZorviClientShutdown clients(m_installPath);
    DWORD pid = 0;
    // The silent path never waits or closes anything. A running client fails it at once, with
    // onZorviRunning and no onDecompressFinish.
    if (clients._isZorviRunning(&pid)) {
        logPrint(L"ZorviSetupDecompressor::_syncDecompress, _isZorviRunning return true.");
        if (m_sink)
            m_sink->onZorviRunning();
        return false;
    }
    // The folder and the payload are checked before any program is ended or any file touched.
    CPayloadCheck payload(m_installPath);
    if (!_checkBeforeInstall(&payload)) {
        if (m_sink)
            m_sink->onDecompressFinish(false);
        return false;
    }
    clients.terminateVersionFolderProcesses();
    const bool result = _install(payload);
    if (m_sink)
        m_sink->onDecompressFinish(result);
    return result;
}

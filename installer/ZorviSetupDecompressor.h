#pragma once
// The extraction task: waits for or closes a running client; then checks the install folder and the
// archive embedded as resource "ZIP" 101 (its SHA-256 matches the digest embedded as resource "ZIP"
// 102, it opens, every item name is accepted, the client program is in it) before any program is
// ended or any file touched; terminates the programs of the version folder, makes sure no file to be
// replaced is held open, cleans up, extracts into the install path and makes sure the client program
// is there. A failed check leaves the installation as it was; so does a failure after that (a full
// drive, a write error, a damaged block, a stop): the clean-up and the extraction run in a
// transaction (CInstallTransaction) that is undone then.
// Synchronously (silent model) _syncDecompress runs on the calling thread and never closes a client;
// asynchronously its worker thread runs execute(). Both report through the sink.

#include <atomic>
#include <string>
#include <vector>

#include "ArchiveExtractor.h"
#include "InstallTransaction.h"
#include "SetupInterfaces.h"
#include "WorkerThread.h"

class CPayloadCheck;

class ZorviSetupDecompressor final : public CWorkerThread, public ISetupDecompressTask, public IStopQuery {
public:
    ZorviSetupDecompressor() = default;
    ~ZorviSetupDecompressor() override;

    bool start(bool async) override;
    void stop() override;
    void setSink(ISetupControlSink* sink) override { m_sink = sink; }
    void forceQuit() override;
    void setInstallPath(const std::wstring& path) override { m_installPath = path; }
    bool isStopRequested() override { return stopRequested(); }

    const std::wstring& installPath() const { return m_installPath; }
    // The unpacked size of the program's embedded archive, as its header records it. False, with
    // total untouched, when the program carries no archive or its header does not read.
    static bool payloadUnpackedSize(uint64_t* total);
    // The unpacked bytes of the payload's files for the install folder, known once the payload
    // passed its check; 0 before.
    uint64_t installedSize() const { return m_installedSize; }
    // What an update replaced is deleted on a thread of its own once the installation is complete;
    // this waits at most timeoutMs for it (see CRollbackRemoval::finish). True when it is gone.
    bool finishRollbackRemoval(DWORD timeoutMs) { return m_rollbackRemoval.finish(timeoutMs); }

protected:
    void run() override { execute(); }

private:
    void execute();
    bool _syncDecompress();
    // Everything after the checks, in one transaction: the held-file test, the clean-up, the
    // extraction, the test for the client program and the install record. True when the client is
    // installed; otherwise the previous installation is put back as it was.
    bool _install(const CPayloadCheck& payload);
    bool _decompress(CInstallTransaction* transaction);
    // The install record: the entries written now and those of the previous record still there.
    bool _writeInstallRecord(const std::vector<std::wstring>& written, CInstallTransaction* transaction) const;
    // Each logs why it fails.
    bool _checkBeforeInstall(CPayloadCheck* payload);
    bool _checkReplaceable(const CPayloadCheck& payload) const;
    // The install folder's drive can take the payload's files for it (installedSize) besides the
    // files they replace, which are kept until the installation is complete.
    bool _checkFreeSpace() const;
    bool _checkClientInstalled() const;

    ISetupControlSink* m_sink = nullptr;
    std::wstring m_installPath;
    std::atomic<bool> m_forceQuit{false};
    uint64_t m_installedSize = 0;
    std::vector<std::wstring> m_installedEntries;
    CRollbackRemoval m_rollbackRemoval;
};

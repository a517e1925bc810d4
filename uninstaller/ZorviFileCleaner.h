#pragma once
// The task that removes an installation from its install folder: tells the client's statistics tool
// about the uninstallation, lets its registration tool unregister the client, terminates the
// programs running directly from the install folder, deletes the files and reports the finish. It
// runs once, on its worker thread or synchronously through execute(), and always to its end (its
// stop flag is not read).
//
// What goes: the files and folders that the install record lists, the version folders that the
// client's launcher records, the per-path setup and update caches, and last the record itself;
// files the installation did not put there stay, each named in the log, and so do the folders
// holding them. An installation without a record (made before records existed) is emptied whole.
// Failed deletions are logged and leave the file, and the folders holding it, in place; the record
// then keeps listing what stayed, so that a later run can finish the removal.

#include <string>
#include <vector>

#include "ClientVersion.h"
#include "UninstallInterfaces.h"
#include "WorkerThread.h"

class ZorviFileCleaner final : public CWorkerThread {
public:
    // The client version folder below the install folder that holds the client's tools: the one
    // that the installer of this build creates.
    static constexpr const wchar_t* kClientVersion = kClientVersionFolder;
    // The total reported with every progress step, whatever the number of files.
    static constexpr int kProgressTotal = 200;

    ZorviFileCleaner() = default;
    ~ZorviFileCleaner() override;

    // Folder to empty, ending in a backslash. An empty path is logged and keeps the old one.
    void setPath(const std::wstring& path);
    const std::wstring& path() const { return m_path; }
    void setSink(IUninstallControlSink* sink) { m_sink = sink; }
    // A process that is not terminated although it runs from the install folder (the quiet
    // uninstaller, which waits there for the result of its copy), and its program, which is
    // removed by finishRemoval once it has ended; 0 and empty for none.
    void setSparedProcess(DWORD processId, const std::wstring& program)
    {
        m_sparedProcess = processId;
        m_sparedProgram = program;
    }

    // The cleaning sequence on the calling thread.
    void execute();

    // After execute: what stayed of the installation (full paths; with no record, everything left
    // in the install folder).
    const std::vector<std::wstring>& remaining() const { return m_remaining; }
    // After the caller has deleted what the spared process held (the quiet uninstaller's own
    // program, which runs until the cleaning is done): takes what is gone off remaining() and
    // rewrites the record, or deletes it when nothing remains. True when nothing of the installation
    // remains.
    bool finishRemoval();

    // Deletes a file, read-only or not, logging the outcome; true when it is gone. A file that
    // stays keeps its attributes.
    static bool deleteInstalledFile(const std::wstring& path);
    // The parent of the install folder when it is named "tenvale" (the publisher's folder that
    // the installer makes); empty otherwise.
    static std::wstring publisherFolderOf(const std::wstring& installFolder);
    // Removes that publisher's folder when it is empty.
    static void removeEmptyPublisherFolder(const std::wstring& installFolder);

protected:
    void run() override { execute(); }

private:
    void _setCurrentDirectory();
    void _reportProgress(const std::wstring& name);
    int _readProductNumber();
    void _startInstallstat();
    void _startZorviRun();
    void _killProcesses();
    void _deleteDirectory(const std::wstring& folder);
    // The removal that the install record guides.
    void _deleteRecorded(const std::vector<std::wstring>& record);
    void _deleteCaches();
    // The record, rewritten to list only what remains, or deleted when nothing does; the install
    // folder when empty; its "tenvale" parent when empty.
    void _closeRemoval();
    // Rewrites the record to list what remains but the spared program (which finishRemoval
    // handles), or deletes it when nothing does.
    void _updateRecord();

    std::wstring m_path;
    bool m_hasRecord = false;
    std::vector<std::wstring> m_remaining;
    IUninstallControlSink* m_sink = nullptr;
    DWORD m_sparedProcess = 0;
    std::wstring m_sparedProgram;
};

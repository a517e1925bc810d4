#pragma once
// Writes archive items to disk. An item's first path component picks its root folder (CItemTargets):
//   "InstallDir/x" -> <install path>x          "AppData/x" -> <setup cache of the install path>x
//   "TEMP/x"       -> <%TEMP%>\x              "HZH/x"     -> <AppData>\tenvale\zorvi\business\zorvipip\x
//   "x" (no separator) or "Other/x" -> <install path>x
// Item names that could leave their root folder or that the file system cannot hold are rejected
// before anything is written. A file that cannot be created (in use) is moved to "<name>.old" and
// created afresh, up to five times (within a transaction it has already been moved aside). Files are written in pieces as they are decoded; a file whose
// data turns out damaged, or whose writes keep failing, is removed again.

#include <string>
#include <vector>

#include "ArchiveExtractor.h"
#include "ItemTargets.h"

extern "C" {
#include "7zFile.h"
}

class CInstallTransaction;
class ISetupControlSink;

class CDiskOutputer final : public IItemOutputer {
public:
    CDiskOutputer(const std::wstring& installPath, ISetupControlSink* sink, IStopQuery* stopQuery);
    ~CDiskOutputer();
    CDiskOutputer(const CDiskOutputer&) = delete;
    CDiskOutputer& operator=(const CDiskOutputer&) = delete;

    bool accept(const std::wstring&) override { return true; }
    bool output(const std::wstring& name, bool isDir, const unsigned char* data, size_t size) override;
    bool canContinue() override { return true; }
    void onProgress(int index, int total) override;
    bool checkName(const std::wstring& name) override;
    bool writesInPieces() const override { return true; }
    bool beginFile(const std::wstring& name, uint64_t size) override;
    bool writeFile(const unsigned char* data, size_t size) override;
    bool endFile(bool intact) override;

    // Target of an item ("\" or "/" separated); false for the root folder items themselves.
    bool mapItemPath(const std::wstring& name, std::wstring* target) const;
    // Whether the item's target lies in the install folder (not in one of the other roots).
    bool mapsIntoInstallFolder(const std::wstring& name) const;
    // Whether the name is safe: no empty, "." or ".." component, no leading separator, no ":" or
    // control or wildcard character, no component ending in "." or " ", no device name.
    static bool isSafeItemName(const std::wstring& name);
    // The targets of an install path's items: its setup cache, %TEMP% and the data folder's
    // business folder as the other roots.
    static CItemTargets itemTargets(const std::wstring& installPath);
    // Deletes "<path>.old" and moves the file there.
    static void renameToOld(const std::wstring& path);

    // What this outputer wrote into the install folder so far: the paths of its files and folders
    // relative to the install folder (a folder ends in "\"), as the install record keeps them.
    const std::vector<std::wstring>& installedEntries() const { return m_installed; }
    // With a transaction, every file replaced is moved aside and every file and folder made is
    // noted (CInstallTransaction), so that a failed installation can be undone; nothing is moved to
    // "<name>.old" then.
    void setTransaction(CInstallTransaction* transaction) { m_transaction = transaction; }

private:
    // Maps the item and makes its parent folder; false for a root folder item.
    bool _prepareTarget(const std::wstring& name, std::wstring* target);
    // Creates the folder, or opens the file (moving a file in use aside); false when it cannot.
    bool _tryToDecompressItem(bool isDir, const std::wstring& path);
    // Adds target to installedEntries when it lies in the install folder.
    void _noteInstalled(const std::wstring& target, bool isDir);

    // The file being written in pieces.
    CSzFile m_file;
    bool m_fileOpen = false;
    bool m_fileSkipped = false;  // a root folder item: nothing to write
    bool m_writeFailed = false;
    std::wstring m_filePath;
    uint64_t m_filePosition = 0;
    int m_writeRetries = 0;

    std::vector<std::wstring> m_installed;
    CItemTargets m_targets;
    std::wstring m_rootPath;  // the install folder, ending in a backslash
    // Every item's target, as checkName saw them; the transaction reserves the replacements among
    // them before the first file is written.
    std::vector<std::wstring> m_itemTargets;
    bool m_replacementsReserved = false;
    ISetupControlSink* m_sink;
    IStopQuery* m_stopQuery;
    CInstallTransaction* m_transaction = nullptr;
};

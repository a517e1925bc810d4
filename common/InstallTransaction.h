#pragma once
// Keeps the previous installation restorable until the new one is complete. While a transaction is
// open, nothing of the previous installation is deleted or overwritten for good: a file or folder
// that the clean-up would delete, and every file that a new file replaces, is moved aside into the
// rollback folder "<install folder>.zorvi-rollback\" (a rename on the same volume; a copy only where
// the file lies on another volume), and every file and folder that the installation makes is
// noted. The journal "journal.txt" in the rollback folder records each step before it is taken, so
// that an interrupted run (ended, power lost) can be undone by the next one; a note in the data
// folder ("<data folder>setup\pending-install.txt") names the install folder meanwhile.
//
// commit() ends the transaction, keeping the new installation: the journal goes first (from then on
// nothing is undone), then the note and the rollback folder (at once, or meanwhile on the thread of a
// CRollbackRemoval, so that what follows the installation need not wait for the deletion of what
// it replaced). rollback() removes what was made and
// puts back what was moved, in the reverse order; so does the destructor of a transaction that was
// neither committed nor rolled back.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "UniqueResource.h"
#include "WorkerThread.h"

// Deletes a committed installation's rollback folder on a thread of its own. finish() waits for it
// with a deadline; the destructor stops it after the entry at hand. What a stopped removal leaves
// is a rollback folder without journal, which the next run deletes (recoverInterrupted).
class CRollbackRemoval final : private CWorkerThread {
public:
    CRollbackRemoval() = default;
    ~CRollbackRemoval() override;

    // Starts deleting folder. False (logged) when no thread can be started or one is at work: the
    // caller deletes the folder itself then.
    bool start(const std::wstring& folder);
    // Waits at most timeoutMs for the deletion; then asks the thread to stop after the entry at
    // hand and waits for that. True when the folder is gone (or nothing was being deleted).
    bool finish(DWORD timeoutMs);

private:
    void run() override;
    std::wstring m_folder;
};

class CInstallTransaction {
public:
    // installFolder ends in a backslash.
    explicit CInstallTransaction(const std::wstring& installFolder);
    ~CInstallTransaction();
    CInstallTransaction(const CInstallTransaction&) = delete;
    CInstallTransaction& operator=(const CInstallTransaction&) = delete;

    // Opens the journal (after undoing a journal an earlier run left there). False, logged, when it
    // cannot be written: nothing has changed then.
    bool begin();
    bool active() const { return m_journal.valid(); }

    // Before a file is written at path: an existing file there is moved aside, and the new file is
    // noted. False (logged) when the existing file can be neither moved aside nor journaled: it is
    // then left as it was and must not be written.
    bool prepareFile(const std::wstring& path);
    // Journals at once, with a single flush, that each of these files that exists now will be
    // moved aside before a new file replaces it; prepareFile then moves it without a flush of its
    // own. A folder below the install folder whose every file is among paths (and that holds no
    // link and no folder without such a file) is moved aside whole at once instead; one that cannot
    // be moved leaves its files to prepareFile. False (logged) when the journal cannot be written:
    // nothing is reserved or moved then, and prepareFile journals each move itself.
    bool reserveReplacements(const std::vector<std::wstring>& paths);
    // Makes folder and its missing parents, noting each one made. False (logged) when it cannot.
    bool makeFolder(const std::wstring& folder);
    // Instead of deleting path (a file or a folder with all it holds): moves it aside. True when
    // nothing is left at path (also when nothing was there).
    bool moveAside(const std::wstring& path);

    // Keeps the new installation. False when the journal could not be deleted (the transaction then
    // stays open and the destructor undoes it). With removal, the rollback folder is deleted on
    // removal's thread (when it starts; otherwise at once), and commit returns without waiting.
    bool commit(CRollbackRemoval* removal = nullptr);
    // Undoes every step, newest first, each logged; then removes the journal, the note and the
    // rollback folder. True when everything moved aside is back.
    bool rollback();

    // The rollback folder of an install folder (which ends in a backslash).
    static std::wstring rollbackFolder(const std::wstring& installFolder);
    // Where a rollback moves a new file that a running program holds, so that the old one can come
    // back ("<file>.old"; deleted at restart and listed in the restored install record).
    static std::wstring movedAsidePath(const std::wstring& file) { return file + L".old"; }
    // Undoes what a run that did not end its transaction left: the journal in installFolder's
    // rollback folder, and the one that the data folder's note names. Logs what it does; true when
    // nothing was left, or all of it was undone. A rollback folder without a journal (a committed
    // run that ended before removing it) is deleted.
    static bool recoverInterrupted(const std::wstring& installFolder);

private:
    struct Step {
        enum Kind { NewFile, NewFolder, Moved } kind;
        std::wstring path;
        std::wstring stash;  // Moved only
    };
    bool _journal(const Step& step);
    static std::string _journalLine(const Step& step);
    std::wstring _nextStash();
    // Reverse replay of steps; true when every moved item is back. A new file that a running
    // program holds is moved aside to "<name>.old" instead (deleted at restart); when everything is
    // restored, the install record of installFolder, if it has one, lists those files too.
    static bool _undo(const std::vector<Step>& steps, const std::wstring& installFolder);
    static void _recordMovedAside(const std::wstring& installFolder, const std::vector<std::wstring>& files);
    static bool _readJournal(const std::wstring& file, std::vector<Step>* steps);
    // The folders the steps made that are empty now, after the rollback folder has gone.
    static void _removeNewFolders(const std::vector<Step>& steps);
    friend class CRollbackRemoval;
    // Deletes the rollback folder (files held open are scheduled for deletion at restart). Once
    // stopped answers true, the rest stays.
    static void _removeRollbackFolder(const std::wstring& folder, const std::function<bool()>& stopped = nullptr);
    static std::wstring _notePath();

    std::wstring m_installFolder;
    std::wstring m_rollbackFolder;
    UniqueFileHandle m_journal;
    std::vector<Step> m_steps;
    std::map<std::wstring, std::wstring> m_reserved;  // a file to be replaced -> its journaled stash
    unsigned m_nextStash = 0;
};

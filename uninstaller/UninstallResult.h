#pragma once
// How an uninstaller run ended: the exit codes of the quiet models (every other model exits with
// 0 whatever happened) and the meaning that the run's last log line gives.

enum UninstallExitCode : int {
    kUninstallExitRemoved = 0,        // everything of the installation is gone
    kUninstallExitBusy = -1,          // an installer or another uninstaller runs: nothing was removed
    kUninstallExitRefused = -3,       // the folder is protected or no installation: nothing was removed
    kUninstallExitFilesRemained = -6, // files stayed (each is named in the log)
    kUninstallExitCopyFailed = -7,    // the self-copy could not be made or started, or gave no result
};

enum class UninstallOutcome {
    Cancelled,      // the prompt was closed before anything was started
    CopyStarted,    // the self-copy was started and does the removal
    CopyFailed,     // the self-copy could not be made or started, or gave no result
    Busy,           // an installer or another uninstaller runs: nothing was removed
    Refused,        // the folder is protected or holds no installation: nothing was removed
    Removed,        // everything installed, and in the full models the registry entries and shortcuts, is gone
    FilesRemained,  // installed files stayed
};

// One word of lower-case letters and hyphens for the result line.
const wchar_t* uninstallOutcomeMeaning(UninstallOutcome outcome);
// The exit code of the quiet models for an outcome, and back (an unknown code is CopyFailed).
int uninstallExitCode(UninstallOutcome outcome);
UninstallOutcome uninstallOutcomeOf(int exitCode);

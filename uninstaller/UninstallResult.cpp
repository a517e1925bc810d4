/*
 * Translates an uninstall outcome into the word of the result line and into the quiet models' exit
 * code, and an exit code back into an outcome. Removed, Busy, Refused and FilesRemained map both
 * ways unchanged; Cancelled, CopyStarted and CopyFailed all give kUninstallExitCopyFailed, which
 * reads back as CopyFailed.
 */
#include "UninstallResult.h"

const wchar_t* uninstallOutcomeMeaning(UninstallOutcome outcome)
{
    switch (outcome) {
    case UninstallOutcome::Cancelled: return L"cancelled";
    case UninstallOutcome::CopyStarted: return L"copy-started";
    case UninstallOutcome::CopyFailed: return L"copy-failed";
    case UninstallOutcome::Busy: return L"another-installer-running";
    case UninstallOutcome::Refused: return L"refused";
    case UninstallOutcome::Removed: return L"removed";
    case UninstallOutcome::FilesRemained: return L"files-remained";
    }
    // Only a value outside the listed enumerators gets here; every enumerator returns inside the
    // switch.
    return L"unknown";
}

int uninstallExitCode(UninstallOutcome outcome)
{
    switch (outcome) {
    case UninstallOutcome::Removed: return kUninstallExitRemoved;
    case UninstallOutcome::Busy: return kUninstallExitBusy;
    case UninstallOutcome::Refused: return kUninstallExitRefused;
    case UninstallOutcome::FilesRemained: return kUninstallExitFilesRemained;
    default: return kUninstallExitCopyFailed;
    }
}

UninstallOutcome uninstallOutcomeOf(int exitCode)
{
    switch (exitCode) {
    case kUninstallExitRemoved: return UninstallOutcome::Removed;
    case kUninstallExitBusy: return UninstallOutcome::Busy;
    case kUninstallExitRefused: return UninstallOutcome::Refused;
    case kUninstallExitFilesRemained: return UninstallOutcome::FilesRemained;
    default: return UninstallOutcome::CopyFailed;
    }
}

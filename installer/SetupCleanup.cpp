/*
 * Removes what a previous installation left before the archive is written. The caches under the
 * setup cache folder and the update cache are always emptied. oem.txt, ProductInfo.txt, the old
 * single-folder client files and the recorded version folders go only when the install folder
 * holds a previous installation. With a transaction, each of these is handed to
 * CInstallTransaction::moveAside so that it can be restored; without one, it is deleted. Outcomes
 * go to the log through logDeletion, and no step's failure stops the later steps.
 */
#include "SetupCleanup.h"

#include <windows.h>
#include <shlwapi.h>

#include "InstallRecord.h"
#include "InstallTransaction.h"
#include "Paths.h"
#include "SetupLog.h"
#include "Text.h"

// The bound is part of the type and must match the extern declaration in the header.
const wchar_t* const oldClientFileList[143] = {
    L"zorvicore.dll", L"zorviaudio.dll", L"zorvivideo.dll", L"zorvinet.dll", L"zorviui.dll", L"zorviskin.dll",
    L"zorvichat.dll", L"zorviroom.dll", L"zorvivoice.dll", L"zorvicodec.dll", L"zorvimixer.dll",
    L"zorvirecord.dll", L"zorviplayer.dll", L"zorvilogin.dll", L"zorviaccount.dll", L"zorvifriend.dll",
    L"zorvimessage.dll", L"zorvigift.dll", L"zorvirank.dll", L"zorviconfig.dll", L"zorviupdate.dll",
    L"zorvireport.dll", L"zorvicrash.dll", L"zorvilog.dll", L"zorvihttp.dll", L"zorvisocket.dll",
    L"zorviproxy.dll", L"zorvip2p.dll", L"zorvirelay.dll", L"zorvistun.dll", L"zorviecho.dll",
    L"zorvinoise.dll", L"zorviagc.dll", L"zorvivad.dll", L"zorviresample.dll", L"zorviopus.dll",
    L"zorvispeex.dll", L"zorviaac.dll", L"zorvimp3.dll", L"zorviimage.dll", L"zorviemoji.dll",
    L"zorvifont.dll", L"zorvitheme.dll", L"zorvilayout.dll", L"zorviwidget.dll", L"zorvibrowser.dll",
    L"zorviplugin.dll", L"zorvigame.dll", L"zorvioverlay.dll", L"zorvihotkey.dll", L"zorvitray.dll",
    L"zorvinotify.dll", L"zorvishare.dll", L"zorviupload.dll", L"zorvidownload.dll", L"zorvicache.dll",
    L"zorvistorage.dll", L"zorvidb.dll", L"zorvicrypto.dll", L"zorvisign.dll", L"zorviauth.dll",
    L"zorvitoken.dll", L"zorvisession.dll", L"zorvichannel.dll", L"zorvimember.dll", L"zorviadmin.dll",
    L"zorviguild.dll", L"zorvimusic.dll", L"zorvikaraoke.dll", L"zorvilyric.dll", L"zorvistream.dll",
    L"zorvicapture.dll", L"zorviscreen.dll", L"zorvicamera.dll", L"zorvidevice.dll", L"zorvidriver.dll",
    L"zorvihook.dll", L"zorviipc.dll", L"zorviservice.dll", L"zorvitask.dll", L"zorvitimer.dll",
    L"zorvithread.dll", L"zorvimemory.dll", L"zorviutil.dll", L"zorvitext.dll", L"zorvixml.dll",
    L"zorvijson.dll", L"zorvizip.dll", L"zorvimd5.dll", L"zorvibase.dll", L"zorvicommon.dll",
    L"zorviframe.dll", L"zorvidialog.dll", L"zorvimenu.dll", L"zorviedit.dll", L"zorvilist.dll",
    L"zorvitree.dll", L"zorvitab.dll", L"zorviscroll.dll", L"zorvitip.dll", L"zorvipopup.dll",
    L"zorvianim.dll", L"zorvieffect.dll", L"zorvifilter.dll", L"zorvirender.dll", L"zorvipaint.dll",
    L"zorvigdi.dll", L"zorvidx.dll", L"zorvigl.dll", L"zorviwave.dll", L"zorvimidi.dll", L"zorviasio.dll",
    L"zorviwasapi.dll", L"zorvidsound.dll", L"zorviks.dll", L"zorvimic.dll", L"zorvispeaker.dll",
    L"zorvivolume.dll", L"zorvilevel.dll", L"zorvimeter.dll", L"zorvispectrum.dll", L"zorvibeat.dll",
    L"zorviloop.dll", L"zorvisample.dll", L"zorvipitch.dll", L"Zorvi.exe", L"zorvilauncher.exe",
    L"zorvirun.exe", L"installstat.exe", L"zorviwizard.exe", L"zorviupdate.exe", L"zorvicrashreport.exe",
    L"zorvibugreport.exe", L"zorvihelper.exe", L"zorvirepair.exe", L"zorviservice.exe", L"zorviplayer.exe",
    L"zorvirecorder.exe", L"zorvidesktopshortcut_x86.exe", L"zorvires.rcc", L"readme.txt", L"config.xml",
    L"skin.zip",
};

namespace {

// Every deletion of the clean-up is logged, so that a user can tell what went and why.
void logDeletion(const std::wstring& path, bool removed)
{
    // GetLastError is read here, so a caller must make sure that the failed call's error is still
    // current when this runs.
    if (removed)
        logPrint(L"ZorviSetupCore::cleanUpFile, deleted %ls", path.c_str());
    else
        logPrint(L"ZorviSetupCore::cleanUpFile, could not delete %ls, last error is %d", path.c_str(),
                 static_cast<int>(GetLastError()));
}

// Deletes one file; a file that is not there is no event.
void deleteLoggedFile(const std::wstring& path)
{
    const bool removed = DeleteFileW(path.c_str()) != FALSE;
    // The error is taken right after DeleteFileW and restored before logging, because logDeletion
    // reads GetLastError for its failure line.
    const DWORD error = GetLastError();
    if (removed || (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)) {
        SetLastError(error);
        logDeletion(path, removed);
    }
}

// Within a transaction a file or folder of the previous installation is moved aside, not deleted.
// True when nothing is left at path.
bool moveAsideLogged(CInstallTransaction& transaction, const std::wstring& path)
{
    // A path that does not exist needs no move, so a missing old file is not reported as a
    // failure.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return true;
    const bool gone = transaction.moveAside(path);
    if (!gone)
        logDeletion(path, false);
    return gone;
}

} // namespace

void cleanUpFile(const std::wstring& installPath, CInstallTransaction* transaction)
{
    const std::wstring setupCache = getSetupCacheFolder(installPath);

    const std::wstring temp = setupCache + L"temp";
    deleteFolderContents(temp, logDeletion);
    logPrint(L"ZorviSetupCore::cleanUpFile, delete temp directory %ls", temp.c_str());

    const std::wstring updateFiles = setupCache + L"updatefiles";
    deleteFolderContents(updateFiles, logDeletion);
    logPrint(L"ZorviSetupCore::cleanUpFile, Delete temp directory %ls", updateFiles.c_str());

    const std::wstring updateCache = getUpdateCacheFolder(installPath);
    deleteFolderContents(updateCache, logDeletion);
    logPrint(L"ZorviSetupCore::cleanUpFile, strUpdateCachePath=%ls", updateCache.c_str());

    // With an empty path, names such as "oem.txt" would resolve against the current directory.
    if (installPath.empty())
        return;  // every further step names a file of the install folder
    // Checked only after the caches are cleaned, so the caches are emptied even for a folder the
    // user owns.
    if (!holdsPreviousInstallation(installPath)) {
        logPrint(L"ZorviSetupCore::cleanUpFile, %ls holds no previous installation, none of its files is deleted.",
                 installPath.c_str());
        return;
    }

    // With a transaction the two files are moved aside and come back if the installation fails;
    // without one they are deleted, and a missing file is not logged.
    for (const std::wstring& file : {installPath + L"oem.txt", setupCache + L"ProductInfo.txt"}) {
        if (transaction)
            moveAsideLogged(*transaction, file);
        else
            deleteLoggedFile(file);
        logPrint(L"ZorviSetupCore::cleanUpFile, Delete temp directory %ls", file.c_str());
    }

    cleanSingleDirectoryFiles(installPath, transaction);
    logPrint(L"ZorviSetupCore::cleanUpFile, clean single directory old files.");

    cleanOldVersionFolders(installPath, transaction);
    logPrint(L"ZorviSetupCore::cleanUpFile, clean old directories before install.");
}

void cleanSingleDirectoryFiles(const std::wstring& folder, CInstallTransaction* transaction)
{
    const std::wstring base = withBackslash(folder);
    // Each listed name is tried whether or not it exists; absent files produce no log line.
    for (const wchar_t* name : oldClientFileList) {
        const std::wstring path = base + name;
        if (transaction) {
            moveAsideLogged(*transaction, path);
            continue;
        }
        if (DeleteFileW(path.c_str())) {
            logDeletion(path, true);
            continue;
        }
        if (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)
            continue;
        // A file that cannot be deleted may still be renamable; MOVEFILE_REPLACE_EXISTING
        // overwrites a .old file left by an earlier run.
        if (MoveFileExW(path.c_str(), (path + L".old").c_str(), MOVEFILE_REPLACE_EXISTING))
            logPrint(L"ZorviSetupCore::cleanUpFile, moved %ls aside to %ls.old", path.c_str(), path.c_str());
        else
            logDeletion(path, false);
    }
}

void cleanOldVersionFolders(const std::wstring& installPath, CInstallTransaction* transaction)
{
    std::vector<std::wstring> folders;
    // readLauncherVersionFolders fills the list from the previous installation's record; an empty
    // list leaves nothing to do.
    readLauncherVersionFolders(installPath, &folders);
    for (const std::wstring& folder : folders) {
        if (transaction) {
            moveAsideLogged(*transaction, folder);
            continue;
        }
        // A version folder that is a directory link goes as a link; its target is not entered.
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        // Contents are deleted only for a real directory; for a link, RemoveDirectoryW removes the
        // link itself and leaves its target untouched.
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            deleteFolderContents(folder, logDeletion);
        // Logged whether or not it succeeds, so a folder that stays because it is not empty is
        // still reported.
        logDeletion(folder, RemoveDirectoryW(folder.c_str()) != FALSE);
    }
}

#pragma once
// Shared pieces of the installer tests: the built sample payload, installer copies carrying another
// payload, and the folders an installation touches.

#include <windows.h>

#include <string>

#include "TestSupport.h"

namespace test {

// The built ZorviSetup.exe.
std::wstring setupExe();
// The packed sample payload and the staged tree it was packed from (empty when the build packed a
// release engineer's client instead of the sample).
std::wstring payloadArchive();
std::wstring payloadTree();
// Copies the installer to folder and replaces its payload resource with archive's bytes and its
// digest resource with the SHA-256 of digestOf (of archive itself when not given), as a release
// engineer swapping the payload does.
std::wstring installerWithPayload(const std::wstring& folder, const std::string& archive);
std::wstring installerWithPayload(const std::wstring& folder, const std::string& archive, const std::string& digestOf);
// A valid 7z archive without any item.
std::string emptyArchive();
// A built test archive of <bin>\test-archives\ (see scripts/make-test-archives), as bytes.
std::string testArchive(const wchar_t* name);
// Removes what an installation into installPath leaves in the data folder (its cache folders).
void removeCacheFolders(const std::wstring& installPath);

// The installer's log text (setupV2.log in the data folder).
std::wstring setupLogText();

// The folder of the tree packed with other settings, and its archives (scripts/make-test-archives).
std::wstring settingsArchives();
// Every file of tree's InstallDir and AppData lies at its place for installPath with identical bytes.
void expectTreeInstalled(const std::wstring& tree, const std::wstring& installPath);
// archive with one byte changed late in its packed data, in front of the header: a fault that
// only decoding finds.
std::string damagedLate(const std::string& archive);

} // namespace test

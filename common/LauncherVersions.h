#pragma once
// The version folders a "Launcher.xml" names, read from the parsed document: the part of
// readLauncherVersionFolders (LauncherRecord.h) that asks the file system nothing.

#include <vector>

#include "Utf16.h"

class XmlDocument;

// Whether a "zorviPath" value names a folder directly below the install folder.
bool isSafeVersionFolderName(const String16& name);
// The non-empty "zorviPath" values of the "VersionInfo" elements of the root "LauncherInfo", in
// order; values that would leave the install folder are skipped with a log line. Moves the
// document's cursor.
std::vector<String16> launcherVersionNames(XmlDocument& doc);

#pragma once
// Where the archive's items go, by their first path component, and which item names are refused:
// the part of the disk writer (DiskOutputer.h) that asks the system nothing, given its root
// folders (each ending in a backslash).
//   "InstallDir/x" -> <install>x    "AppData/x" -> <appData>x    "TEMP/x" -> <temp>x
//   "HZH/x" -> <hzh>x               "x" (no separator) or "Other/x" -> <install>x

#include "Utf16.h"

class CItemTargets {
public:
    // install may use "/" or "\" and need not end in a backslash.
    CItemTargets(const String16& install, String16 appData, String16 temp, String16 hzh);

    // Target of an item ("\" or "/" separated); false for the root folder items themselves.
    bool mapItemPath(const String16& name, String16* target) const;
    // Whether the item's target lies in the install folder (not in one of the other roots).
    bool mapsIntoInstallFolder(const String16& name) const;
    // Whether the name is safe (isSafeRelativePath) and its target shorter than kMaxPathLength;
    // false with a log line when not.
    bool checkName(const String16& name) const;
    // The install folder with "\" separators, ending in a backslash.
    const String16& installRoot() const { return m_rootPath; }

private:
    String16 m_rootPath;
    String16 m_appDataRoot;
    String16 m_tempRoot;
    String16 m_hzhRoot;
};

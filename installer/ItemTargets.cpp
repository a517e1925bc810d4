/*
 * Maps archive item names to target paths under four root folders, chosen by the name's first
 * component, and refuses names before anything is written. The constructor turns only the install
 * root's slashes into backslashes and makes it end in one. mapItemPath does the same to each name
 * before it picks a root. mapsIntoInstallFolder and checkName both rely on mapItemPath, so a
 * change to the mapping also changes which items count toward the install size and which lengths
 * are refused.
 */
#include "ItemTargets.h"

#include "LogPrint.h"
#include "PathText.h"

CItemTargets::CItemTargets(const String16& install, String16 appData, String16 temp, String16 hzh)
    : m_rootPath(install), m_appDataRoot(std::move(appData)), m_tempRoot(std::move(temp)), m_hzhRoot(std::move(hzh))
{
    for (Char16& c : m_rootPath)
        if (c == W16('/'))
            c = W16('\\');
    m_rootPath = withBackslash(m_rootPath);
}

bool CItemTargets::mapItemPath(const String16& itemName, String16* target) const
{
    String16 name = itemName;
    for (Char16& c : name)
        if (c == W16('/'))
            c = W16('\\');
    // The bare root names map to no file, so callers that skip a false result create nothing for
    // them.
    if (name == W16("InstallDir") || name == W16("AppData") || name == W16("TEMP") || name == W16("HZH"))
        return false;
    const size_t slash = name.find(W16('\\'));
    if (slash == String16::npos) {
        *target = m_rootPath + name;
        return true;
    }
    const String16 first = name.substr(0, slash);
    const String16 rest = name.substr(slash + 1);
    if (first == W16("AppData"))
        *target = m_appDataRoot + rest;
    else if (first == W16("TEMP"))
        *target = m_tempRoot + rest;
    else if (first == W16("HZH"))
        *target = m_hzhRoot + rest;
    else
        *target = m_rootPath + rest;  // "InstallDir" and any other first component
    return true;
}

bool CItemTargets::mapsIntoInstallFolder(const String16& name) const
{
    String16 target;
    // A case-sensitive prefix test on the mapped path: with root "C:\Z\", "InstallDir/a.dll" maps
    // to "C:\Z\a.dll", which starts with the root, while "TEMP/a.dll" does not.
    return mapItemPath(name, &target) && target.compare(0, m_rootPath.size(), m_rootPath) == 0;
}

bool CItemTargets::checkName(const String16& name) const
{
    String16 target;
    if (!isSafeRelativePath(name)) {
        logPrint(W16("CDiskOutputer::checkName, item %ls has an unsafe name, the archive is rejected."), name.c_str());
        return false;
    }
    if (mapItemPath(name, &target) && target.size() >= kMaxPathLength) {
        logPrint(W16("CDiskOutputer::checkName, item %ls is too long for its target %ls, the archive is rejected."),
                 name.c_str(), target.c_str());
        return false;
    }
    return true;
}

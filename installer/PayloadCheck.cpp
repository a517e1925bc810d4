#include "PayloadCheck.h"

#include <windows.h>

#include "PathNames.h"
#include "Paths.h"
#include "SetupLog.h"
#include "UniqueResource.h"

CPayloadCheck::CPayloadCheck(const std::wstring& installPath)
    : m_disk(installPath, nullptr, nullptr), m_client(clientProgram(installPath))
{
}

std::wstring CPayloadCheck::clientProgram(const std::wstring& installPath)
{
    std::wstring folder = installPath;
    for (wchar_t& c : folder)
        if (c == L'/')
            c = L'\\';
    return withBackslash(folder) + L"Zorvi.exe";
}

bool CPayloadCheck::checkName(const std::wstring& name)
{
    if (!m_disk.checkName(name))
        return false;
    std::wstring target;
    if (m_disk.mapItemPath(name, &target)) {
        m_hasClient = m_hasClient || equalsIgnoreCase(target, m_client);
        m_targets.push_back(target);
    }
    return true;
}

bool CPayloadCheck::run(const unsigned char* bytes, size_t size, const unsigned char* digest)
{
    m_targets.clear();
    m_hasClient = false;
    m_installedSize = 0;
    CArchiveExtractor archive;
    if (!archive.open(bytes, size, digest, *this)) {
        logPrint(L"CPayloadCheck::run, the archive cannot be opened or holds an item name that is refused.");
        return false;
    }
    m_installedSize =
        archive.unpackedSize([this](const std::wstring& name) { return m_disk.mapsIntoInstallFolder(name); });
    if (!m_hasClient) {
        logPrint(L"CPayloadCheck::run, the archive holds no client program %ls, nothing is installed.", m_client.c_str());
        return false;
    }
    return true;
}

std::wstring CPayloadCheck::heldTarget() const
{
    for (const std::wstring& target : m_targets) {
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        // Moving a file aside needs only delete access, which a running program's image allows;
        // a program that opened the file without sharing deletion blocks both ways of replacing it.
        UniqueFileHandle file(CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file && (GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_LOCK_VIOLATION))
            return target;
    }
    return {};
}

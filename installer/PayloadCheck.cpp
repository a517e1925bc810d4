#include "PayloadCheck.h"

#include <windows.h>

#include "DiskOutputer.h"
#include "UniqueResource.h"

CPayloadCheck::CPayloadCheck(const std::wstring& installPath) : m_names(CDiskOutputer::itemTargets(installPath))
{
}

std::wstring CPayloadCheck::heldTarget() const
{
    for (const std::wstring& target : targets()) {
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

#include "PathNames.h"

#include <windows.h>

#include <vector>

namespace {

constexpr DWORD kLongPath = 32768;

std::wstring withoutLongPrefix(const std::wstring& path)
{
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0 || path.compare(0, 4, L"\\\\.\\") == 0)
        return path.substr(4);
    return path;
}

} // namespace

std::wstring canonicalFolderPath(const std::wstring& path)
{
    if (path.empty())
        return {};
    std::wstring input = path;
    for (wchar_t& c : input)
        if (c == L'/')
            c = L'\\';
    input = withoutLongPrefix(input);
    if (input.size() >= kLongPath)
        return {};
    std::vector<wchar_t> buffer(kLongPath);
    DWORD length = GetFullPathNameW(input.c_str(), kLongPath, buffer.data(), nullptr);
    if (length == 0 || length >= kLongPath)
        return {};
    std::wstring result(buffer.data(), length);
    // Short names are resolved only in paths below MAX_PATH, which are the only ones that can be
    // opened without the "\\?\" prefix: longer ones stay as they are and never reach
    // GetLongPathNameW, which some implementations copy into a buffer of fixed size.
    if (result.size() < MAX_PATH) {
        length = GetLongPathNameW(result.c_str(), buffer.data(), kLongPath);
        if (length > 0 && length < kLongPath)
            result.assign(buffer.data(), length);
    }
    result = withoutLongPrefix(result);
    while (result.size() > 3 && result.back() == L'\\')
        result.pop_back();
    return result;
}

bool samePath(const std::wstring& a, const std::wstring& b)
{
    const std::wstring left = canonicalFolderPath(a);
    return !left.empty() && equalsIgnoreCase(left, canonicalFolderPath(b));
}

bool isPathInside(const std::wstring& path, const std::wstring& folder)
{
    const std::wstring inner = canonicalFolderPath(path);
    std::wstring outer = canonicalFolderPath(folder);
    if (inner.empty() || outer.empty())
        return false;
    if (inner.size() == outer.size())
        return equalsIgnoreCase(inner, outer);
    if (outer.back() != L'\\')
        outer += L'\\';
    return inner.size() > outer.size() && equalsIgnoreCase(inner.substr(0, outer.size()), outer);
}

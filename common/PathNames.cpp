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

bool isPortDigit(wchar_t c)
{
    return (c >= L'1' && c <= L'9') || c == L'\u00B9' || c == L'\u00B2' || c == L'\u00B3';
}

} // namespace

bool isReservedDeviceName(const std::wstring& component)
{
    // Windows looks at the name before the first dot, without the blanks at its end.
    std::wstring base = component.substr(0, component.find(L'.'));
    while (!base.empty() && base.back() == L' ')
        base.pop_back();
    if (base.empty() || base.size() > 7)
        return false;
    CharUpperBuffW(base.data(), static_cast<DWORD>(base.size()));
    if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL" || base == L"CONIN$" ||
        base == L"CONOUT$")
        return true;
    return base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
           isPortDigit(base[3]);
}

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

bool equalsIgnoreCase(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool isSafeRelativePath(const std::wstring& name)
{
    if (name.empty() || name[0] == L'/' || name[0] == L'\\')
        return false;
    for (wchar_t c : name)
        if (c < 0x20 || c == L':' || c == L'*' || c == L'?' || c == L'"' || c == L'<' || c == L'>' || c == L'|')
            return false;
    size_t start = 0;
    while (true) {
        const size_t end = name.find_first_of(L"/\\", start);
        const std::wstring component = name.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (component.empty() || component == L"." || component == L".." || component.back() == L'.' ||
            component.back() == L' ' || isReservedDeviceName(component))
            return false;
        if (end == std::wstring::npos)
            return true;
        start = end + 1;
    }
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

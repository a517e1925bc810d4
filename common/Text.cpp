/*
 * Converts between UTF-16 and a code page through the usual two-call pattern: a first call
 * measures the output, and a second writes it into a string of that size.
 */
#include "Text.h"

#include <windows.h>

std::string wideToMultiByte(const wchar_t* text, int length, unsigned codePage)
{
    // Zero length, lengths below -1 and null text give an empty string without calling the API.
    if (!text || length < -1 || length == 0)
        return {};
    const int bytes = WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, 0, text, length, result.data(), bytes, nullptr, nullptr);
    // With length -1 the count includes the terminator, so L"ab" converts to "ab\0" and the
    // trailing zero is dropped.
    if (length == -1 && !result.empty() && result.back() == '\0')
        result.pop_back();
    return result;
}

std::wstring multiByteToWide(const char* text, int length, unsigned codePage)
{
    if (!text || length < -1 || length == 0)
        return {};
    const int chars = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
    if (chars <= 0)
        return {};
    std::wstring result(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(codePage, 0, text, length, result.data(), chars);
    // Same terminator handling as the narrow conversion.
    if (length == -1 && !result.empty() && result.back() == L'\0')
        result.pop_back();
    return result;
}

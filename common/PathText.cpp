/*
 * Implements the text rules for names and paths without asking the file system; only case folding
 * differs between builds: Windows uses the system's ordinal case table, the native build uses
 * towupper unit by unit. isReservedDeviceName is the per-component check that both
 * isSafeRelativePath and setupPathTextProblem call. setupPathTextProblem expects text already
 * shaped by driveAbsolutePath, so that its first three characters are a drive letter, a colon and
 * a separator.
 */
#include "PathText.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cwctype>
#endif

#include <algorithm>

namespace {

bool isPortDigit(Char16 c)
{
    // Accepts 1 to 9 and the superscript digits U+00B9, U+00B2 and U+00B3; 0 is not a port digit,
    // so "COM0" is not taken for a device.
    return (c >= W16('1') && c <= W16('9')) || c == 0x00B9 || c == 0x00B2 || c == 0x00B3;
}

bool isOneOf(Char16 c, const Char16* set)
{
    for (; *set; ++set)
        if (c == *set)
            return true;
    return false;
}

#ifndef _WIN32
// The native build has no system case table: the C library's stands in for it, unit by unit
// (surrogates stay as they are).
Char16 upperUnit(Char16 c)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    const std::wint_t upper = std::towupper(static_cast<std::wint_t>(c));
    // A towupper result beyond 16 bits cannot fit in one unit, so the unit keeps its own value.
    return upper <= 0xFFFF ? static_cast<Char16>(upper) : c;
}
#endif

} // namespace

String16 upperCase(String16 text)
{
    if (text.empty())
        return text;
#ifdef _WIN32
    // The length is passed, so the whole string is converted in place, embedded nulls included.
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
#else
    for (Char16& c : text)
        c = upperUnit(c);
#endif
    return text;
}

bool equalsIgnoreCase(const String16& a, const String16& b)
{
#ifdef _WIN32
    // Lengths are passed explicitly, and TRUE asks for the case-insensitive ordinal comparison;
    // strings of different lengths never compare equal.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
#else
    // The mapping works unit by unit, so strings of different lengths can never be equal.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upperUnit(a[i]) != upperUnit(b[i]))
            return false;
    return true;
#endif
}

String16 trimBlanks(const String16& text)
{
    const size_t first = text.find_first_not_of(W16(' '));
    if (first == String16::npos)
        return {};
    const size_t last = text.find_last_not_of(W16(' '));
    // Example: "  ab " gives first 2 and last 3, so substr(2, 2) returns "ab".
    return text.substr(first, last - first + 1);
}

bool hasInvalidPathChars(const String16& text)
{
    // The backslash is not in the set, but the colon is, so "C:\x" counts as holding one.
    return text.find_first_of(W16("/:*?\"<>|")) != String16::npos;
}

bool equalsIgnoreAsciiCase(const String16& a, const String16& b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](Char16 c) {
        // Only A to Z are folded; every other unit must match exactly.
        return c >= W16('A') && c <= W16('Z') ? static_cast<Char16>(c - W16('A') + W16('a')) : c;
    };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

String16 withBackslash(String16 path)
{
    // An empty path stays empty rather than turning into the root "\".
    if (!path.empty() && path.back() != W16('\\'))
        path += W16('\\');
    return path;
}

String16 normalizePath(const String16& path)
{
    String16 result;
    result.reserve(path.size());
    for (Char16 c : path) {
        // Only ASCII letters change case here, unlike upperCase, so a digest built on this text
        // does not depend on the system's case table.
        if (c >= W16('a') && c <= W16('z'))
            c = static_cast<Char16>(c - W16('a') + W16('A'));
        else if (c == W16('/'))
            c = W16('\\');
        // Because "/" has already become "\", mixed runs collapse too: "a//b\\c" becomes "A\B\C".
        if (c == W16('\\') && !result.empty() && result.back() == W16('\\'))
            continue;
        result += c;
    }
    // Separators at both ends go: "\\server\share\" becomes "SERVER\SHARE"; input made only of
    // separators gives empty.
    const size_t first = result.find_first_not_of(W16('\\'));
    if (first == String16::npos)
        return {};
    const size_t last = result.find_last_not_of(W16('\\'));
    return result.substr(first, last - first + 1);
}

bool isReservedDeviceName(const String16& component)
{
    // Windows looks at the name before the first dot, without the blanks at its end.
    String16 base = component.substr(0, component.find(W16('.')));
    // Example: "COM1 .txt" gives base "COM1 ", trimmed to "COM1".
    while (!base.empty() && base.back() == W16(' '))
        base.pop_back();
    // Nothing longer than "CONOUT$" can match, and an empty base (as in ".txt") is no device, so
    // both return before any case conversion.
    if (base.empty() || base.size() > 7)
        return false;
    base = upperCase(base);
    if (base == W16("CON") || base == W16("PRN") || base == W16("AUX") || base == W16("NUL") ||
        base == W16("CONIN$") || base == W16("CONOUT$"))
        return true;
    // Only four-unit names qualify: COM or LPT followed by one port digit.
    return base.size() == 4 && (base.compare(0, 3, W16("COM")) == 0 || base.compare(0, 3, W16("LPT")) == 0) &&
           isPortDigit(base[3]);
}

bool isSafeRelativePath(const String16& name)
{
    if (name.empty() || name[0] == W16('/') || name[0] == W16('\\'))
        return false;
    // The colon check also refuses drive-relative names such as "C:x" and stream names such as
    // "a:b".
    for (Char16 c : name)
        if (c < 0x20 || isOneOf(c, W16(":*?\"<>|")))
            return false;
    size_t start = 0;
    while (true) {
        // Either separator ends a component; a doubled or trailing separator yields an empty
        // component, which is refused.
        const size_t end = name.find_first_of(W16("/\\"), start);
        const String16 component = name.substr(start, end == String16::npos ? String16::npos : end - start);
        // Trailing dots and blanks are refused, so no component such as "a." or "b " can be
        // trimmed by Windows into another name.
        if (component.empty() || component == W16(".") || component == W16("..") || component.back() == W16('.') ||
            component.back() == W16(' ') || isReservedDeviceName(component))
            return false;
        if (end == String16::npos)
            return true;
        start = end + 1;
    }
}

String16 driveAbsolutePath(const String16& path)
{
    // When the text is all blanks, find_first_not_of gives npos, min caps it at the size, and text
    // ends up empty.
    String16 text = path.substr(std::min(path.size(), path.find_first_not_of(W16(' '))));
    const bool letter = !text.empty() && ((text[0] >= W16('A') && text[0] <= W16('Z')) ||
                                          (text[0] >= W16('a') && text[0] <= W16('z')));
    // Drive-relative text such as "C:x" is refused here or below, since it depends on the drive's
    // current folder.
    if (!letter || text.size() < 2 || text[1] != W16(':'))
        return {};
    if (text.size() == 2)
        return text + W16('\\');
    return text[2] == W16('\\') || text[2] == W16('/') ? text : String16();
}

String16 setupPathTextProblem(const String16& text)
{
    // Checked before any path function sees the text.
    if (text.size() >= kMaxPathLength)
        return W16("it is longer than ") + decimal16(kMaxPathLength - 1) + W16(" characters");
    // Scanning starts at index 2 so the drive's own colon is not counted as a forbidden character.
    for (size_t i = 2; i < text.size(); ++i) {
        const Char16 c = text[i];
        if (c < 0x20 || isOneOf(c, W16(":*?\"<>|")))
            return W16("it holds a character that folder names cannot hold");
    }
    // Index 3 skips the "D:\" root; the loop runs while start <= size so that the last component,
    // ending at text.size(), is checked too.
    size_t start = 3;
    while (start <= text.size()) {
        const size_t end = std::min(text.find_first_of(W16("\\/"), start), text.size());
        const String16 part = text.substr(start, end - start);
        // Empty parts from doubled separators and "." or ".." are skipped; canonicalisation
        // resolves them later. Example: "D:\a .\b" gives part "a .", which ends in a dot.
        if (!part.empty() && part != W16(".") && part != W16("..")) {
            if (part.back() == W16(' ') || part.back() == W16('.'))
                return W16("a folder name in it ends in a blank or a dot");
            if (isReservedDeviceName(part))
                return W16("a folder name in it names a device");
        }
        start = end + 1;
    }
    return {};
}

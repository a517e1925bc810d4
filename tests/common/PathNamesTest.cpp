/*
 * Checks three groups of path-name helpers against tables of cases. isReservedDeviceName decides
 * whether one name is read by Windows as a device. canonicalFolderPath rewrites a folder path into
 * one spelling. samePath, isPathInside and equalsIgnoreCase compare paths and names. Each loop
 * uses non-fatal expectations and prints the input that failed, so one run reports every mismatch.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "PathNames.h"
#include "TestSupport.h"

namespace {

TEST(PathNames, DeviceNamesAsWindowsReadsThem)
{
    // A device stem such as CON, NUL, PRN, CONIN$, COM9, or COM and LPT with superscript one to
    // three matches in any case. It still names the device with trailing blanks or dots, or any
    // extension after it. A leading blank, an extra letter, COM0, COM10 or superscript four gives
    // another name, and so do the empty string and ".".
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"CON", true},
        {L"con", true},
        {L"Con.txt", true},
        {L"con .log", true},
        {L"COM1 .txt", true},
        {L"LPT1 .txt", true},
        {L"NUL .txt", true},
        {L"NUL", true},
        {L"nul.", true},
        {L"NUL  ", true},
        {L"aux.tar.gz", true},
        {L"PRN", true},
        {L"CONIN$", true},
        {L"conout$", true},
        {L"CONOUT$.txt", true},
        {L"COM9", true},
        {L"LPT5.dll", true},
        {L"COM\u00B9", true},  // superscript one
        {L"lpt\u00B2 .x", true},
        {L"COM\u00B3", true},
        {L"COM0", false},
        {L"COM10", false},
        {L"COM", false},
        {L"CONSOLE", false},
        {L"CONIN", false},
        {L"NULL.txt", false},
        {L" NUL", false},  // Windows keeps leading blanks: another name
        {L"xCON", false},
        {L"COM\u2074", false},  // superscript four is no port
        {L"", false},
        {L".", false},
    };
    // The name is printed as a std::wstring, so cases with blanks or no text at all are visible in
    // the failure message.
    for (const auto& [name, device] : cases)
        EXPECT_EQ(isReservedDeviceName(name), device) << testing::PrintToString(std::wstring(name));
}

TEST(PathNames, CanonicalPathsAsTable)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"C:\\Games\\Zorvi\\", L"C:\\Games\\Zorvi"},
        {L"C:/Games//Zorvi", L"C:\\Games\\Zorvi"},
        {L"C:\\Games\\..\\Zorvi", L"C:\\Zorvi"},
        {L"C:\\Games\\.\\Zorvi\\.", L"C:\\Games\\Zorvi"},
        {L"\\\\?\\C:\\Games", L"C:\\Games"},
        {L"C:\\.", L"C:\\"},
        {L"C:\\\\", L"C:\\"},
        {L"C:/", L"C:\\"},
        {L"C:\\", L"C:\\"},
        {L"", L""},
    };
    for (const auto& [path, canonical] : cases)
        EXPECT_EQ(canonicalFolderPath(path), canonical) << testing::PrintToString(path);
}

TEST(PathNames, ComparisonIgnoresCaseAndSpelling)
{
    test::TempFolder temp(L"Cmp");
    std::wstring upper = temp.path();
    // CharUpperBuffW uppercases the copy in place, giving the same folder in another case; the
    // first case expects both helpers to treat them as one.
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    // The second spelling appends "Sub/" and turns every backslash into a slash, so it differs
    // from temp / "sub" in case, separator and trailing separator at once.
    std::wstring slashes = temp.path() + L"Sub/";
    for (wchar_t& c : slashes)
        if (c == L'\\')
            c = L'/';
    struct Case {
        std::wstring a, b;
        // same is the expected samePath result and inside the expected isPathInside(a, b); by the
        // cases inside holds when a equals b or lies below it.
        bool same, inside;
    };
    // "Subway" against "Sub" is neither the same nor inside, so containment matches whole
    // components, not a string prefix. The folder against its own child "Sub" is not inside
    // either: the first argument is the candidate and the second the container. The accented pair
    // needs case folding beyond A to Z, and an empty path matches nothing.
    const Case cases[] = {
        {temp.path(), upper, true, true},
        {temp / L"sub", slashes, true, true},
        {temp / L"x\\..\\Sub", temp / L"SUB\\", true, true},
        {temp / L"Sub\\deep", temp.path(), false, true},
        {temp / L"Sub\u00C9", temp / L"sub\u00E9", true, true},  // letters beyond A to Z too
        {temp / L"Subway", temp / L"Sub", false, false},
        {temp.path(), temp / L"Sub", false, false},
        {L"", temp.path(), false, false},
    };
    for (const Case& c : cases) {
        // The trace tags both expectations in this iteration with the pair under test.
        SCOPED_TRACE(testing::PrintToString(c.a) + " / " + testing::PrintToString(c.b));
        EXPECT_EQ(samePath(c.a, c.b), c.same);
        EXPECT_EQ(isPathInside(c.a, c.b), c.inside);
    }
    // Whole strings are compared: a name one character shorter is unequal even though it is a
    // prefix.
    EXPECT_TRUE(equalsIgnoreCase(L"Zorvi.exe", L"ZORVI.EXE"));
    EXPECT_FALSE(equalsIgnoreCase(L"Zorvi.exe", L"Zorvi.ex"));
}

} // namespace

#pragma once
// The text rules of names and paths that do not ask the system: device names, relative names that
// stay below their folder, the spelling of an install path, case-insensitive comparison. Both the
// Windows programs and the native build of the readers (fuzzing) compile them; what asks the file
// system lives in PathNames.h and Paths.h.

#include "Utf16.h"

// The longest path the programs hand to path functions without the "\\?\" prefix (MAX_PATH).
constexpr size_t kMaxPathLength = 260;

// The text without blanks (only U+0020) at its start and end.
String16 trimBlanks(const String16& text);
// Whether the text holds one of / : * ? " < > |
bool hasInvalidPathChars(const String16& text);
// Equality that ignores the case of the letters A to Z only.
bool equalsIgnoreAsciiCase(const String16& a, const String16& b);
// Equality ignoring letter case the way the file system does (every letter, not only A to Z).
bool equalsIgnoreCase(const String16& a, const String16& b);
// The text in upper case, as the system's case table has it.
String16 upperCase(String16 text);

// The path with a backslash at its end unless it already has one; an empty path stays empty.
String16 withBackslash(String16 path);
// Upper-case ASCII letters, "/" turned into "\", runs of "\" collapsed, none at either end.
String16 normalizePath(const String16& path);

// Whether a single path component names a device however it is spelt: CON, PRN, AUX, NUL,
// CONIN$, CONOUT$, COM1 to COM9 and LPT1 to LPT9 (with the superscript digits 1, 2 and 3 too), in
// any letter case, with any extension, and with blanks before the extension or at the end
// ("COM1 .txt", "nul.", "con .log").
bool isReservedDeviceName(const String16& component);

// Whether a relative path stays below the folder it is relative to, whatever the file system makes
// of it: no empty, "." or ".." component, no leading separator, no ":", control or wildcard
// character, no component ending in "." or " ", no device name. "/" and "\" both separate.
bool isSafeRelativePath(const String16& name);

// The path without leading blanks when it is absolute on a drive ("D:" alone taken as "D:\"); empty
// otherwise.
String16 driveAbsolutePath(const String16& path);
// Why a path, as driveAbsolutePath gives it, cannot be an install folder by its spelling alone, in
// a few words for the log; empty when its text is acceptable: kMaxPathLength characters or more,
// characters that names cannot hold, a folder name that ends in a blank or a dot or names a device.
String16 setupPathTextProblem(const String16& text);

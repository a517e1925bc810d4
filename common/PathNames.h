#pragma once
// Names and paths as Windows reads them, for every check and comparison that must agree with the
// file system: reserved device names, the canonical form of a path, and case-insensitive
// comparison of paths.

#include <string>

// Whether a single path component names a device however it is spelt: CON, PRN, AUX, NUL,
// CONIN$, CONOUT$, COM1 to COM9 and LPT1 to LPT9 (with the superscript digits 1, 2 and 3 too), in
// any letter case, with any extension, and with blanks before the extension or at the end
// ("COM1 .txt", "nul.", "con .log").
bool isReservedDeviceName(const std::wstring& component);

// Whether a relative path stays below the folder it is relative to, whatever the file system makes
// of it: no empty, "." or ".." component, no leading separator, no ":", control or wildcard
// character, no component ending in "." or " ", no device name. "/" and "\" both separate.
bool isSafeRelativePath(const std::wstring& name);

// Full path of path with "\" separators ("/" counts as one) and without a trailing one (a bare
// root keeps its "\"), long names where the file exists and the full path is shorter than MAX_PATH,
// without a "\\?\" prefix. Empty when it cannot be resolved or has 32,768 characters or more.
std::wstring canonicalFolderPath(const std::wstring& path);

// Equality ignoring letter case the way the file system does (every letter, not only A to Z).
bool equalsIgnoreCase(const std::wstring& a, const std::wstring& b);
// Whether both name the same file-system path: compared canonical and ignoring case.
bool samePath(const std::wstring& a, const std::wstring& b);
// Whether path is folder or lies below it: compared canonical and ignoring case.
bool isPathInside(const std::wstring& path, const std::wstring& folder);

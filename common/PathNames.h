#pragma once
// Names and paths as Windows reads them, for every check and comparison that must agree with the
// file system: reserved device names, the canonical form of a path, and case-insensitive
// comparison of paths.

#include <string>

#include "PathText.h"

// isReservedDeviceName, isSafeRelativePath and equalsIgnoreCase: PathText.h.

// Full path of path with "\" separators ("/" counts as one) and without a trailing one (a bare
// root keeps its "\"), long names where the file exists and the full path is shorter than MAX_PATH,
// without a "\\?\" prefix. Empty when it cannot be resolved or has 32,768 characters or more.
std::wstring canonicalFolderPath(const std::wstring& path);

// Whether both name the same file-system path: compared canonical and ignoring case.
bool samePath(const std::wstring& a, const std::wstring& b);
// Whether path is folder or lies below it: compared canonical and ignoring case.
bool isPathInside(const std::wstring& path, const std::wstring& folder);

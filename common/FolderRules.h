#pragma once
// The part of the protected-folder decision (ProtectedFolders.h) that asks the system nothing: it
// compares a canonical path with the folders the system names.

#include <vector>

#include "Utf16.h"

// Whether a canonical path (canonicalFolderPath) is a drive or share root ("C:\", "C:", "\",
// "\\server\share").
bool isRootFolder(const String16& canonical);

// Whether the canonical path is protected: empty, a root, not a full path on a drive or share, the
// same as or below one of trees, or the same as or above one of known. Both lists hold upper-case
// canonical paths.
bool protectsFolder(const String16& canonical, const std::vector<String16>& known, const std::vector<String16>& trees);

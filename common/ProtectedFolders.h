#pragma once
// The folders that neither program may install into nor empty, whatever a command line, a
// registry value or a record names.

#include <string>

#include "PathNames.h"

// True when path (absolute or relative to the current folder; "/" or "\", any case, 8.3 names,
// "\\?\" prefixes) is
// - a drive or share root;
// - the Windows folder or anything inside it;
// - the data folder "<AppData>\tenvale\zorvi" or anything inside it (logs, caches, the
//   uninstaller's copies);
// - one of the known folders of the machine and of the user that the shell lists (system, program
//   files, profile, desktop, documents, downloads, application data, start menu, fonts...), the
//   temporary folder;
// - a folder that holds one of them.
// A folder below a known folder (other than the Windows and the data folder) is not protected. A folder that is
// a directory link counts with its target too. An empty path is protected. Creates nothing.
bool isProtectedFolder(const std::wstring& path);

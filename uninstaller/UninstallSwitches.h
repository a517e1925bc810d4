#pragma once
// The uninstaller's switches, read from its command line's tokens (splitCommandLine). Which model
// runs also depends on whether the "-path" folder exists (ZorviUninstallControl::runModel).

#include <vector>

#include "Utf16.h"

struct UninstallSwitches {
    bool quiet = false;          // "-quiet"
    bool silence = false;        // "-silence"
    bool remove = false;         // "-delete"
    bool silenceDelete = false;  // "-silencedelete"
    bool quietDelete = false;    // "-quietdelete"
    String16 path;               // the token after "-path"; empty when there is none
};

UninstallSwitches readUninstallSwitches(const std::vector<String16>& tokens);

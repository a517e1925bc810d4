#pragma once
// The installer's switches, read from its command line's tokens (splitCommandLine).

#include <vector>

#include "Utf16.h"

struct SetupSwitches {
    bool silent = false;  // "-silence"
    // The folder after "-silence"; empty when none is given ("-log" or "/disablemempool" right
    // after it is no folder).
    String16 folder;
};

SetupSwitches readSetupSwitches(const std::vector<String16>& tokens);

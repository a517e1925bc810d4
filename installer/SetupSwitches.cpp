/*
 * Reads "-silence" and the token after it as the install folder, unless that token is one of two
 * known switches.
 */
#include "SetupSwitches.h"

#include "CommandLine.h"

SetupSwitches readSetupSwitches(const std::vector<String16>& tokens)
{
    SetupSwitches switches;
    const String16* path = findOption(tokens, W16("-silence"), &switches.silent);
    // "-silence -log <file>" names no setup path.
    if (path && (isSwitch(*path, W16("-log")) || isSwitch(*path, W16("/disablemempool"))))
        path = nullptr;
    if (path)
        switches.folder = *path;
    return switches;
}

/*
 * Each flag stays false unless findOption finds its switch among the tokens; path is copied only
 * when findOption returns a value for "-path", so it otherwise stays empty.
 */
#include "UninstallSwitches.h"

#include "CommandLine.h"

UninstallSwitches readUninstallSwitches(const std::vector<String16>& tokens)
{
    UninstallSwitches switches;
    findOption(tokens, W16("-quiet"), &switches.quiet);
    findOption(tokens, W16("-silence"), &switches.silence);
    findOption(tokens, W16("-delete"), &switches.remove);
    findOption(tokens, W16("-silencedelete"), &switches.silenceDelete);
    findOption(tokens, W16("-quietdelete"), &switches.quietDelete);
    if (const String16* value = findOption(tokens, W16("-path")))
        switches.path = *value;
    return switches;
}

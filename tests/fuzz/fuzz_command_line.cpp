// The command line of both programs as Windows hands it over (UTF-16 code units up to the first
// zero, unpaired surrogates included): the tokeniser, then the switches each program reads.

#include "CommandLine.h"
#include "FuzzSupport.h"
#include "SetupSwitches.h"
#include "UninstallSwitches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const String16 line = utf16Text(data, size);
    const std::vector<String16> tokens = splitCommandLine(line.c_str());
    // Tokens are pieces of the line, in order, none overlapping the one before.
    size_t position = 0;
    for (const String16& token : tokens) {
        fuzzCheck(token.find(Char16(0)) == String16::npos, "a token holds no zero");
        const size_t found = line.find(token, position);
        fuzzCheck(found != String16::npos, "a token is a piece of the line, after the one before");
        position = found + token.size();
        if (isSwitch(token, W16("-silence")))
            fuzzCheck(token.size() == 8, "a switch is spelt with as many units as its name");
    }

    const SetupSwitches setup = readSetupSwitches(tokens);
    fuzzCheck(setup.silent || setup.folder.empty(), "a setup folder comes only with -silence");
    const UninstallSwitches uninstall = readUninstallSwitches(tokens);
    bool hasPath = false;
    const String16* path = findOption(tokens, W16("-path"), &hasPath);
    fuzzCheck(uninstall.path.empty() || (path && *path == uninstall.path), "the -path value is the token after it");
    bool logPresent = false;
    const String16 logFile = logFileOption(tokens, &logPresent);
    fuzzCheck(logPresent || logFile.empty(), "a log file comes only with -log");
    for (const String16& token : tokens)
        (void)isSwitch(token, W16("/disablemempool"));
    return 0;
}

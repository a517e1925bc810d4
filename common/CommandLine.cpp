/*
 * Splits a UTF-16 command line into tokens and answers questions about the switches among them.
 * splitCommandLine builds the token list. isSwitch compares one token with a switch name, ignoring
 * A-to-Z letter case. findOption scans the list with isSwitch and returns the token after the
 * switch, and logFileOption uses findOption to pick the log file's name.
 */
#include "CommandLine.h"

namespace {

bool isSeparator(Char16 c)
{
    return c == W16(' ') || c == W16('\t') || c == W16('\n');
}

Char16 asciiLower(Char16 c)
{
    return c >= W16('A') && c <= W16('Z') ? static_cast<Char16>(c - W16('A') + W16('a')) : c;
}

} // namespace

// A null command line gives an empty list. For example, a, "b c" and -x=1 separated by blanks give
// the tokens a, b c, -x and 1: the quoted text keeps its blank, and the switch stops at "=", which
// the next pass skips.
std::vector<String16> splitCommandLine(const Char16* commandLine)
{
    std::vector<String16> tokens;
    if (!commandLine)
        return tokens;
    const Char16* p = commandLine;
    while (*p) {
        while (*p && (isSeparator(*p) || *p == W16('=')))
            ++p;
        if (!*p)
            break;
        if (*p == W16('"')) {
            const Char16* close = p + 1;
            while (*close && *close != W16('"'))
                ++close;
            // Only a closing quote makes a quoted token. Without one, control falls through and
            // the quote begins a plain token.
            if (*close) {
                tokens.emplace_back(p + 1, close);
                p = close + 1;
                continue;
            }
        }
        const Char16* start = p;
        // Only tokens that begin as switches stop at "=", so a value such as C:\x=y keeps its "=".
        const bool option = *p == W16('-') || *p == W16('/');
        while (*p && !isSeparator(*p) && !(option && *p == W16('=')))
            ++p;
        tokens.emplace_back(start, p);
    }
    return tokens;
}

bool isSwitch(const String16& token, const Char16* option)
{
    if (!option || (option[0] != W16('-') && option[0] != W16('/')) || token.empty() ||
        (token[0] != W16('-') && token[0] != W16('/')))
        return false;
    // Up to the first terminator of either, as a comparison of C strings does.
    const Char16* a = token.c_str() + 1;
    const Char16* b = option + 1;
    for (; *a && *b; ++a, ++b)
        if (asciiLower(*a) != asciiLower(*b))
            return false;
    // The loop ends when either string ends, and this comparison is true only when both are at
    // their terminators, so "-silencex" does not match "-silence".
    return asciiLower(*a) == asciiLower(*b);
}

const String16* findOption(const std::vector<String16>& tokens, const Char16* option, bool* present)
{
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (isSwitch(tokens[i], option)) {
            if (present)
                *present = true;
            // A switch that is the last token still sets *present, but it has no value.
            return i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
        }
    }
    if (present)
        *present = false;
    return nullptr;
}

String16 logFileOption(const std::vector<String16>& tokens, bool* present)
{
    const String16* value = findOption(tokens, W16("-log"), present);
    return value && !value->empty() && value->front() != W16('-') && value->front() != W16('/') ? *value
                                                                                                : String16();
}

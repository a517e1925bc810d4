#pragma once
// The command-line tokeniser both programs use. Separators are blank, tab and newline. "=" joins an
// option to its value and never cuts a value: a token that begins with "-" ends at its first "=",
// and "=" at the start of a token is skipped, so "-path=C:\x=y", "-path =C:\x=y" and
// "-path C:\x=y" all give "-path" and "C:\x=y". A token that begins with a double quote and has a
// closing one is the text between them, separators included; any other token runs to the next
// separator or the end (so an unterminated quote stays part of its token). A token that begins with
// "/" is a switch as well and ends at its first "=" in the same way.

#include <vector>

#include "Utf16.h"

std::vector<String16> splitCommandLine(const Char16* commandLine);

// Whether token is the switch option ("-name"): the name in any letter case, after "-" or "/"
// ("-SILENCE", "/silence" and "/Silence" are all "-silence"). Letter case is that of A to Z, as the
// C runtime's comparison in the "C" locale has it.
bool isSwitch(const String16& token, const Char16* option);

// The token after the first token that isSwitch(option); null when the option is absent or last.
// present tells whether the option was found at all.
const String16* findOption(const std::vector<String16>& tokens, const Char16* option, bool* present = nullptr);

// The file that "-log" names: empty when the switch is absent (*present false), last, or directly
// followed by another switch (a token beginning with "-" or "/").
String16 logFileOption(const std::vector<String16>& tokens, bool* present);

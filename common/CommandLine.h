#pragma once
// The command-line tokeniser both programs use. Separators are blank, tab and newline. "=" joins an
// option to its value and never cuts a value: a token that begins with "-" ends at its first "=",
// and "=" at the start of a token is skipped, so "-path=C:\x=y", "-path =C:\x=y" and
// "-path C:\x=y" all give "-path" and "C:\x=y". A token that begins with a double quote and has a
// closing one is the text between them, separators included; any other token runs to the next
// separator or the end (so an unterminated quote stays part of its token). A token that begins with
// "/" is a switch as well and ends at its first "=" in the same way.

#include <string>
#include <vector>

std::vector<std::wstring> splitCommandLine(const wchar_t* commandLine);

// Whether token is the switch option ("-name"): the name in any letter case, after "-" or "/"
// ("-SILENCE", "/silence" and "/Silence" are all "-silence").
bool isSwitch(const std::wstring& token, const wchar_t* option);

// The token after the first token that isSwitch(option); null when the option is absent or last.
// present tells whether the option was found at all.
const std::wstring* findOption(const std::vector<std::wstring>& tokens, const wchar_t* option,
                               bool* present = nullptr);

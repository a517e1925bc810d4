#pragma once
// Text as the programs see it: UTF-16 code units, unpaired surrogates included. On Windows that is
// wchar_t; the native build of the readers (the fuzzing build) has a 32-bit wchar_t and uses
// char16_t instead, so that the code shared by both builds sees exactly the units Windows gives it.
//
//     String16 name = W16("InstallDir");
//
// Code that both builds compile uses these names; on Windows they are wchar_t and std::wstring, so
// its functions keep their Windows signatures.

#include <string>

#ifdef _WIN32
using Char16 = wchar_t;
#define W16_TEXT(text) L##text
#else
using Char16 = char16_t;
#define W16_TEXT(text) u##text
#endif
#define W16(text) W16_TEXT(text)

using String16 = std::basic_string<Char16>;

static_assert(sizeof(Char16) == 2, "Char16 holds one UTF-16 code unit");

// Decimal digits of value, as std::to_wstring writes them.
String16 decimal16(long long value);

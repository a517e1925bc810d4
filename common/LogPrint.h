#pragma once
// The one-line log entry of both programs: printf-style, %ls takes a Char16 string, %d an int, %u
// an unsigned int. The Windows programs write it to the setup log (SetupLog.h); code shared with
// the native build includes only this header.

#include "Utf16.h"

void logPrint(const Char16* format, ...);

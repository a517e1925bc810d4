#pragma once
// Text conversion at file and API boundaries; the small text tests of names and paths are in PathText.h.

#include <string>

#include "PathText.h"

// WideCharToMultiByte / MultiByteToWideChar. length -1 converts up to the terminator (which is not
// part of the result); null text or another negative length gives an empty result.
std::string wideToMultiByte(const wchar_t* text, int length, unsigned codePage);
std::wstring multiByteToWide(const char* text, int length, unsigned codePage);
// trimBlanks, hasInvalidPathChars and equalsIgnoreAsciiCase: PathText.h.

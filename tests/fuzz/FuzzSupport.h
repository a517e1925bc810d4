#pragma once
// What every fuzz target shares: the native build's log (logPrint checks each entry's format and
// reads every string it names, and prints the entries only with ZORVI_FUZZ_LOG=1 set), the bytes
// of an input read as UTF-16 code units as Windows would hand them over, and a check that ends the
// run with a message.

#include <cstddef>
#include <cstdint>

#include "Utf16.h"

// The input's bytes as little-endian UTF-16 code units, unpaired surrogates and all; an odd last
// byte is dropped.
String16 utf16Units(const uint8_t* data, size_t size);
// The same up to the first zero unit: a string as a C API hands it over.
String16 utf16Text(const uint8_t* data, size_t size);

// Ends the run (a finding) when condition is false.
void fuzzCheck(bool condition, const char* what);

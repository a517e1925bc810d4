/*
 * Builds decimal text by widening each ASCII digit of std::to_string.
 */
#include "Utf16.h"

String16 decimal16(long long value)
{
    const std::string digits = std::to_string(value);
    return String16(digits.begin(), digits.end());
}

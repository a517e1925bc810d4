#include "FuzzSupport.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "LogPrint.h"

namespace {

bool printing()
{
    static const bool print = [] {
        const char* value = std::getenv("ZORVI_FUZZ_LOG");
        return value && value[0] == '1';
    }();
    return print;
}

void put(std::string* line, char32_t c)
{
    if (c >= 0x20 && c < 0x7F) {
        *line += static_cast<char>(c);
    } else {
        char escape[16];
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
        *line += escape;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The case table of the native build (PathText.cpp) is the C library's Unicode one.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

// The log of the native build. Every format is one the Windows log takes (%ls, %d, %u, %%); any
// other is a finding, since the two builds would read its arguments differently.
void logPrint(const Char16* format, ...)
{
    std::string line;
    va_list args;
    va_start(args, format);
    for (const Char16* f = format; *f; ++f) {
        if (*f != u'%') {
            put(&line, *f);
            continue;
        }
        ++f;
        if (f[0] == u'l' && f[1] == u's') {
            ++f;
            const Char16* text = va_arg(args, const Char16*);
            fuzzCheck(text != nullptr, "logPrint got a null string");
            for (; *text; ++text)
                put(&line, *text);
        } else if (*f == u'd') {
            line += std::to_string(va_arg(args, int));
        } else if (*f == u'u') {
            line += std::to_string(va_arg(args, unsigned));
        } else if (*f == u'%') {
            line += '%';
        } else {
            fuzzCheck(false, "logPrint got a format it does not know");
        }
    }
    va_end(args);
    if (printing())
        std::fprintf(stderr, "log: %s\n", line.c_str());
}

String16 utf16Units(const uint8_t* data, size_t size)
{
    String16 text;
    text.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<Char16>(data[i] | (data[i + 1] << 8));
    return text;
}

String16 utf16Text(const uint8_t* data, size_t size)
{
    String16 text = utf16Units(data, size);
    const size_t end = text.find(Char16(0));
    if (end != String16::npos)
        text.resize(end);
    return text;
}

void fuzzCheck(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

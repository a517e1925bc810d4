// Reading a document from a file: the Windows half of XmlDocument.

#include "XmlDocument.h"

#include <windows.h>

#include "UniqueResource.h"

bool XmlDocument::load(const std::wstring& path)
{
    reset();
    // Sharing both read and write lets the file open even while another process has it open for
    // writing.
    UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        m_result = L"Unable to read file";
        return false;
    }
    std::string bytes;
    char buffer[16384];
    DWORD read = 0;
    // The loop ends at end of file (zero bytes read) or when ReadFile fails; bytes read before a
    // failure are still parsed.
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    // The whole file is decoded at once, so a zero code point cuts the text short there.
    return parse(decodeUtf8(bytes));
}

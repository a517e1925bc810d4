#pragma once
// Incremental decoding of one solid block (folder) of a 7z archive. read() hands out
// the block's unpacked bytes in order, in pieces of any size, so that only the coders' dictionaries
// and a few small buffers are held, never the whole block. The coder graphs are those the LZMA SDK's
// own decoder knows: one coder (copy, LZMA, LZMA2 or PPMd), such a coder followed by one branch
// converter (BCJ and the other processors' filters) or delta filter, or BCJ2 over three such coders
// and its range-coded stream.

#include <cstddef>
#include <memory>

#include "Utf16.h"

extern "C" {
#include "7z.h"
}

class IArchiveBytes;

class CFolderDecoder {
public:
    CFolderDecoder();
    ~CFolderDecoder();
    CFolderDecoder(const CFolderDecoder&) = delete;
    CFolderDecoder& operator=(const CFolderDecoder&) = delete;

    // Whether the block's coders can be decoded; if not, *what names the coder or graph that cannot.
    static bool isSupported(const CSzArEx& db, UInt32 folder, String16* what);

    // Starts decoding the block from the archive's bytes, which must stay valid while it decodes:
    // read in place when they are in memory, else a window of each packed stream at a time. On an
    // error nothing is prepared and read() fails; SZ_ERROR_READ when the bytes cannot be read.
    SRes open(const CSzArEx& db, UInt32 folder, const IArchiveBytes& archive);
    // Fills dest with the block's next size bytes; SZ_ERROR_DATA when the packed data is damaged,
    // SZ_ERROR_FAIL when more is asked than the block holds.
    SRes read(Byte* dest, size_t size);
    // Bytes of the block not yet read.
    UInt64 remaining() const { return m_remaining; }
    // After the last byte: whether every coder ended exactly at the end of its packed data, and the
    // block's own CRC when the archive records one.
    SRes finish();

    class CSource;
    class CFilter;
    class CBcj2;

private:
    std::unique_ptr<CSource> m_sources[3];
    std::unique_ptr<CFilter> m_filter;
    std::unique_ptr<CBcj2> m_bcj2;
    UInt64 m_remaining = 0;
    bool m_checkCrc = false;
    UInt32 m_crc = 0;
    UInt32 m_expectedCrc = 0;
};

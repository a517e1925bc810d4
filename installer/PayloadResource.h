#pragma once
// The client archive and its SHA-256 as the installer carries them (resources "ZIP" 101 and 102).
// The archive's bytes are read from the program's own file, at the resource's place in it, a
// window at a time, through a handle that lets nobody write the file while it is open: so neither
// the digest check nor the decoding keeps the whole archive resident, and the bytes decoded are the
// bytes checked. Where the file cannot be read so (a handle refused, a layout not understood), the
// archive is read from the mapped resource instead, as a log line says.

#include <cstdint>

#include "ArchiveReader.h"
#include "UniqueResource.h"

class CPayloadResource final : public IArchiveBytes {
public:
    // Finds both resources; false, with a log line, when the program carries no archive or no
    // digest of it (nothing is then readable).
    bool open();
    const unsigned char* digest() const { return m_digest; }

    uint64_t size() const override { return m_size; }
    const unsigned char* data() const override { return m_file ? nullptr : m_mapped; }
    bool read(uint64_t offset, unsigned char* dest, size_t size) const override;

private:
    // Opens the program's file and finds the resource's offset in it; false, with the reason in
    // *why, when the archive must be read from memory.
    bool _openFile(const wchar_t** why);

    const unsigned char* m_mapped = nullptr;
    const unsigned char* m_digest = nullptr;
    uint64_t m_size = 0;
    UniqueFileHandle m_file;
    uint64_t m_fileOffset = 0;
};

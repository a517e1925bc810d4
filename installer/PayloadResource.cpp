/*
 * Locates the embedded archive and its digest among the program's resources, then tries to read
 * the archive from the program's file on disk rather than from memory. open finds both resources
 * and calls _openFile. _openFile maps the resource's address to a file offset through the section
 * headers, opens the file without write sharing, and compares the archive's first and last bytes
 * in the file and in memory. read then serves every request either from the file by positioned
 * reads or, when _openFile failed and the handle was reset, by copying from the mapped resource.
 */
#include "PayloadResource.h"

#include <cstring>
#include <string>

#include "SetupLog.h"

namespace {

// What of the archive's start and end is compared between the file and the mapped resource.
constexpr size_t kCompared = 64;

} // namespace

bool CPayloadResource::open()
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(101), L"zip");
    HGLOBAL data = resource ? LoadResource(module, resource) : nullptr;
    if (!data) {
        logPrint(L"CPayloadResource::open, the program carries no zorvi.7z.");
        return false;
    }
    HRSRC digestResource = FindResourceW(module, MAKEINTRESOURCEW(102), L"zip");
    HGLOBAL digestData = digestResource ? LoadResource(module, digestResource) : nullptr;
    if (!digestData || SizeofResource(module, digestResource) != kArchiveDigestSize) {
        logPrint(L"CPayloadResource::open, the digest of zorvi.7z is missing or is not a SHA-256.");
        return false;
    }
    m_digest = static_cast<const unsigned char*>(LockResource(digestData));
    m_mapped = static_cast<const unsigned char*>(LockResource(data));
    m_size = SizeofResource(module, resource);
    const wchar_t* why = nullptr;
    if (!_openFile(&why)) {
        // A handle left open by a failed check would make read use the file; resetting it sends
        // every read to memory.
        m_file.reset();
        logPrint(L"CPayloadResource::open, zorvi.7z is read from the program's memory: %ls.", why);
    }
    return true;
}

bool CPayloadResource::_openFile(const wchar_t** why)
{
    // The resource's place in the file, from the section that holds it.
    const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    // The resource's distance from the image base is its relative virtual address, which the
    // section table relates to raw file offsets.
    const uint64_t rva = static_cast<uint64_t>(m_mapped - base);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    bool found = false;
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections && !found; ++i, ++section) {
        // Only what the file holds: a section's virtual size may reach past its raw data.
        if (rva >= section->VirtualAddress && rva + m_size <= uint64_t{section->VirtualAddress} + section->SizeOfRawData) {
            // For example, a section at virtual address 0x3000 whose raw data starts at 0x1400,
            // holding a resource at RVA 0x3200, gives file offset 0x1600.
            m_fileOffset = section->PointerToRawData + (rva - section->VirtualAddress);
            found = true;
        }
    }
    if (!found) {
        *why = L"no section of the program's file holds it";
        return false;
    }

    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    // A length equal to the buffer size means the path was truncated.
    if (length == 0 || length >= path.size()) {
        *why = L"the program's path cannot be read";
        return false;
    }
    path.resize(length);
    // No write sharing: while the handle is open, nobody can change what is checked and decoded.
    m_file.reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!m_file) {
        *why = L"the program's file cannot be opened without write sharing";
        return false;
    }
    LARGE_INTEGER fileSize = {};
    if (!GetFileSizeEx(m_file.get(), &fileSize) || static_cast<uint64_t>(fileSize.QuadPart) < m_fileOffset + m_size) {
        *why = L"the program's file is shorter than its sections say";
        return false;
    }
    // The file must be the one mapped: its bytes at the offset are the resource's.
    const size_t compared = m_size < kCompared ? static_cast<size_t>(m_size) : kCompared;
    unsigned char head[kCompared];
    unsigned char tail[kCompared];
    // m_file is already set here, so these reads come from the file at m_fileOffset, not from
    // memory.
    if (!read(0, head, compared) || !read(m_size - compared, tail, compared) ||
        memcmp(head, m_mapped, compared) != 0 || memcmp(tail, m_mapped + m_size - compared, compared) != 0) {
        *why = L"the program's file differs from the program in memory";
        return false;
    }
    return true;
}

bool CPayloadResource::read(uint64_t offset, unsigned char* dest, size_t size) const
{
    // Written so that offset + size cannot overflow: size is compared with the room left after
    // offset.
    if (offset > m_size || size > m_size - offset) {
        logPrint(L"CPayloadResource::read, a read of %llu bytes at %llu is past the archive's end.",
                 static_cast<unsigned long long>(size), static_cast<unsigned long long>(offset));
        return false;
    }
    if (!m_file) {
        memcpy(dest, m_mapped + offset, size);
        return true;
    }
    // Positioned reads: the decoding threads read through the one handle at once.
    while (size > 0) {
        const uint64_t at = m_fileOffset + offset;
        OVERLAPPED position = {};
        position.Offset = static_cast<DWORD>(at);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        // ReadFile takes a 32-bit count, so a large request is split into reads of at most 1 GiB
        // each.
        const DWORD asked = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD done = 0;
        // A successful read of zero bytes means end of file; without this test the loop would
        // never end.
        if (!ReadFile(m_file.get(), dest, asked, &done, &position) || done == 0) {
            logPrint(L"CPayloadResource::read, %lu bytes at %llu of the program's file cannot be read, last error is %d.",
                     static_cast<unsigned long>(asked), static_cast<unsigned long long>(at),
                     static_cast<int>(GetLastError()));
            return false;
        }
        dest += done;
        offset += done;
        size -= done;
    }
    return true;
}

#pragma once
// Extraction of a 7z archive (the installer's own resource), item by item, through an IItemOutputer
// that decides where each item goes. The bytes of an archive in memory are read in place, never
// copied; others are read in windows as the decoding goes (IArchiveBytes). Each solid block is
// decoded incrementally and cut into its items by their recorded sizes (ArchiveReader.h); the
// decoded bytes travel in buffers of kChunkSize bytes to a writer thread, so that writing overlaps
// decoding and the memory held stays bounded whatever the size of the archive. An
// archive of several solid blocks is decoded by several threads at once (decodeThreadCount: one
// per block, at most one per logical processor), each with its own dictionaries and kChunkCount
// buffers of kChunkSize bytes; the one writer takes their items in turn, a whole item at a time.
// A one-block archive is decoded on the calling thread, in order, as before.

#include <cstdint>
#include <functional>
#include <string>

#include "ArchiveReader.h"

class ISetupControlSink;

// One extraction: open() checks, extract() writes.
class CArchiveExtractor {
public:
    CArchiveExtractor();
    ~CArchiveExtractor();
    CArchiveExtractor(const CArchiveExtractor&) = delete;
    CArchiveExtractor& operator=(const CArchiveExtractor&) = delete;

    // Checks the archive before anything is written, in this order: the SHA-256 of its bytes against
    // expectedDigest (kArchiveDigestSize bytes; null skips the comparison), its header, every item
    // name (the outputer's checkName) and the coders of every solid block. On the first failure it
    // logs a line and returns false; the bytes must stay valid until extract() returns.
    bool open(const unsigned char* bytes, size_t size, const unsigned char* expectedDigest, IItemOutputer& outputer);
    bool open(const IArchiveBytes& bytes, const unsigned char* expectedDigest, IItemOutputer& outputer);
    // Hands every item of the opened archive to the outputer (in archive order within each solid
    // block; the blocks of different decoding threads interleave by whole items), with progress
    // after each,
    // checking each file's CRC as it completes. Stops after the current item on a stop request or
    // when canContinue() is false. True when every item was handled; on a damaged item (logged with
    // its name), a failed output or a stop request it returns false and items written before stay.
    bool extract(IItemOutputer& outputer, IStopQuery* stopQuery);
    // The sum of the unpacked sizes, as the opened archive's header records them, of the files
    // whose names counts accepts (all when it is empty); nothing is decoded. 0 before open().
    uint64_t unpackedSize(const std::function<bool(const std::wstring& name)>& counts = nullptr) const;
    // The unpacked size of every file of an archive in memory, from its header alone (no digest
    // compared, nothing decoded). False, with a log line and total untouched, when the header does
    // not read.
    static bool unpackedSizeOf(const unsigned char* bytes, size_t size, uint64_t* total);
    static bool unpackedSizeOf(const IArchiveBytes& bytes, uint64_t* total);

private:
    CArchiveReader m_reader;
};

// Opens and extracts. Without an expected digest the whole archive is first decoded once without
// output, so that a damaged archive hands over no file at all.
bool extractArchive(const unsigned char* bytes, size_t size, IItemOutputer& outputer, IStopQuery* stopQuery);
bool extractArchive(const unsigned char* bytes, size_t size, const unsigned char* expectedDigest,
                    IItemOutputer& outputer, IStopQuery* stopQuery);
bool extractArchive(const IArchiveBytes& bytes, const unsigned char* expectedDigest, IItemOutputer& outputer,
                    IStopQuery* stopQuery);

// The same with a CDiskOutputer over installPath reporting progress to sink (which may be null).
bool extractArchive(const unsigned char* bytes, size_t size, const unsigned char* expectedDigest,
                    const std::wstring& installPath, ISetupControlSink* sink, IStopQuery* stopQuery);

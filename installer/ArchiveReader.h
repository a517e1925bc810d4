#pragma once
// The reading half of the installer's extraction (ArchiveExtractor.h), which asks the system
// nothing: a 7z archive, in memory or read through an IArchiveBytes, is opened and checked (digest,
// header, item names, coders), its solid blocks are decoded incrementally and cut into items by
// their recorded sizes, and each item's pieces are handed to an IItemOutputer with its CRC checked. How the decoded buffers travel
// from the decoder to the outputer (a writer thread on Windows) is the caller's.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Utf16.h"

extern "C" {
#include "7z.h"
}

constexpr size_t kArchiveDigestSize = 32;  // SHA-256

class IStopQuery {
public:
    virtual bool isStopRequested() = 0;

protected:
    ~IStopQuery() = default;
};

// After the archive is opened, every call but checkName comes from the extraction's writer thread.
class IItemOutputer {
public:
    virtual bool accept(const String16& name) = 0;
    virtual bool output(const String16& name, bool isDir, const unsigned char* data, size_t size) = 0;
    virtual bool canContinue() = 0;
    virtual void onProgress(int index, int total) = 0;
    // Every item name, before anything is written; false rejects the whole archive.
    virtual bool checkName(const String16& name) = 0;

    // Whether files come in pieces, in order: beginFile, writeFile for each piece, endFile. An
    // outputer that does not take pieces gets each file whole through output(), collected in memory.
    virtual bool writesInPieces() const { return false; }
    virtual bool beginFile(const String16&, uint64_t) { return false; }
    virtual bool writeFile(const unsigned char*, size_t) { return false; }
    // intact is false when the file's data turned out damaged or its decoding failed: the outputer
    // then removes what it wrote of it.
    virtual bool endFile(bool) { return false; }

protected:
    ~IItemOutputer() = default;
};

// Bytes read at a time from an archive that is not in memory (IArchiveBytes::readWindow).
constexpr size_t kArchiveReadWindow = static_cast<size_t>(256) << 10;

// The bytes of an archive. Those of an archive in memory are read in place; any others are read in
// windows of a few hundred KiB as the decoding goes (several decoding threads at once), so that
// the whole archive is never resident.
class IArchiveBytes {
public:
    virtual uint64_t size() const = 0;
    // All the bytes when they are in memory, else null.
    virtual const unsigned char* data() const { return nullptr; }
    // Copies size bytes from offset to dest; false, with a log line, when they cannot be read.
    // Called from several threads at once.
    virtual bool read(uint64_t offset, unsigned char* dest, size_t size) const = 0;
    // The most bytes read at a time, for the digest and for each of a solid block's packed streams.
    virtual size_t readWindow() const { return kArchiveReadWindow; }

protected:
    ~IArchiveBytes() = default;
};

class CMemoryArchiveBytes final : public IArchiveBytes {
public:
    CMemoryArchiveBytes(const unsigned char* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    uint64_t size() const override { return m_size; }
    const unsigned char* data() const override { return m_bytes; }
    bool read(uint64_t offset, unsigned char* dest, size_t size) const override;

private:
    const unsigned char* m_bytes;
    size_t m_size;
};

void computeArchiveDigest(const unsigned char* bytes, size_t size, unsigned char digest[kArchiveDigestSize]);
// False when the bytes cannot be read; digest is then untouched.
bool computeArchiveDigest(const IArchiveBytes& bytes, unsigned char digest[kArchiveDigestSize]);

// The decoded bytes travel in chunks of kChunkSize bytes; kChunkCount of them are in flight.
constexpr size_t kChunkSize = static_cast<size_t>(512) << 10;
constexpr unsigned kChunkCount = 4;

// The block of items without data (folders, empty files) in CSzArEx::FileToFolder.
constexpr UInt32 kArchiveNoBlock = 0xFFFFFFFFu;

// The most solid blocks decoded at once: each decoding thread holds its block's dictionaries and
// kChunkCount chunks, so this bounds the memory whatever the archive or the machine.
constexpr unsigned kMaxDecodeThreads = 8;

// How many threads decode an archive of blocks solid blocks on a machine of processors logical
// processors: one per block, at most one per processor and at most kMaxDecodeThreads; at least 1.
unsigned decodeThreadCount(UInt32 blocks, unsigned processors);

// A part of one item's data in a chunk; the item's last piece ends it (items without data have
// exactly one piece, of size 0).
struct ArchivePiece {
    UInt32 item;
    UInt32 offset;
    UInt32 size;
    bool last;
};

struct ArchiveChunk {
    std::unique_ptr<Byte[]> data;
    size_t capacity = 0;  // bytes at data (kChunkSize for the extraction)
    size_t used = 0;
    std::vector<ArchivePiece> pieces;
};

// Where the decoder puts its chunks.
class IChunkQueue {
public:
    // The chunk to fill next, empty; null once its consumer has stopped.
    virtual ArchiveChunk* next() = 0;
    // Hands the chunk that next() gave over to the consumer.
    virtual void submit() = 0;

protected:
    ~IChunkQueue() = default;
};

// One opened archive.
class CArchiveReader {
public:
    CArchiveReader();
    ~CArchiveReader();
    CArchiveReader(const CArchiveReader&) = delete;
    CArchiveReader& operator=(const CArchiveReader&) = delete;

    // Checks the archive, in this order: the SHA-256 of its bytes against expectedDigest
    // (kArchiveDigestSize bytes; null skips the comparison), its header, every item name (the
    // outputer's checkName) and the coders of every solid block. On the first failure it logs a
    // line and returns false; the bytes must stay valid while the reader is used.
    bool open(const unsigned char* bytes, size_t size, const unsigned char* expectedDigest, IItemOutputer& outputer);
    bool open(const IArchiveBytes& bytes, const unsigned char* expectedDigest, IItemOutputer& outputer);
    bool isOpen() const;
    const CSzArEx& db() const;
    // The sum of the unpacked sizes, as the header records them, of the files whose names counts
    // accepts (all when it is empty); nothing is decoded. 0 before open().
    uint64_t unpackedSize(const std::function<bool(const String16& name)>& counts = nullptr) const;
    // Decodes every item of the opened archive in order into the queue's chunks, cut by the
    // recorded sizes; a block's coders must end where its last item ends. With takes, only the
    // items of the solid blocks it accepts (kArchiveNoBlock for the items without data), so that
    // several threads can each decode their own blocks of one reader at once. Stops early when the
    // queue's consumer has stopped or on a stop request. SZ_OK, or the decoding error (logged with
    // the item's name).
    SRes decode(IChunkQueue& queue, IStopQuery* stopQuery,
                const std::function<bool(UInt32 block)>& takes = nullptr) const;
    // Shares the solid blocks out among threads decoding threads, balanced by their unpacked
    // sizes (the largest first, each to the thread with the least so far): the thread of each
    // block, in block order. The items without data go with thread 0.
    std::vector<unsigned> assignBlocks(unsigned threads) const;

    struct Archive;

private:
    std::unique_ptr<Archive> m_archive;
};

// Hands the pieces of the chunks that CArchiveReader::decode filled to an outputer, checking each
// file's CRC as it completes: the writer's side of the extraction, called on one thread. One item
// is open at a time: pieces of several decoders' chunks may come in turn, switching between them
// only where an item has ended (itemOpen() false). Progress counts the items handled so far.
class CPieceWriter {
public:
    CPieceWriter(const CSzArEx& db, IItemOutputer& outputer, IStopQuery* stopQuery);
    // False when the writing stops: a failed output, a damaged item, canContinue() false or a
    // stop request (result() tells which).
    bool write(const ArchiveChunk& chunk);
    // The same for one piece of a chunk's data.
    bool writePiece(const Byte* chunkData, const ArchivePiece& piece);
    // Whether an item has begun and its last piece has not come yet.
    bool itemOpen() const { return m_itemOpen; }
    // No more chunks: a file still begun is ended as damaged (its decoding stopped).
    void finish();
    // SZ_OK, or why the writing stopped early.
    SRes result() const { return m_result; }

private:
    bool beginItem(UInt32 index);
    bool endItem();

    const CSzArEx& m_db;
    IItemOutputer& m_outputer;
    IStopQuery* m_stopQuery;
    const bool m_inPieces;
    SRes m_result = SZ_OK;
    UInt32 m_item = 0;
    String16 m_name;
    std::vector<UInt16> m_nameBuffer;
    bool m_isDir = false;
    bool m_accepted = false;
    bool m_itemOpen = false;
    bool m_fileBegun = false;
    UInt32 m_handled = 0;  // items ended so far
    UInt32 m_crc = 0;
    std::vector<Byte> m_whole;  // the current file, for outputers that take files whole
};

/*
 * Opens a 7z archive held in memory or read through IArchiveBytes, decodes its items into chunks,
 * and hands those chunks to an outputer item by item. CArchiveReader::open runs its checks in
 * order: the SHA-256 digest, then the 7z library's header parse through a look-ahead stream over
 * the bytes, then every item name and every block's coders. Only after all of them pass does
 * isOpen turn true, and only then do unpackedSize, assignBlocks and decode do anything. decode
 * walks the items in archive order, reads bytes from a CFolderDecoder for each solid block and
 * records each item's share of a chunk as an ArchivePiece. CPieceWriter consumes those pieces on
 * one thread with one item open at a time, checks each item's CRC and passes the data on either
 * piece by piece or whole.
 */
#include "ArchiveReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "FolderDecoder.h"
#include "LogPrint.h"

extern "C" {
#include "7zCrc.h"
#include "Sha256.h"
}

namespace {

// An ISeekInStream over an archive's bytes. A read past the end fails and reads nothing.
struct CBytesInStream {
    // The 7z library calls through this table, and Z7_CONTAINER_FROM_VTBL maps a pointer to it
    // back to the enclosing CBytesInStream.
    ISeekInStream vt;
    const IArchiveBytes* bytes;
    // Offset of the next read, kept within 0..size() by bytesSeek.
    UInt64 position;
};

SRes bytesRead(ISeekInStreamPtr pp, void* buffer, size_t* size)
{
    auto* p = Z7_CONTAINER_FROM_VTBL(pp, CBytesInStream, vt);
    // The whole request must fit: asking for 10 bytes at position 95 of a 100-byte archive fails
    // rather than returning 5.
    if (p->position + *size > p->bytes->size()) {
        *size = 0;
        return SZ_ERROR_ARCHIVE;
    }
    if (!p->bytes->read(p->position, static_cast<Byte*>(buffer), *size)) {
        *size = 0;
        return SZ_ERROR_READ;
    }
    // The position advances only after a full read, so a failed read leaves it unchanged.
    p->position += *size;
    return SZ_OK;
}

SRes bytesSeek(ISeekInStreamPtr pp, Int64* offset, ESzSeek origin)
{
    auto* p = Z7_CONTAINER_FROM_VTBL(pp, CBytesInStream, vt);
    const auto total = static_cast<Int64>(p->bytes->size());
    Int64 position = 0;
    switch (origin) {
    case SZ_SEEK_SET: position = *offset; break;
    case SZ_SEEK_CUR: position = static_cast<Int64>(p->position) + *offset; break;
    case SZ_SEEK_END: position = total + *offset; break;
    }
    // Clamp instead of wrapping: a position outside the bytes makes the next read fail.
    if (position < 0)
        position = 0;
    // For example, with 100 bytes, SZ_SEEK_END with offset -150 gives -50, which is clamped to 0,
    // and the clamped value is reported back through offset.
    if (position > total)
        position = total;
    p->position = static_cast<UInt64>(position);
    *offset = position;
    return SZ_OK;
}

void* heapAlloc(ISzAllocPtr, size_t size)
{
    // A zero-size request yields null without calling malloc.
    return size == 0 ? nullptr : malloc(size);
}

void heapFree(ISzAllocPtr, void* address)
{
    free(address);
}

// Serves as both the main and the temporary allocator of SzArEx_Open, and frees the database in
// ~Archive.
const ISzAlloc kHeap = {heapAlloc, heapFree};
// 256 KiB of look-ahead buffer between the header parser and bytesRead.
constexpr size_t kLookBufferSize = static_cast<size_t>(1) << 18;

// The first call returns the length including the terminating zero, so "a.txt" gives 6 and is
// trimmed to 5 characters. The buffer only grows, so reusing one vector across items avoids a
// reallocation per name.
String16 itemName(const CSzArEx& db, UInt32 index, std::vector<UInt16>* buffer)
{
    const size_t length = SzArEx_GetFileNameUtf16(&db, index, nullptr);
    if (length > buffer->size())
        buffer->assign(length, 0);
    SzArEx_GetFileNameUtf16(&db, index, buffer->data());
    size_t chars = length;
    while (chars > 0 && (*buffer)[chars - 1] == 0)
        --chars;
    return String16(buffer->begin(), buffer->begin() + static_cast<std::ptrdiff_t>(chars));
}

} // namespace

// The count is clamped by blocks, then processors, then kMaxDecodeThreads. For example, 3 blocks
// on 16 processors give 3, 20 blocks on 16 processors give 8, and 0 blocks give 1.
unsigned decodeThreadCount(UInt32 blocks, unsigned processors)
{
    UInt32 count = blocks;
    if (count > processors)
        count = processors;
    if (count > kMaxDecodeThreads)
        count = kMaxDecodeThreads;
    return count < 1 ? 1 : static_cast<unsigned>(count);
}

bool CMemoryArchiveBytes::read(uint64_t offset, unsigned char* dest, size_t size) const
{
    // The check subtracts instead of adding, so offset + size cannot overflow. With 100 bytes, a
    // read of 20 at offset 90 fails because 20 > 10.
    if (offset > m_size || size > m_size - offset) {
        logPrint(W16("extractArchive, a read of %llu bytes at %llu is past the archive's end."),
                 static_cast<unsigned long long>(size), static_cast<unsigned long long>(offset));
        return false;
    }
    memcpy(dest, m_bytes + offset, size);
    return true;
}

void computeArchiveDigest(const unsigned char* bytes, size_t size, unsigned char digest[kArchiveDigestSize])
{
    computeArchiveDigest(CMemoryArchiveBytes(bytes, size), digest);
}

bool computeArchiveDigest(const IArchiveBytes& bytes, unsigned char digest[kArchiveDigestSize])
{
    // Sha256Prepare runs once, on the first call, through a static initialisation that C++ makes
    // thread-safe.
    static const bool prepared = (Sha256Prepare(), true);
    (void)prepared;
    CSha256 sha;
    Sha256_Init(&sha);
    if (const Byte* data = bytes.data()) {
        Sha256_Update(&sha, data, static_cast<size_t>(bytes.size()));
    } else {
        // A readWindow of 0 becomes 1 so that the loop still advances.
        const size_t windowSize = bytes.readWindow() > 0 ? bytes.readWindow() : 1;
        std::unique_ptr<Byte[]> window(new (std::nothrow) Byte[windowSize]);
        if (!window) {
            logPrint(W16("extractArchive, no memory for reading the archive."));
            return false;
        }
        // With a 256 KiB window, a 600 KiB archive is hashed as reads of 256, 256 and 88 KiB.
        for (uint64_t offset = 0; offset < bytes.size();) {
            const uint64_t left = bytes.size() - offset;
            const size_t count = left < windowSize ? static_cast<size_t>(left) : windowSize;
            // Returning here skips Sha256_Final, so digest is left untouched.
            if (!bytes.read(offset, window.get(), count))
                return false;
            Sha256_Update(&sha, window.get(), count);
            offset += count;
        }
    }
    Sha256_Final(&sha, digest);
    return true;
}

// The database, the look-ahead stream and the byte stream point into one another (look.realStream,
// look.buf), so they live together on the heap behind m_archive, where their addresses stay fixed
// while the archive is used.
struct CArchiveReader::Archive {
    CSzArEx db;
    std::vector<Byte> lookBuffer;
    CLookToRead2 look;
    CBytesInStream stream;
    std::unique_ptr<CMemoryArchiveBytes> ownBytes;  // an archive opened from a pointer
    // Read by decode to open each block's CFolderDecoder.
    const IArchiveBytes* bytes = nullptr;
    // Set only once every check in open has passed.
    bool opened = false;

    // SzArEx_Init makes the SzArEx_Free in the destructor valid even when open failed before
    // SzArEx_Open ran.
    Archive() { SzArEx_Init(&db); }
    ~Archive() { SzArEx_Free(&db, &kHeap); }
};

CArchiveReader::CArchiveReader() = default;
CArchiveReader::~CArchiveReader() = default;

bool CArchiveReader::open(const unsigned char* bytes, size_t size, const unsigned char* expectedDigest,
                          IItemOutputer& outputer)
{
    // A fresh, empty Archive still replaces any previous one, so isOpen is false afterwards.
    if (!bytes) {
        m_archive.reset(new Archive);
        logPrint(W16("extractArchive, no archive bytes."));
        return false;
    }
    auto own = std::make_unique<CMemoryArchiveBytes>(bytes, size);
    const bool opened = open(*own, expectedDigest, outputer);
    // The inner open replaces m_archive, so ownBytes can only be stored after it returns; a.bytes
    // points into it, so it must live as long as the Archive.
    m_archive->ownBytes = std::move(own);
    return opened;
}

bool CArchiveReader::open(const IArchiveBytes& bytes, const unsigned char* expectedDigest, IItemOutputer& outputer)
{
    // Replaced first, so that the previous archive is dropped and isOpen stays false on every
    // early return.
    m_archive.reset(new Archive);
    Archive& a = *m_archive;
    if (bytes.size() > 0xFFFFFFFFu) {
        logPrint(W16("extractArchive, the archive is over 4 GiB."));
        return false;
    }
    // The digest is checked before parsing, so damaged bytes never reach the header parser.
    if (expectedDigest) {
        unsigned char digest[kArchiveDigestSize];
        if (!computeArchiveDigest(bytes, digest)) {
            logPrint(W16("extractArchive, the archive cannot be read for its digest."));
            return false;
        }
        if (memcmp(digest, expectedDigest, kArchiveDigestSize) != 0) {
            logPrint(W16("extractArchive, the SHA-256 of the archive does not match its stored digest, the archive is damaged."));
            return false;
        }
    }
    a.bytes = &bytes;
    a.stream.vt.Read = bytesRead;
    a.stream.vt.Seek = bytesSeek;
    a.stream.bytes = &bytes;
    a.stream.position = 0;
    a.lookBuffer.resize(kLookBufferSize);
    LookToRead2_CreateVTable(&a.look, False);
    a.look.realStream = &a.stream.vt;
    a.look.buf = a.lookBuffer.data();
    a.look.bufSize = kLookBufferSize;
    // Resets the buffer positions; it must come after buf and bufSize are set.
    LookToRead2_INIT(&a.look);
    // Fills the CRC table used by SzArEx_Open and by CrcUpdate in CPieceWriter, so it must run
    // before either.
    CrcGenerateTable();

    const SRes result = SzArEx_Open(&a.db, &a.look.vt, &kHeap, &kHeap);
    if (result != SZ_OK) {
        logPrint(W16("extractArchive, SzArEx_Open fail, error %d."), static_cast<int>(result));
        return false;
    }
    std::vector<UInt16> nameBuffer;
    // The first name the outputer rejects fails the whole open, before any coder is checked.
    for (UInt32 i = 0; i < a.db.NumFiles; ++i) {
        if (!outputer.checkName(itemName(a.db, i, &nameBuffer)))
            return false;
    }
    for (UInt32 f = 0; f < a.db.db.NumFolders; ++f) {
        String16 what;
        if (!CFolderDecoder::isSupported(a.db, f, &what)) {
            logPrint(W16("extractArchive, solid block %u uses %ls, which this installer cannot decode."), f, what.c_str());
            return false;
        }
    }
    a.opened = true;
    return true;
}

bool CArchiveReader::isOpen() const
{
    return m_archive && m_archive->opened;
}

const CSzArEx& CArchiveReader::db() const
{
    return m_archive->db;
}

uint64_t CArchiveReader::unpackedSize(const std::function<bool(const String16& name)>& counts) const
{
    if (!isOpen())
        return 0;
    const CSzArEx& db = m_archive->db;
    std::vector<UInt16> nameBuffer;
    uint64_t total = 0;
    for (UInt32 i = 0; i < db.NumFiles; ++i) {
        if (SzArEx_IsDir(&db, i))
            continue;
        // Without counts, every file counts; directories never do.
        if (!counts || counts(itemName(db, i, &nameBuffer)))
            total += SzArEx_GetFileSize(&db, i);
    }
    return total;
}

// Greedy balancing: with block sizes 10, 40, 30, 20 and 2 threads, the order is 40, 30, 20, 10.
// Block 1 goes to thread 0, block 2 to thread 1, block 3 to thread 1 (load 50), and block 0 to
// thread 0 (load 50), giving 0, 0, 1, 1.
std::vector<unsigned> CArchiveReader::assignBlocks(unsigned threads) const
{
    if (!isOpen())
        return {};
    const CSzArEx& db = m_archive->db;
    const UInt32 count = db.db.NumFolders;
    std::vector<unsigned> thread(count, 0);
    if (threads <= 1)
        return thread;
    std::vector<UInt32> order(count);
    for (UInt32 f = 0; f < count; ++f)
        order[f] = f;
    // The stable sort keeps equal-sized blocks in index order, and min_element picks the lowest
    // index among equal loads, so the same archive always gets the same assignment.
    std::stable_sort(order.begin(), order.end(), [&db](UInt32 a, UInt32 b) {
        return SzAr_GetFolderUnpackSize(&db.db, a) > SzAr_GetFolderUnpackSize(&db.db, b);
    });
    std::vector<UInt64> load(threads, 0);
    for (UInt32 f : order) {
        const unsigned lightest =
            static_cast<unsigned>(std::min_element(load.begin(), load.end()) - load.begin());
        thread[f] = lightest;
        load[lightest] += SzAr_GetFolderUnpackSize(&db.db, f);
    }
    return thread;
}

SRes CArchiveReader::decode(IChunkQueue& queue, IStopQuery* stopQuery,
                            const std::function<bool(UInt32 block)>& takes) const
{
    if (!isOpen())
        return SZ_ERROR_FAIL;
    const CSzArEx& db = m_archive->db;
    CFolderDecoder decoder;
    // Starting at kArchiveNoBlock makes the first item with data open the decoder.
    UInt32 folder = kArchiveNoBlock;
    ArchiveChunk* chunk = nullptr;
    SRes result = SZ_OK;
    for (UInt32 i = 0; i < db.NumFiles && result == SZ_OK; ++i) {
        const UInt32 itemFolder = db.FileToFolder[i];
        // Items of blocks that takes refuses are skipped entirely; another thread's decode emits
        // them.
        if (takes && !takes(itemFolder))
            continue;
        // Items without data keep left at 0 and still emit one empty piece marked last.
        UInt64 left = itemFolder == kArchiveNoBlock ? 0 : SzArEx_GetFileSize(&db, i);
        // The decoder is reopened only when the block changes, so a block's consecutive items are
        // read in sequence from one decoder.
        if (itemFolder != kArchiveNoBlock && itemFolder != folder) {
            folder = itemFolder;
            result = decoder.open(db, folder, *m_archive->bytes);
        }
        bool consumerStopped = false;
        while (result == SZ_OK) {
            // The chunk is kept across items, so the pieces of several small items can share one
            // chunk.
            if (!chunk && !(chunk = queue.next())) {
                consumerStopped = true;
                break;
            }
            const size_t room = chunk->capacity - chunk->used;
            // The count is capped by the room left in the chunk. A 700 KiB item starting in an
            // empty 512 KiB chunk yields a 512 KiB piece, a submit, and then a 188 KiB last piece
            // in the next chunk.
            const size_t count = static_cast<size_t>(left < room ? left : room);
            if (count > 0)
                result = decoder.read(chunk->data.get() + chunk->used, count);
            left -= count;
            // The block ends with its last item: the coders must end there too.
            if (result == SZ_OK && left == 0 && itemFolder != kArchiveNoBlock && decoder.remaining() == 0)
                result = decoder.finish();
            if (result != SZ_OK)
                break;
            chunk->pieces.push_back({i, static_cast<UInt32>(chunk->used), static_cast<UInt32>(count), left == 0});
            chunk->used += count;
            // A full chunk is submitted at once, and the next iteration asks the queue for a fresh
            // one.
            if (chunk->used == chunk->capacity) {
                queue.submit();
                chunk = nullptr;
            }
            if (left == 0)
                break;
        }
        if (result != SZ_OK) {
            std::vector<UInt16> nameBuffer;
            logPrint(W16("extractArchive, decoding %ls fails, error %d, the archive is damaged."),
                     itemName(db, i, &nameBuffer).c_str(), static_cast<int>(result));
        }
        // Stop requests are checked only between items, so an item's pieces are completed first.
        if (consumerStopped || (stopQuery && stopQuery->isStopRequested()))
            break;
    }
    // A partly filled chunk is handed over even after an error, so the writer still receives the
    // items decoded so far.
    if (chunk)
        queue.submit();
    return result;
}

// writesInPieces is read once, so one mode holds for the whole extraction.
CPieceWriter::CPieceWriter(const CSzArEx& db, IItemOutputer& outputer, IStopQuery* stopQuery)
    : m_db(db), m_outputer(outputer), m_stopQuery(stopQuery), m_inPieces(outputer.writesInPieces()),
      m_crc(CRC_INIT_VAL)
{
}

bool CPieceWriter::write(const ArchiveChunk& chunk)
{
    for (const ArchivePiece& piece : chunk.pieces) {
        if (!writePiece(chunk.data.get(), piece))
            return false;
    }
    return true;
}

bool CPieceWriter::writePiece(const Byte* chunkData, const ArchivePiece& piece)
{
    // An item begins with its first piece.
    if (!m_itemOpen && !beginItem(piece.item))
        return false;
    if (piece.size > 0) {
        const Byte* data = chunkData + piece.offset;
        // The CRC runs over every item, accepted or not, so a damaged block is caught even when
        // none of it is written.
        m_crc = CrcUpdate(m_crc, data, piece.size);
        if (m_fileBegun && !m_outputer.writeFile(data, piece.size)) {
            // endFile(false) lets the outputer remove the partial file. The item is closed here so
            // that finish does not end it a second time.
            m_outputer.endFile(false);
            m_itemOpen = m_fileBegun = false;
            m_result = SZ_ERROR_FAIL;
            return false;
        }
        // Data is collected in memory only for accepted files that the outputer takes whole.
        if (m_accepted && !m_inPieces)
            m_whole.insert(m_whole.end(), data, data + piece.size);
    }
    if (piece.last && !endItem())
        return false;
    return true;
}

void CPieceWriter::finish()
{
    // An item still open when the decoder stopped is incomplete.
    if (m_itemOpen && m_fileBegun)
        m_outputer.endFile(false);
    m_itemOpen = m_fileBegun = false;
}

bool CPieceWriter::beginItem(UInt32 index)
{
    // When the outputer cannot continue, writing stops before this item is begun.
    if (!m_outputer.canContinue())
        return false;
    m_item = index;
    m_name = itemName(m_db, index, &m_nameBuffer);
    m_isDir = SzArEx_IsDir(&m_db, index) != 0;
    m_crc = CRC_INIT_VAL;
    m_whole.clear();
    m_accepted = m_outputer.accept(m_name);
    if (m_accepted && !m_isDir && m_inPieces) {
        if (!m_outputer.beginFile(m_name, SzArEx_GetFileSize(&m_db, index))) {
            m_result = SZ_ERROR_FAIL;
            return false;
        }
        m_fileBegun = true;
    }
    m_itemOpen = true;
    return true;
}

bool CPieceWriter::endItem()
{
    m_itemOpen = false;
    // An item with no recorded CRC counts as intact; otherwise the finished CRC must equal the
    // recorded one.
    const bool intact = !SzBitWithVals_Check(&m_db.CRCs, m_item) || CRC_GET_DIGEST(m_crc) == m_db.CRCs.Vals[m_item];
    if (!intact)
        logPrint(W16("extractArchive, %ls does not match its CRC, the archive is damaged."), m_name.c_str());
    bool written = true;
    if (m_fileBegun) {
        written = m_outputer.endFile(intact);
        m_fileBegun = false;
    } else if (m_accepted && (m_isDir || (!m_inPieces && intact))) {
        written = m_outputer.output(m_name, m_isDir, m_isDir || m_whole.empty() ? nullptr : m_whole.data(),
                                    m_isDir ? 0 : m_whole.size());
    }
    if (!intact || !written) {
        // Damage takes precedence: an item that is both damaged and unwritten reports
        // SZ_ERROR_CRC.
        m_result = intact ? SZ_ERROR_FAIL : SZ_ERROR_CRC;
        return false;
    }
    ++m_handled;
    if (m_accepted)
        m_outputer.onProgress(static_cast<int>(m_handled - 1), static_cast<int>(m_db.NumFiles));
    // A stop request is honoured after each completed item.
    if (m_stopQuery && m_stopQuery->isStopRequested()) {
        m_result = SZ_ERROR_FAIL;
        return false;
    }
    return true;
}

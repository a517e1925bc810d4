#include "ArchiveExtractor.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "DiskOutputer.h"
#include "FolderDecoder.h"
#include "SetupLog.h"
#include "WorkerThread.h"

extern "C" {
#include "7z.h"
#include "7zCrc.h"
#include "Sha256.h"
}

namespace {

// An ISeekInStream over bytes in memory. A read past the end fails and reads nothing.
struct CMemoryInStream {
    ISeekInStream vt;
    const Byte* base;
    UInt32 total;
    UInt32 position;
};

SRes memoryRead(ISeekInStreamPtr pp, void* buffer, size_t* size)
{
    auto* p = Z7_CONTAINER_FROM_VTBL(pp, CMemoryInStream, vt);
    if (static_cast<UInt64>(p->position) + *size > p->total) {
        *size = 0;
        return SZ_ERROR_ARCHIVE;
    }
    memcpy(buffer, p->base + p->position, *size);
    p->position += static_cast<UInt32>(*size);
    return SZ_OK;
}

SRes memorySeek(ISeekInStreamPtr pp, Int64* offset, ESzSeek origin)
{
    auto* p = Z7_CONTAINER_FROM_VTBL(pp, CMemoryInStream, vt);
    Int64 position = 0;
    switch (origin) {
    case SZ_SEEK_SET: position = *offset; break;
    case SZ_SEEK_CUR: position = static_cast<Int64>(p->position) + *offset; break;
    case SZ_SEEK_END: position = static_cast<Int64>(p->total) + *offset; break;
    }
    // Clamp instead of wrapping: a position outside the bytes makes the next read fail.
    if (position < 0)
        position = 0;
    if (position > static_cast<Int64>(p->total))
        position = p->total;
    p->position = static_cast<UInt32>(position);
    *offset = position;
    return SZ_OK;
}

void* heapAlloc(ISzAllocPtr, size_t size)
{
    return size == 0 ? nullptr : malloc(size);
}

void heapFree(ISzAllocPtr, void* address)
{
    free(address);
}

const ISzAlloc kHeap = {heapAlloc, heapFree};
constexpr size_t kLookBufferSize = static_cast<size_t>(1) << 18;
constexpr UInt32 kNoFolder = 0xFFFFFFFFu;

// The decoded bytes travel to the writer in kChunkCount buffers of kChunkSize bytes: the decoder
// waits only when all of them wait to be written.
constexpr size_t kChunkSize = static_cast<size_t>(4) << 20;
constexpr unsigned kChunkCount = 4;

std::wstring itemName(const CSzArEx& db, UInt32 index, std::vector<UInt16>* buffer)
{
    const size_t length = SzArEx_GetFileNameUtf16(&db, index, nullptr);
    if (length > buffer->size())
        buffer->assign(length, 0);
    SzArEx_GetFileNameUtf16(&db, index, buffer->data());
    size_t chars = length;
    while (chars > 0 && (*buffer)[chars - 1] == 0)
        --chars;
    return std::wstring(reinterpret_cast<const wchar_t*>(buffer->data()), chars);
}

// A part of one item's data in a chunk; the item's last piece ends it (items without data have
// exactly one piece, of size 0).
struct Piece {
    UInt32 item;
    UInt32 offset;
    UInt32 size;
    bool last;
};

struct Chunk {
    std::unique_ptr<Byte[]> data;
    size_t used = 0;
    std::vector<Piece> pieces;
};

// Writes the decoded items through the outputer on a thread of its own, checking each file's CRC
// as it completes. The decoding thread fills chunks (next, submit) and finally closes the writer,
// which then writes what it was given and ends.
class CItemWriter final : public CWorkerThread {
public:
    CItemWriter(const CSzArEx& db, IItemOutputer& outputer, IStopQuery* stopQuery)
        : m_db(db), m_outputer(outputer), m_stopQuery(stopQuery), m_inPieces(outputer.writesInPieces())
    {
    }
    ~CItemWriter() override { close(); }

    bool begin()
    {
        for (Chunk& chunk : m_chunks) {
            chunk.data.reset(new (std::nothrow) Byte[kChunkSize]);
            if (!chunk.data)
                return false;
        }
        return start(0, false);
    }

    // The chunk to fill next, empty; null once the writer has stopped.
    Chunk* next()
    {
        AcquireSRWLockExclusive(&m_lock);
        while (m_waiting == kChunkCount && !m_stopped)
            SleepConditionVariableSRW(&m_freed, &m_lock, INFINITE, 0);
        Chunk* chunk = m_stopped ? nullptr : &m_chunks[m_head];
        ReleaseSRWLockExclusive(&m_lock);
        if (chunk) {
            chunk->used = 0;
            chunk->pieces.clear();
        }
        return chunk;
    }

    // Hands the chunk that next() gave over to the writer.
    void submit()
    {
        AcquireSRWLockExclusive(&m_lock);
        m_head = (m_head + 1) % kChunkCount;
        ++m_waiting;
        ReleaseSRWLockExclusive(&m_lock);
        WakeAllConditionVariable(&m_filled);
    }

    // No more chunks: waits until the writer has written those it was given.
    void close()
    {
        if (!hasThread())
            return;
        AcquireSRWLockExclusive(&m_lock);
        m_closed = true;
        ReleaseSRWLockExclusive(&m_lock);
        WakeAllConditionVariable(&m_filled);
        stop();
    }

    // After close(): SZ_OK, or why the writer stopped early.
    SRes result() const { return m_result; }

protected:
    void run() override
    {
        while (true) {
            AcquireSRWLockExclusive(&m_lock);
            while (m_waiting == 0 && !m_closed)
                SleepConditionVariableSRW(&m_filled, &m_lock, INFINITE, 0);
            Chunk* chunk = m_waiting > 0 ? &m_chunks[m_tail] : nullptr;
            ReleaseSRWLockExclusive(&m_lock);
            if (!chunk)
                break;
            const bool goOn = write(*chunk);
            AcquireSRWLockExclusive(&m_lock);
            m_tail = (m_tail + 1) % kChunkCount;
            --m_waiting;
            ReleaseSRWLockExclusive(&m_lock);
            WakeAllConditionVariable(&m_freed);
            if (!goOn)
                break;
        }
        // An item still open when the decoder stopped is incomplete.
        if (m_itemOpen && m_fileBegun)
            m_outputer.endFile(false);
        AcquireSRWLockExclusive(&m_lock);
        m_stopped = true;
        ReleaseSRWLockExclusive(&m_lock);
        WakeAllConditionVariable(&m_freed);
    }

private:
    bool write(const Chunk& chunk)
    {
        for (const Piece& piece : chunk.pieces) {
            if (!m_itemOpen && !beginItem(piece.item))
                return false;
            if (piece.size > 0) {
                const Byte* data = chunk.data.get() + piece.offset;
                m_crc = CrcUpdate(m_crc, data, piece.size);
                if (m_fileBegun && !m_outputer.writeFile(data, piece.size)) {
                    m_outputer.endFile(false);
                    m_itemOpen = m_fileBegun = false;
                    m_result = SZ_ERROR_FAIL;
                    return false;
                }
                if (m_accepted && !m_inPieces)
                    m_whole.insert(m_whole.end(), data, data + piece.size);
            }
            if (piece.last && !endItem())
                return false;
        }
        return true;
    }

    bool beginItem(UInt32 index)
    {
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

    bool endItem()
    {
        m_itemOpen = false;
        const bool intact = !SzBitWithVals_Check(&m_db.CRCs, m_item) || CRC_GET_DIGEST(m_crc) == m_db.CRCs.Vals[m_item];
        if (!intact)
            logPrint(L"extractArchive, %ls does not match its CRC, the archive is damaged.", m_name.c_str());
        bool written = true;
        if (m_fileBegun) {
            written = m_outputer.endFile(intact);
            m_fileBegun = false;
        } else if (m_accepted && (m_isDir || (!m_inPieces && intact))) {
            written = m_outputer.output(m_name, m_isDir, m_isDir || m_whole.empty() ? nullptr : m_whole.data(),
                                        m_isDir ? 0 : m_whole.size());
        }
        if (!intact || !written) {
            m_result = intact ? SZ_ERROR_FAIL : SZ_ERROR_CRC;
            return false;
        }
        if (m_accepted)
            m_outputer.onProgress(static_cast<int>(m_item), static_cast<int>(m_db.NumFiles));
        if (m_stopQuery && m_stopQuery->isStopRequested()) {
            m_result = SZ_ERROR_FAIL;
            return false;
        }
        return true;
    }

    const CSzArEx& m_db;
    IItemOutputer& m_outputer;
    IStopQuery* m_stopQuery;
    const bool m_inPieces;

    SRWLOCK m_lock = SRWLOCK_INIT;
    CONDITION_VARIABLE m_filled = CONDITION_VARIABLE_INIT;  // a chunk waits to be written, or closed
    CONDITION_VARIABLE m_freed = CONDITION_VARIABLE_INIT;   // a chunk was written, or the writer stopped
    Chunk m_chunks[kChunkCount];
    unsigned m_head = 0;     // the chunk the decoder fills
    unsigned m_tail = 0;     // the chunk the writer writes
    unsigned m_waiting = 0;  // chunks handed over and not yet written
    bool m_closed = false;
    bool m_stopped = false;

    // The writer thread's own state.
    SRes m_result = SZ_OK;
    UInt32 m_item = 0;
    std::wstring m_name;
    std::vector<UInt16> m_nameBuffer;
    bool m_isDir = false;
    bool m_accepted = false;
    bool m_itemOpen = false;
    bool m_fileBegun = false;
    UInt32 m_crc = CRC_INIT_VAL;
    std::vector<Byte> m_whole;  // the current file, for outputers that take files whole
};

// Takes every item and writes nothing: a decoding pass that only checks the archive.
class CCheckingOutputer final : public IItemOutputer {
public:
    bool accept(const std::wstring&) override { return true; }
    bool output(const std::wstring&, bool, const unsigned char*, size_t) override { return true; }
    bool canContinue() override { return true; }
    void onProgress(int, int) override {}
    bool checkName(const std::wstring&) override { return true; }
    bool writesInPieces() const override { return true; }
    bool beginFile(const std::wstring&, uint64_t) override { return true; }
    bool writeFile(const unsigned char*, size_t) override { return true; }
    bool endFile(bool) override { return true; }
};

} // namespace

struct CArchiveExtractor::Archive {
    CSzArEx db;
    std::vector<Byte> lookBuffer;
    CLookToRead2 look;
    CMemoryInStream stream;
    const Byte* bytes = nullptr;
    size_t size = 0;
    bool opened = false;

    Archive() { SzArEx_Init(&db); }
    ~Archive() { SzArEx_Free(&db, &kHeap); }
};

CArchiveExtractor::CArchiveExtractor() = default;
CArchiveExtractor::~CArchiveExtractor() = default;

void computeArchiveDigest(const unsigned char* bytes, size_t size, unsigned char digest[kArchiveDigestSize])
{
    static const bool prepared = (Sha256Prepare(), true);
    (void)prepared;
    CSha256 sha;
    Sha256_Init(&sha);
    Sha256_Update(&sha, bytes, size);
    Sha256_Final(&sha, digest);
}

bool CArchiveExtractor::open(const unsigned char* bytes, size_t size, const unsigned char* expectedDigest,
                             IItemOutputer& outputer)
{
    m_archive.reset(new Archive);
    Archive& a = *m_archive;
    if (!bytes || size > 0xFFFFFFFFu) {
        logPrint(L"extractArchive, no archive bytes or an archive over 4 GiB.");
        return false;
    }
    if (expectedDigest) {
        unsigned char digest[kArchiveDigestSize];
        computeArchiveDigest(bytes, size, digest);
        if (memcmp(digest, expectedDigest, kArchiveDigestSize) != 0) {
            logPrint(L"extractArchive, the SHA-256 of the archive does not match its stored digest, the archive is damaged.");
            return false;
        }
    }
    a.bytes = bytes;
    a.size = size;
    a.stream.vt.Read = memoryRead;
    a.stream.vt.Seek = memorySeek;
    a.stream.base = bytes;
    a.stream.total = static_cast<UInt32>(size);
    a.stream.position = 0;
    a.lookBuffer.resize(kLookBufferSize);
    LookToRead2_CreateVTable(&a.look, False);
    a.look.realStream = &a.stream.vt;
    a.look.buf = a.lookBuffer.data();
    a.look.bufSize = kLookBufferSize;
    LookToRead2_INIT(&a.look);
    CrcGenerateTable();

    const SRes result = SzArEx_Open(&a.db, &a.look.vt, &kHeap, &kHeap);
    if (result != SZ_OK) {
        logPrint(L"extractArchive, SzArEx_Open fail, error %d.", static_cast<int>(result));
        return false;
    }
    std::vector<UInt16> nameBuffer;
    for (UInt32 i = 0; i < a.db.NumFiles; ++i) {
        if (!outputer.checkName(itemName(a.db, i, &nameBuffer)))
            return false;
    }
    for (UInt32 f = 0; f < a.db.db.NumFolders; ++f) {
        std::wstring what;
        if (!CFolderDecoder::isSupported(a.db, f, &what)) {
            logPrint(L"extractArchive, solid block %u uses %ls, which this installer cannot decode.", f, what.c_str());
            return false;
        }
    }
    a.opened = true;
    return true;
}

uint64_t CArchiveExtractor::unpackedSize(const std::function<bool(const std::wstring& name)>& counts) const
{
    if (!m_archive || !m_archive->opened)
        return 0;
    const CSzArEx& db = m_archive->db;
    std::vector<UInt16> nameBuffer;
    uint64_t total = 0;
    for (UInt32 i = 0; i < db.NumFiles; ++i) {
        if (SzArEx_IsDir(&db, i))
            continue;
        if (!counts || counts(itemName(db, i, &nameBuffer)))
            total += SzArEx_GetFileSize(&db, i);
    }
    return total;
}

bool CArchiveExtractor::extract(IItemOutputer& outputer, IStopQuery* stopQuery)
{
    if (!m_archive || !m_archive->opened)
        return false;
    const CSzArEx& db = m_archive->db;
    CItemWriter writer(db, outputer, stopQuery);
    if (!writer.begin()) {
        logPrint(L"extractArchive, the writer thread or its buffers cannot be made, last error is %d.",
                 static_cast<int>(GetLastError()));
        return false;
    }

    CFolderDecoder decoder;
    UInt32 folder = kNoFolder;
    Chunk* chunk = nullptr;
    bool writerStopped = false;
    SRes result = SZ_OK;
    for (UInt32 i = 0; i < db.NumFiles && result == SZ_OK; ++i) {
        const UInt32 itemFolder = db.FileToFolder[i];
        UInt64 left = itemFolder == kNoFolder ? 0 : SzArEx_GetFileSize(&db, i);
        if (itemFolder != kNoFolder && itemFolder != folder) {
            folder = itemFolder;
            result = decoder.open(db, folder, m_archive->bytes, m_archive->size);
        }
        while (result == SZ_OK) {
            if (!chunk && !(chunk = writer.next())) {
                writerStopped = true;
                break;
            }
            const size_t count = static_cast<size_t>(left < kChunkSize - chunk->used ? left : kChunkSize - chunk->used);
            if (count > 0)
                result = decoder.read(chunk->data.get() + chunk->used, count);
            left -= count;
            // The block ends with its last item: the coders must end there too.
            if (result == SZ_OK && left == 0 && itemFolder != kNoFolder && decoder.remaining() == 0)
                result = decoder.finish();
            if (result != SZ_OK)
                break;
            chunk->pieces.push_back({i, static_cast<UInt32>(chunk->used), static_cast<UInt32>(count), left == 0});
            chunk->used += count;
            if (chunk->used == kChunkSize) {
                writer.submit();
                chunk = nullptr;
            }
            if (left == 0)
                break;
        }
        if (result != SZ_OK) {
            std::vector<UInt16> nameBuffer;
            logPrint(L"extractArchive, decoding %ls fails, error %d, the archive is damaged.",
                     itemName(db, i, &nameBuffer).c_str(), static_cast<int>(result));
        }
        if (writerStopped || (stopQuery && stopQuery->isStopRequested()))
            break;
    }
    if (chunk)
        writer.submit();
    writer.close();
    return result == SZ_OK && writer.result() == SZ_OK;
}

bool extractArchive(const unsigned char* bytes, size_t size, const unsigned char* expectedDigest,
                    IItemOutputer& outputer, IStopQuery* stopQuery)
{
    CArchiveExtractor extractor;
    return extractor.open(bytes, size, expectedDigest, outputer) && extractor.extract(outputer, stopQuery);
}

bool extractArchive(const unsigned char* bytes, size_t size, IItemOutputer& outputer, IStopQuery* stopQuery)
{
    CArchiveExtractor extractor;
    if (!extractor.open(bytes, size, nullptr, outputer))
        return false;
    CCheckingOutputer check;
    return extractor.extract(check, nullptr) && extractor.extract(outputer, stopQuery);
}

bool extractArchive(const unsigned char* bytes, size_t size, const unsigned char* expectedDigest,
                    const std::wstring& installPath, ISetupControlSink* sink, IStopQuery* stopQuery)
{
    CDiskOutputer outputer(installPath, sink, stopQuery);
    return extractArchive(bytes, size, expectedDigest, outputer, stopQuery);
}

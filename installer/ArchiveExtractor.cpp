#include "ArchiveExtractor.h"

#include <windows.h>

#include <memory>
#include <new>
#include <vector>

#include "DiskOutputer.h"
#include "SetupLog.h"
#include "WorkerThread.h"

namespace {

// Writes the decoded items through a CPieceWriter on a thread of its own. Each decoding thread
// fills the chunks of its own ring (queue(ring): next, submit) and closes the ring when it ends; the
// writer takes the chunks of one ring in order and moves to the ring with the most chunks waiting
// whenever an item has ended, so that no decoder waits long for room while another's item is
// written. It ends once every ring is closed and written, or at the first failure: when a decoder
// fails, the item being written is finished, then what the failed decoder handed over (up to its
// damaged item, which ends as damaged) is written and nothing more.
class CItemWriter final : public CWorkerThread {
public:
    CItemWriter(const CSzArEx& db, IItemOutputer& outputer, IStopQuery* stopQuery, unsigned rings)
        : m_pieces(db, outputer, stopQuery), m_rings(rings)
    {
        for (unsigned r = 0; r < rings; ++r)
            m_rings[r].queue.init(this, r);
    }
    ~CItemWriter() override { close(); }

    bool begin()
    {
        for (Ring& ring : m_rings) {
            for (ArchiveChunk& chunk : ring.chunks) {
                chunk.data.reset(new (std::nothrow) Byte[kChunkSize]);
                if (!chunk.data)
                    return false;
                chunk.capacity = kChunkSize;
            }
        }
        return start(0, false);
    }

    IChunkQueue& queue(unsigned ring) { return m_rings[ring].queue; }

    // The ring's decoder has ended; failed when it ended on an error, which stops the writer.
    void closeRing(unsigned ring, bool failed)
    {
        AcquireSRWLockExclusive(&m_lock);
        m_rings[ring].closed = true;
        if (failed && m_failedRing == kNoRing)
            m_failedRing = ring;
        ReleaseSRWLockExclusive(&m_lock);
        WakeAllConditionVariable(&m_filled);
    }

    // Every decoder has ended: waits until the writer has written what it was given.
    void close()
    {
        if (!hasThread())
            return;
        for (unsigned r = 0; r < m_rings.size(); ++r)
            closeRing(r, false);
        stop();
    }

    // Whether the writer has stopped: the decoders then stop too.
    bool stopped()
    {
        AcquireSRWLockExclusive(&m_lock);
        const bool stopped = m_stopped;
        ReleaseSRWLockExclusive(&m_lock);
        return stopped;
    }

    // After close(): SZ_OK, or why the writer stopped early.
    SRes result() const { return m_pieces.result(); }

protected:
    void run() override
    {
        unsigned current = kNoRing;  // the ring whose item is open
        while (true) {
            AcquireSRWLockExclusive(&m_lock);
            const unsigned r = nextRing(current);
            ReleaseSRWLockExclusive(&m_lock);
            if (r == kNoRing)
                break;
            Ring& ring = m_rings[r];
            const ArchiveChunk& chunk = ring.chunks[ring.tail];
            bool goOn = true;
            while (goOn && ring.piece < chunk.pieces.size()) {
                const ArchivePiece& piece = chunk.pieces[ring.piece++];
                goOn = m_pieces.writePiece(chunk.data.get(), piece);
                if (piece.last)
                    break;
            }
            current = m_pieces.itemOpen() ? r : kNoRing;
            if (ring.piece == chunk.pieces.size()) {
                AcquireSRWLockExclusive(&m_lock);
                ring.tail = (ring.tail + 1) % kChunkCount;
                ring.piece = 0;
                --ring.waiting;
                ReleaseSRWLockExclusive(&m_lock);
                WakeAllConditionVariable(&m_freed);
            }
            if (!goOn)
                break;
        }
        m_pieces.finish();
        AcquireSRWLockExclusive(&m_lock);
        m_stopped = true;
        ReleaseSRWLockExclusive(&m_lock);
        WakeAllConditionVariable(&m_freed);
    }

private:
    static constexpr unsigned kNoRing = ~0u;

    class RingQueue final : public IChunkQueue {
    public:
        void init(CItemWriter* writer, unsigned ring)
        {
            m_writer = writer;
            m_ring = ring;
        }
        ArchiveChunk* next() override { return m_writer->next(m_ring); }
        void submit() override { m_writer->submit(m_ring); }

    private:
        CItemWriter* m_writer = nullptr;
        unsigned m_ring = 0;
    };

    struct Ring {
        ArchiveChunk chunks[kChunkCount];
        RingQueue queue;
        unsigned head = 0;     // the chunk the decoder fills
        unsigned tail = 0;     // the chunk the writer writes
        unsigned waiting = 0;  // chunks handed over and not yet written
        size_t piece = 0;      // the writer's next piece in the tail chunk
        bool closed = false;
    };

    ArchiveChunk* next(unsigned r)
    {
        Ring& ring = m_rings[r];
        AcquireSRWLockExclusive(&m_lock);
        while (ring.waiting == kChunkCount && !m_stopped)
            SleepConditionVariableSRW(&m_freed, &m_lock, INFINITE, 0);
        ArchiveChunk* chunk = m_stopped ? nullptr : &ring.chunks[ring.head];
        ReleaseSRWLockExclusive(&m_lock);
        if (chunk) {
            chunk->used = 0;
            chunk->pieces.clear();
        }
        return chunk;
    }

    void submit(unsigned r)
    {
        Ring& ring = m_rings[r];
        AcquireSRWLockExclusive(&m_lock);
        ring.head = (ring.head + 1) % kChunkCount;
        ++ring.waiting;
        ReleaseSRWLockExclusive(&m_lock);
        WakeAllConditionVariable(&m_filled);
    }

    // Under the lock: the ring to write from next, waiting until one has a chunk. While an item is
    // open only its own ring will do; a ring that closes in the middle of an item ends the writing
    // (kNoRing), as does the end of every ring. Once a decoder has failed, only its ring is left.
    unsigned nextRing(unsigned current)
    {
        while (true) {
            if (current == kNoRing && m_failedRing != kNoRing)
                return m_rings[m_failedRing].waiting > 0 ? m_failedRing : kNoRing;
            if (current != kNoRing) {
                if (m_rings[current].waiting > 0)
                    return current;
                if (m_rings[current].closed)
                    return kNoRing;
            } else {
                unsigned fullest = kNoRing;
                bool allClosed = true;
                for (unsigned r = 0; r < m_rings.size(); ++r) {
                    const Ring& ring = m_rings[r];
                    if (ring.waiting > 0 && (fullest == kNoRing || ring.waiting > m_rings[fullest].waiting))
                        fullest = r;
                    allClosed = allClosed && ring.closed && ring.waiting == 0;
                }
                if (fullest != kNoRing || allClosed)
                    return fullest;
            }
            SleepConditionVariableSRW(&m_filled, &m_lock, INFINITE, 0);
        }
    }

    CPieceWriter m_pieces;  // used by the writer thread only
    std::vector<Ring> m_rings;

    SRWLOCK m_lock = SRWLOCK_INIT;
    CONDITION_VARIABLE m_filled = CONDITION_VARIABLE_INIT;  // a chunk waits to be written, or a ring closed
    CONDITION_VARIABLE m_freed = CONDITION_VARIABLE_INIT;   // a chunk was written, or the writer stopped
    unsigned m_failedRing = kNoRing;  // the ring of the first decoder that failed
    bool m_stopped = false;
};

// Stops a decoder on the caller's stop request and once the writer has stopped.
class CDecodeStop final : public IStopQuery {
public:
    CDecodeStop(CItemWriter& writer, IStopQuery* outer) : m_writer(writer), m_outer(outer) {}
    bool isStopRequested() override { return (m_outer && m_outer->isStopRequested()) || m_writer.stopped(); }

private:
    CItemWriter& m_writer;
    IStopQuery* m_outer;
};

// Decodes the solid blocks given to one ring on a thread of its own.
class CBlockDecoder final : public CWorkerThread {
public:
    CBlockDecoder(const CArchiveReader& reader, CItemWriter& writer, IStopQuery* stopQuery,
                  const std::vector<unsigned>& blockThreads, unsigned ring)
        : m_reader(reader), m_writer(writer), m_stop(writer, stopQuery), m_blockThreads(blockThreads), m_ring(ring)
    {
    }
    ~CBlockDecoder() override { stop(); }

    // Decodes the ring's blocks (and, on ring 0, the items without data), then closes the ring.
    SRes decode()
    {
        const SRes result = m_reader.decode(m_writer.queue(m_ring), &m_stop, [this](UInt32 block) {
            return block == kArchiveNoBlock ? m_ring == 0 : m_blockThreads[block] == m_ring;
        });
        m_writer.closeRing(m_ring, result != SZ_OK);
        return result;
    }
    SRes result() const { return m_result; }

protected:
    void run() override { m_result = decode(); }

private:
    const CArchiveReader& m_reader;
    CItemWriter& m_writer;
    CDecodeStop m_stop;
    const std::vector<unsigned>& m_blockThreads;
    const unsigned m_ring;
    SRes m_result = SZ_OK;
};

// The logical processors of the installer's processor group (GetActiveProcessorCount would count
// every group, but is not there before Windows 7).
unsigned logicalProcessors()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<unsigned>(info.dwNumberOfProcessors) : 1;
}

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

// Takes every name as it is: the size of an archive is read before anyone chose a folder for it.
class CNameTaker final : public IItemOutputer {
public:
    bool accept(const std::wstring&) override { return false; }
    bool output(const std::wstring&, bool, const unsigned char*, size_t) override { return false; }
    bool canContinue() override { return false; }
    void onProgress(int, int) override {}
    bool checkName(const std::wstring&) override { return true; }
};

} // namespace

CArchiveExtractor::CArchiveExtractor() = default;
CArchiveExtractor::~CArchiveExtractor() = default;

bool CArchiveExtractor::open(const unsigned char* bytes, size_t size, const unsigned char* expectedDigest,
                             IItemOutputer& outputer)
{
    return m_reader.open(bytes, size, expectedDigest, outputer);
}

bool CArchiveExtractor::open(const IArchiveBytes& bytes, const unsigned char* expectedDigest, IItemOutputer& outputer)
{
    return m_reader.open(bytes, expectedDigest, outputer);
}

uint64_t CArchiveExtractor::unpackedSize(const std::function<bool(const std::wstring& name)>& counts) const
{
    return m_reader.unpackedSize(counts);
}

bool CArchiveExtractor::unpackedSizeOf(const unsigned char* bytes, size_t size, uint64_t* total)
{
    return unpackedSizeOf(CMemoryArchiveBytes(bytes, size), total);
}

bool CArchiveExtractor::unpackedSizeOf(const IArchiveBytes& bytes, uint64_t* total)
{
    CNameTaker names;
    CArchiveExtractor archive;
    if (!archive.open(bytes, nullptr, names))
        return false;
    *total = archive.unpackedSize();
    return true;
}

bool CArchiveExtractor::extract(IItemOutputer& outputer, IStopQuery* stopQuery)
{
    if (!m_reader.isOpen())
        return false;
    const CSzArEx& db = m_reader.db();
    const unsigned threads = decodeThreadCount(db.db.NumFolders, logicalProcessors());
    CItemWriter writer(db, outputer, stopQuery, threads);
    if (!writer.begin()) {
        logPrint(L"extractArchive, the writer thread or its buffers cannot be made, last error is %d.",
                 static_cast<int>(GetLastError()));
        return false;
    }
    if (threads == 1) {
        const SRes result = m_reader.decode(writer.queue(0), stopQuery);
        writer.close();
        return result == SZ_OK && writer.result() == SZ_OK;
    }

    logPrint(L"extractArchive, decoding %u solid blocks on %u threads.", static_cast<unsigned>(db.db.NumFolders),
             threads);
    const std::vector<unsigned> blockThreads = m_reader.assignBlocks(threads);
    std::vector<std::unique_ptr<CBlockDecoder>> decoders;
    for (unsigned ring = 0; ring < threads; ++ring)
        decoders.emplace_back(new CBlockDecoder(m_reader, writer, stopQuery, blockThreads, ring));
    bool started = true;
    for (unsigned ring = 1; ring < threads; ++ring) {
        if (!decoders[ring]->start(ring, false)) {
            // Its blocks go undecoded: the run fails after the others have stopped.
            logPrint(L"extractArchive, a decoding thread cannot be made, last error is %d.",
                     static_cast<int>(GetLastError()));
            writer.closeRing(ring, true);
            started = false;
        }
    }
    SRes result = decoders[0]->decode();
    for (unsigned ring = 1; ring < threads; ++ring) {
        decoders[ring]->wait();
        if (result == SZ_OK)
            result = decoders[ring]->result();
    }
    writer.close();
    return started && result == SZ_OK && writer.result() == SZ_OK;
}

bool extractArchive(const unsigned char* bytes, size_t size, const unsigned char* expectedDigest,
                    IItemOutputer& outputer, IStopQuery* stopQuery)
{
    CArchiveExtractor extractor;
    return extractor.open(bytes, size, expectedDigest, outputer) && extractor.extract(outputer, stopQuery);
}

bool extractArchive(const IArchiveBytes& bytes, const unsigned char* expectedDigest, IItemOutputer& outputer,
                    IStopQuery* stopQuery)
{
    CArchiveExtractor extractor;
    return extractor.open(bytes, expectedDigest, outputer) && extractor.extract(outputer, stopQuery);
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

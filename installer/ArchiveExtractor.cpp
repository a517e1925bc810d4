#include "ArchiveExtractor.h"

#include <windows.h>

#include <new>

#include "DiskOutputer.h"
#include "SetupLog.h"
#include "WorkerThread.h"

namespace {

// Writes the decoded items through a CPieceWriter on a thread of its own. The decoding thread fills
// chunks (next, submit) and finally closes the writer, which then writes what it was given and ends.
class CItemWriter final : public CWorkerThread, public IChunkQueue {
public:
    CItemWriter(const CSzArEx& db, IItemOutputer& outputer, IStopQuery* stopQuery) : m_pieces(db, outputer, stopQuery)
    {
    }
    ~CItemWriter() override { close(); }

    bool begin()
    {
        for (ArchiveChunk& chunk : m_chunks) {
            chunk.data.reset(new (std::nothrow) Byte[kChunkSize]);
            if (!chunk.data)
                return false;
            chunk.capacity = kChunkSize;
        }
        return start(0, false);
    }

    ArchiveChunk* next() override
    {
        AcquireSRWLockExclusive(&m_lock);
        while (m_waiting == kChunkCount && !m_stopped)
            SleepConditionVariableSRW(&m_freed, &m_lock, INFINITE, 0);
        ArchiveChunk* chunk = m_stopped ? nullptr : &m_chunks[m_head];
        ReleaseSRWLockExclusive(&m_lock);
        if (chunk) {
            chunk->used = 0;
            chunk->pieces.clear();
        }
        return chunk;
    }

    void submit() override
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
    SRes result() const { return m_pieces.result(); }

protected:
    void run() override
    {
        while (true) {
            AcquireSRWLockExclusive(&m_lock);
            while (m_waiting == 0 && !m_closed)
                SleepConditionVariableSRW(&m_filled, &m_lock, INFINITE, 0);
            ArchiveChunk* chunk = m_waiting > 0 ? &m_chunks[m_tail] : nullptr;
            ReleaseSRWLockExclusive(&m_lock);
            if (!chunk)
                break;
            const bool goOn = m_pieces.write(*chunk);
            AcquireSRWLockExclusive(&m_lock);
            m_tail = (m_tail + 1) % kChunkCount;
            --m_waiting;
            ReleaseSRWLockExclusive(&m_lock);
            WakeAllConditionVariable(&m_freed);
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
    CPieceWriter m_pieces;  // used by the writer thread only

    SRWLOCK m_lock = SRWLOCK_INIT;
    CONDITION_VARIABLE m_filled = CONDITION_VARIABLE_INIT;  // a chunk waits to be written, or closed
    CONDITION_VARIABLE m_freed = CONDITION_VARIABLE_INIT;   // a chunk was written, or the writer stopped
    ArchiveChunk m_chunks[kChunkCount];
    unsigned m_head = 0;     // the chunk the decoder fills
    unsigned m_tail = 0;     // the chunk the writer writes
    unsigned m_waiting = 0;  // chunks handed over and not yet written
    bool m_closed = false;
    bool m_stopped = false;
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

uint64_t CArchiveExtractor::unpackedSize(const std::function<bool(const std::wstring& name)>& counts) const
{
    return m_reader.unpackedSize(counts);
}

bool CArchiveExtractor::unpackedSizeOf(const unsigned char* bytes, size_t size, uint64_t* total)
{
    CNameTaker names;
    CArchiveExtractor archive;
    if (!archive.open(bytes, size, nullptr, names))
        return false;
    *total = archive.unpackedSize();
    return true;
}

bool CArchiveExtractor::extract(IItemOutputer& outputer, IStopQuery* stopQuery)
{
    if (!m_reader.isOpen())
        return false;
    CItemWriter writer(m_reader.db(), outputer, stopQuery);
    if (!writer.begin()) {
        logPrint(L"extractArchive, the writer thread or its buffers cannot be made, last error is %d.",
                 static_cast<int>(GetLastError()));
        return false;
    }
    const SRes result = m_reader.decode(writer, stopQuery);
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

// The streaming decode of a whole archive as the installer's extraction runs it (read in place or a
// window at a time): every solid block
// decoded incrementally, cut into items by their recorded sizes, each file's CRC checked, through
// the same chunks and piece writer as on Windows (there a writer thread takes the chunks; here
// each chunk is written as it is handed over). The items go to a sink in memory. A run that
// succeeds must have written every file with exactly its recorded size, each item once, in order.

#include <cstring>
#include <vector>

#include "ArchiveReader.h"
#include "FuzzSupport.h"
#include "ItemTargets.h"

namespace {

// Archives whose header records more than this are skipped: their decoding is no different, only
// slower than a fuzzing run can wait for.
constexpr uint64_t kMaxUnpacked = 8ull << 20;

class CMemorySink final : public IItemOutputer {
public:
    explicit CMemorySink(bool inPieces)
        : m_inPieces(inPieces),
          m_targets(W16("C:\\Zorvi\\"), W16("C:\\Data\\setup\\x\\"), W16("C:\\Temp\\"), W16("C:\\Data\\hzh\\"))
    {
    }

    struct Item {
        String16 name;
        bool isDir = false;
        uint64_t declared = 0;  // as beginFile was told
        uint64_t written = 0;
        bool ended = false;
        bool intact = false;
    };

    bool accept(const String16&) override { return true; }
    bool output(const String16& name, bool isDir, const unsigned char* data, size_t size) override
    {
        fuzzCheck(isDir || size == 0 || data != nullptr, "a whole file comes with its bytes");
        fuzzCheck(!isDir || size == 0, "a folder has no bytes");
        consume(data, size);
        Item item;
        item.name = name;
        item.isDir = isDir;
        item.written = size;
        item.ended = item.intact = true;
        m_items.push_back(item);
        return true;
    }
    bool canContinue() override { return true; }
    void onProgress(int index, int total) override
    {
        fuzzCheck(index >= 0 && index < total, "progress names an item of the archive");
    }
    bool checkName(const String16& name) override { return m_targets.checkName(name); }
    bool writesInPieces() const override { return m_inPieces; }
    bool beginFile(const String16& name, uint64_t size) override
    {
        fuzzCheck(m_items.empty() || m_items.back().ended, "a file begins after the one before it ended");
        Item item;
        item.name = name;
        item.declared = size;
        m_items.push_back(item);
        return true;
    }
    bool writeFile(const unsigned char* data, size_t size) override
    {
        fuzzCheck(!m_items.empty() && !m_items.back().ended, "pieces come between beginFile and endFile");
        consume(data, size);
        m_items.back().written += size;
        fuzzCheck(m_items.back().written <= m_items.back().declared, "a file gets no more than its size");
        return true;
    }
    bool endFile(bool intact) override
    {
        fuzzCheck(!m_items.empty() && !m_items.back().ended, "endFile ends a begun file");
        m_items.back().ended = true;
        m_items.back().intact = intact;
        return true;
    }

    const std::vector<Item>& items() const { return m_items; }

private:
    // Reads every byte handed over, so that the sanitizer sees a piece that is not all there.
    void consume(const unsigned char* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            m_sum += data[i];
    }

    bool m_inPieces;
    CItemTargets m_targets;
    std::vector<Item> m_items;
    unsigned m_sum = 0;
};

// Each chunk is written as soon as the decoder hands it over.
class CDirectQueue final : public IChunkQueue {
public:
    CDirectQueue(ArchiveChunk& chunk, CPieceWriter& writer) : m_chunk(chunk), m_writer(writer) {}
    ArchiveChunk* next() override
    {
        if (m_stopped)
            return nullptr;
        m_chunk.used = 0;
        m_chunk.pieces.clear();
        return &m_chunk;
    }
    void submit() override
    {
        if (!m_writer.write(m_chunk))
            m_stopped = true;
    }

private:
    ArchiveChunk& m_chunk;
    CPieceWriter& m_writer;
    bool m_stopped = false;
};

// The archive read a window at a time, as the installer reads its own file; every read must stay
// inside the archive.
class CWindowedBytes final : public IArchiveBytes {
public:
    CWindowedBytes(const unsigned char* bytes, size_t size, size_t window)
        : m_bytes(bytes), m_size(size), m_window(window)
    {
    }
    uint64_t size() const override { return m_size; }
    bool read(uint64_t offset, unsigned char* dest, size_t size) const override
    {
        fuzzCheck(offset <= m_size && size <= m_size - offset, "reads stay inside the archive");
        memcpy(dest, m_bytes + offset, size);
        return true;
    }
    size_t readWindow() const override { return m_window; }

private:
    const unsigned char* m_bytes;
    size_t m_size;
    size_t m_window;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Small chunks of a size that varies with the input, so that items and chunks end in every
    // way against each other (the extraction's own are kChunkSize bytes).
    static ArchiveChunk chunk = [] {
        ArchiveChunk c;
        c.data.reset(new Byte[kChunkSize]);
        return c;
    }();
    chunk.capacity = 1 + size % 8191;
    // Outputers that take pieces (the disk writer) and outputers that take files whole.
    CMemorySink sink(size % 2 == 0);
    // A third of the inputs are read in windows of a size that varies with the input, the rest in
    // place.
    const CMemoryArchiveBytes inPlace(data, size);
    const CWindowedBytes windowed(data, size, 1 + size % 4093);
    const IArchiveBytes& bytes = size % 3 == 0 ? static_cast<const IArchiveBytes&>(windowed) : inPlace;
    CArchiveReader reader;
    if (!reader.open(bytes, nullptr, sink))
        return 0;
    const CSzArEx& db = reader.db();
    // The size the installer asks the drive for is the true sum, never one that wrapped around.
    unsigned __int128 sum = 0;
    for (UInt32 i = 0; i < db.NumFiles; ++i)
        if (!SzArEx_IsDir(&db, i))
            sum += SzArEx_GetFileSize(&db, i);
    fuzzCheck(sum == reader.unpackedSize(), "the unpacked size is the sum of the recorded sizes");
    if (reader.unpackedSize() > kMaxUnpacked)
        return 0;
    CPieceWriter writer(db, sink, nullptr);
    CDirectQueue queue(chunk, writer);
    const SRes decoded = reader.decode(queue, nullptr);
    writer.finish();
    for (const CMemorySink::Item& item : sink.items())
        fuzzCheck(item.ended, "every begun file is ended");
    if (decoded != SZ_OK || writer.result() != SZ_OK)
        return 0;
    // Success: every item was handed over once, in order, with exactly its recorded size.
    fuzzCheck(sink.items().size() == db.NumFiles, "a successful run hands over every item");
    std::vector<UInt16> name;
    for (UInt32 i = 0; i < db.NumFiles; ++i) {
        const CMemorySink::Item& item = sink.items()[i];
        const size_t length = SzArEx_GetFileNameUtf16(&db, i, nullptr);
        name.assign(length, 0);
        SzArEx_GetFileNameUtf16(&db, i, name.data());
        fuzzCheck(item.name == String16(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(item.name.size())),
                  "items come in archive order");
        fuzzCheck(item.intact, "a successful run has no damaged file");
        const bool isDir = SzArEx_IsDir(&db, i) != 0;
        if (isDir)
            continue;
        const uint64_t recorded = SzArEx_GetFileSize(&db, i);
        fuzzCheck(item.written == recorded, "a file gets exactly its recorded size");
        fuzzCheck(!sink.writesInPieces() || item.declared == recorded, "beginFile is told the recorded size");
    }
    return 0;
}

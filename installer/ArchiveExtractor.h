#pragma once
// Extraction of a 7z archive held in memory (the installer's own resource), item by item, through an
// IItemOutputer that decides where each item goes. The archive bytes are read in place, never
// copied. Each solid block is decoded incrementally and cut into its items by their recorded sizes;
// the decoded bytes travel in buffers of a few MiB to a writer thread, so that writing overlaps
// decoding and the memory held stays bounded whatever the size of the archive.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ISetupControlSink;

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
    virtual bool accept(const std::wstring& name) = 0;
    virtual bool output(const std::wstring& name, bool isDir, const unsigned char* data, size_t size) = 0;
    virtual bool canContinue() = 0;
    virtual void onProgress(int index, int total) = 0;
    // Every item name, before anything is written; false rejects the whole archive.
    virtual bool checkName(const std::wstring& name) = 0;

    // Whether files come in pieces, in order: beginFile, writeFile for each piece, endFile. An
    // outputer that does not take pieces gets each file whole through output(), collected in memory.
    virtual bool writesInPieces() const { return false; }
    virtual bool beginFile(const std::wstring&, uint64_t) { return false; }
    virtual bool writeFile(const unsigned char*, size_t) { return false; }
    // intact is false when the file's data turned out damaged or its decoding failed: the outputer
    // then removes what it wrote of it.
    virtual bool endFile(bool) { return false; }

protected:
    ~IItemOutputer() = default;
};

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
    // Hands every item of the opened archive to the outputer, in order, with progress after each,
    // checking each file's CRC as it completes. Stops after the current item on a stop request or
    // when canContinue() is false. True when every item was handled; on a damaged item (logged with
    // its name), a failed output or a stop request it returns false and items written before stay.
    bool extract(IItemOutputer& outputer, IStopQuery* stopQuery);
    // The sum of the unpacked sizes, as the opened archive's header records them, of the files
    // whose names counts accepts (all when it is empty); nothing is decoded. 0 before open().
    uint64_t unpackedSize(const std::function<bool(const std::wstring& name)>& counts = nullptr) const;

    struct Archive;

private:
    std::unique_ptr<Archive> m_archive;
};

void computeArchiveDigest(const unsigned char* bytes, size_t size, unsigned char digest[kArchiveDigestSize]);

// Opens and extracts. Without an expected digest the whole archive is first decoded once without
// output, so that a damaged archive hands over no file at all.
bool extractArchive(const unsigned char* bytes, size_t size, IItemOutputer& outputer, IStopQuery* stopQuery);
bool extractArchive(const unsigned char* bytes, size_t size, const unsigned char* expectedDigest,
                    IItemOutputer& outputer, IStopQuery* stopQuery);

// The same with a CDiskOutputer over installPath reporting progress to sink (which may be null).
bool extractArchive(const unsigned char* bytes, size_t size, const unsigned char* expectedDigest,
                    const std::wstring& installPath, ISetupControlSink* sink, IStopQuery* stopQuery);

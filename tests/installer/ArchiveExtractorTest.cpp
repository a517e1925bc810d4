/*
 * Tests the installer's archive extraction and its disk outputer on Windows. Sample archives from
 * the test fixtures are extracted through extractArchive or CArchiveExtractor, either into
 * recording outputers that keep what they are handed or onto a temporary folder, and the results
 * are compared with the packed tree. RecordingOutputer takes items whole and records name checks
 * and progress. PieceRecorder takes files in pieces through beginFile, writeFile and endFile, and
 * records how each file ended. Digests are computed over the same bytes that are extracted, so a
 * case that changes only the bytes or only the digest must fail before any item; WindowedBytes
 * serves an archive through IArchiveBytes with reads that can be made to fail past an offset.
 */
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <tuple>

#include "ArchiveExtractor.h"
#include "DiskOutputer.h"
#include "InstallerFixtures.h"
#include "Paths.h"

namespace {

// Remembers what the extraction hands over, writes nothing.
class RecordingOutputer final : public IItemOutputer {
public:
    // One entry per output call, in the order the calls come.
    struct Item {
        std::wstring name;
        bool isDir;
        std::string data;
    };
    std::vector<Item> items;
    std::vector<std::pair<int, int>> progress;
    std::vector<std::wstring> checked;
    // checkName refuses exactly the name equal to this one and takes every other.
    std::wstring rejectName;

    bool accept(const std::wstring&) override { return true; }
    bool output(const std::wstring& name, bool isDir, const unsigned char* data, size_t size) override
    {
        // A folder or an empty file may come with null data, so the string is then built from zero
        // bytes instead of reading through the pointer.
        items.push_back({name, isDir, std::string(reinterpret_cast<const char*>(data), data ? size : 0)});
        return true;
    }
    bool canContinue() override { return true; }
    void onProgress(int index, int total) override { progress.emplace_back(index, total); }
    bool checkName(const std::wstring& name) override
    {
        checked.push_back(name);
        return name != rejectName;
    }
};

// Asks for a stop at every query; StopRequestEndsAfterTheCurrentItem expects one item to be handed
// over even so.
class StopAfterFirst final : public IStopQuery {
public:
    bool isStopRequested() override { return true; }
};

std::string payloadBytes()
{
    return test::readFile(test::payloadArchive());
}

// Extracts without a digest; a null stop means nothing can ask the run to stop.
bool extract(const std::string& bytes, IItemOutputer& outputer, IStopQuery* stop = nullptr)
{
    return extractArchive(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), outputer, stop);
}

TEST(ArchiveExtractor, EveryItemIsHandedOverWithProgress)
{
    const std::string bytes = payloadBytes();
    ASSERT_FALSE(bytes.empty());
    RecordingOutputer out;
    ASSERT_TRUE(extract(bytes, out));
    ASSERT_GT(out.items.size(), 5u);
    // Each item's name went through checkName, so there are as many checks as items.
    EXPECT_EQ(out.checked.size(), out.items.size()) << "every name is checked first";
    ASSERT_EQ(out.progress.size(), out.items.size());
    // Progress indices run in order from zero, and each call names the item count as its total,
    // e.g. with 6 items the pairs are (0,6) through (5,6).
    for (size_t i = 0; i < out.progress.size(); ++i) {
        EXPECT_EQ(out.progress[i].first, static_cast<int>(i));
        EXPECT_EQ(out.progress[i].second, static_cast<int>(out.items.size()));
    }
    bool sawRoot = false;
    bool sawLauncher = false;
    for (const auto& item : out.items) {
        // Archive names use forward slashes, and the root must arrive as a folder, not as a file
        // of that name.
        if (item.name == L"InstallDir")
            sawRoot = item.isDir;
        if (item.name == L"InstallDir/Launcher.xml") {
            sawLauncher = true;
            const std::wstring tree = test::payloadTree();
            // With no unpacked tree at hand, only the presence of Launcher.xml is checked, not its
            // bytes.
            if (!tree.empty()) {
                EXPECT_EQ(item.data, test::readFile(tree + L"InstallDir\\Launcher.xml"));
            }
        }
    }
    EXPECT_TRUE(sawRoot);
    EXPECT_TRUE(sawLauncher);
}

TEST(ArchiveExtractor, EmptyArchiveSucceedsWithoutProgress)
{
    RecordingOutputer out;
    EXPECT_TRUE(extract(test::emptyArchive(), out));
    EXPECT_TRUE(out.items.empty());
    EXPECT_TRUE(out.progress.empty());
}

TEST(ArchiveExtractor, DamagedArchivesFailWithoutWritingFiles)
{
    const std::string bytes = payloadBytes();
    ASSERT_GT(bytes.size(), 1000u);
    std::string corrupted = bytes;
    corrupted[bytes.size() / 3] ^= 0x5A;  // inside the packed stream
    // Cut short, wrong or altered archives: 31 bytes is one short of the 32-byte 7z start header,
    // and dropping only the last byte must be caught as well.
    const std::pair<const char*, std::string> cases[] = {
        {"nothing", ""},
        {"signature only", bytes.substr(0, 31)},
        {"first half", bytes.substr(0, bytes.size() / 2)},
        {"last byte missing", bytes.substr(0, bytes.size() - 1)},
        {"corrupted packed byte", corrupted},
        {"not an archive", std::string(4096, 'x')},
    };
    for (const auto& [name, archive] : cases) {
        SCOPED_TRACE(name);
        RecordingOutputer out;
        EXPECT_FALSE(extract(archive, out));
        // Folders may have been handed over before the damage was found, but no file may be.
        for (const auto& item : out.items)
            EXPECT_TRUE(item.isDir) << "no file of a damaged archive is handed over";
    }
}

// The space an installation needs comes from the header alone: the files' recorded sizes, which
// the extraction then hands over byte for byte; an archive whose header does not read gives none.
TEST(ArchiveExtractor, UnpackedSizeIsTheSumOfTheFilesFromTheHeader)
{
    const std::string bytes = payloadBytes();
    ASSERT_FALSE(bytes.empty());
    RecordingOutputer out;
    ASSERT_TRUE(extract(bytes, out));
    uint64_t extracted = 0;
    for (const auto& item : out.items)
        extracted += item.data.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    uint64_t total = 0;
    // unpackedSizeOf reads only the header, yet it must equal the bytes the extraction handed
    // over, with folders counting zero.
    ASSERT_TRUE(CArchiveExtractor::unpackedSizeOf(data, bytes.size(), &total));
    EXPECT_EQ(total, extracted);
    EXPECT_GT(total, bytes.size()) << "the sample payload packs smaller than it unpacks";

    const std::string none = test::emptyArchive();
    // Starting at 7 shows that the empty archive writes 0 and that a damaged one leaves the value
    // as it was.
    uint64_t empty = 7;
    ASSERT_TRUE(CArchiveExtractor::unpackedSizeOf(reinterpret_cast<const unsigned char*>(none.data()), none.size(), &empty));
    EXPECT_EQ(empty, 0u);
    for (const std::string& damaged : {bytes.substr(0, 31), bytes.substr(0, bytes.size() - 1), std::string(4096, 'x')}) {
        uint64_t untouched = 7;
        EXPECT_FALSE(CArchiveExtractor::unpackedSizeOf(reinterpret_cast<const unsigned char*>(damaged.data()),
                                                       damaged.size(), &untouched));
        EXPECT_EQ(untouched, 7u);
    }
}

TEST(ArchiveExtractor, PpmdArchiveReadsToTheEndOfTheBytes)
{
    // The decoder asks for more than is left at the end of the packed stream and must get the rest.
    const std::string bytes = test::testArchive(L"ppmd.7z");
    ASSERT_FALSE(bytes.empty());
    RecordingOutputer out;
    ASSERT_TRUE(extract(bytes, out));
    std::string notes;
    for (int i = 1; i <= 400; ++i)
        notes += "line " + std::to_string(i) + " of the release notes of the client\n";
    bool sawNotes = false;
    for (const auto& item : out.items) {
        if (item.name == L"InstallDir/8.7.0.1/notes.txt") {
            sawNotes = true;
            EXPECT_EQ(item.data, notes);
        }
    }
    EXPECT_TRUE(sawNotes);
}

TEST(ArchiveExtractor, RejectedNameStopsBeforeTheFirstItem)
{
    RecordingOutputer out;
    // Launcher.xml is not the first item, yet nothing is handed over, so every name is checked
    // before the first item.
    out.rejectName = L"InstallDir/Launcher.xml";
    EXPECT_FALSE(extract(payloadBytes(), out));
    EXPECT_TRUE(out.items.empty());
}

TEST(ArchiveExtractor, StopRequestEndsAfterTheCurrentItem)
{
    RecordingOutputer out;
    StopAfterFirst stop;
    EXPECT_FALSE(extract(payloadBytes(), out, &stop));
    EXPECT_EQ(out.items.size(), 1u);
}

// Records files as the disk outputer gets them: in pieces, and whether each ended intact.
class PieceRecorder final : public IItemOutputer {
public:
    struct File {
        std::wstring name;
        // How many writeFile calls the file took.
        size_t pieces = 0;
        std::string data;
        int ended = -1;  // -1 open, 0 damaged, 1 intact
    };
    std::vector<File> files;
    std::vector<std::wstring> begun;  // every beginFile, the refused one too
    std::wstring refuse;  // beginFile fails for this item, as for a file that cannot be created

    bool accept(const std::wstring&) override { return true; }
    bool output(const std::wstring&, bool, const unsigned char*, size_t) override { return true; }
    bool canContinue() override { return true; }
    void onProgress(int, int) override {}
    bool checkName(const std::wstring&) override { return true; }
    bool writesInPieces() const override { return true; }
    bool beginFile(const std::wstring& name, uint64_t) override
    {
        begun.push_back(name);
        if (name == refuse)
            return false;
        files.push_back({name});
        return true;
    }
    bool writeFile(const unsigned char* data, size_t size) override
    {
        // Appends to the last file begun, as the pieces of a file come between its beginFile and
        // its endFile.
        files.back().pieces++;
        files.back().data.append(reinterpret_cast<const char*>(data), size);
        return true;
    }
    bool endFile(bool intact) override
    {
        files.back().ended = intact ? 1 : 0;
        // A damaged end is reported as a failure, as the disk outputer would report it.
        return intact;
    }
};

// The digest of exactly these bytes, so the extraction's comparison passes unless a test alters
// the bytes or the digest.
std::array<unsigned char, kArchiveDigestSize> digestOf(const std::string& bytes)
{
    std::array<unsigned char, kArchiveDigestSize> digest;
    computeArchiveDigest(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
    return digest;
}

bool extractWithDigest(const std::string& bytes, IItemOutputer& outputer)
{
    return extractArchive(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digestOf(bytes).data(),
                          outputer, nullptr);
}

// Packed by 7zz with the settings a release engineer may choose (scripts/make-test-archives); the
// payload packer's archives come in 2 (its default), 4 and 1 solid blocks.
const wchar_t* const kOtherSettings[] = {L"lzma2",      L"bcj-lzma",   L"blocks",       L"lzma2-blocks",
                                         L"copy",       L"ppmd",       L"delta-lzma",   L"arm64-lzma",
                                         L"bcj2-lzma",  L"bcj2-blocks4", L"bcj2-one-block"};

TEST(ArchiveExtractor, ArchivesOfOtherSettingsExtractByteIdentically)
{
    const std::wstring tree = test::settingsArchives() + L"tree\\";
    for (const wchar_t* name : kOtherSettings) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        const std::string bytes = test::readFile(test::settingsArchives() + name + L".7z");
        ASSERT_FALSE(bytes.empty());
        // Each archive goes to its own temporary folder on disk through the overload that takes an
        // install path.
        test::TempFolder install(L"set");
        EXPECT_TRUE(extractArchive(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                   digestOf(bytes).data(), install.path(), nullptr, nullptr));
        test::expectTreeInstalled(tree, install.path());
        EXPECT_TRUE(test::folderExists(install / L"8.7.0.1\\emptydir"));
        // The AppData root lands below getSetupCacheFolder of the install folder, as
        // MapsRootFoldersAsTable shows.
        EXPECT_TRUE(test::folderExists(getSetupCacheFolder(install.path()) + L"cache"));
        test::removeCacheFolders(install.path());
    }
}

TEST(ArchiveExtractor, FileLargerThanTheBuffersComesInPieces)
{
    const std::string bytes = test::readFile(test::settingsArchives() + L"bcj2-lzma.7z");
    PieceRecorder out;
    ASSERT_TRUE(extractWithDigest(bytes, out));
    const std::string big = test::readFile(test::settingsArchives() + L"tree\\InstallDir\\big.log");
    bool seen = false;
    for (const auto& file : out.files) {
        EXPECT_EQ(file.ended, 1) << testing::PrintToString(file.name);
        if (file.name == L"InstallDir/big.log") {
            seen = true;
            // big.log is larger than the buffers, so it must arrive in more than one writeFile.
            EXPECT_GT(file.pieces, 1u);
            EXPECT_TRUE(file.data == big);
        }
    }
    EXPECT_TRUE(seen);
}

TEST(ArchiveExtractor, DigestOrCoderProblemsFailBeforeAnyItem)
{
    const std::string payload = payloadBytes();
    const std::string unknown = test::readFile(test::settingsArchives() + L"unknown-coder.7z");
    ASSERT_FALSE(unknown.empty());
    auto otherDigest = digestOf(payload);
    // Flips the lowest bit of a single digest byte, leaving the archive unchanged.
    otherDigest[31] ^= 1;
    // The last field is the expected result; in a failing case not even progress may be reported.
    const std::tuple<const char*, std::string, std::array<unsigned char, kArchiveDigestSize>, bool> cases[] = {
        {"digest of the archive", payload, digestOf(payload), true},
        {"one bit of the digest differs", payload, otherDigest, false},
        {"one byte of the archive differs", test::damagedLate(payload), digestOf(payload), false},
        {"a coder the decoder does not know", unknown, digestOf(unknown), false},
    };
    for (const auto& [name, archive, digest, ok] : cases) {
        SCOPED_TRACE(name);
        RecordingOutputer out;
        EXPECT_EQ(extractArchive(reinterpret_cast<const unsigned char*>(archive.data()), archive.size(), digest.data(),
                                 out, nullptr),
                  ok);
        if (!ok) {
            EXPECT_TRUE(out.items.empty());
            EXPECT_TRUE(out.progress.empty());
        }
    }
}

TEST(ArchiveExtractor, DamageFoundWhileDecodingEndsAtTheDamagedFile)
{
    for (const wchar_t* name : kOtherSettings) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        // The digest is computed after the damage, so it passes and the fault can only be found
        // while decoding.
        const std::string damaged = test::damagedLate(test::readFile(test::settingsArchives() + name + L".7z"));
        PieceRecorder out;
        EXPECT_FALSE(extractWithDigest(damaged, out));
        ASSERT_FALSE(out.files.empty());
        // Only the last file begun ends damaged; every file before it must have ended intact.
        EXPECT_EQ(out.files.back().ended, 0) << "the damaged file ends as damaged";
        for (size_t i = 0; i + 1 < out.files.size(); ++i)
            EXPECT_EQ(out.files[i].ended, 1) << "files before it are intact";
    }
}

TEST(ArchiveExtractor, FileThatCannotBeWrittenEndsTheExtractionThere)
{
    // Blocks decoded at once hand their files over in turn, so "after" is in the order they come.
    const std::string bytes = test::readFile(test::settingsArchives() + L"blocks.7z");
    PieceRecorder all;
    ASSERT_TRUE(extractWithDigest(bytes, all));
    ASSERT_GT(all.files.size(), 4u);
    // Refuses the first file, a middle one and the last one, counted in the order the full run
    // handed them over.
    for (size_t at : {size_t(0), all.files.size() / 2, all.files.size() - 1}) {
        PieceRecorder out;
        out.refuse = all.files[at].name;
        SCOPED_TRACE(testing::PrintToString(out.refuse));
        EXPECT_FALSE(extractWithDigest(bytes, out));
        ASSERT_FALSE(out.begun.empty());
        EXPECT_EQ(out.begun.back(), out.refuse) << "no file after the refused one is begun";
        for (const auto& file : out.files)
            EXPECT_EQ(file.ended, 1) << testing::PrintToString(file.name);
    }
}

TEST(ArchiveExtractor, DecodingThreadsAreOnePerBlockAndNeverMoreThanTheProcessors)
{
    // blocks, logical processors, threads
    const UInt32 cases[][3] = {{0, 2, 1}, {1, 8, 1}, {2, 1, 1}, {2, 2, 2}, {4, 2, 2},
                               {3, 4, 3}, {64, 64, kMaxDecodeThreads}, {5, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(decodeThreadCount(c[0], c[1]), c[2]) << c[0] << " blocks, " << c[1] << " processors";

    // The four-block archive on this machine: every file of each block in the block's own order.
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const std::string bytes = test::readFile(test::settingsArchives() + L"bcj2-blocks4.7z");
    PieceRecorder out;
    ASSERT_TRUE(extractWithDigest(bytes, out));
    const unsigned threads = decodeThreadCount(4, info.dwNumberOfProcessors);
    // On a machine with one processor the decoding runs on one thread, and the log line is not
    // looked for.
    if (threads > 1) {
        const std::wstring line = L"decoding 4 solid blocks on " + std::to_wstring(threads) + L" threads.";
        EXPECT_NE(test::setupLogText().find(line), std::wstring::npos) << testing::PrintToString(line);
    }
    PieceRecorder one;
    ASSERT_TRUE(extractWithDigest(test::readFile(test::settingsArchives() + L"bcj2-one-block.7z"), one));
    ASSERT_EQ(out.files.size(), one.files.size());
    // Files are matched by name against the one-block archive, since blocks decoded at once may
    // finish in either order.
    for (const auto& file : one.files) {
        const auto same = std::find_if(out.files.begin(), out.files.end(),
                                       [&file](const PieceRecorder::File& f) { return f.name == file.name; });
        ASSERT_NE(same, out.files.end()) << testing::PrintToString(file.name);
        EXPECT_EQ(same->ended, 1);
        EXPECT_TRUE(same->data == file.data) << testing::PrintToString(file.name);
    }
}

// An archive that is not in memory: read a window at a time, as the installer reads its own file.
class WindowedBytes final : public IArchiveBytes {
public:
    WindowedBytes(const std::string& bytes, size_t window) : m_bytes(bytes), m_window(window) {}
    uint64_t size() const override { return m_bytes.size(); }
    // Raises largestRead to size only while size is larger; a failed compare_exchange reloads
    // largest, so a larger value stored by another thread is never lowered.
    bool read(uint64_t offset, unsigned char* dest, size_t size) const override
    {
        // Several decoding threads read at once.
        size_t largest = largestRead.load();
        while (size > largest && !largestRead.compare_exchange_weak(largest, size)) {
        }
        // A read fails when it reaches past failFrom or past the end of the bytes; an offset
        // exactly at failFrom with size zero still passes.
        if (offset + size > failFrom || offset + size > m_bytes.size())
            return false;
        memcpy(dest, m_bytes.data() + offset, size);
        return true;
    }
    size_t readWindow() const override { return m_window; }

    uint64_t failFrom = UINT64_MAX;  // reads reaching past this offset fail
    // Atomic and mutable because read is const and is called from several decoding threads.
    mutable std::atomic<size_t> largestRead{0};

private:
    // Held by reference, so the string must outlive the object.
    const std::string& m_bytes;
    size_t m_window;
};

TEST(ArchiveExtractor, ArchiveReadInWindowsExtractsAsFromMemory)
{
    // Windows of one byte and of an odd size split every coder's input at every kind of place.
    std::vector<std::pair<std::wstring, size_t>> cases = {{test::binFolder() + L"test-archives\\ppmd.7z", 1},
                                                          {test::binFolder() + L"test-archives\\client.7z", 1}};
    for (const wchar_t* name : kOtherSettings)
        cases.emplace_back(test::settingsArchives() + name + L".7z", 4093);
    for (const auto& [path, window] : cases) {
        SCOPED_TRACE(testing::PrintToString(path));
        const std::string bytes = test::readFile(path);
        ASSERT_FALSE(bytes.empty());
        PieceRecorder inMemory;
        ASSERT_TRUE(extractWithDigest(bytes, inMemory));
        WindowedBytes windowed(bytes, window);
        PieceRecorder out;
        ASSERT_TRUE(extractArchive(windowed, digestOf(bytes).data(), out, nullptr));
        // The largest single read may not exceed the window or 1 << 18 (262144 bytes), whichever
        // is larger.
        EXPECT_LE(windowed.largestRead, std::max<size_t>(window, 1 << 18)) << "the header is read through the look buffer";
        // The blocks of several decoding threads come in either order.
        std::map<std::wstring, std::string> expected;
        for (const auto& file : inMemory.files)
            expected[file.name] = file.data;
        ASSERT_EQ(out.files.size(), expected.size());
        for (const auto& file : out.files) {
            EXPECT_EQ(file.ended, 1);
            EXPECT_TRUE(expected.count(file.name) && expected[file.name] == file.data) << testing::PrintToString(file.name);
        }
    }
}

TEST(ArchiveExtractor, ArchiveThatCannotBeReadFailsWithNoPartialFileIntact)
{
    const std::string bytes = test::readFile(test::settingsArchives() + L"bcj2-blocks4.7z");
    ASSERT_FALSE(bytes.empty());
    {
        SCOPED_TRACE("for the digest: nothing is handed over");
        WindowedBytes windowed(bytes, 4096);
        // The digest is taken over the whole archive before any item, so a read failing at the
        // middle stops the run with nothing begun.
        windowed.failFrom = bytes.size() / 2;
        PieceRecorder out;
        EXPECT_FALSE(extractArchive(windowed, digestOf(bytes).data(), out, nullptr));
        EXPECT_TRUE(out.begun.empty());
        EXPECT_NE(test::setupLogText().find(L"cannot be read for its digest"), std::wstring::npos);
    }
    {
        SCOPED_TRACE("while decoding: the run fails, and no file is intact that is not whole");
        PieceRecorder all;
        ASSERT_TRUE(extractWithDigest(bytes, all));
        WindowedBytes windowed(bytes, 4096);
        CArchiveExtractor extractor;
        PieceRecorder out;
        // open reads with no limit; failFrom is set only afterwards, so the failure comes while
        // decoding and not while checking the digest.
        ASSERT_TRUE(extractor.open(windowed, digestOf(bytes).data(), out));
        windowed.failFrom = bytes.size() / 2;
        EXPECT_FALSE(extractor.extract(out, nullptr));
        ASSERT_FALSE(out.files.empty());
        EXPECT_LT(out.files.size(), all.files.size());
        // Files that ended damaged or never ended are skipped; each one that ended intact must
        // match its bytes from the full run.
        for (const auto& file : out.files) {
            if (file.ended != 1)
                continue;
            const auto whole = std::find_if(all.files.begin(), all.files.end(),
                                            [&file](const PieceRecorder::File& f) { return f.name == file.name; });
            ASSERT_NE(whole, all.files.end());
            EXPECT_TRUE(whole->data == file.data) << testing::PrintToString(file.name);
        }
    }
}

TEST(DiskOutputer, ItemNamesAsTable)
{
    // Both separators are taken. Refused are empty names, absolute names, doubled or trailing
    // separators, "." and ".." components, drives, stream colons, control characters, a trailing
    // dot or blank, device names (superscript digits too, and one used as a folder) and "?". COM0
    // and CONSOLE are not device names.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"InstallDir", true},
        {L"InstallDir/8.7.0.1/x.dll", true},
        {L"AppData\\config\\settings.ini", true},
        {L"Zorvi\u7cbe\u5f69.txt", true},
        {L"a.b.c", true},
        {L"", false},
        {L"/InstallDir/x", false},
        {L"\\x", false},
        {L"InstallDir//x", false},
        {L"InstallDir/", false},
        {L"InstallDir/./x", false},
        {L"InstallDir/../x", false},
        {L"InstallDir\\..\\..\\x", false},
        {L"..", false},
        {L"C:/Windows/x.dll", false},
        {L"InstallDir/x.txt:stream", false},
        {L"InstallDir/a\tb", false},
        {L"InstallDir/x.", false},
        {L"InstallDir/x ", false},
        {L"InstallDir/CON", false},
        {L"InstallDir/con.txt", false},
        {L"HZH/Lpt9/x", false},
        {L"InstallDir/COM1 .txt", false},  // Windows drops the blanks before the extension
        {L"InstallDir/LPT1 .txt", false},
        {L"InstallDir/NUL .txt", false},
        {L"InstallDir/CONIN$", false},
        {L"InstallDir/CONOUT$", false},
        {L"InstallDir/con .log", false},
        {L"InstallDir/COM\u00B9.txt", false},
        {L"InstallDir/lpt\u00B3", false},
        {L"InstallDir/NUL/x.txt", false},
        {L"InstallDir/COM0", true},
        {L"InstallDir/CONSOLE.txt", true},
        {L"InstallDir/a?b", false},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(CDiskOutputer::isSafeItemName(name), safe) << testing::PrintToString(std::wstring(name));
}

TEST(DiskOutputer, MapsRootFoldersAsTable)
{
    const std::wstring install = L"D:\\Zorvi\\";
    CDiskOutputer out(install, nullptr, nullptr);
    // The AppData and TEMP targets come from this machine, so the expected paths follow its
    // settings.
    wchar_t appData[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE);
    wchar_t temp[MAX_PATH] = {};
    GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH);
    const std::pair<const wchar_t*, std::wstring> cases[] = {
        {L"InstallDir/8.7.0.1/x.dll", L"D:\\Zorvi\\8.7.0.1\\x.dll"},
        {L"Other/y.txt", L"D:\\Zorvi\\y.txt"},
        {L"loose.txt", L"D:\\Zorvi\\loose.txt"},
        {L"AppData/config/a.ini", getSetupCacheFolder(install) + L"config\\a.ini"},
        {L"TEMP/t.bin", std::wstring(temp) + L"\\t.bin"},
        {L"HZH/p/q", std::wstring(appData) + L"\\tenvale\\zorvi\\business\\zorvipip\\p\\q"},
        {L"installdir/z", L"D:\\Zorvi\\z"},  // root names compare exactly: another first component
    };
    for (const auto& [name, target] : cases) {
        std::wstring mapped;
        EXPECT_TRUE(out.mapItemPath(name, &mapped)) << testing::PrintToString(std::wstring(name));
        EXPECT_EQ(mapped, target);
    }
    // A bare root with nothing below it has no target.
    for (const wchar_t* root : {L"InstallDir", L"AppData", L"TEMP", L"HZH"}) {
        std::wstring mapped;
        EXPECT_FALSE(out.mapItemPath(root, &mapped)) << testing::PrintToString(std::wstring(root));
    }
    // With 300 units, the name is too long for the limit set by MAX_PATH (260).
    EXPECT_FALSE(out.checkName(L"InstallDir/" + std::wstring(300, L'x'))) << "too long for its target";
    test::removeCacheFolders(install);
}

TEST(DiskOutputer, FileHeldOpenIsMovedAsideAndWrittenAfresh)
{
    test::TempFolder install(L"out");
    const std::wstring target = install / L"8.7.0.1\\held.dll";
    CreateDirectoryW((install / L"8.7.0.1").c_str(), nullptr);
    ASSERT_TRUE(test::writeFile(target, "running program"));
    ASSERT_TRUE(test::writeFile(target + L".old", "older copy"));
    // Like a running program's image: readable and movable, not writable.
    UniqueFileHandle held(CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);

    CDiskOutputer out(install.path(), nullptr, nullptr);
    const std::string data = "new contents";
    EXPECT_TRUE(out.output(L"InstallDir/8.7.0.1/held.dll", false, reinterpret_cast<const unsigned char*>(data.data()),
                           data.size()));
    // The handle is closed before the file is read back; the held image was moved to .old and
    // replaced the older copy there.
    held.reset();
    EXPECT_EQ(test::readFile(target), data);
    EXPECT_EQ(test::readFile(target + L".old"), "running program") << "the older .old file is replaced";
    test::removeCacheFolders(install.path());
}

TEST(DiskOutputer, FileThatCannotBeMovedFailsAfterFiveTries)
{
    test::TempFolder install(L"out");
    const std::wstring target = install / L"locked.dll";
    ASSERT_TRUE(test::writeFile(target, "locked"));
    // Opened without FILE_SHARE_DELETE, so the file can be neither moved nor written; output
    // fails, and the file keeps its contents.
    UniqueFileHandle held(CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    CDiskOutputer out(install.path(), nullptr, nullptr);
    EXPECT_FALSE(out.output(L"InstallDir/locked.dll", false, reinterpret_cast<const unsigned char*>("x"), 1));
    held.reset();
    EXPECT_EQ(test::readFile(target), "locked");
    test::removeCacheFolders(install.path());
}

} // namespace

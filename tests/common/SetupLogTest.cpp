/*
 * Tests CSetupLog, a UTF-16 log that writes timestamped lines into a folder it creates, and the
 * shared logPrint and logSetFileName helpers. A file gets the byte-order mark once; an existing
 * file is either appended to or emptied and restarted, depending on its size. The tests cover the
 * line format and its length cap, a folder that cannot be made yet, and several threads or two
 * logs writing to one file. They also cover switching to a file the caller names and the lock
 * deadline that keeps a hung writer from blocking the rest.
 */
#include <windows.h>

#include <cstdio>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SetupLog.h"
#include "TestSupport.h"

namespace {

// The UTF-16 little-endian byte-order mark; file contents are compared against it as raw bytes.
const std::string kBom = "\xFF\xFE";

std::string utf16Bytes(const std::wstring& text)
{
    // Two bytes per wchar_t, as on Windows, giving the same bytes the log writes for this text.
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

TEST(SetupLog, FirstRunCreatesFolderAndWritesMarkThenLine)
{
    test::TempFolder temp(L"log");
    const std::wstring folder = temp / L"a\\b\\setup\\";
    // Constructing the log is enough to make the folder and all its parents; the file name is set
    // afterwards.
    CSetupLog log(folder);
    EXPECT_TRUE(test::folderExists(folder)) << "the folder is made with its parents";
    log.setFileName(L"setupV2.log");
    log.write(L"first");

    const std::string bytes = test::readFile(folder + L"setupV2.log");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), kBom);
    const std::wstring text = test::readUtf16File(folder + L"setupV2.log");
    // 21 characters for the bracketed timestamp, 6 for " first" and 2 for CR LF make 29, and the
    // "]" sits at index 20.
    ASSERT_EQ(text.size(), 29u) << "[yyyy-mm-dd hh:mm:ss] first\\r\\n";
    EXPECT_EQ(text[0], L'[');
    EXPECT_EQ(text.substr(20), L"] first\r\n");
}

TEST(SetupLog, LaterRunAppendsWithoutSecondMark)
{
    test::TempFolder temp(L"log");
    {
        CSetupLog first(temp.path());
        first.write(L"run one");
    }
    {
        CSetupLog second(temp.path());
        second.write(L"run two");
    }
    const std::string bytes = test::readFile(temp / L"setupV2.log");
    EXPECT_EQ(bytes.substr(0, 2), kBom);
    // No second mark after the first two bytes: the second run appended instead of starting a new
    // file.
    EXPECT_EQ(bytes.find(kBom, 2), std::string::npos);
    const std::wstring text = test::readUtf16File(temp / L"setupV2.log");
    EXPECT_NE(text.find(L"] run one\r\n["), std::wstring::npos);
    EXPECT_NE(text.find(L"] run two\r\n"), std::wstring::npos);
}

TEST(SetupLog, SizeDecidesBetweenAppendAndRestart)
{
    struct Case {
        size_t existingSize;
        bool appended;
    };
    // An empty file is restarted with the mark. Files of 2 bytes, just the mark, and of 1048576
    // bytes are appended to. A file of 1048577 bytes is restarted.
    const Case cases[] = {{0, false}, {2, true}, {1048576, true}, {1048577, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "existing size " << c.existingSize);
        test::TempFolder temp(L"log");
        std::string existing(c.existingSize, 'x');
        // Every file of two bytes or more starts with the mark, so it is the size that decides.
        if (c.existingSize >= 2)
            existing.replace(0, 2, kBom);
        ASSERT_TRUE(test::writeFile(temp / L"setupV2.log", existing));

        CSetupLog log(temp.path());
        log.write(L"entry");
        const std::string bytes = test::readFile(temp / L"setupV2.log");
        const std::string line = utf16Bytes(L"] entry\r\n");
        if (c.appended) {
            EXPECT_EQ(bytes.substr(0, existing.size()), existing);
            // The appended "entry" line is 29 characters, so 58 bytes, after the untouched old
            // contents.
            EXPECT_EQ(bytes.size(), existing.size() + 2 * 29);
        } else {
            // A restart leaves the 2 mark bytes plus the 58-byte line: 60 bytes.
            EXPECT_EQ(bytes.size(), 2u + 2 * 29) << "emptied and restarted with the mark";
            EXPECT_EQ(bytes.substr(0, 2), kBom);
        }
        // Either way the file ends with the raw bytes of the new line.
        EXPECT_EQ(bytes.substr(bytes.size() - line.size()), line);
    }
}

TEST(SetupLog, LineFormatPadsFieldsAndKeepsLineEndWhenCut)
{
    SYSTEMTIME t = {};
    t.wYear = 2016;
    t.wMonth = 3;
    t.wDay = 2;
    t.wHour = 9;
    t.wMinute = 5;
    t.wSecond = 3;
    // Each field is zero-padded to two digits, while the year is padded with blanks to four, as
    // the 999 case shows. The message is copied as it is, newlines included, and CR LF always
    // closes the line.
    EXPECT_EQ(CSetupLog::formatLine(t, L"hello"), L"[2016-03-02 09:05:03] hello\r\n");
    EXPECT_EQ(CSetupLog::formatLine(t, L"\n\nbanner\n"), L"[2016-03-02 09:05:03] \n\nbanner\n\r\n");
    t.wYear = 999;
    EXPECT_EQ(CSetupLog::formatLine(t, L""), L"[ 999-03-02 09:05:03] \r\n");

    const std::wstring longMessage(5000, L'm');
    const std::wstring cut = CSetupLog::formatLine(t, longMessage.c_str());
    // A long message is cut so the whole line holds 2047 characters; the cut falls inside the
    // message, so the closing CR LF is kept.
    EXPECT_EQ(cut.size(), 2047u);
    EXPECT_EQ(cut.substr(cut.size() - 3), L"m\r\n");
}

TEST(SetupLog, UnavailableFolderDropsEntriesAndRetriesLater)
{
    test::TempFolder temp(L"log");
    // A file where the log folder should be makes the folder impossible to create.
    ASSERT_TRUE(test::writeFile(temp / L"blocked", "x"));
    // The log's folder would lie below a file, so it cannot be created.
    CSetupLog log(temp / L"blocked\\setup\\");
    log.write(L"dropped");
    // The write is dropped, not kept back for a later try.
    EXPECT_FALSE(test::fileExists(temp / L"blocked\\setup\\setupV2.log"));

    ASSERT_TRUE(DeleteFileW((temp / L"blocked").c_str()));
    // With the file gone, this write makes the folder and the file, and the dropped line never
    // appears.
    log.write(L"kept");
    const std::wstring text = test::readUtf16File(temp / L"blocked\\setup\\setupV2.log");
    EXPECT_EQ(text.find(L"dropped"), std::wstring::npos);
    EXPECT_NE(text.find(L"] kept\r\n"), std::wstring::npos);
}

TEST(SetupLog, ConcurrentWritersKeepLinesWhole)
{
    test::TempFolder temp(L"log");
    CSetupLog log(temp.path());
    log.write(L"banner");
    std::vector<std::thread> threads;
    // Four threads write 200 lines each through one log object.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i)
                log.write((L"thread " + std::to_wstring(t) + L" line " + std::to_wstring(i)).c_str());
        });
    for (auto& thread : threads)
        thread.join();

    const std::wstring text = test::readUtf16File(temp / L"setupV2.log");
    size_t lines = 0;
    // Each CR LF-ended line must begin with "[" and have "] " after the 20-character timestamp; a
    // torn or mixed line would break this.
    for (size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
        const std::wstring line = text.substr(start, end - start);
        ASSERT_EQ(line[0], L'[') << testing::PrintToString(line);
        ASSERT_EQ(line.substr(20, 2), L"] ");
        ++lines;
    }
    // 801 is the banner plus 4 threads times 200 lines.
    EXPECT_EQ(lines, 801u);
}

// Two processes logging into one file (the uninstaller and its copy) each append at the file's end
// as it is then: no line overwrites another.
TEST(SetupLog, TwoLogsOfOneFileInterleaveWithoutLosingLines)
{
    test::TempFolder temp(L"log");
    // Two log objects on the same default file; all of both writers' lines must survive the
    // interleaving.
    CSetupLog first(temp.path());
    CSetupLog second(temp.path());
    for (int i = 0; i < 50; ++i) {
        first.write((L"first " + std::to_wstring(i)).c_str());
        second.write((L"second " + std::to_wstring(i)).c_str());
    }
    const std::wstring text = test::readUtf16File(temp / L"setupV2.log");
    for (int i = 0; i < 50; ++i) {
        EXPECT_NE(text.find(L"] first " + std::to_wstring(i) + L"\r\n"), std::wstring::npos) << i;
        EXPECT_NE(text.find(L"] second " + std::to_wstring(i) + L"\r\n"), std::wstring::npos) << i;
    }
    // Only one mark: the second log appended to the file the first one made.
    EXPECT_EQ(test::readFile(temp / L"setupV2.log").find(kBom, 2), std::string::npos);
}

TEST(SetupLog, OwnFileIsCreatedWithItsFolderOrRefusedWithTheLogLeftWhereItWas)
{
    test::TempFolder temp(L"log");
    ASSERT_TRUE(test::writeFile(temp / L"blocked", "x"));
    ASSERT_TRUE(test::writeFile(temp / L"old.log", kBom + utf16Bytes(L"[2016-03-02 09:05:03] old\r\n")));
    // odd.log is the old log plus one stray byte, an odd size. ansi.log has no mark, and empty.log
    // has no bytes at all.
    const std::string odd = kBom + utf16Bytes(L"[2016-03-02 09:05:03] old\r\n") + "x";
    ASSERT_TRUE(test::writeFile(temp / L"odd.log", odd));
    ASSERT_TRUE(test::writeFile(temp / L"ansi.log", "an ANSI text file\r\n"));
    ASSERT_TRUE(test::writeFile(temp / L"empty.log", ""));
    // More than 430 characters, as a generated name may be: nothing of it is created.
    std::wstring deep = temp / L"deep";
    // The loop stops at 428 characters or a few more, and "\run.log" then adds 8, so the path
    // always exceeds the 430 named above.
    while (deep.size() < 428)
        deep += L"\\nested";
    deep += L"\\run.log";
    struct Case {
        const char* name;
        std::wstring path;
        bool usable;
    };
    // By the cases, useFile accepts a new file in new folders, also with non-ASCII names, an empty
    // file, or an existing file with the mark and an even size. It refuses devices, folders,
    // overlong paths, paths below a file, and the empty path.
    const Case cases[] = {
        {"a new folder", temp / L"new\\deeper\\run.log", true},
        {"Chinese names", temp / L"日志\\卸载记录.log", true},
        {"an existing log is appended to", temp / L"old.log", true},
        {"an existing empty file", temp / L"empty.log", true},
        {"an existing file of an odd size", temp / L"odd.log", false},
        {"an existing file without the mark", temp / L"ansi.log", false},
        {"a path of 437 characters", deep, false},
        {"the null device", L"NUL", false},
        {"a serial port", L"COM1", false},
        {"a device name in a folder", temp / L"nul.log", false},
        {"a device path", L"\\\\.\\CONOUT$", false},
        {"a folder that cannot be made", temp / L"blocked\\sub\\run.log", false},
        {"a folder", temp.path(), false},
        {"a folder without the backslash", temp / L"new", false},
        {"nothing", L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder defaults(L"logd");  // outlives the log, which holds its file open
        CSetupLog log(defaults.path());
        log.write(L"before");
        std::wstring problem;
        // useFile returns whether the log switched and, on refusal, fills problem with the reason.
        EXPECT_EQ(log.useFile(c.path, &problem), c.usable) << testing::PrintToString(problem);
        EXPECT_EQ(log.usesOwnFile(), c.usable);
        log.write(L"after");
        const std::wstring defaultText = test::readUtf16File(defaults / L"setupV2.log");
        if (c.usable) {
            EXPECT_TRUE(problem.empty());
            EXPECT_EQ(log.filePath(), c.path);
            const std::wstring text = test::readUtf16File(c.path);
            EXPECT_NE(text.find(L"] after\r\n"), std::wstring::npos) << testing::PrintToString(text);
            // After a switch, writes stop reaching the default file.
            EXPECT_EQ(defaultText.find(L"after"), std::wstring::npos);
        } else {
            EXPECT_FALSE(problem.empty());
            // After a refusal the log stays on its default file, which receives both lines.
            EXPECT_NE(defaultText.find(L"] before\r\n"), std::wstring::npos);
            EXPECT_NE(defaultText.find(L"] after\r\n"), std::wstring::npos);
        }
    }
    // old.log was appended to, not rewritten: its old line is followed by a new one.
    EXPECT_NE(test::readUtf16File(temp / L"old.log").find(L"] old\r\n["), std::wstring::npos);
    // Refused files are left byte for byte as they were.
    EXPECT_EQ(test::readFile(temp / L"odd.log"), odd);
    EXPECT_EQ(test::readFile(temp / L"ansi.log"), "an ANSI text file\r\n");
    EXPECT_FALSE(test::folderExists(temp / L"blocked\\sub"));
    EXPECT_FALSE(test::folderExists(temp / L"deep")) << "no empty folders are left behind";
}

// A thread that hangs while it holds the log's lock costs the others one wait of the deadline; the
// lines still reach the file, and the lock is used again once it is free.
TEST(SetupLog, AHungWriterDelaysOthersOnceAndNeverBlocksThem)
{
    test::TempFolder temp(L"log");
    CSetupLog log(temp.path());
    log.write(L"opened");
    ULONGLONG waited = 0;
    {
        // The lock stays held until the end of this block, so every write of the other thread
        // meets it held.
        auto hung = log.holdLock();
        std::thread other([&log, &waited] {
            const ULONGLONG start = GetTickCount64();
            for (int i = 0; i < 3; ++i)
                log.write((L"while hung " + std::to_wstring(i)).c_str());
            // This times all three writes. The checks below need at least kLockDeadlineMs less 100
            // ms but under twice the deadline, so only the first write waits it out.
            waited = GetTickCount64() - start;
        });
        other.join();
    }
    log.write(L"free again");
    std::printf("three lines while the lock was held took %llu ms\n", waited);
    EXPECT_GE(waited, CSetupLog::kLockDeadlineMs - 100);
    EXPECT_LT(waited, 2 * CSetupLog::kLockDeadlineMs) << "only the first line waits";
    const std::wstring text = test::readUtf16File(temp / L"setupV2.log");
    // Lines written while the lock was held still reach the file, as does the line written after
    // its release.
    for (const wchar_t* line : {L"] opened\r\n", L"] while hung 0\r\n", L"] while hung 2\r\n", L"] free again\r\n"})
        EXPECT_NE(text.find(line), std::wstring::npos) << testing::PrintToString(std::wstring(line));
}

TEST(SetupLog, LogPrintFormatsIntoTheNamedFile)
{
    const std::wstring name = L"logprint-" + std::to_wstring(GetCurrentProcessId()) + L".log";
    // logSetFileName and logPrint act on the shared setupLog(), whose folder lies under the real
    // data folder; the process id keeps the file name unique to the run.
    logSetFileName(name.c_str());
    // printf-style arguments: %d and %ls fill in -5 and the path.
    logPrint(L"Quit application, exit code is %d, path %ls", -5, L"C:\\x\\");
    const std::wstring path = setupLog().folder() + name;
    const std::wstring text = test::readUtf16File(path);
    EXPECT_NE(text.find(L"] Quit application, exit code is -5, path C:\\x\\\r\n"), std::wstring::npos);
    EXPECT_NE(setupLog().folder().find(L"\\tenvale\\zorvi\\setup\\"), std::wstring::npos);

    // Redirect the log before removing the file so that the open handle moves away from it.
    logSetFileName(L"setupV2-tests.log");
    logPrint(L"switch");
    DeleteFileW(path.c_str());
}

} // namespace

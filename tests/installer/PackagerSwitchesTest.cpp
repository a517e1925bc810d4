// End to end: what deployment tools read from a silent installation: the uninstall entry's values,
// the log of -log and the result line that ends every run.

#include <windows.h>

#include <gtest/gtest.h>

#include "InstallRecord.h"
#include "InstallerFixtures.h"
#include "Paths.h"
#include "SavedState.h"

namespace {

// The uninstall entry this test reads, looked up under HKEY_CURRENT_USER only: readValue opens no
// other hive, so an entry written anywhere else reads as not found.
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zorvi8";

// One registry value as readValue saw it. found stays false when the key or the value is missing.
// text is filled only for REG_SZ and number only for a four-byte REG_DWORD, so any other type
// leaves both empty.
struct RegistryValue {
    bool found = false;
    DWORD type = REG_NONE;
    std::wstring text;  // REG_SZ, without its terminator
    DWORD number = 0;   // REG_DWORD
};

// Reads one value of the uninstall entry into a zero-filled buffer; a value too large for the
// buffer makes the query fail, and found stays false.
RegistryValue readValue(const wchar_t* subKey, const wchar_t* name)
{
    RegistryValue value;
    BYTE data[4096] = {};
    // One wchar_t is held back from the size given to the query, so REG_SZ data stored without its
    // own terminator still ends in a zero from the zero-filled buffer.
    DWORD size = sizeof data - sizeof(wchar_t);
    UniqueRegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS ||
        RegQueryValueExW(key.get(), name, nullptr, &value.type, data, &size) != ERROR_SUCCESS)
        return value;
    value.found = true;
    // REG_SZ text is taken up to its first zero character, so anything stored after an embedded
    // zero is not compared.
    if (value.type == REG_SZ)
        value.text = reinterpret_cast<const wchar_t*>(data);
    else if (value.type == REG_DWORD && size == sizeof(DWORD))
        value.number = *reinterpret_cast<const DWORD*>(data);
    return value;
}

// Today's local date as year, month and day padded to four, two and two digits, the form the
// InstallDate value is compared with.
std::wstring today()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t text[16] = {};
    swprintf(text, 16, L"%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
    return text;
}

// The unpacked bytes of every file below folder.
unsigned long long treeSize(const std::wstring& folder)
{
    // folder must end in a backslash, because each listed name is appended to it directly. A file
    // whose attributes cannot be read adds nothing. The high and low 32-bit halves are joined, so
    // files over 4 GB count in full.
    unsigned long long total = 0;
    for (const std::wstring& file : test::listFiles(folder)) {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        if (GetFileAttributesExW((folder + file).c_str(), GetFileExInfoStandard, &data))
            total += (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    return total;
}

// Wraps text in double quotes without escaping any quotes inside it. That is enough for these
// folder names, which contain blanks but no quotes.
std::wstring inQuotes(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

// Members are built in the order they are declared. m_install is built from m_root, so m_root must
// stay declared first. TearDown runs before any member is destroyed, so the cache folders are
// removed while the temporary root still exists.
class PackagerSwitches : public testing::Test {
protected:
    void TearDown() override { test::removeCacheFolders(m_install); }

    test::SavedInstallerFootprint m_footprint;
    test::TempFolder m_root{L"packager"};
    std::wstring m_install = m_root / L"Zorvi Client\\";
};

TEST_F(PackagerSwitches, UninstallEntryValuesReadBackWithTheirTypesAndTheLogGoesToItsFile)
{
    // An empty payload tree means the expected sizes and values below cannot be worked out.
    if (test::payloadTree().empty())
        GTEST_SKIP() << "the build packed another client than the sample";
    // The log folder does not exist yet and its name is not ASCII, so a passing run shows that
    // -log creates missing folders and handles such names.
    const std::wstring logFile = m_root / L"日志 记录\\安装.log";
    test::LogWatch defaultLog(L"setupV2.log");
    // The date is taken before the run and again after it. An InstallDate that matches either one
    // passes even if the run crosses midnight.
    const std::wstring before = today();

    // The installer gets up to 120000 ms; result.finished is false if it ran longer than that.
    const auto result =
        test::runProgram(test::setupExe(), L"-silence " + inQuotes(m_install) + L" -log " + inQuotes(logFile), 120000);
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.exitCode, 0);

    struct Expected {
        const wchar_t* name;
        std::wstring text;
    };
    // The DisplayVersion row compares the value with itself, so it checks only that the value
    // exists and has type REG_SZ. The check just after the loop makes sure it is not empty.
    const Expected strings[] = {
        // The five values every installation writes stay as they were.
        {L"UninstallString", inQuotes(m_install + L"Uninstall.exe")},
        {L"DisplayName", L"Zorvi8"},
        {L"Publisher", L"Tenvale游戏网"},
        {L"DisplayVersion", readValue(kUninstallKey, L"DisplayVersion").text},
        // The values deployment tools read.
        {L"QuietUninstallString", inQuotes(m_install + L"Uninstall.exe") + L" -quiet"},
        {L"DisplayIcon", m_install + L"Zorvi.exe"},
        {L"InstallLocation", m_install},
    };
    for (const Expected& e : strings) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(e.name)));
        const RegistryValue value = readValue(kUninstallKey, e.name);
        ASSERT_TRUE(value.found);
        EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(value.text, e.text);
    }
    EXPECT_FALSE(readValue(kUninstallKey, L"DisplayVersion").text.empty());
    EXPECT_EQ(readValue(kUninstallKey, L"URLInfoAbout").text.rfind(L"http://", 0), 0u);

    const RegistryValue date = readValue(kUninstallKey, L"InstallDate");
    EXPECT_EQ(date.type, static_cast<DWORD>(REG_SZ));
    EXPECT_TRUE(date.text == before || date.text == today()) << testing::PrintToString(date.text);

    // The sizes that the archive's header records for the install folder's files.
    const unsigned long long bytes = treeSize(test::payloadTree() + L"InstallDir\\");
    ASSERT_GT(bytes, 0u);
    const RegistryValue size = readValue(kUninstallKey, L"EstimatedSize");
    EXPECT_EQ(size.type, static_cast<DWORD>(REG_DWORD));
    // The size is rounded up to whole kilobytes; for example, 1025 bytes gives (1025 + 1023) /
    // 1024 = 2. The ASSERT_GT above rules out a zero size.
    EXPECT_EQ(size.number, static_cast<DWORD>((bytes + 1023) / 1024)) << bytes << " bytes";
    const unsigned long long record = test::readFile(installRecordPath(m_install)).size();
    // The install folder also holds the install record, which is not part of the payload.
    // Subtracting its size must give the same kilobyte count, which shows that the copied files
    // match the archive's sizes.
    EXPECT_EQ(size.number, static_cast<DWORD>((treeSize(m_install) - record + 1023) / 1024)) << "the installed files";

    for (const wchar_t* name : {L"NoModify", L"NoRepair"}) {
        const RegistryValue flag = readValue(kUninstallKey, name);
        EXPECT_EQ(flag.type, static_cast<DWORD>(REG_DWORD)) << testing::PrintToString(std::wstring(name));
        EXPECT_EQ(flag.number, 1u) << testing::PrintToString(std::wstring(name));
    }

    // The whole run went to the -log file, created with its folder, and ends with the result.
    const std::wstring text = test::readUtf16File(logFile);
    EXPECT_NE(text.find(L"Setup start, command line is "), std::wstring::npos) << testing::PrintToString(text);
    EXPECT_NE(text.find(L"] Quit application, exit code is 0\r\n"), std::wstring::npos);
    // The result line must be the last message of the log. A line written after it would fail this
    // check even if the line itself is correct.
    EXPECT_EQ(test::lastLogMessage(text), L"RESULT code=0 meaning=installed");
    // The run wrote nothing to the default log: the -log path does not appear in it.
    EXPECT_EQ(defaultLog.text().find(logFile), std::wstring::npos) << "nothing of this run in the default log";
}

// Each silent outcome ends its log with its exit code and meaning; a -log file that cannot be made
// leaves the log in its default place with a line that says so.
TEST_F(PackagerSwitches, ResultLineOfEachOutcomeAndAnUnusableLogFile)
{
    // A file named "blocked" stands where a folder would have to be, so the path
    // blocked\logs\setup.log can never be created. This gives the unusable-log variant of each
    // case.
    ASSERT_TRUE(test::writeFile(m_root / L"blocked", "a file where a folder should be"));
    // A drive letter with no drive behind it, so the install folder cannot be used and the run
    // ends with code -3.
    const std::wstring missing = test::missingDrive();
    ASSERT_FALSE(missing.empty());
    struct Case {
        const char* name;
        std::wstring arguments;
        bool holdMutex;
        int exitCode;
        const wchar_t* meaning;
        // The switch that comes before the log path. The last case attaches the path with "="
        // right after the switch name, with no blank.
        const wchar_t* logSwitch = L" -log ";
    };
    const Case cases[] = {
        {"a drive that does not exist", L"-silence " + missing + L"Zorvi", false, -3, L"folder-not-usable"},
        {"another installer runs", L"-silence " + inQuotes(m_install), true, -1, L"another-installer-running"},
        // The switches in any letter case and with "/": the silent model, never the window.
        {"upper case and slash switches", L"/SILENCE " + missing + L"Zorvi", false, -3, L"folder-not-usable", L" /LOG "},
        {"mixed case switches", L"-Silence " + missing + L"Zorvi", false, -3, L"folder-not-usable", L" -LOG="},
    };
    for (const Case& c : cases) {
        // Each outcome runs twice: once with a log file that can be created, and once with the
        // blocked path.
        for (const bool usableLog : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (usableLog ? ", own log" : ", unusable log"));
            const std::wstring logFile = usableLog ? m_root / L"logs\\setup.log" : m_root / L"blocked\\logs\\setup.log";
            // Deleting first keeps a log from an earlier pass from being read as this run's log.
            // The blocked path never exists, so deleting it does nothing.
            DeleteFileW(logFile.c_str());
            UniqueHandle mutex;
            // The mutex is owned by a variable declared inside the loop, so the test holds it only
            // for this one run. While it is held, the installer reports that another installer is
            // running, with code -1.
            if (c.holdMutex)
                mutex.reset(CreateMutexW(nullptr, FALSE, L"{0980E678-72D2-484b-B983-D4E17598D5B7}"));
            test::LogWatch defaultLog(L"setupV2.log");

            const auto result = test::runProgram(test::setupExe(), c.arguments + c.logSwitch + inQuotes(logFile), 60000);
            ASSERT_TRUE(result.finished);
            EXPECT_EQ(result.exitCode, c.exitCode);
            // With an unusable -log file, the result line is expected in the default log instead.
            const std::wstring text = usableLog ? test::readUtf16File(logFile) : defaultLog.text();
            EXPECT_EQ(test::lastLogMessage(text),
                      L"RESULT code=" + std::to_wstring(c.exitCode) + L" meaning=" + c.meaning)
                << testing::PrintToString(text);
            if (!usableLog) {
                EXPECT_FALSE(test::fileExists(logFile));
                EXPECT_NE(text.find(L"] CSetupLog::useFile, the log file " + inQuotes(logFile) +
                                    L" given with -log cannot be used ("),
                          std::wstring::npos)
                    << testing::PrintToString(text);
            }
        }
    }
    // No case gets as far as creating the install folder, including the mutex case, which aims at
    // a real path.
    EXPECT_FALSE(test::folderExists(m_install));
}

} // namespace

#include "InstallerFixtures.h"

#include "Paths.h"

extern "C" {
#include "7zCrc.h"
}

namespace test {

std::wstring setupExe()
{
    return binFolder() + L"ZorviSetup.exe";
}

std::wstring payloadArchive()
{
    return binFolder() + L"..\\payload\\zorvi.7z";
}

std::wstring payloadTree()
{
    const std::wstring tree = binFolder() + L"..\\payload\\tree\\";
    return folderExists(tree + L"InstallDir") ? tree : std::wstring();
}

std::wstring installerWithPayload(const std::wstring& folder, const std::string& archive)
{
    const std::wstring copy = folder + L"ZorviSetup.exe";
    if (!CopyFileW(setupExe().c_str(), copy.c_str(), FALSE))
        return {};
    HANDLE update = BeginUpdateResourceW(copy.c_str(), FALSE);
    if (!update)
        return {};
    const WORD chinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    const BOOL replaced = UpdateResourceW(update, L"ZIP", MAKEINTRESOURCEW(101), chinese,
                                          const_cast<char*>(archive.data()), static_cast<DWORD>(archive.size()));
    if (!EndUpdateResourceW(update, !replaced) || !replaced)
        return {};
    return copy;
}

std::string emptyArchive()
{
    // The signature header pointing at an empty next header.
    std::string header("7z\xBC\xAF\x27\x1C\x00\x04", 8);
    std::string start(20, '\0');  // next header offset, size and CRC: all zero
    CrcGenerateTable();
    const UInt32 crc = CrcCalc(start.data(), start.size());
    header.append(reinterpret_cast<const char*>(&crc), 4);
    return header + start;
}

std::string testArchive(const wchar_t* name)
{
    return readFile(binFolder() + L"test-archives\\" + name);
}

void removeCacheFolders(const std::wstring& installPath)
{
    removeTree(getDataFolder() + L"setup\\" + pathDigest(installPath));
    removeTree(getDataFolder() + L"update\\" + pathDigest(installPath));
}

} // namespace test

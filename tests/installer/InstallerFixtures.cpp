/*
 * Test helpers that locate the built installer and its sample payload relative to the bin folder,
 * build installer copies with a swapped payload, craft or damage 7z archives, and check or clean
 * what an installation leaves behind. installerWithPayload patches two resources of a copied setup
 * executable, emptyArchive and damagedLate produce archive bytes for it, and expectTreeInstalled
 * compares an installed folder against the staged tree.
 */
#include "InstallerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ArchiveExtractor.h"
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
    // The tree counts as present only when its InstallDir subfolder exists; otherwise callers get
    // an empty string and skip.
    return folderExists(tree + L"InstallDir") ? tree : std::wstring();
}

std::wstring installerWithPayload(const std::wstring& folder, const std::string& archive)
{
    return installerWithPayload(folder, archive, archive);
}

std::wstring installerWithPayload(const std::wstring& folder, const std::string& archive, const std::string& digestOf)
{
    unsigned char digest[kArchiveDigestSize];
    // The digest is taken from digestOf, which lets a caller pair a payload with a mismatching
    // digest.
    computeArchiveDigest(reinterpret_cast<const unsigned char*>(digestOf.data()), digestOf.size(), digest);
    const std::wstring copy = folder + L"ZorviSetup.exe";
    if (!CopyFileW(setupExe().c_str(), copy.c_str(), FALSE))
        return {};
    HANDLE update = BeginUpdateResourceW(copy.c_str(), FALSE);
    if (!update)
        return {};
    const WORD chinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    // The short-circuit skips the digest resource if the payload update fails; both use resource
    // ids 101 and 102 under the same language.
    const BOOL replaced = UpdateResourceW(update, L"ZIP", MAKEINTRESOURCEW(101), chinese,
                                          const_cast<char*>(archive.data()), static_cast<DWORD>(archive.size())) &&
                          UpdateResourceW(update, L"ZIP", MAKEINTRESOURCEW(102), chinese, digest, sizeof digest);
    // Passing !replaced as the discard flag throws away a half-written update, so any failure
    // leaves an empty result.
    if (!EndUpdateResourceW(update, !replaced) || !replaced)
        return {};
    return copy;
}

std::string emptyArchive()
{
    // The signature header pointing at an empty next header.
    std::string header("7z\xBC\xAF\x27\x1C\x00\x04", 8);
    std::string start(20, '\0');  // next header offset, size and CRC: all zero
    // The table must be built before CrcCalc; the CRC covers only the 20 zero bytes, giving 8 + 4
    // + 20 = 32 bytes in all.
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
    // Both cache folders are named by the digest of the install path, not by the path itself.
    removeTree(getDataFolder() + L"setup\\" + pathDigest(installPath));
    removeTree(getDataFolder() + L"update\\" + pathDigest(installPath));
}

std::wstring setupLogText()
{
    return readUtf16File(getDataFolder() + L"setup\\setupV2.log");
}

std::wstring settingsArchives()
{
    return binFolder() + L"test-archives\\settings\\";
}

void expectTreeInstalled(const std::wstring& tree, const std::wstring& installPath)
{
    const std::wstring appDataTarget = getSetupCacheFolder(installPath);
    size_t compared = 0;
    for (const auto& [root, target] : {std::pair{std::wstring(L"InstallDir\\"), installPath},
                                       std::pair{std::wstring(L"AppData\\"), appDataTarget}}) {
        for (const std::wstring& file : listFiles(tree + root)) {
            EXPECT_TRUE(fileExists(target + file)) << testing::PrintToString(file);
            EXPECT_TRUE(readFile(target + file) == readFile(tree + root + file)) << testing::PrintToString(file);
            ++compared;
        }
    }
    // Requiring more than five compared files keeps an empty or missing tree from passing.
    EXPECT_GT(compared, 5u);
}

std::string damagedLate(const std::string& archive)
{
    // The signature header: the next header's offset from its end (byte 32) at bytes 12 to 19.
    uint64_t headerOffset = 0;
    // An archive shorter than the 32-byte header is returned unchanged.
    if (archive.size() < 32)
        return archive;
    memcpy(&headerOffset, archive.data() + 12, sizeof headerOffset);
    std::string damaged = archive;
    // The flipped byte lies seven eighths into the packed data; an offset of 800 flips byte 32 +
    // 700 = 732.
    damaged[32 + headerOffset * 7 / 8] ^= 0x5A;
    return damaged;
}

} // namespace test

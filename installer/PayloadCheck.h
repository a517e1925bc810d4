#pragma once
// A pass over the payload that writes nothing, made before anything of an installation is closed,
// deleted or written: the archive must open, every item name must be one that the disk writer
// accepts, and the client program must be among the items. It also collects the items' targets, so
// that files which can be neither replaced nor moved aside are found before the clean-up.

#include <string>
#include <vector>

#include "ArchiveExtractor.h"
#include "DiskOutputer.h"

class CPayloadCheck final : public IItemOutputer {
public:
    // installPath ends in a backslash.
    explicit CPayloadCheck(const std::wstring& installPath);

    // False, with a log line naming the reason, when the archive's SHA-256 differs from digest
    // (kArchiveDigestSize bytes; null skips the comparison), it cannot be opened, an item name or a
    // coder is refused or the archive holds no client program. Decodes no item.
    bool run(const unsigned char* bytes, size_t size, const unsigned char* digest);

    // The first existing target file that another program holds so that it can be neither
    // overwritten nor moved aside; empty when there is none.
    std::wstring heldTarget() const;
    const std::vector<std::wstring>& targets() const { return m_targets; }
    bool hasClient() const { return m_hasClient; }
    // After a successful run: the unpacked bytes of the files that go into the install folder.
    uint64_t installedSize() const { return m_installedSize; }

    // The client program of an install folder.
    static std::wstring clientProgram(const std::wstring& installPath);

    bool accept(const std::wstring&) override { return false; }
    bool output(const std::wstring&, bool, const unsigned char*, size_t) override { return true; }
    bool canContinue() override { return true; }
    void onProgress(int, int) override {}
    bool checkName(const std::wstring& name) override;

private:
    CDiskOutputer m_disk;
    std::wstring m_client;
    std::vector<std::wstring> m_targets;
    bool m_hasClient = false;
    uint64_t m_installedSize = 0;
};

#pragma once
// The payload check's pass over the archive (PayloadCheck.h) without the file system: the archive
// must open, every item name must be one that the disk writer accepts, and the client program must
// be among the items; it collects the items' targets and the unpacked size of what goes into the
// install folder.

#include <cstdint>
#include <vector>

#include "ArchiveReader.h"
#include "ItemTargets.h"

class CPayloadNames final : public IItemOutputer {
public:
    explicit CPayloadNames(CItemTargets targets);

    // False, with a log line naming the reason, when the archive's SHA-256 differs from digest
    // (kArchiveDigestSize bytes; null skips the comparison), it cannot be opened, an item name or a
    // coder is refused or the archive holds no client program. Decodes no item.
    bool run(const unsigned char* bytes, size_t size, const unsigned char* digest);
    bool run(const IArchiveBytes& bytes, const unsigned char* digest);

    const std::vector<String16>& targets() const { return m_targets; }
    bool hasClient() const { return m_hasClient; }
    // After a successful run: the unpacked bytes of the files that go into the install folder.
    uint64_t installedSize() const { return m_installedSize; }

    // The client program of an install folder ("/" or "\" separated).
    static String16 clientProgram(const String16& installPath);

    bool accept(const String16&) override { return false; }
    bool output(const String16&, bool, const unsigned char*, size_t) override { return true; }
    bool canContinue() override { return true; }
    void onProgress(int, int) override {}
    bool checkName(const String16& name) override;

private:
    CItemTargets m_items;
    String16 m_client;
    std::vector<String16> m_targets;
    bool m_hasClient = false;
    uint64_t m_installedSize = 0;
};

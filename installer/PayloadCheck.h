#pragma once
// A pass over the payload that writes nothing, made before anything of an installation is closed,
// deleted or written: the archive must open, every item name must be one that the disk writer
// accepts, and the client program must be among the items (CPayloadNames). It also collects the
// items' targets, so that files which can be neither replaced nor moved aside are found before the
// clean-up.

#include <string>
#include <vector>

#include "PayloadNames.h"

class CPayloadCheck final {
public:
    // installPath ends in a backslash.
    explicit CPayloadCheck(const std::wstring& installPath);

    // False, with a log line naming the reason, when the archive's SHA-256 differs from digest
    // (kArchiveDigestSize bytes; null skips the comparison), it cannot be opened, an item name or a
    // coder is refused or the archive holds no client program. Decodes no item.
    bool run(const IArchiveBytes& bytes, const unsigned char* digest) { return m_names.run(bytes, digest); }

    // The first existing target file that another program holds so that it can be neither
    // overwritten nor moved aside; empty when there is none.
    std::wstring heldTarget() const;
    const std::vector<std::wstring>& targets() const { return m_names.targets(); }
    bool hasClient() const { return m_names.hasClient(); }
    // After a successful run: the unpacked bytes of the files that go into the install folder.
    uint64_t installedSize() const { return m_names.installedSize(); }

    // The client program of an install folder.
    static std::wstring clientProgram(const std::wstring& installPath)
    {
        return CPayloadNames::clientProgram(installPath);
    }

private:
    CPayloadNames m_names;
};

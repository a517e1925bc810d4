/*
 * Runs the archive reader over the payload as an item outputer that accepts no item for decoding,
 * so only the name checks run. Each name goes through checkName, which checks it with
 * CItemTargets, records its mapped target and notes, ignoring case, whether that target is the
 * client program path. run resets that state, opens the archive, sums the unpacked size of the
 * items bound for the install folder, and fails when no client was seen.
 */
#include "PayloadNames.h"

#include "LogPrint.h"
#include "PathText.h"

CPayloadNames::CPayloadNames(CItemTargets targets)
    : m_items(std::move(targets)), m_client(clientProgram(m_items.installRoot()))
{
}

String16 CPayloadNames::clientProgram(const String16& installPath)
{
    String16 folder = installPath;
    for (Char16& c : folder)
        if (c == W16('/'))
            c = W16('\\');
    return withBackslash(folder) + W16("Zorvi.exe");
}

bool CPayloadNames::checkName(const String16& name)
{
    if (!m_items.checkName(name))
        return false;
    String16 target;
    if (m_items.mapItemPath(name, &target)) {
        m_hasClient = m_hasClient || equalsIgnoreCase(target, m_client);
        m_targets.push_back(target);
    }
    return true;
}

bool CPayloadNames::run(const unsigned char* bytes, size_t size, const unsigned char* digest)
{
    return run(CMemoryArchiveBytes(bytes, size), digest);
}

bool CPayloadNames::run(const IArchiveBytes& bytes, const unsigned char* digest)
{
    m_targets.clear();
    // Reset so that a second run on the same object does not carry over targets, a client or a
    // size from the first.
    m_hasClient = false;
    m_installedSize = 0;
    CArchiveReader archive;
    if (!archive.open(bytes, digest, *this)) {
        logPrint(W16("CPayloadCheck::run, the archive cannot be opened or holds an item name that is refused."));
        return false;
    }
    m_installedSize =
        archive.unpackedSize([this](const String16& name) { return m_items.mapsIntoInstallFolder(name); });
    if (!m_hasClient) {
        logPrint(W16("CPayloadCheck::run, the archive holds no client program %ls, nothing is installed."),
                 m_client.c_str());
        return false;
    }
    return true;
}

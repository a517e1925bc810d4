/*
 * Holds each mapping's bytes in a table keyed by LxUrl::key. The base class and the dll mapping
 * serve only that table; the file mapping falls back to the URL's disk path when the table misses.
 */
#include "LxResourceMapping.h"

#include <windows.h>

#include "LxFile.h"

LX_DEFINE_CLASS(LxResourceMapping, lxTypeTag("RMNG"), LxRttiObject)
LX_DEFINE_CLASS(LxResourceMappingDLL, lxTypeTag("RMLL"), LxResourceMapping)
LX_DEFINE_CLASS(LxResourceMappingFile, lxTypeTag("RMFE"), LxResourceMapping)

bool LxResourceMapping::exists(const LxUrl& url) const
{
    return m_table.contains(url.key());
}

LxByteArray LxResourceMapping::read(const LxUrl& url) const
{
    return m_table.value(url.key());
}

bool LxResourceMapping::add(const LxUrl& url, const LxByteArray& bytes)
{
    m_table.insert(url.key(), bytes);
    return true;
}

LxByteArray& LxResourceMapping::entry(const LxUrl& url)
{
    // One empty array, shared by all mappings, is handed out for a missing URL and emptied on
    // every miss, so bytes written into it never show up on a later miss.
    static LxByteArray missing;
    auto& table = m_table.edit();
    const auto it = table.find(url.key());
    if (it == table.end()) {
        missing = LxByteArray();
        return missing;
    }
    return it->second;
}

bool LxResourceMapping::query(const LxString&) const
{
    return false;
}

bool LxResourceMappingFile::exists(const LxUrl& url) const
{
    if (LxResourceMapping::exists(url))
        return true;
    const LxString& path = url.path();
    if (path.size() > 0 && path.c_str()[0] == L':') {
        LxResourceFileEngine::reportNotImplemented();
        return false;
    }
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

LxByteArray LxResourceMappingFile::read(const LxUrl& url) const
{
    const auto it = m_table.data().find(url.key());
    if (it != m_table.data().end())
        return it->second;
    // Disk bytes go only to the caller; the table is not filled, so each read opens the file
    // again.
    LxFile file(url.path());
    if (!file.open(LxOpenRead))
        return LxByteArray();
    LxByteArray bytes = file.readAll();
    file.close();
    return bytes;
}

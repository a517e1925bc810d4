/*
 * Defines the root class record, with no base and no factory, and routes the allocation of every
 * toolkit object through the memory pool.
 */
#include "LxRttiObject.h"

#include "MemPool.h"

const LxClassInfo* LxRttiObject::staticClassInfo()
{
    static const LxClassInfo info(L"LxRttiObject", lxTypeTag("LROT"), nullptr, nullptr, sizeof(LxRttiObject));
    return &info;
}

namespace {
// Builds the record during static initialization rather than on first call.
const LxClassInfo* const lxRegisteredLxRttiObject = LxRttiObject::staticClassInfo();
}

const LxClassInfo* LxRttiObject::classInfo() const
{
    return staticClassInfo();
}

LxRttiObject::~LxRttiObject() = default;

bool LxRttiObject::inherits(const wchar_t* className) const
{
    const LxClassInfo* info = LxClassInfo::find(className);
    return info && inherits(info);
}

void* LxRttiObject::operator new(std::size_t size) noexcept
{
    return mp_alloc(size);
}

void LxRttiObject::operator delete(void* block) noexcept
{
    mp_free(block);
}

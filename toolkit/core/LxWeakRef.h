#pragma once
// Weak references. An object that can be held weakly derives from LxWeakTarget (every
// LxRttiObject does). On first use it makes one shared block holding a pointer to it and the
// number of holders (its weak pointers, plus the object itself while it lives); LxWeakPtr<T> holds
// the block. The block's pointer is cleared at the start of the object's destruction: by
// clearWeakPointers(), which the toolkit's destructors call as their first step and the owners
// that delete an object (parents, the deferred deleter) call just before deleting it, and at the
// latest by ~LxWeakTarget. From then on every weak pointer of the object reads null, also inside
// the rest of its destructors and in signals emitted there. The block outlives the object while
// weak pointers hold it and is freed by the last holder.
//
// Counts are atomic: weak pointers of one object may be copied and dropped on several threads.
// Making a weak pointer from a raw pointer (the first acquire included) is for the thread that
// owns the object, while it lives.

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

struct LxWeakBlock {
    std::atomic<void*> object;  // the LxWeakTarget, null from the start of its destruction
    std::atomic<int> refs;      // holders
};

class LxWeakTarget {
public:
    // The block with one more holder, made on first use. Null once destruction has begun, or when
    // no memory could be had (the weak pointer then reads null at once).
    LxWeakBlock* acquireWeakBlock() noexcept;
    // Weak pointers of this object read null from here on; acquiring gives null. Idempotent.
    void clearWeakPointers() noexcept;

    // Blocks alive in the process, for tests that check that none is left behind.
    static int liveBlockCount() noexcept;

    virtual ~LxWeakTarget() { clearWeakPointers(); }

protected:
    LxWeakTarget() noexcept = default;
    // A copy is another object: it gets a block of its own on first use.
    LxWeakTarget(const LxWeakTarget&) noexcept {}
    LxWeakTarget& operator=(const LxWeakTarget&) noexcept { return *this; }

private:
    std::atomic<LxWeakBlock*> m_block{nullptr};
};

// Clears the object's weak pointers (when it is a weak target), then deletes it: what owners use,
// so that weak pointers read null already inside the object's most derived destructor.
template <typename T>
void lxDelete(T* object)
{
    if (!object)
        return;
    if constexpr (std::is_base_of_v<LxWeakTarget, T>)
        static_cast<LxWeakTarget*>(object)->clearWeakPointers();
    else if (auto* target = dynamic_cast<LxWeakTarget*>(object))
        target->clearWeakPointers();
    delete object;
}

// One counted hold on a block.
class LxWeakHandle {
public:
    LxWeakHandle() noexcept = default;
    explicit LxWeakHandle(LxWeakBlock* acquired) noexcept : m_block(acquired) {}
    // A handle of a dead object copies as null.
    LxWeakHandle(const LxWeakHandle& other) noexcept;
    LxWeakHandle(LxWeakHandle&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    LxWeakHandle& operator=(LxWeakHandle other) noexcept
    {
        std::swap(m_block, other.m_block);
        return *this;
    }
    ~LxWeakHandle() { reset(); }

    LxWeakTarget* object() const noexcept
    {
        return m_block ? static_cast<LxWeakTarget*>(m_block->object.load(std::memory_order_acquire)) : nullptr;
    }
    LxWeakBlock* block() const noexcept { return m_block; }
    void reset() noexcept;

private:
    LxWeakBlock* m_block = nullptr;
};

// T may be incomplete where the pointer is declared; it must be complete, and an LxWeakTarget, where
// one is made or read.
template <typename T>
class LxWeakPtr {
public:
    LxWeakPtr() noexcept = default;
    LxWeakPtr(T* object) noexcept
        : m_handle(object ? static_cast<LxWeakTarget*>(object)->acquireWeakBlock() : nullptr)
    {
    }

    T* get() const noexcept
    {
        LxWeakTarget* object = m_handle.object();
        return object ? static_cast<T*>(object) : nullptr;
    }
    T* operator->() const noexcept { return get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    bool isNull() const noexcept { return get() == nullptr; }
    LxWeakBlock* block() const noexcept { return m_handle.block(); }
    void reset() noexcept { m_handle.reset(); }

    bool operator==(const LxWeakPtr& other) const noexcept { return m_handle.block() == other.m_handle.block(); }

private:
    LxWeakHandle m_handle;
};

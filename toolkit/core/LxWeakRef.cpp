/*
 * Keeps the shared blocks behind weak pointers. A target makes its block on first acquire with a
 * compare-and-swap, and clearing swaps in a shared marker so no block is made afterwards. Each
 * holder, the target included, gives up its count through release(), and the last one frees the
 * block to the pool.
 */
#include "LxWeakRef.h"

#include <new>

#include "MemPool.h"

namespace {

std::atomic<int> g_liveBlocks{0};

// What a target's block pointer holds once its weak pointers were cleared.
LxWeakBlock* cleared()
{
    static LxWeakBlock mark{{nullptr}, {0}};
    return &mark;
}

void release(LxWeakBlock* block) noexcept
{
    // Only the holder that takes the count from 1 to 0 destroys and frees the block; earlier
    // holders just leave.
    if (block->refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    block->~LxWeakBlock();
    mp_free(block);
    g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace

LxWeakBlock* LxWeakTarget::acquireWeakBlock() noexcept
{
    LxWeakBlock* block = m_block.load(std::memory_order_acquire);
    for (;;) {
        if (block == cleared())
            return nullptr;
        if (block) {
            block->refs.fetch_add(1, std::memory_order_relaxed);
            return block;
        }
        void* memory = mp_alloc(sizeof(LxWeakBlock));
        if (!memory)
            return nullptr;
        // One hold for the object, one for the caller.
        auto* made = new (memory) LxWeakBlock{{this}, {2}};
        // Another thread may have stored a block or the cleared marker meanwhile: on failure block
        // holds that value, the unused block is dropped and the loop reads it again.
        if (m_block.compare_exchange_strong(block, made, std::memory_order_acq_rel)) {
            g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
            return made;
        }
        made->~LxWeakBlock();
        mp_free(memory);
    }
}

void LxWeakTarget::clearWeakPointers() noexcept
{
    // The marker goes in before the object pointer is nulled, so no acquire hands out this block
    // afterwards; then the object's own hold is dropped.
    LxWeakBlock* block = m_block.exchange(cleared(), std::memory_order_acq_rel);
    if (!block || block == cleared())
        return;
    block->object.store(nullptr, std::memory_order_release);
    release(block);
}

int LxWeakTarget::liveBlockCount() noexcept
{
    return g_liveBlocks.load(std::memory_order_relaxed);
}

LxWeakHandle::LxWeakHandle(const LxWeakHandle& other) noexcept
{
    if (other.object()) {
        m_block = other.m_block;
        m_block->refs.fetch_add(1, std::memory_order_relaxed);
    }
}

void LxWeakHandle::reset() noexcept
{
    LxWeakBlock* block = m_block;
    m_block = nullptr;
    if (block)
        release(block);
}

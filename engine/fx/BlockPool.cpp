/*
 * Carves one array of std::max_align_t into capacity equal blocks and hands them out through a
 * stack of free pointers. Take pops from the back of the stack and Release pushes a block back on.
 * mTaken counts the blocks that are out, and mOverflows counts the takes that found the stack
 * empty.
 */
#include "engine/fx/BlockPool.h"

#include <cassert>

// The element size is rounded up to a whole number of max_align_t units so that every block starts
// aligned. Where that unit is 16 bytes, a 20-byte element takes 32.
KCBlockPool::KCBlockPool(std::size_t elementSize, std::size_t capacity)
    : mElementSize((elementSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) *
                   sizeof(std::max_align_t)),
      mCapacity(capacity),
      mMemory(std::make_unique<std::max_align_t[]>(mElementSize / sizeof(std::max_align_t) *
                                                   capacity)) {
    mFree.reserve(capacity);
    auto* bytes = reinterpret_cast<std::byte*>(mMemory.get());
    // Stacked so that blocks are handed out in address order.
    for (std::size_t i = capacity; i > 0; --i) {
        mFree.push_back(bytes + (i - 1) * mElementSize);
    }
}

void* KCBlockPool::Take() {
    if (mFree.empty()) {
        ++mOverflows;
        return nullptr;
    }
    void* block = mFree.back();
    mFree.pop_back();
    ++mTaken;
    return block;
}

void KCBlockPool::Release(void* block) {
    assert(mTaken > 0 && mFree.size() < mCapacity);
    mFree.push_back(block);
    --mTaken;
}

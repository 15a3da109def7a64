// A fixed set of equal blocks allocated once: taking and releasing a block only moves a pointer
// on the free list, so the particle systems emit and retire particles without allocating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class KCBlockPool {
public:
    // Blocks are aligned for any object type.
    KCBlockPool(std::size_t elementSize, std::size_t capacity);
    KCBlockPool(const KCBlockPool&) = delete;
    KCBlockPool& operator=(const KCBlockPool&) = delete;

    // The next free block, or null (counted as an overflow) when all are handed out.
    void* Take();
    // Puts a block of this pool back on the free list.
    void Release(void* block);

    std::size_t GetCapacity() const { return mCapacity; }
    std::size_t GetTakenCount() const { return mTaken; }
    std::size_t GetOverflowCount() const { return mOverflows; }

private:
    std::size_t mElementSize;
    std::size_t mCapacity;
    std::size_t mTaken = 0;
    std::size_t mOverflows = 0;
    std::unique_ptr<std::max_align_t[]> mMemory;
    // Free blocks; the next one taken is at the back.
    std::vector<void*> mFree;
};

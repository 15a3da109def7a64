// The part table through which the effect callbacks reach the drawable parts of a scene object
// (effect parameter 256): a count, one reserved word, then one record per part, each a set of
// pointers into that part's fields. A part binds a table of its own with one record; its scene
// object binds a table listing the records of its first fifteen parts. The records point into
// the parts, so a part never moves while a table refers to it.
#pragma once

#include <cstdint>

// A pair of ints that a record points at as one field (x then y).
struct KCPartPoint {
    int32_t mX = 0;
    int32_t mY = 0;
};

struct KCPartRecord {
    KCPartPoint* mOffset = nullptr;
    float* mScale = nullptr;
    KCPartPoint* mScalePoint = nullptr;
    float* mAlpha = nullptr;
    bool* mVisible = nullptr;
    bool* mFlag = nullptr;
    // Colours packed 0xRRGGBBAA: red in the top byte, alpha in the lowest.
    uint32_t* mTextColor = nullptr;
    uint32_t* mSecondTextColor = nullptr;
};

struct KCPartTable {
    // Room for sixteen records, of which at most fifteen are ever filled.
    static constexpr int32_t kCapacity = 16;
    static constexpr int32_t kMaxRecords = kCapacity - 1;

    int32_t mCount = 0;
    // Not read by any callback.
    void* mReserved = nullptr;
    KCPartRecord mRecords[kCapacity];

    // Appends the record while fewer than fifteen are stored; whether it did.
    bool Add(const KCPartRecord& record) {
        if (mCount + 1 >= kCapacity) {
            return false;
        }
        mRecords[mCount++] = record;
        return true;
    }
};

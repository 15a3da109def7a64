#include "framework/graphics/MemoryImage.h"

#include <algorithm>

namespace Zest {

MemoryImage::MemoryImage() = default;

MemoryImage::~MemoryImage() = default;

void MemoryImage::BitsChanged() {
    ++mChangeCount;
    mBitsDirty = true;
}

void MemoryImage::RecheckAlphaFlags() {
    if (!mBitsDirty || mForced) {
        return;
    }
    mHasAlpha = false;
    if (mBits) {
        mHasTrans = false;
        const size_t count = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t alpha = mBits[i] >> 24;
            if (alpha == 0) {
                mHasTrans = true;
            } else if (alpha != 255) {
                mHasAlpha = true;
            }
        }
    } else {
        mHasTrans = true;
    }
    mBitsDirty = false;
}

void MemoryImage::AllocateBits() {
    const size_t count = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
    mBits = std::make_unique<uint32_t[]>(count + 1);
    mBits[count] = kPixelGuard;
}

void MemoryImage::SetBits(const uint32_t* bits, int width, int height, bool commit) {
    if (bits == mBits.get()) {
        return;
    }
    if (width != mWidth || height != mHeight || !mBits) {
        mWidth = std::max(width, 0);
        mHeight = std::max(height, 0);
        AllocateBits();
    }
    std::copy_n(bits, static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), mBits.get());
    BitsChanged();
    if (commit) {
        RecheckAlphaFlags();
    }
}

void MemoryImage::Create(int width, int height) {
    mBits.reset();
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    mHasTrans = true;
    mHasAlpha = true;
    BitsChanged();
}

uint32_t* MemoryImage::GetArgbBits() {
    if (!mBits) {
        AllocateBits();
    }
    return mBits.get();
}

void MemoryImage::SetImageMode(bool hasTrans, bool hasAlpha) {
    mForced = true;
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
}

}  // namespace Zest

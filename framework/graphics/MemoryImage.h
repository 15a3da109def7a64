// An image kept in main memory as 32-bit 0xAARRGGBB pixels (straight alpha, row-major, rows one
// after the other, followed by a guard word), drawn on in software.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/graphics/Image.h"

namespace Zest {

// Written after the last pixel of every pixel buffer; nothing reads it.
inline constexpr uint32_t kPixelGuard = 0x4BEEFADE;

class MemoryImage : public Image {
public:
    MemoryImage();
    ~MemoryImage() override;

    // Adds one to the change counter and drops every buffer derived from the pixels.
    virtual void BitsChanged();
    // Brings mHasTrans and mHasAlpha up to date with the pixels unless they were forced.
    virtual void RecheckAlphaFlags();
    // Copies width x height pixels; with commit the alpha flags are rechecked at once.
    virtual void SetBits(const uint32_t* bits, int width, int height, bool commit);
    // A new, transparent picture of the given size; its pixels are made on first use.
    virtual void Create(int width, int height);
    // The pixels, made (all transparent black) when the image has none yet. Never null.
    virtual uint32_t* GetArgbBits();
    // Fixes the alpha flags; they are never recomputed afterwards.
    virtual void SetImageMode(bool hasTrans, bool hasAlpha);

    std::unique_ptr<uint32_t[]> mBits;
    int mChangeCount = 0;
    bool mForced = false;
    bool mHasTrans = false;
    bool mHasAlpha = false;
    bool mBitsDirty = false;

protected:
    void AllocateBits();
};

}  // namespace Zest

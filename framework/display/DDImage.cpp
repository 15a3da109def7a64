// The surface side of the display image: creating and filling the surface with a colour key,
// reading it back, locking, and the life cycle of the copies.
#include "framework/display/DDImage.h"

#include <algorithm>
#include <vector>

namespace Zest {

// The display comes from SurfaceDisplay::Get() and may be null; every display call below checks
// mDisplay first.
DDImage::DDImage() : DDImage(SurfaceDisplay::Get()) {}

// Registration here is undone by RemoveImage in the destructor, so the display's list never
// outlives the image.
DDImage::DDImage(SurfaceDisplay* display) : mDisplay(display) {
    if (mDisplay != nullptr) {
        mDisplay->AddImage(this);
    }
}

DDImage::~DDImage() {
    // No read-back: the pixels are being discarded. An outstanding lock is still undone before the
    // surface goes.
    ReleaseSurfaceNoReadBack();
    if (mDisplay != nullptr) {
        mDisplay->RemoveImage(this);
    }
}

bool DDImage::Is3DTarget() const {
    return mDisplay != nullptr && mSurface != nullptr && mDisplay->Is3D() &&
           mDisplay->IsDrawSurface(mSurface.get());
}

Plat::DDSurface* DDImage::GetSurface() {
    if (!mSurface) {
        CreateSurfaceFromBits();
    }
    return mSurface.get();
}

bool DDImage::CreateSurfaceFromBits() {
    if (mSurface) {
        return true;
    }
    RecheckAlphaFlags();
    // Partial alpha cannot be expressed by a colour key, which only marks pixels as fully
    // transparent, so such images stay in memory.
    if (mHasAlpha || mDisplay == nullptr || PixelCount() == 0) {
        return false;
    }
    // Set before any step can fail, so PurgeBits and ReapplyOptimizations try again later.
    mWantsSurface = true;
    // Whatever form the pixels are in (bits, palette, native data), the surface is filled from
    // the ARGB bits, so they are made first.
    uint32_t* argb = GetArgbBits();
    if (argb == nullptr) {
        return false;
    }

    Plat::DDSurfaceDesc desc;
    desc.flags = Plat::kDDDescCaps | Plat::kDDDescWidth | Plat::kDDDescHeight;
    desc.width = mWidth;
    desc.height = mHeight;
    desc.caps = Plat::kDDCapsOffscreenPlain |
                (mUseVideoMemory ? Plat::kDDCapsVideoMemory : Plat::kDDCapsSystemMemory);

    // The display lock is held through creation, lock and fill, and ScopedLock releases it on
    // every return.
    ScopedLock lock(mDisplay->GetDisplayLock());
    std::shared_ptr<Plat::DDSurface> surface;
    if (Plat::DDFailed(mDisplay->CreateDisplaySurface(desc, &surface)) || !surface) {
        return false;
    }
    mSurface = std::move(surface);
    mAdoptedSurface = false;
    // A surface is only kept once it holds the pixels.
    if (!LockSurface()) {
        mSurface.reset();
        return false;
    }
    const bool filled = FillSurface(argb);
    UnlockSurface();
    if (!filled) {
        mSurface.reset();
        return false;
    }
    return true;
}

namespace {

struct ChannelFormat {
    int bits[3];
    int shift[3];
};

ChannelFormat ChannelsOf(const NativeDisplay& display) {
    return {{display.mRedBits, display.mGreenBits, display.mBlueBits},
            {display.mRedShift, display.mGreenShift, display.mBlueShift}};
}

// Bits of 1 to 8 keep the conversion shifts in 0..23 and back in 0..7; shifts up to 31 keep <<
// within a 32-bit value.
bool IsValid(const ChannelFormat& format) {
    for (int c = 0; c < 3; ++c) {
        if (format.bits[c] < 1 || format.bits[c] > 8 || format.shift[c] < 0 ||
            format.shift[c] > 31) {
            return false;
        }
    }
    return true;
}

// A set of pixel values in surface format, for finding a colour key nobody uses.
class ValueSet {
public:
    // One bit per value, rounded up to whole 64-bit words: 1 << 16 values take 1024 words, 1 << 24
    // take 262144.
    explicit ValueSet(uint32_t size) : mWords((size + 63) / 64, 0), mSize(size) {}
    void Add(uint32_t value) {
        if (value < mSize) {
            mWords[value / 64] |= uint64_t{1} << (value % 64);
        }
    }
    // The first value not in the set, or false when every value is taken.
    bool FirstFree(uint32_t& value) const {
        for (size_t i = 0; i < mWords.size(); ++i) {
            if (mWords[i] != ~uint64_t{0}) {
                // countr_one counts the trailing set bits, which is the index of the lowest clear
                // bit: a word ending in ...0111 gives i*64+3. Padding bits past mSize stay clear,
                // so the range check rejects them.
                const uint32_t free = uint32_t(i * 64) + uint32_t(std::countr_one(mWords[i]));
                if (free < mSize) {
                    value = free;
                    return true;
                }
            }
        }
        return false;
    }

private:
    std::vector<uint64_t> mWords;
    uint32_t mSize;
};

}  // namespace

// Converts each pixel to the surface format by truncating its channels. With transparency every
// pixel below alpha 255 becomes a key value that no visible pixel converts to, and the key is
// set as the surface's source colour key.
bool DDImage::FillSurface(uint32_t* argb) {
    const ChannelFormat format = ChannelsOf(mDisplay->GetNativeDisplay());
    const uint32_t bitCount = mLockedDesc.format.bitCount;
    if (!IsValid(format) || (bitCount != 16 && bitCount != 32)) {
        return false;
    }
    const uint32_t masks[3] = {mLockedDesc.format.redMask, mLockedDesc.format.greenMask,
                               mLockedDesc.format.blueMask};
    auto convert = [&](uint32_t p) {
        uint32_t value = 0;
        for (int c = 0; c < 3; ++c) {
            // Example for 5-6-5: red bits 5, shift 11: p >> 19 leaves the top five red bits lowest
            // (alpha above), << 11 moves them to bits 11..15, and mask 0xF800 drops the alpha.
            value |= ((p >> (24 - 8 * c - format.bits[c])) << format.shift[c]) & masks[c];
        }
        return value;
    };
    const size_t count = PixelCount();
    std::vector<uint32_t> converted(count);
    std::transform(argb, argb + count, converted.begin(), convert);

    // The key first tried is the first non-opaque pixel's own value (converted for 16 bits, its
    // low 24 bits for 32); with no such pixel it stays 0.
    uint32_t key = 0;
    if (mHasTrans) {
        const auto transparent =
            std::find_if(argb, argb + count, [](uint32_t p) { return p >> 24 != 255; });
        if (transparent != argb + count) {
            key = bitCount == 16 ? converted[size_t(transparent - argb)] : *transparent & 0xFFFFFF;
        }
        bool collides = false;
        for (size_t i = 0; i < count && !collides; ++i) {
            collides = argb[i] >> 24 == 255 && converted[i] == key;
        }
        if (collides) {
            // Every pixel with non-zero alpha is marked as used, and the lowest unmarked value
            // becomes the key.
            ValueSet used(bitCount == 16 ? 1u << 16 : 1u << 24);
            for (size_t i = 0; i < count; ++i) {
                if (argb[i] >> 24 != 0) {
                    used.Add(converted[i]);
                }
            }
            if (!used.FirstFree(key)) {
                return false;  // every value is a visible colour: no key can be had
            }
        }
    }

    auto* rows = static_cast<uint8_t*>(mLockedDesc.pixels);
    for (int y = 0; y < mHeight; ++y) {
        // Rows are stepped by the locked pitch, which can exceed width times the pixel size.
        uint8_t* row = rows + size_t(y) * size_t(mLockedDesc.pitch);
        for (int x = 0; x < mWidth; ++x) {
            const size_t i = size_t(y) * size_t(mWidth) + size_t(x);
            const uint32_t value = !mHasTrans || argb[i] >> 24 == 255 ? converted[i] : key;
            if (bitCount == 16) {
                reinterpret_cast<uint16_t*>(row)[x] = uint16_t(value);
            } else {
                reinterpret_cast<uint32_t*>(row)[x] = value;
            }
        }
    }
    if (mHasTrans) {
        // Low and high are the same value, a one-value range; GetArgbBits reads a pixel as
        // transparent when it falls inside it.
        const Plat::DDColorKey colorKey{key, key};
        mSurface->SetColorKey(&colorKey);
    }
    return true;
}

uint32_t* DDImage::GetArgbBits() {
    // Memory bits win over the surface when both exist.
    if (mBits) {
        return mBits.get();
    }
    // Without a surface the memory image builds the bits from its own data (palette or native).
    if (!mSurface && !mNoLock) {
        return MemoryImage::GetArgbBits();
    }
    if (mNoLock || !LockSurface()) {
        // The surface cannot be read now. Callers get a cleared stand-in picture rather than
        // null, and the surface stays the only copy of the pixels.
        mUnreadable = std::make_unique<uint32_t[]>(PixelCount() + 1);
        // The entry past the last pixel holds kPixelGuard. make_unique zeroes the rest, and each
        // failed call allocates a fresh buffer.
        mUnreadable[PixelCount()] = kPixelGuard;
        return mUnreadable.get();
    }
    const ChannelFormat format = ChannelsOf(mDisplay->GetNativeDisplay());
    const uint32_t bitCount = mLockedDesc.format.bitCount;
    Plat::DDColorKey key;
    const bool keyed = !Plat::DDFailed(mSurface->GetColorKey(&key));
    AllocateBits();
    uint32_t* bits = mBits.get();
    const auto* rows = static_cast<const uint8_t*>(mLockedDesc.pixels);
    // With an invalid channel format no row is converted.
    for (int y = 0; y < mHeight && IsValid(format); ++y) {
        const uint8_t* row = rows + size_t(y) * size_t(mLockedDesc.pitch);
        for (int x = 0; x < mWidth; ++x) {
            const uint32_t p = bitCount == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                                              : reinterpret_cast<const uint32_t*>(row)[x];
            uint32_t argb = 0;
            for (int c = 0; c < 3; ++c) {
                // Reverse of FillSurface, low bits left zero: 5-6-5 red 0x1F gives p >> 11 = 0x1F,
                // << 3 = 0xF8; for green the red bits that p >> 5 leaves above are cut off by &
                // 0xFF.
                argb |= (((p >> format.shift[c]) << (8 - format.bits[c])) & 0xFF) << (16 - 8 * c);
            }
            // Key pixels are the transparent ones.
            const bool transparent = keyed && p >= key.low && p <= key.high;
            // Key pixels keep their colour with alpha 0; every other pixel gets alpha 255.
            bits[size_t(y) * size_t(mWidth) + size_t(x)] = transparent ? argb : argb | 0xFF000000;
        }
    }
    UnlockSurface();
    mUnreadable.reset();
    return bits;
}

void DDImage::ReleaseSurface() {
    if (!mSurface) {
        return;
    }
    // A palette or D3D data counts as a memory copy, so only a surface that is the sole copy is
    // read back.
    if (!mBits && !mColorTable && mD3DData == nullptr) {
        GetArgbBits();
        if (!mBits) {
            return;  // the pixels could not be read back: the surface keeps them
        }
    }
    ReleaseSurfaceNoReadBack();
}

void DDImage::DetachFromDisplay() {
    ReleaseSurface();
    // A surface that could not be read back is lost with the display.
    ReleaseSurfaceNoReadBack();
    mDisplay = nullptr;
}

void DDImage::ReleaseSurfaceNoReadBack() {
    // Nested locks locked the surface only once, so one Unlock suffices whatever the count.
    if (mSurface && mLockCount > 0) {
        mSurface->Unlock();
    }
    mLockCount = 0;
    mSurface.reset();
    mAdoptedSurface = false;
}

void DDImage::DropMemoryCopies() {
    mBits.reset();
    mNativeAlphaData.reset();
    mRLAdditiveData.reset();
    mRLAlphaData.reset();
    mColorTable.reset();
    mColorIndices.reset();
    mColorTableSize = 0;
}

bool DDImage::LockSurface() {
    // The 3D draw target is never locked or unlocked through the image.
    if (Is3DTarget()) {
        return false;
    }
    if (mLockCount == 0) {
        // With no surface yet, GetSurface builds one, and that fill locks and unlocks through this
        // method: count 0 to 1 to 0. The lock below then takes the count to 1.
        Plat::DDSurface* surface = GetSurface();
        if (surface == nullptr) {
            return false;
        }
        // Cleared before each outermost lock; nested calls reuse the description.
        mLockedDesc = Plat::DDSurfaceDesc();
        if (Plat::DDFailed(surface->Lock(nullptr, &mLockedDesc, Plat::kDDLockWait))) {
            return false;
        }
    }
    ++mLockCount;
    return true;
}

bool DDImage::UnlockSurface() {
    // False for an unbalanced call, so the count never goes below zero.
    if (Is3DTarget() || mLockCount == 0) {
        return false;
    }
    if (--mLockCount == 0 && mSurface) {
        mSurface->Unlock();
    }
    return true;
}

void DDImage::SetSurface(std::shared_ptr<Plat::DDSurface> surface) {
    if (!surface) {
        return;
    }
    // The old surface goes before the new one is checked: if its description fails, the image is
    // left with no surface.
    ReleaseSurfaceNoReadBack();
    Plat::DDSurfaceDesc desc;
    if (Plat::DDFailed(surface->GetSurfaceDesc(&desc))) {
        return;
    }
    mSurface = std::move(surface);
    mAdoptedSurface = true;
    mNoLock = false;
    mWidth = desc.width;
    mHeight = desc.height;
}

// ---------------------------------------------------------------------------------------------
// Life cycle of the copies

void DDImage::PurgeBits() {
    // An adopted surface is not the image's own copy, so the memory copies are left as they are.
    if (mAdoptedSurface) {
        return;
    }
    mPurgeBits = true;
    RecheckAlphaFlags();
    // With a 3D-accelerated host the pixels are read back and the surface dropped, so that the
    // memory image purges from full bits.
    if (mHost != nullptr && mHost->Is3DAccelerated()) {
        if (mSurface) {
            GetArgbBits();
            ReleaseSurface();
        }
        MemoryImage::PurgeBits();
        return;
    }
    // Otherwise, once the surface holds the pixels, bits and palette are freed and the surface
    // becomes the only copy.
    if (mWantsSurface && CreateSurfaceFromBits()) {
        mBits.reset();
        mColorIndices.reset();
        mColorTable.reset();
        mColorTableSize = 0;
        return;
    }
    MemoryImage::PurgeBits();
}

void DDImage::DeleteExtraBuffers() {
    if (mAdoptedSurface) {
        return;
    }
    MemoryImage::DeleteExtraBuffers();
    // ReleaseSurface reads the pixels back first when no memory copy is left.
    ReleaseSurface();
}

void DDImage::ReapplyOptimizations() {
    MemoryImage::ReapplyOptimizations();
    if (mWantsSurface) {
        CreateSurfaceFromBits();
    }
}

void DDImage::BitsChanged() {
    MemoryImage::BitsChanged();
    // The surface no longer matches the new bits, so it is dropped unread; the next GetSurface
    // builds it from them.
    ReleaseSurfaceNoReadBack();
}

void DDImage::RecheckAlphaFlags() {
    // While a surface exists the flags stay as they are, since the memory copies they would be
    // computed from may be gone.
    if (!mSurface) {
        MemoryImage::RecheckAlphaFlags();
    }
}

void DDImage::DeleteNativeData() {
    if (mAdoptedSurface) {
        return;
    }
    MemoryImage::DeleteNativeData();
    ReleaseSurface();
}

void DDImage::Create(int width, int height) {
    mBits.reset();
    mColorTable.reset();
    mColorIndices.reset();
    mColorTableSize = 0;
    // Any invalid size gives a 0 x 0 image; the pixel product is taken in 64 bits, so it cannot
    // overflow int.
    const bool valid = width >= 0 && height >= 0 && width <= kMaxImageSide &&
                       height <= kMaxImageSide && int64_t{width} * height <= kMaxImagePixels;
    mWidth = valid ? width : 0;
    mHeight = valid ? height : 0;
    BitsChanged();
}

bool DDImage::Palletize() {
    if (!MemoryImage::Palletize()) {
        return false;
    }
    // The surface can go without a read-back once the palette image stands as a memory copy.
    ReleaseSurface();
    return true;
}

void DDImage::SetVideoMemory(bool videoMemory) {
    if (videoMemory == mUseVideoMemory) {
        return;
    }
    mUseVideoMemory = videoMemory;
    // The pixels are brought into memory first so that releasing the surface loses nothing; the
    // next GetSurface creates it in the new memory kind.
    GetArgbBits();
    ReleaseSurface();
}

bool DDImage::GenerateSurface() {
    return CreateSurfaceFromBits();
}

}  // namespace Zest

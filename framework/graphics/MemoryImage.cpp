/*
 * Keeps an image's pixels in mBits and, beside them, forms derived from the pixels: a palette
 * (mColorTable plus one index byte per pixel), premultiplied native-layout data, and two per-row
 * run-length tables. GetArgbBits is the way in for any code that touches pixels. It rebuilds mBits
 * on demand from whichever other form remains (palette, native data or the host's texture), which
 * is what lets Palletize and PurgeBits free mBits. Writers call BitsChanged after changing pixels.
 * That drops the per-pixel derived buffers and marks the alpha flags for the lazy rescan in
 * RecheckAlphaFlags.
 */
#include "framework/graphics/MemoryImage.h"

#include <algorithm>
#include <vector>

#include "framework/swtri/TriRasterizer.h"

namespace Zest {

namespace {

// A size an image accepts: not negative, each side and the product capped.
bool ValidSize(int width, int height) {
    // Each side is capped before the product is taken in 64 bits, so the product cannot overflow.
    // For example, 32768 x 32768 passes both side checks but fails the total, since 2^30 pixels
    // exceeds 2^26.
    return width >= 0 && height >= 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           int64_t{width} * height <= kMaxImagePixels;
}

// Alpha classes of the run-length data.
constexpr uint8_t AlphaClass(uint32_t argb) {
    // Class 0 is fully transparent, 1 is opaque and 2 is any alpha in between; BuildRuns only
    // compares classes for equality.
    const uint32_t alpha = argb >> 24;
    return alpha == 0 ? 0 : (alpha == 255 ? 1 : 2);
}

}  // namespace

MemoryImage::TriangleStripDrawer MemoryImage::sDrawTriangleStrip =
    &TriRasterizer::DrawTriangleStrip;

// ImageHost::Get() may give null; the image then registers with nothing, and Display falls back to
// the default display.
MemoryImage::MemoryImage() : MemoryImage(ImageHost::Get()) {}

// The same host pointer is kept for the destructor, so registering and unregistering go to one
// host.
MemoryImage::MemoryImage(ImageHost* host) : mHost(host) {
    if (mHost != nullptr) {
        mHost->RegisterImage(this);
    }
}

MemoryImage::~MemoryImage() {
    if (mHost != nullptr) {
        mHost->UnregisterImage(this);
    }
}

size_t MemoryImage::PixelCount() const {
    if (!ValidSize(mWidth, mHeight)) {
        return 0;
    }
    return static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
}

const NativeDisplay& MemoryImage::Display() const {
    return mHost != nullptr ? mHost->GetNativeDisplay() : ImageHost::DefaultDisplay();
}

void MemoryImage::BitsChanged() {
    // Only buffers computed from pixel values are dropped; the pixels and the palette stay.
    // mBitsDirty makes the next RecheckAlphaFlags rescan.
    ++mChangeCount;
    mBitsDirty = true;
    mNativeAlphaData.reset();
    mRLAlphaData.reset();
    mRLAdditiveData.reset();
}

void MemoryImage::RecheckAlphaFlags() {
    // A forced image keeps the flags given to SetImageMode, and a clean one keeps its last result.
    if (!mBitsDirty || mForced) {
        return;
    }
    // Reset here because the branch with neither pixels nor palette only sets mHasTrans, leaving
    // an empty image transparent but without partial alpha.
    mHasAlpha = false;
    auto classify = [this](const uint32_t* colors, size_t count) {
        // Flags kept in locals and a branch-free body let the scan run in vector registers; it
        // stops early once both flags are known.
        constexpr size_t kBlock = 4096;
        bool hasTrans = false;
        bool hasAlpha = false;
        // Blocks of 4096 keep the per-block counters far from wrapping. The outer test ends the
        // scan once both a clear pixel and a partial pixel have been seen.
        for (size_t start = 0; start < count && !(hasTrans && hasAlpha); start += kBlock) {
            const size_t end = std::min(count, start + kBlock);
            uint32_t clear = 0;
            uint32_t partial = 0;
            for (size_t i = start; i < end; ++i) {
                const uint32_t alpha = colors[i] >> 24;
                clear += alpha == 0;
                // Unsigned wrap turns the range test into one compare: alpha 0 gives 0xFFFFFFFF
                // and alpha 255 gives 254, and both fail. Alpha 1 gives 0 and alpha 254 gives 253,
                // and both pass.
                partial += alpha - 1u < 254u;  // 1 to 254
            }
            hasTrans = hasTrans || clear != 0;
            hasAlpha = hasAlpha || partial != 0;
        }
        mHasTrans = hasTrans;
        mHasAlpha = hasAlpha;
    };
    if (mBits) {
        classify(mBits.get(), PixelCount());
    } else if (mColorTable) {
        // For a palette image only the mColorTableSize entries in use are scanned, not the pixels.
        classify(mColorTable.get(), static_cast<size_t>(mColorTableSize));
    } else {
        mHasTrans = true;
    }
    mBitsDirty = false;
}

void MemoryImage::AllocateBits() {
    const size_t count = PixelCount();
    // One extra word holds the guard. make_unique value-initialises the array, so fresh pixels are
    // transparent black, and a 0x0 image still owns a one-word buffer.
    mBits = std::make_unique<uint32_t[]>(count + 1);
    mBits[count] = kPixelGuard;
}

void MemoryImage::FreePalette() {
    // Built from a palette, the display-layout table holds one entry per palette colour, not
    // one per pixel: it means nothing without the palette.
    if (mColorTable) {
        mNativeAlphaData.reset();
    }
    mColorIndices.reset();
    mColorTable.reset();
    mColorTableSize = 0;
}

void MemoryImage::SetBits(const uint32_t* bits, int width, int height, bool commit) {
    // Passing in the image's own buffer changes nothing and records no change.
    if (bits != nullptr && bits == mBits.get()) {
        return;
    }
    // New pixels replace any palette form, so it is dropped first. A null source or an invalid
    // size leaves a 0x0 image.
    FreePalette();
    if (bits == nullptr || !ValidSize(width, height)) {
        width = 0;
        height = 0;
    }
    // The buffer is reused when the size is unchanged and reallocated (zeroed) otherwise.
    if (width != mWidth || height != mHeight || !mBits) {
        mWidth = width;
        mHeight = height;
        AllocateBits();
    }
    if (bits != nullptr) {
        std::copy_n(bits, PixelCount(), mBits.get());
    }
    BitsChanged();
    if (commit) {
        RecheckAlphaFlags();
    }
}

void MemoryImage::Create(int width, int height) {
    // The pixels are only released here, and the next GetArgbBits allocates them. BitsChanged sets
    // mBitsDirty, so a later RecheckAlphaFlags replaces the preset flags with scanned ones.
    mBits.reset();
    FreePalette();
    const bool valid = ValidSize(width, height);
    mWidth = valid ? width : 0;
    mHeight = valid ? height : 0;
    mHasTrans = true;
    mHasAlpha = true;
    BitsChanged();
}

uint32_t* MemoryImage::GetArgbBits() {
    // Rebuild order: existing pixels first, then the palette (expanded, then freed), then native
    // data (un-premultiplied), then the host's texture. With none of these, the zeroed buffer is
    // returned. No change is recorded, since the picture is the same.
    if (mBits) {
        return mBits.get();
    }
    AllocateBits();
    const size_t count = PixelCount();
    uint32_t* bits = mBits.get();
    if (mColorIndices && mColorTable) {
        for (size_t i = 0; i < count; ++i) {
            bits[i] = mColorTable[mColorIndices[i]];
        }
        // Because mColorTable is still set, FreePalette also drops the 256-entry native table,
        // which only matched the palette form.
        FreePalette();
    } else if (mNativeAlphaData) {
        // Undo the premultiplication of the display-layout pixels.
        const NativeDisplay& d = Display();
        struct Channel {
            uint32_t mask;
            int bits;
            int shift;
        };
        const Channel channels[3] = {{d.mRedMask, d.mRedBits, d.mRedShift},
                                     {d.mGreenMask, d.mGreenBits, d.mGreenShift},
                                     {d.mBlueMask, d.mBlueBits, d.mBlueShift}};
        for (size_t i = 0; i < count; ++i) {
            const uint32_t native = mNativeAlphaData[i];
            const uint32_t alpha = native >> 24;
            uint32_t argb = native & 0xFF000000;
            for (int c = 0; c < 3; ++c) {
                const Channel& ch = channels[c];
                // This inverts the premultiply in GetNativeAlphaData: the field is scaled up by
                // 256 and divided by alpha + 1. For an 8-bit red field at shift 16 holding 0x40
                // with alpha 127, (0x400000 << 8) / 128 = 0x800000, giving red 0x80. The mask
                // drops any carry above the field.
                const uint64_t value = ((uint64_t{native & ch.mask} << 8) / (alpha + 1)) & ch.mask;
                uint32_t byte = static_cast<uint32_t>(value >> ch.shift);
                // Widens or narrows the field to 8 bits: a 5-bit value of 31 becomes 248, and a
                // 10-bit field loses its low 2 bits.
                byte = ch.bits <= 8 ? byte << (8 - ch.bits) : byte >> (ch.bits - 8);
                // c = 0, 1 and 2 place red at bit 16, green at bit 8 and blue at bit 0; the alpha
                // byte was copied unchanged above.
                argb |= (byte & 0xFF) << (16 - 8 * c);
            }
            bits[i] = argb;
        }
    } else if (mD3DData != nullptr && mHost != nullptr) {
        // The host fills the pixels from the texture; if that fails, every pixel is left zero.
        if (!mHost->CopyTextureToBits(this)) {
            std::fill_n(bits, count, 0u);
        }
    }
    return bits;
}

uint32_t* MemoryImage::GetNativeAlphaData(const NativeDisplay& display) {
    // Cached data is returned as it is, whatever display is passed; the display only shapes a new
    // build.
    if (mNativeAlphaData) {
        return mNativeAlphaData.get();
    }
    RecheckAlphaFlags();
    auto premultiply = [&display](uint32_t pixel) {
        // Multiplying by alpha + 1 and shifting by 8 leaves an opaque channel unchanged (x * 256
        // >> 8) and brings alpha 0 to zero for fields of up to 8 bits. For example, red 0x80 at
        // alpha 127 becomes 0x80 * 128 >> 8 = 0x40. The following shift keeps the top field-width
        // bits, e.g. the top 5 of 8 for a 5-bit field.
        const uint32_t a1 = (pixel >> 24) + 1;
        const uint32_t red =
            ((((pixel & 0xFF0000) * a1) >> 8) >> (24 - display.mRedBits) << display.mRedShift) &
            display.mRedMask;
        const uint32_t green =
            ((((pixel & 0xFF00) * a1) >> 8) >> (16 - display.mGreenBits) << display.mGreenShift) &
            display.mGreenMask;
        const uint32_t blue =
            ((((pixel & 0xFF) * a1) >> 8) >> (8 - display.mBlueBits) << display.mBlueShift) &
            display.mBlueMask;
        return red | green | blue | (pixel & 0xFF000000);
    };
    if (mColorTable) {
        // For a palette image the table is indexed by colour index, not by pixel; entries past
        // mColorTableSize stay zero.
        mNativeAlphaData = std::make_unique<uint32_t[]>(256);
        for (int i = 0; i < mColorTableSize; ++i) {
            mNativeAlphaData[i] = premultiply(mColorTable[i]);
        }
    } else {
        const uint32_t* bits = GetArgbBits();
        const size_t count = PixelCount();
        // One entry per pixel, plus one zero word past the end to match the pixel buffer's length.
        mNativeAlphaData = std::make_unique<uint32_t[]>(count + 1);
        std::transform(bits, bits + count, mNativeAlphaData.get(), premultiply);
    }
    return mNativeAlphaData.get();
}

template <typename ClassOf>
std::unique_ptr<uint8_t[]> MemoryImage::BuildRuns(ClassOf classOf) const {
    // Each row is scanned right to left, so a pixel's value counts the same-class pixels from it
    // to the end of its run: classes 1,1,1,0 give 3,2,1,1. A run of 300 stores 255 at its first 46
    // pixels and then counts down from 254. A reader stepping 255 from the run's start therefore
    // lands on its 256th pixel, which holds 45.
    const size_t count = PixelCount();
    auto runs = std::make_unique<uint8_t[]>(count + 1);
    for (int y = 0; y < mHeight; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(mWidth);
        int remaining = 0;
        uint8_t nextClass = 0;
        for (int x = mWidth - 1; x >= 0; --x) {
            const uint8_t cls = classOf(row + static_cast<size_t>(x));
            // The x < mWidth - 1 test starts a fresh run at each row's last pixel, whatever class
            // ended the previous row.
            remaining = (x < mWidth - 1 && cls == nextClass) ? remaining + 1 : 1;
            nextClass = cls;
            runs[row + static_cast<size_t>(x)] = static_cast<uint8_t>(std::min(remaining, 255));
        }
    }
    return runs;
}

uint8_t* MemoryImage::GetRLAlphaData() {
    RecheckAlphaFlags();
    if (mRLAlphaData) {
        return mRLAlphaData.get();
    }
    // Palette indices are checked before native data because a palette image's native data is the
    // 256-entry table, not one entry per pixel. Native data keeps the alpha byte unchanged, so its
    // classes match those of the pixels.
    if (mColorIndices && mColorTable) {
        const uint8_t* indices = mColorIndices.get();
        const uint32_t* palette = mColorTable.get();
        mRLAlphaData = BuildRuns([&](size_t i) { return AlphaClass(palette[indices[i]]); });
    } else if (mNativeAlphaData) {
        const uint32_t* native = mNativeAlphaData.get();
        mRLAlphaData = BuildRuns([&](size_t i) { return AlphaClass(native[i]); });
    } else {
        const uint32_t* bits = GetArgbBits();
        mRLAlphaData = BuildRuns([&](size_t i) { return AlphaClass(bits[i]); });
    }
    return mRLAlphaData.get();
}

uint8_t* MemoryImage::GetRLAdditiveData(const NativeDisplay& display) {
    if (mRLAdditiveData) {
        return mRLAdditiveData.get();
    }
    const uint32_t* native = GetNativeAlphaData(display);
    // For a palette image the native table is reached through the indices. A pixel's class is 1
    // when any of the low 24 bits of its premultiplied entry is set, and 0 otherwise.
    const uint8_t* indices = mColorTable ? mColorIndices.get() : nullptr;
    mRLAdditiveData = BuildRuns([&](size_t i) {
        const uint32_t entry = indices != nullptr ? native[indices[i]] : native[i];
        return static_cast<uint8_t>((entry & 0xFFFFFF) != 0);
    });
    return mRLAdditiveData.get();
}

void MemoryImage::PurgeBits() {
    // The request is remembered so ReapplyOptimizations can purge again. On a 3D-accelerated host
    // the pixels are freed only when a texture exists, and the palette is freed with them.
    // Otherwise native data is built first so GetArgbBits can rebuild the pixels, and any palette
    // is kept.
    mPurgeBits = true;
    if (mHost != nullptr && mHost->Is3DAccelerated()) {
        if (mD3DData == nullptr) {
            return;
        }
    } else {
        if (!mBits && !mColorIndices) {
            return;
        }
        GetNativeAlphaData(Display());
    }
    mBits.reset();
    if (mD3DData != nullptr) {
        FreePalette();
    }
}

void MemoryImage::DeleteSWBuffers() {
    // After PurgeBits the native data may be the only copy of the picture, so the pixels are
    // rebuilt before it is dropped.
    if (!mBits && !mColorIndices) {
        GetArgbBits();
    }
    mNativeAlphaData.reset();
    mRLAdditiveData.reset();
    mRLAlphaData.reset();
}

void MemoryImage::DeleteNativeData() {
    // Unlike DeleteSWBuffers, this keeps the alpha runs, which depend on alpha alone and not on
    // the display layout.
    if (!mBits && !mColorIndices) {
        GetArgbBits();
    }
    mNativeAlphaData.reset();
    mRLAdditiveData.reset();
}

void MemoryImage::Delete3DBuffers() {
    if (mHost != nullptr) {
        mHost->DropImageTextures(this);
    }
}

void MemoryImage::DeleteExtraBuffers() {
    DeleteSWBuffers();
    Delete3DBuffers();
}

void MemoryImage::ReapplyOptimizations() {
    // Each step is repeated only if it was asked for and, for the palette, only if the last
    // attempt succeeded.
    if (mWantPal) {
        Palletize();
    }
    if (mPurgeBits) {
        PurgeBits();
    }
}

void MemoryImage::Clear() {
    // GetArgbBits runs first so that a palette, purged or texture-only image gets its own pixel
    // buffer. An empty image records no change.
    uint32_t* bits = GetArgbBits();
    const size_t count = PixelCount();
    if (count == 0) {
        return;
    }
    std::fill_n(bits, count, 0u);
    BitsChanged();
}

void MemoryImage::SetImageMode(bool hasTrans, bool hasAlpha) {
    mForced = true;
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
}

void MemoryImage::SetVolatile(bool isVolatile) {
    mIsVolatile = isVolatile;
}

bool MemoryImage::Palletize() {
    // An image that is already palletized returns true at once. Too many colours frees the partial
    // palette and clears mWantPal, so ReapplyOptimizations stops retrying. On success the pixels
    // and the per-pixel native data are freed, while the run tables stay valid because the picture
    // is unchanged.
    RecheckAlphaFlags();
    if (mColorTable) {
        return true;
    }
    const uint32_t* bits = GetArgbBits();
    const size_t count = PixelCount();
    if (count == 0) {
        return false;
    }
    mColorIndices = std::make_unique<uint8_t[]>(count);
    mColorTable = std::make_unique<uint32_t[]>(256);
    if (!BuildPalette(bits, mWidth, mHeight, mColorIndices.get(), mColorTable.get(),
                      mColorTableSize)) {
        FreePalette();
        mWantPal = false;
        return false;
    }
    mBits.reset();
    mNativeAlphaData.reset();
    mWantPal = true;
    return true;
}

bool BuildPalette(const uint32_t* bits, int width, int height, uint8_t* indices, uint32_t* palette,
                  int& count) {
    struct Entry {
        uint32_t color;
        uint8_t index;
    };
    std::vector<Entry> sorted;
    sorted.reserve(256);
    count = 0;
    // Seen colours are kept sorted by value for binary search, and each keeps its first-appearance
    // index: pixels A, B, A, C give palette A, B, C and indices 0, 1, 0, 2. Negative sizes count
    // as zero pixels. On failure count is 256 and both outputs are partly written.
    const size_t pixels = static_cast<size_t>(std::max(width, 0)) * std::max(height, 0);
    for (size_t i = 0; i < pixels; ++i) {
        const uint32_t color = bits[i];
        auto it = std::lower_bound(sorted.begin(), sorted.end(), color,
                                   [](const Entry& e, uint32_t c) { return e.color < c; });
        if (it == sorted.end() || it->color != color) {
            if (count == 256) {
                return false;
            }
            palette[count] = color;
            it = sorted.insert(it, Entry{color, static_cast<uint8_t>(count)});
            ++count;
        }
        indices[i] = it->index;
    }
    return true;
}

}  // namespace Zest

// The texture record of an image: piece sizes, the grid, the format, filling the pieces and
// reading them back.
#include "framework/display/TextureData.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

#include "framework/display/D3DInterface.h"
#include "framework/display/TextureFormat.h"
#include "framework/graphics/MemoryImage.h"

namespace Zest {

// The device's texture limits and supported formats. ComputeTextureSize reads them, and
// CreateTextures reads the format bits and clears the palette bit when a palette cannot be made.
TextureLimits gTextureLimits;

namespace {

constexpr int kPieceTableSize = 2048;

// For each side length i, c is the smallest power of two at or above i. If c overshoots i by less
// than 65, one piece of size c is used. Otherwise d halves from c / 2 until the remainder i % d is
// at most 63 or is itself a power of two. Traces: 100 -> 128, 150 -> 128 (rest 22), 300 -> 256
// (rest 44), 400 -> 128 after 256 leaves 144.
constexpr std::array<int, kPieceTableSize> BuildPieceTable() {
    std::array<int, kPieceTableSize> table{};
    int c = 1;
    for (int i = 0; i < kPieceTableSize; ++i) {
        if (i > c) {
            c *= 2;
        }
        if (c - i < 65) {
            table[std::size_t(i)] = c;
            continue;
        }
        int d = c / 2;
        while (i % d > 63 && !std::has_single_bit(unsigned(i % d))) {
            d /= 2;
        }
        table[std::size_t(i)] = d;
    }
    return table;
}

constexpr std::array<int, kPieceTableSize> kPieceTable = BuildPieceTable();

int NextPowerOfTwo(int value) {
    return value <= 1 ? 1 : int(std::bit_ceil(unsigned(value)));
}

// One side: its next power of two or table entry below the maximum, the maximum at or above it.
int FitSide(int side, int maximum, bool nextPowerOfTwo) {
    // A side at or past the device maximum is cut to the maximum and split into several pieces by
    // ComputePieceGrid.
    if (side >= maximum) {
        return maximum;
    }
    return nextPowerOfTwo ? NextPowerOfTwo(side) : PieceTableEntry(side);
}

// Doubles the short side until the ratio holds, but never past the device maximum.
void LimitAspect(int& shortSide, int longSide, int ratio, int maximum) {
    // For example, ratio 8 with long side 1024 takes a short side of 16 through 32 and 64 to 128,
    // where 8 * 128 reaches 1024. The product is taken in 64 bits, and each step is capped at the
    // maximum, so the loop stops there.
    while (int64_t(ratio) * shortSide < longSide && shortSide < maximum) {
        shortSide = std::min(shortSide * 2, std::max(maximum, 1));
    }
}

// Only an image holding both a colour table and index bytes is written through its palette.
bool IsPalettized(const MemoryImage* image) {
    return image->mColorTable && image->mColorIndices;
}

// The texel writers: one per format, from an ARGB colour.
struct WriteARGB {
    using Texel = uint32_t;
    static Texel From(uint32_t c) { return c; }
};
struct Write4444 {
    using Texel = uint16_t;
    // Keeps the top nibble of each byte. Alpha bits 28-31 go to 12-15, red 20-23 to 8-11, green
    // 12-15 to 4-7 and blue 4-7 to 0-3.
    static Texel From(uint32_t c) {
        return Texel((c >> 16 & 0xF000) | (c >> 12 & 0x0F00) | (c >> 8 & 0x00F0) |
                     (c >> 4 & 0x000F));
    }
};
struct Write565 {
    using Texel = uint16_t;
    static Texel From(uint32_t c) {
        // Keeps the top 5 bits of red, the top 6 of green and the top 5 of blue, in R5G6B5 order.
        return Texel((c >> 8 & 0xF800) | (c >> 5 & 0x07E0) | (c >> 3 & 0x001F));
    }
};

// The readers: an ARGB colour from a texel. A4R4G4B4 spreads its alpha nibble over the byte so
// that a translucent picture keeps its alpha; the colour nibbles stay in the high halves.
struct ReadARGB {
    using Texel = uint32_t;
    static uint32_t To(Texel t) { return t; }
};
struct Read4444 {
    using Texel = uint16_t;
    static uint32_t To(Texel t) {
        // Multiplying the nibble by 17 maps 0xF to 0xFF and 0x8 to 0x88, so full alpha stays full.
        const uint32_t alpha = (t >> 12 & 0xF) * 17;
        return alpha << 24 | uint32_t(t >> 8 & 0xF) << 20 | uint32_t(t >> 4 & 0xF) << 12 |
               uint32_t(t & 0xF) << 4;
    }
};
struct Read565 {
    using Texel = uint16_t;
    static uint32_t To(Texel t) {
        // R5G6B5 holds no alpha, so the result is opaque. Each channel's bits go to the top of its
        // byte: red 0x1F reads back as 0xF8.
        return 0xFF000000u | uint32_t(t >> 11 & 0x1F) << 19 | uint32_t(t >> 5 & 0x3F) << 10 |
               uint32_t(t & 0x1F) << 3;
    }
};

uint8_t* Row(const Plat::DDSurfaceDesc& desc, int y) {
    return static_cast<uint8_t*>(desc.pixels) + std::size_t(y) * std::size_t(desc.pitch);
}

// Writes w x h texels from the image at (x, y), then the padding column and row.
template <typename Writer>
void WritePiece(const Plat::DDSurfaceDesc& desc, MemoryImage* image, int x, int y, int w, int h,
                bool padRight, bool padBottom) {
    using Texel = typename Writer::Texel;
    // bits is read only when the image is not palettized; a palettized image reads
    // palette[indices] instead.
    const bool palettized = IsPalettized(image);
    const uint32_t* bits = palettized ? nullptr : image->GetArgbBits();
    const uint32_t* palette = image->mColorTable.get();
    const uint8_t* indices = image->mColorIndices.get();
    const std::size_t imageWidth = std::size_t(image->mWidth);
    for (int row = 0; row < h; ++row) {
        auto* out = reinterpret_cast<Texel*>(Row(desc, row));
        const std::size_t from = std::size_t(y + row) * imageWidth + std::size_t(x);
        if (palettized) {
            for (int col = 0; col < w; ++col) {
                out[col] = Writer::From(palette[indices[from + std::size_t(col)]]);
            }
        } else if constexpr (std::is_same_v<Writer, WriteARGB>) {
            // A8R8G8B8 texels have the same layout as the image's ARGB words, so a row is a
            // straight copy.
            std::memcpy(out, bits + from, std::size_t(w) * sizeof(Texel));
        } else {
            const uint32_t* in = bits + from;
            for (int col = 0; col < w; ++col) {
                out[col] = Writer::From(in[col]);
            }
        }
        // The texel just past the image's right edge repeats the last written one instead of
        // keeping what the texture held. w is at least 1 here, because UploadTexturePiece writes
        // only when w > 0.
        if (padRight) {
            out[w] = out[w - 1];
        }
    }
    // Runs after every row, padding column included, is written, so the copied row carries that
    // column too.
    if (padBottom) {
        std::memcpy(Row(desc, h), Row(desc, h - 1), std::size_t(desc.pitch));
    }
}

// Writes the raw index bytes. The colours come from the palette that FillPieces attaches to the
// texture.
void WritePiecePalette(const Plat::DDSurfaceDesc& desc, const MemoryImage* image, int x, int y,
                       int w, int h, bool padRight, bool padBottom) {
    const uint8_t* indices = image->mColorIndices.get();
    for (int row = 0; row < h; ++row) {
        uint8_t* out = Row(desc, row);
        std::memcpy(out, indices + std::size_t(y + row) * std::size_t(image->mWidth) + x,
                    std::size_t(w));
        if (padRight) {
            out[w] = out[w - 1];
        }
    }
    if (padBottom) {
        std::memcpy(Row(desc, h), Row(desc, h - 1), std::size_t(desc.pitch));
    }
}

template <typename Reader>
void ReadPiece(const Plat::DDSurfaceDesc& desc, uint32_t* bits, int imageWidth, int x, int y, int w,
               int h) {
    using Texel = typename Reader::Texel;
    for (int row = 0; row < h; ++row) {
        const auto* in = reinterpret_cast<const Texel*>(Row(desc, row));
        uint32_t* out = bits + std::size_t(y + row) * std::size_t(imageWidth) + std::size_t(x);
        for (int col = 0; col < w; ++col) {
            out[col] = Reader::To(in[col]);
        }
    }
}

void ReadPiecePalette(const Plat::DDSurfaceDesc& desc, const uint32_t* palette, uint32_t* bits,
                      int imageWidth, int x, int y, int w, int h) {
    for (int row = 0; row < h; ++row) {
        const uint8_t* in = Row(desc, row);
        uint32_t* out = bits + std::size_t(y + row) * std::size_t(imageWidth) + std::size_t(x);
        for (int col = 0; col < w; ++col) {
            out[col] = palette[in[col]];
        }
    }
}

}  // namespace

// Sides outside 0-2047 are clamped into the table, so every side above 2047 gets the entry for
// 2047.
int PieceTableEntry(int side) {
    return kPieceTable[std::size_t(std::clamp(side, 0, kPieceTableSize - 1))];
}

void ComputeTextureSize(int& width, int& height, bool nextPowerOfTwo, bool fit, uint32_t flags,
                        const TextureLimits& limits) {
    // kTextureForce64 overrides every limit, fit and aspect rule.
    if (flags & kTextureForce64) {
        width = 64;
        height = 64;
        return;
    }
    if (fit) {
        // kTextureFewestPieces makes the fit use next powers of two instead of the piece table.
        const bool powerOfTwo = nextPowerOfTwo || (flags & kTextureFewestPieces) != 0;
        width = FitSide(width, limits.maxWidth, powerOfTwo);
        height = FitSide(height, limits.maxHeight, powerOfTwo);
    }
    // The minimums and the aspect rule apply after fitting, so they can grow a side the fit chose.
    width = std::max(width, limits.minWidth);
    height = std::max(height, limits.minHeight);
    const int ratio = limits.maxAspectRatio;
    if (height < width) {
        LimitAspect(height, width, ratio, limits.maxHeight);
    } else if (width < height) {
        LimitAspect(width, height, ratio, limits.maxWidth);
    }
}

TextureData::~TextureData() {
    ReleaseTextures();
}

void TextureData::ReleaseTextures() {
    mPieces.clear();
    mPalette.reset();
}

void TextureData::CheckUpdate(MemoryImage* image, Plat::D3DDevice& device, Plat::DDraw& ddraw) {
    // Rebuilds whenever no format is recorded or the image's size, change count or flags differ
    // from what was last uploaded. CreateTextures records these values only on success.
    if (mFormat == kTextureNone || image->mWidth != mWidth || image->mHeight != mHeight ||
        image->mChangeCount != mChangeCount || image->mD3DFlags != mFlags) {
        CreateTextures(image, device, ddraw);
    }
}

void TextureData::CreateTextures(MemoryImage* image, Plat::D3DDevice& device, Plat::DDraw& ddraw) {
    // Both calls run before the alpha and transparency flags are read, so the format below depends
    // on them.
    image->DeleteSWBuffers();
    image->RecheckAlphaFlags();
    const int supported = gTextureLimits.formats;
    int format = kTextureA8R8G8B8;
    // R5G6B5 is chosen only for images with neither alpha nor transparency, on a device that
    // supports it, unless the image asks to keep 8888.
    if (!image->mHasAlpha && !image->mHasTrans && (supported & kTextureR5G6B5) &&
        !(image->mD3DFlags & kTextureKeep8888)) {
        format = kTextureR5G6B5;
    }
    std::shared_ptr<Plat::DDPalette> palette;
    if (IsPalettized(image) && (supported & kTexturePalette8)) {
        // The device's palettes with alpha take ARGB entries as the image keeps them.
        if (Plat::DDFailed(ddraw.CreatePalette(image->mColorTable.get(), &palette, true))) {
            palette.reset();
            // The palette format is taken out of the shared limits, so later images skip palettes
            // on this device.
            gTextureLimits.formats &= ~kTexturePalette8;
        } else {
            format = kTexturePalette8;
        }
    }
    const bool has8888 = (supported & kTextureA8R8G8B8) != 0;
    const bool has4444 = (supported & kTextureA4R4G4B4) != 0;
    // The 4444 choice touches only the 8888 default. With kTexturePrefer4444, 4444 is used when
    // the device has it or lacks 8888. Without the flag, 4444 is used only when 8888 is missing.
    if (format == kTextureA8R8G8B8 &&
        ((image->mD3DFlags & kTexturePrefer4444) ? has4444 || !has8888 : !has8888)) {
        format = kTextureA4R4G4B4;
    }
    bool create = false;
    // The grid and textures are rebuilt only when the size, format or flags change. A change of
    // pixels alone refills the existing textures in place, with create false.
    if (mWidth != image->mWidth || mHeight != image->mHeight || mFormat != format ||
        mFlags != image->mD3DFlags) {
        ReleaseTextures();
        mFormat = format;
        mFlags = image->mD3DFlags;
        ComputePieceGrid(image);
        create = true;
    }
    mPalette = palette;
    if (!FillPieces(image, device, ddraw, create)) {
        // Sizes the device refuses would be retried every frame and never drawn: fall back to
        // the smallest common pieces once.
        const bool forced = mPieceWidth == 64 && mPieceHeight == 64;
        ReleaseTextures();
        mPalette = palette;
        // The comma runs ForcePieceGrid64 and then a fill that creates textures. That step is
        // skipped when the failed grid was already 64 x 64.
        if (forced || (ForcePieceGrid64(image), !FillPieces(image, device, ddraw, true))) {
            ReleaseTextures();
            mFormat = kTextureNone;
            return;
        }
    }
    // These values, compared by CheckUpdate, are recorded only after a fill succeeded.
    mWidth = image->mWidth;
    mHeight = image->mHeight;
    mChangeCount = image->mChangeCount;
    mFormat = format;
}

bool TextureData::FillPieces(MemoryImage* image, Plat::D3DDevice& device, Plat::DDraw& ddraw,
                             bool create) {
    std::size_t index = 0;
    // Walks the image in piece steps, row by row, in the same order as mPieces (row * mColumns +
    // column). A grid with fewer pieces than the walk needs fails instead of reading past the
    // vector.
    for (int y = 0; y < image->mHeight; y += mPieceHeight) {
        for (int x = 0; x < image->mWidth; x += mPieceWidth, ++index) {
            if (index >= mPieces.size()) {
                return false;
            }
            TexturePiece& piece = mPieces[index];
            if (create) {
                piece.mTexture = CreateTexture(device, ddraw, piece.mWidth, piece.mHeight, mFormat);
                if (!piece.mTexture) {
                    return false;
                }
            }
            // On every fill: a refill may come with the image's new palette.
            if (mPalette) {
                piece.mTexture->SetPalette(mPalette);
            }
            UploadTexturePiece(piece.mTexture.get(), image, x, y, piece.mWidth, piece.mHeight,
                               mFormat);
        }
    }
    return true;
}

void TextureData::ComputePieceGrid(const MemoryImage* image) {
    const int width = image->mWidth;
    const int height = image->mHeight;
    const uint32_t flags = image->mD3DFlags;
    int pieceWidth = width;
    int pieceHeight = height;
    // Worked example, assuming a device maximum of 256 and no tighter minimum or aspect limit. A
    // 300 x 100 image gets 256 x 128 pieces. Rest 44 gives a last column of 64 x 128 and rest 100
    // gives a bottom row of 256 x 128. The grid is 2 x 1, so the corner, 64 x 128, is the only
    // piece of that last column.
    ComputeTextureSize(pieceWidth, pieceHeight, false, true, flags);
    mPieceWidth = std::max(pieceWidth, 1);
    mPieceHeight = std::max(pieceHeight, 1);
    const int restX = width % mPieceWidth;
    const int restY = height % mPieceHeight;
    int columnWidth = mPieceWidth;
    int columnHeight = mPieceHeight;
    if (restX > 0) {
        columnWidth = restX;
        ComputeTextureSize(columnWidth, columnHeight, true, true, flags);
    }
    int rowWidth = mPieceWidth;
    int rowHeight = mPieceHeight;
    if (restY > 0) {
        rowHeight = restY;
        ComputeTextureSize(rowWidth, rowHeight, true, true, flags);
    }
    int cornerWidth = columnWidth;
    int cornerHeight = rowHeight;
    ComputeTextureSize(cornerWidth, cornerHeight, true, true, flags);
    mColumns = (width + mPieceWidth - 1) / mPieceWidth;
    mRows = (height + mPieceHeight - 1) / mPieceHeight;
    mPieces.assign(std::size_t(mColumns) * std::size_t(mRows), TexturePiece{});
    for (TexturePiece& piece : mPieces) {
        piece.mWidth = mPieceWidth;
        piece.mHeight = mPieceHeight;
    }
    // The order matters: the bottom row overwrites the last column's bottom piece, and the corner
    // then overwrites the bottom-right piece, which is mPieces.back().
    if (mColumns > 0 && mRows > 0) {
        for (int row = 0; row < mRows; ++row) {
            TexturePiece& piece = mPieces[std::size_t(row * mColumns + mColumns - 1)];
            piece.mWidth = columnWidth;
            piece.mHeight = columnHeight;
        }
        for (int column = 0; column < mColumns; ++column) {
            TexturePiece& piece = mPieces[std::size_t((mRows - 1) * mColumns + column)];
            piece.mWidth = rowWidth;
            piece.mHeight = rowHeight;
        }
        TexturePiece& corner = mPieces.back();
        corner.mWidth = cornerWidth;
        corner.mHeight = cornerHeight;
    }
    // The image's size in whole-piece units; 300 / 256 is about 1.17.
    mWidthRatio = float(width) / float(mPieceWidth);
    mHeightRatio = float(height) / float(mPieceHeight);
}

void TextureData::ForcePieceGrid64(const MemoryImage* image) {
    const int width = image->mWidth;
    const int height = image->mHeight;
    mPieceWidth = 64;
    mPieceHeight = 64;
    mColumns = (width + 63) / 64;
    mRows = (height + 63) / 64;
    mPieces.assign(std::size_t(mColumns) * std::size_t(mRows), TexturePiece{});
    mWidthRatio = float(width) / 64.0f;
    mHeightRatio = float(height) / 64.0f;
}

PieceChunk TextureData::GetPiece(int x, int y, int width, int height) {
    PieceChunk chunk;
    if (x < 0 || y < 0 || mPieceWidth <= 0 || mPieceHeight <= 0) {
        return chunk;
    }
    // Coordinates are image texels. A chunk stays inside one piece, so callers covering a wider
    // span step by the chunk's width and height.
    const int column = x / mPieceWidth;
    const int row = y / mPieceHeight;
    if (column >= mColumns || row >= mRows) {
        return chunk;
    }
    TexturePiece& piece = mPieces[std::size_t(row * mColumns + column)];
    const int localX = x % mPieceWidth;
    const int localY = y % mPieceHeight;
    // A chunk ends at the piece's edge in the grid as well as at its texture's edge.
    const int right = std::min({localX + width, piece.mWidth, mPieceWidth});
    const int bottom = std::min({localY + height, piece.mHeight, mPieceHeight});
    chunk.piece = &piece;
    // For example, with 256-wide pieces and a 64-wide last column, x = 300 and width 100 give
    // localX 44 and right = min(144, 64, 256) = 64. That is a 20-texel chunk with u from 44/64 to
    // 1.
    chunk.width = right - localX;
    chunk.height = bottom - localY;
    chunk.left = float(localX) / float(piece.mWidth);
    chunk.top = float(localY) / float(piece.mHeight);
    chunk.right = float(right) / float(piece.mWidth);
    chunk.bottom = float(bottom) / float(piece.mHeight);
    return chunk;
}

bool TextureData::ClipSource(const Rect& srcRect, Rect& clipped) const {
    clipped = srcRect.Intersection(Rect(0, 0, mWidth, mHeight));
    // An empty request counts as nothing to draw, as does a request lying wholly outside the
    // image.
    return !IsEmpty(clipped) && !IsEmpty(srcRect);
}

bool TextureData::CopyTextureToBits(MemoryImage* image) {
    // Reads back only when the textures hold the image's current change count and size and the
    // image has a bits buffer to write into.
    if (image->mChangeCount != mChangeCount || !image->mBits || image->mWidth != mWidth ||
        image->mHeight != mHeight) {
        return false;
    }
    uint32_t* bits = image->mBits.get();
    std::size_t index = 0;
    for (int y = 0; y < mHeight; y += mPieceHeight) {
        for (int x = 0; x < mWidth; x += mPieceWidth, ++index) {
            if (index >= mPieces.size() || !mPieces[index].mTexture) {
                return false;
            }
            const TexturePiece& piece = mPieces[index];
            Plat::DDSurfaceDesc desc;
            // A true result from CheckD3DResult is taken as failure here. Pieces already read stay
            // written in bits.
            if (CheckD3DResult(
                    piece.mTexture->Lock(nullptr, &desc, Plat::kDDLockWait | Plat::kDDLockReadOnly),
                    "Lock Texture")) {
                return false;
            }
            const int w = std::min(piece.mWidth, mWidth - x);
            const int h = std::min(piece.mHeight, mHeight - y);
            switch (mFormat) {
                case kTextureA8R8G8B8:
                    ReadPiece<ReadARGB>(desc, bits, mWidth, x, y, w, h);
                    break;
                case kTextureA4R4G4B4:
                    ReadPiece<Read4444>(desc, bits, mWidth, x, y, w, h);
                    break;
                case kTextureR5G6B5:
                    ReadPiece<Read565>(desc, bits, mWidth, x, y, w, h);
                    break;
                case kTexturePalette8: {
                    // Entries start at zero, so without a palette every index reads back as 0.
                    uint32_t entries[256] = {};
                    if (mPalette) {
                        mPalette->GetEntries(entries);
                    }
                    ReadPiecePalette(desc, entries, bits, mWidth, x, y, w, h);
                    break;
                }
                default:
                    break;
            }
            CheckD3DResult(piece.mTexture->Unlock(), "Texture Unlock");
        }
    }
    return true;
}

std::shared_ptr<Plat::DDSurface> CreateTexture(Plat::D3DDevice& device, Plat::DDraw& ddraw,
                                               int width, int height, int format) {
    // Stage 0 is cleared before the surface is made; a failure there returns null, like a failed
    // creation.
    if (CheckD3DResult(device.SetTexture(0, nullptr), "SetTexture NULL")) {
        return nullptr;
    }
    Plat::DDSurfaceDesc desc;
    desc.flags =
        Plat::kDDDescCaps | Plat::kDDDescWidth | Plat::kDDDescHeight | Plat::kDDDescPixelFormat;
    desc.caps = Plat::kDDCapsTexture | Plat::kDDCapsTextureManaged;
    desc.width = width;
    desc.height = height;
    desc.format = TextureFormatToPixelFormat(format);
    std::shared_ptr<Plat::DDSurface> texture;
    if (Plat::DDFailed(ddraw.CreateSurface(desc, &texture))) {
        return nullptr;
    }
    return texture;
}

void UploadTexturePiece(Plat::DDSurface* texture, MemoryImage* image, int x, int y, int pieceWidth,
                        int pieceHeight, int format) {
    if (texture == nullptr) {
        return;
    }
    Plat::DDSurfaceDesc desc;
    if (CheckD3DResult(texture->Lock(nullptr, &desc, Plat::kDDLockWait | Plat::kDDLockWriteOnly),
                       "Lock Texture")) {
        return;
    }
    // Never more than the texture holds, whatever the caller's piece size.
    const int w = std::min({pieceWidth, image->mWidth - x, desc.width});
    const int h = std::min({pieceHeight, image->mHeight - y, desc.height});
    // Padding is needed only when the image ends inside the texture, and it is written into the
    // column or row just past the data.
    const bool padRight = w < std::min(pieceWidth, desc.width);
    const bool padBottom = h < std::min(pieceHeight, desc.height);
    if (w > 0 && h > 0) {
        switch (format) {
            case kTextureA8R8G8B8:
                WritePiece<WriteARGB>(desc, image, x, y, w, h, padRight, padBottom);
                break;
            case kTextureA4R4G4B4:
                WritePiece<Write4444>(desc, image, x, y, w, h, padRight, padBottom);
                break;
            case kTextureR5G6B5:
                WritePiece<Write565>(desc, image, x, y, w, h, padRight, padBottom);
                break;
            case kTexturePalette8:
                WritePiecePalette(desc, image, x, y, w, h, padRight, padBottom);
                break;
            default:
                break;
        }
    }
    CheckD3DResult(texture->Unlock(), "Texture Unlock");
}

}  // namespace Zest

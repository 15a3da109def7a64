// GIF: the first image of the file, LZW-decoded by our own decoder, with its transparent index
// turned into fully transparent black. Every pixel the data does not reach is transparent.
#include <array>
#include <cstring>

#include "framework/files/PakFileHooks.h"
#include "framework/graphics/ImageLibDecoders.h"

namespace Zest::ImageLib {
namespace {

constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr int kMaxCodes = 4096;
constexpr int kMaxCodeWidth = 12;
// A minimum code size of 0 leaves no room for the table (some encoders write 1 for two-colour
// images); larger ones than 8 would give indices beyond a colour table and codes beyond the table.
constexpr int kMinMinimumCodeSize = 1;
constexpr int kMaxMinimumCodeSize = 8;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

// Buffered bytes of an open file.
class ByteSource {
public:
    explicit ByteSource(PakHandle* handle) : mHandle(handle) {}

    bool Next(uint8_t& value) {
        if (mPos == mLength) {
            mLength = PakFRead(mBuffer.data(), 1, mBuffer.size(), mHandle);
            mPos = 0;
            if (mLength == 0) {
                return false;
            }
        }
        value = mBuffer[mPos++];
        return true;
    }

    bool Read(uint8_t* out, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (!Next(out[i])) {
                return false;
            }
        }
        return true;
    }

private:
    PakHandle* mHandle;
    std::array<uint8_t, 4096> mBuffer{};
    size_t mPos = 0;
    size_t mLength = 0;
};

uint16_t Word(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

using Palette = std::array<uint32_t, 256>;

// Reads a colour table of 2^(size bits + 1) entries; entries beyond it stay opaque black.
bool ReadColourTable(ByteSource& source, int sizeBits, Palette& palette) {
    palette.fill(kOpaqueBlack);
    const int count = 1 << ((sizeBits & 7) + 1);
    for (int i = 0; i < count; ++i) {
        uint8_t rgb[3];
        if (!source.Read(rgb, 3)) {
            return false;
        }
        palette[i] = kOpaqueBlack | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    }
    return true;
}

// Skips an extension's sub-blocks; for a graphic control extension whose transparency bit is set
// the transparent index is taken from the data of its last non-empty sub-block.
bool ReadExtension(ByteSource& source, int& transparentIndex) {
    uint8_t label = 0;
    if (!source.Next(label)) {
        return false;
    }
    uint8_t last[255];
    size_t lastSize = 0;
    for (;;) {
        uint8_t size = 0;
        if (!source.Next(size)) {
            return false;
        }
        if (size == 0) {
            break;
        }
        if (!source.Read(last, size)) {
            return false;
        }
        lastSize = size;
    }
    if (label == kGraphicControlLabel && lastSize >= 4 && (last[0] & 1) != 0) {
        transparentIndex = last[3];
    }
    return true;
}

// The codes of the image data, least significant bit first, across its sub-blocks.
class CodeReader {
public:
    explicit CodeReader(ByteSource& source) : mSource(source) {}

    bool Next(int width, int& code) {
        while (mBitCount < width) {
            uint8_t byte = 0;
            if (!NextDataByte(byte)) {
                return false;
            }
            mBits |= static_cast<uint32_t>(byte) << mBitCount;
            mBitCount += 8;
        }
        code = static_cast<int>(mBits & ((1u << width) - 1));
        mBits >>= width;
        mBitCount -= width;
        return true;
    }

private:
    bool NextDataByte(uint8_t& byte) {
        if (mBlockLeft == 0) {
            if (mEnded || !mSource.Next(mBlockLeft) || mBlockLeft == 0) {
                mEnded = true;
                return false;
            }
        }
        --mBlockLeft;
        return mSource.Next(byte);
    }

    ByteSource& mSource;
    uint32_t mBits = 0;
    int mBitCount = 0;
    uint8_t mBlockLeft = 0;
    bool mEnded = false;
};

// Places decoded pixels row by row, in the four interlace passes when asked, and never past
// the last row.
class PixelWriter {
public:
    PixelWriter(Image& image, bool interlaced) : mImage(image), mInterlaced(interlaced) {}

    bool Done() const { return mDone; }

    // Makes the pixels the data did not reach transparent.
    void ClearRest() {
        while (!mDone) {
            Put(0);
        }
    }

    void Put(uint32_t pixel) {
        if (mDone) {
            return;
        }
        mImage.mBits[static_cast<size_t>(mRow) * mImage.mWidth + mX] = pixel;
        if (++mX < mImage.mWidth) {
            return;
        }
        mX = 0;
        NextRow();
    }

private:
    static constexpr std::array<int, 4> kPassStart = {0, 4, 2, 1};
    static constexpr std::array<int, 4> kPassStep = {8, 8, 4, 2};

    void NextRow() {
        if (!mInterlaced) {
            mDone = ++mRow >= mImage.mHeight;
            return;
        }
        mRow += kPassStep[mPass];
        while (mRow >= mImage.mHeight) {
            if (++mPass == static_cast<int>(kPassStart.size())) {
                mDone = true;
                return;
            }
            mRow = kPassStart[mPass];
        }
    }

    Image& mImage;
    bool mInterlaced;
    int mX = 0;
    int mRow = 0;
    int mPass = 0;
    bool mDone = false;
};

class LzwDecoder {
public:
    LzwDecoder(int minimumCodeSize, const Palette& palette, int transparentIndex)
        : mMinimumCodeSize(minimumCodeSize),
          mClearCode(1 << minimumCodeSize),
          mPalette(palette),
          mTransparentIndex(transparentIndex) {}

    void Decode(CodeReader& codes, PixelWriter& pixels) {
        Reset();
        int previous = -1;
        int code = 0;
        while (!pixels.Done() && codes.Next(mWidth, code)) {
            if (code == mClearCode) {
                Reset();
                previous = -1;
                continue;
            }
            if (code == mClearCode + 1 || code > mNextFree) {
                return;
            }
            if (previous < 0) {
                if (code >= mClearCode) {
                    return;
                }
                Emit(code, pixels);
                previous = code;
                WidenCodes();
                continue;
            }
            // A full table stays as it is until a clear code comes, which an encoder may put
            // off as long as it likes; the codes go on meaning what the table says.
            if (mNextFree < kMaxCodes) {
                // A code not yet in the table is the previous string followed by its own first
                // byte.
                const uint8_t first = code == mNextFree ? mFirst[previous] : mFirst[code];
                AddEntry(previous, first);
            }
            Emit(code, pixels);
            previous = code;
            WidenCodes();
        }
    }

private:
    void Reset() {
        mWidth = mMinimumCodeSize + 1;
        mNextFree = mClearCode + 2;
        for (int i = 0; i < mClearCode; ++i) {
            mPrefix[i] = -1;
            mSuffix[i] = static_cast<uint8_t>(i);
            mFirst[i] = static_cast<uint8_t>(i);
        }
    }

    void AddEntry(int prefix, uint8_t suffix) {
        mPrefix[mNextFree] = static_cast<int16_t>(prefix);
        mSuffix[mNextFree] = suffix;
        mFirst[mNextFree] = mFirst[prefix];
        ++mNextFree;
    }

    // The next code may be the next free one, so the width grows as soon as that no longer fits.
    // After each data code rather than each new entry: with a minimum code size of 1 the first
    // free code already needs the wider codes right after the first code of the data.
    void WidenCodes() {
        if (mNextFree >= (1 << mWidth) && mNextFree < kMaxCodes - 1 && mWidth < kMaxCodeWidth) {
            ++mWidth;
        }
    }

    void Emit(int code, PixelWriter& pixels) {
        // Prefixes always name earlier codes, so the chain ends within the table's size.
        int length = 0;
        for (int c = code; c >= 0; c = mPrefix[c]) {
            mStack[length++] = mSuffix[c];
        }
        while (length > 0) {
            const int index = mStack[--length];
            pixels.Put(index == mTransparentIndex ? 0 : mPalette[index]);
        }
    }

    int mMinimumCodeSize;
    int mClearCode;
    const Palette& mPalette;
    int mTransparentIndex;
    int mWidth = 0;
    int mNextFree = 0;
    std::array<int16_t, kMaxCodes> mPrefix{};
    std::array<uint8_t, kMaxCodes> mSuffix{};
    std::array<uint8_t, kMaxCodes> mFirst{};
    std::array<uint8_t, kMaxCodes> mStack{};
};

bool HasGifSignature(const uint8_t* signature) {
    return std::memcmp(signature, "GIF87", 5) == 0 || std::memcmp(signature, "GIF89", 5) == 0;
}

}  // namespace

std::unique_ptr<Image> ReadGIFImage(PakHandle* handle) {
    ByteSource source(handle);
    uint8_t header[13];
    if (!source.Read(header, sizeof header) || !HasGifSignature(header)) {
        return nullptr;
    }
    Palette palette;
    palette.fill(kOpaqueBlack);
    const uint8_t screenFlags = header[10];
    if ((screenFlags & 0x80) != 0 && !ReadColourTable(source, screenFlags, palette)) {
        return nullptr;
    }

    int transparentIndex = -1;
    for (;;) {
        uint8_t block = 0;
        if (!source.Next(block) || block == kTrailer) {
            return nullptr;
        }
        if (block == kImageSeparator) {
            break;
        }
        if (block == kExtensionIntroducer && !ReadExtension(source, transparentIndex)) {
            return nullptr;
        }
    }

    uint8_t descriptor[9];
    if (!source.Read(descriptor, sizeof descriptor)) {
        return nullptr;
    }
    const uint8_t imageFlags = descriptor[8];
    if ((imageFlags & 0x80) != 0 && !ReadColourTable(source, imageFlags, palette)) {
        return nullptr;
    }
    uint8_t minimumCodeSize = 0;
    if (!source.Next(minimumCodeSize) || minimumCodeSize < kMinMinimumCodeSize ||
        minimumCodeSize > kMaxMinimumCodeSize) {
        return nullptr;
    }
    auto image = std::make_unique<Image>();
    if (!image->Allocate(Word(descriptor + 4), Word(descriptor + 6))) {
        return nullptr;
    }
    CodeReader codes(source);
    PixelWriter pixels(*image, (imageFlags & 0x40) != 0);
    auto decoder = std::make_unique<LzwDecoder>(minimumCodeSize, palette, transparentIndex);
    decoder->Decode(codes, pixels);
    pixels.ClearRest();
    return image;
}

}  // namespace Zest::ImageLib

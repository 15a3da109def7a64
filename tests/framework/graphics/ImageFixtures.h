// Image files made in memory for the tests and the fuzz seeds: PNG and JPEG through their
// libraries, JPEG 2000 through OpenJPEG, GIF and TGA by hand.
#pragma once

#include <cstdint>
#include <vector>

namespace Zest::Fixtures {

// Pixels as 0xAARRGGBB, row-major.
struct Picture {
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mPixels;
};

// A picture whose pixels all differ, with alpha varying too.
Picture Gradient(int width, int height);

struct PngOptions {
    int mColourType = 6;  // PNG_COLOR_TYPE_RGB_ALPHA
    int mBitDepth = 8;    // 8 or 16 for colour types 2, 4, 6
    bool mInterlaced = false;
};
// The picture as a PNG; grey colour types take the blue channel, 16-bit samples repeat the byte.
std::vector<uint8_t> EncodePng(const Picture& picture, const PngOptions& options = {});
// A 4-colour palette PNG of the given indices with the given transparency entries.
std::vector<uint8_t> EncodePalettePng(int width, int height, const std::vector<uint8_t>& indices,
                                      const std::vector<uint32_t>& palette,
                                      const std::vector<uint8_t>& alphas);

std::vector<uint8_t> EncodeJpeg(const Picture& picture, bool grey);

std::vector<uint8_t> MakeTga(const Picture& picture, int depth = 32, int descriptor = 0x28,
                             int idLength = 0);

struct GifOptions {
    int mMinimumCodeSize = 2;
    bool mInterlaced = false;
    bool mLocalTable = false;
    int mTransparentIndex = -1;
    // LZW-compressed in full (strings of pixels, growing code widths, a code naming the entry
    // still being made) rather than as literal codes with a clear code before the table would
    // grow. A full table is cleared, or with mDeferredClear kept and used on.
    bool mCompressed = false;
    bool mDeferredClear = false;
};
// A GIF of the given palette indices, stored in file order (for an interlaced image, rows in
// the order of the passes).
std::vector<uint8_t> EncodeGif(int width, int height, const std::vector<uint8_t>& indices,
                               const std::vector<uint32_t>& palette,
                               const GifOptions& options = {});

// How a JPEG 2000 picture is coded: its components (red; red, green and blue; or those and
// alpha), its tile side (0 for a single tile), decomposition levels and code-block side.
struct Jpeg2000Coding {
    int mComponents = 3;
    int mTile = 0;
    int mLevels = 1;
    int mBlock = 64;
};
// A lossless JPEG 2000 codestream (jp2 false) or JP2 file of the picture's colours.
std::vector<uint8_t> EncodeJpeg2000(const Picture& picture, bool jp2,
                                    const Jpeg2000Coding& coding = {});
// The picture as full-range YCbCr (marked sYCC in a JP2 file; a codestream has no mark), the two
// chroma components holding every stepX-th column and stepY-th row: the top-left pixel of each
// block.
std::vector<uint8_t> EncodeJpeg2000Ycc(const Picture& picture, bool jp2, int stepX, int stepY);

}  // namespace Zest::Fixtures

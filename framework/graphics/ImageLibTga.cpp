// TGA: only uncompressed 32-bit true-colour pictures with 8 alpha bits and a top-left origin.
#include <bit>
#include <cstdio>

#include "framework/files/PakFileHooks.h"
#include "framework/graphics/ImageLibDecoders.h"

namespace Zest::ImageLib {
namespace {

constexpr int kHeaderSize = 18;
// Other types (colour-mapped, grey, run-length compressed) would be read as garbage.
constexpr int kUncompressedTrueColour = 2;
constexpr int kPixelDepth = 32;
constexpr int kDescriptorTopLeftAlpha8 = 0x28;

uint16_t Word(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// Bytes left from the handle's position to the end of the file.
long BytesLeft(PakHandle* handle) {
    const long position = PakFTell(handle);
    PakFSeek(handle, 0, SEEK_END);
    const long end = PakFTell(handle);
    PakFSeek(handle, position, SEEK_SET);
    return end - position;
}

}  // namespace

std::unique_ptr<Image> ReadTGAImage(PakHandle* handle) {
    static_assert(std::endian::native == std::endian::little,
                  "TGA pixels are read straight into the little-endian pixel array");
    uint8_t header[kHeaderSize];
    if (PakFRead(header, 1, kHeaderSize, handle) != kHeaderSize) {
        return nullptr;
    }
    const int idLength = header[0];
    const int imageType = header[2];
    const int width = Word(header + 12);
    const int height = Word(header + 14);
    const int depth = header[16];
    const int descriptor = header[17];
    if (imageType != kUncompressedTrueColour || depth != kPixelDepth ||
        descriptor != kDescriptorTopLeftAlpha8) {
        return nullptr;
    }
    // The ID field sits between the header and the pixels, which must all be there before any
    // memory is given to them.
    if (PakFSeek(handle, idLength, SEEK_CUR) != 0 || BytesLeft(handle) < long{width} * height * 4) {
        return nullptr;
    }
    auto image = std::make_unique<Image>();
    if (!image->Allocate(width, height)) {
        return nullptr;
    }
    if (PakFRead(image->mBits.get(), 4, image->PixelCount(), handle) != image->PixelCount()) {
        return nullptr;
    }
    return image;
}

}  // namespace Zest::ImageLib

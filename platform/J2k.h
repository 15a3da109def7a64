// Decoding JPEG 2000 pictures: raw codestreams (".j2k") and JP2 files (".jp2"). The caller hands
// in a source that reads the encoded bytes and a function that provides the pixel buffer once the
// size is known; the picture comes out as opaque 32-bit 0xAARRGGBB pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Plat {

enum class J2kFormat { None, Codestream, Jp2 };

// Tells the two layouts apart by the first bytes of the file.
J2kFormat DetectJ2kFormat(const std::uint8_t* head, std::size_t size);
// Bytes DetectJ2kFormat needs to decide.
inline constexpr std::size_t kJ2kSignatureSize = 12;

class J2kSource {
public:
    virtual ~J2kSource() = default;
    // Bytes read, 0 at the end or on an error.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual bool Seek(std::uint64_t position) = 0;
    virtual std::uint64_t Position() = 0;
    virtual std::uint64_t Size() = 0;
};

struct J2kLimits {
    std::int64_t maxSide = 0;
    std::int64_t maxPixels = 0;
    // Tiles times components: the decoder sets up every tile of every component as it reads the
    // header, before a single pixel is decoded, so a small file may claim a grid that costs
    // seconds and hundreds of megabytes.
    std::int64_t maxTileComponents = 16384;
};

// Returns the buffer for width x height pixels, or null to refuse the picture.
using J2kAllocate = std::uint32_t* (*)(void* context, int width, int height);

// Grey from one component, colour from the first three (RGB, or YCbCr turned into RGB), every
// component scaled to 8 bits and subsampled components repeated over the pixels they cover.
// False for a broken file, a picture beyond the limits, or a refused buffer. Before the decoder
// sees the file, the codestream's markers are read as the decoder reads them, for the size, the
// tile grid and the components (at most four), and for the coding of every tile: the samples,
// tiles, code-blocks and packets the decoder would set up and walk cost no more time or memory
// than the costliest ordinary coding of a largest picture of limits.maxPixels in four components.
// Headers the decoder would read otherwise (a COD marker after a COC, QCC, RGN or POC marker of
// its header, a marker it does not skip by its length) and high-throughput code-blocks are
// refused.
bool DecodeJ2k(J2kSource& source, J2kFormat format, const J2kLimits& limits, J2kAllocate allocate,
               void* context);

}  // namespace Plat

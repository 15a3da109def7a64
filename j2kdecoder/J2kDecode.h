// Decoding a JPEG 2000 file held in memory with OpenJPEG, in the calling process. The game never
// calls this: its pictures are decoded by the decoder program (Main.cpp beside this file), in a
// process of its own under limits; the benchmark compares the two.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/J2k.h"

namespace Plat {

// Grey from one component, colour from the first three (RGB, or YCbCr turned into RGB), every
// component scaled to 8 bits and subsampled components repeated over the pixels they cover; the
// pixels come out opaque. False for a broken file, a picture of another size than width x height,
// or a refused buffer.
bool DecodeJ2kInProcess(const std::uint8_t* bytes, std::size_t size, J2kFormat format, int width,
                        int height, J2kAllocate allocate, void* context);

}  // namespace Plat

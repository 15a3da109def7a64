// Decoding a JPEG 2000 file held in memory with OpenJPEG, in the calling process. The game never
// calls this: its pictures are decoded by the decoder program (Main.cpp beside this file), in a
// process of its own under limits; the benchmark compares the two.
#pragma once

#include <cstddef>
#include <cstdint>

#include "j2kdecoder/PixelConversion.h"

namespace J2kDecoder {

// The two layouts of a file: a raw codestream (".j2k") or a JP2 file (".jp2").
enum class Format { Codestream, Jp2 };

// Grey from one component, colour from the first three (RGB, or YCbCr turned into RGB), every
// component scaled to 8 bits and subsampled components repeated over the pixels they cover; the
// pixels come out opaque. False for a broken file, a picture of another size than width x height,
// or a refused buffer.
bool DecodeInProcess(const std::uint8_t* bytes, std::size_t size, Format format, int width,
                     int height, Allocate allocate, void* context);

}  // namespace J2kDecoder

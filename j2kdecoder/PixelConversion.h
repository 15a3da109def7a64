// The decoder program's own work on what the decoding library hands it: the picture's components
// turned into opaque 32-bit 0xAARRGGBB pixels. It runs on whatever the library made of a hostile
// file, so it checks every size and step it reads.
#pragma once

#include <openjpeg.h>

#include <cstdint>

namespace J2kDecoder {

// Returns the buffer for width x height pixels, or null to refuse the picture.
using Allocate = std::uint32_t* (*)(void* context, int width, int height);

// Grey from one component, colour from the first three (RGB, or YCbCr turned into RGB), every
// component scaled to 8 bits and subsampled components repeated over the pixels they cover, into
// the buffer allocate gives for the picture's size. False for a picture without a size (or wider
// or higher than 65535), a component that does not cover it with at most one sample per pixel, or
// a refused buffer.
bool ConvertPixels(const opj_image_t& decoded, Allocate allocate, void* context);

}  // namespace J2kDecoder

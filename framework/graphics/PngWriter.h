// Writes pictures as PNG files, so that what the program draws can be looked at: the tools write
// their frames with it, and tests write what they drew when a comparison fails.
#pragma once

#include <cstdint>
#include <string>

namespace Zest {

class MemoryImage;

// Pixels are 0xAARRGGBB, rows `pitch` pixels apart. With keepAlpha false the picture is written
// opaque (for display surfaces, whose top byte is not an alpha). False when the file cannot be
// written or the size is not positive.
bool WritePngFile(const std::string& path, const std::uint32_t* pixels, int width, int height,
                  int pitch, bool keepAlpha);
bool WritePngFile(const std::string& path, MemoryImage& image);

}  // namespace Zest

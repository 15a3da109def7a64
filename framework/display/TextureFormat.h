// The texture formats the 3D layer uploads images in, by their numbers (1 A8R8G8B8, 2 A4R4G4B4,
// 4 R5G6B5, 8 eight-bit palette with alpha; 0 none), and their pixel formats.
#pragma once

#include "platform/DDraw.h"

namespace Zest {

enum TextureFormat : int {
    kTextureNone = 0,
    kTextureA8R8G8B8 = 1,
    kTextureA4R4G4B4 = 2,
    kTextureR5G6B5 = 4,
    kTexturePalette8 = 8,
};

// The pixel format of a texture format; an empty format for any other number.
Plat::DDPixelFormat TextureFormatToPixelFormat(int format);
// The exact inverse: 0 for a pixel format that is none of the four.
int PixelFormatToTextureFormat(const Plat::DDPixelFormat& format);
// Bytes per texel: 4, 2, 2, 1; 0 for any other number.
int TextureFormatBytes(int format);

}  // namespace Zest

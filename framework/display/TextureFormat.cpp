/*
 * Maps texture format numbers to pixel formats and texel sizes through one table, which every
 * lookup scans in order. A number or pixel format that is not in the table gets an empty pixel
 * format, kTextureNone or 0 bytes.
 */
#include "framework/display/TextureFormat.h"

namespace Zest {

namespace {

struct FormatEntry {
    int format;
    Plat::DDPixelFormat pixels;
    int bytes;
};

// One row per format keeps both directions and the byte count consistent; a reverse lookup takes
// the first row whose pixel format compares equal.
constexpr FormatEntry kFormats[] = {
    {kTextureA8R8G8B8, Plat::kDDFormatA8R8G8B8, 4},
    {kTextureA4R4G4B4, Plat::kDDFormatA4R4G4B4, 2},
    {kTextureR5G6B5, Plat::kDDFormatR5G6B5, 2},
    {kTexturePalette8, Plat::kDDFormatPalette8, 1},
};

}  // namespace

Plat::DDPixelFormat TextureFormatToPixelFormat(int format) {
    for (const FormatEntry& entry : kFormats) {
        if (entry.format == format) {
            return entry.pixels;
        }
    }
    return {};
}

int PixelFormatToTextureFormat(const Plat::DDPixelFormat& format) {
    for (const FormatEntry& entry : kFormats) {
        if (entry.pixels == format) {
            return entry.format;
        }
    }
    return kTextureNone;
}

int TextureFormatBytes(int format) {
    for (const FormatEntry& entry : kFormats) {
        if (entry.format == format) {
            return entry.bytes;
        }
    }
    return 0;
}

}  // namespace Zest

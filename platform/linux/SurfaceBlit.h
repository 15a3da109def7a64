// The pixel loops of the in-memory surfaces' blit: whole rows where the rule allows it. Each
// destination pixel (x, y) of the clipped area takes the source pixel at
// (from.left + (x - dest.left) * from.width / dest.width, the same for y), divisions truncating;
// a keyed blit leaves the destination pixel alone where that source value lies inside the key.
// Unscaled copies move rows, keyed copies move runs of kept pixels, stretches look their columns
// up in a table made once per blit; the result is the same as that rule pixel by pixel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/DDraw.h"

namespace Plat {

struct SurfaceBlit {
    const std::uint8_t* source = nullptr;  // the source surface's first row
    std::ptrdiff_t sourcePitch = 0;
    std::uint8_t* dest = nullptr;  // the destination surface's first row
    std::ptrdiff_t destPitch = 0;
    int bytesPerPixel = 4;  // 1 to 4, the same on both sides
    DDRect destRect;        // where the source goes, before clipping
    DDRect sourceRect;
    DDRect clipped;                   // the part of destRect inside the destination surface
    const DDColorKey* key = nullptr;  // null: every pixel is copied
    // Source and destination are one surface: the rectangles may overlap, and every pixel must
    // still be read before it is overwritten.
    bool sameSurface = false;
};

void BlitRows(const SurfaceBlit& blit);

}  // namespace Plat

// The pixel loops that draw straight into a locked display surface in its own 16- or 32-bit
// format: fills, lines, blits (normal, additive, mirrored), fast stretches and rotated blits.
// They read the surface's channel masks, the display's bit counts and shifts and its saturation
// tables, and take the source in the prepared forms a memory image keeps (premultiplied words in
// the display's layout, run lengths).
//
// Every loop keeps its reads and writes inside the surface and the source: rectangles are cut
// to both, whatever the caller passed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

namespace Zest {

// One table per channel for additive drawing: a channel of b bits has 2 * max + 1 entries
// (max = 2^b - 1), entry i = min(i, max), so that the sum of two channel values saturates.
class SaturationTables {
public:
    void Build(int redBits, int greenBits, int blueBits);
    const uint32_t* Table(int channel) const {
        return mTables[channel].empty() ? nullptr : mTables[channel].data();
    }
    int Size(int channel) const { return int(mTables[channel].size()); }

private:
    std::vector<uint32_t> mTables[3];
};

// What the loops know of the target: the locked pixels with the surface's masks, and the
// display's per-channel bit counts, shifts, saturation tables and RGB order. Channels are
// numbered red 0, green 1, blue 2.
struct SurfaceBits {
    uint8_t* pixels = nullptr;
    int pitch = 0;  // bytes from one row to the next
    int width = 0;
    int height = 0;
    uint32_t bitCount = 0;
    uint32_t mask[3] = {};
    int bits[3] = {};
    int shift[3] = {};
    const uint32_t* saturate[3] = {};
    int saturateSize[3] = {};
    bool rgbOrder = false;  // blue mask < green mask < red mask on the display

    // 16 or 32 bits, pixels present, and each mask fits the display's channel and its
    // saturation table; the loops draw nothing on a surface that fails this.
    bool IsUsable() const;
};

// A source image in the forms the blits read. `words` holds one word per pixel, or one per
// palette entry when `indices` is set (then each pixel's byte picks its word). `runs` holds the
// run length byte per pixel (alpha classes or black runs, by the operation).
struct SourceBits {
    const uint32_t* words = nullptr;
    const uint8_t* indices = nullptr;
    const uint8_t* runs = nullptr;
    int width = 0;
    int height = 0;

    uint32_t Word(int x, int y) const {
        const size_t at = size_t(y) * size_t(width) + size_t(x);
        return indices ? words[indices[at]] : words[at];
    }
};

// How the prepared blit treats an image source.
struct SourceFlags {
    bool hasTrans = false;
    bool hasAlpha = false;
};

namespace DirectLoops {

// Rectangle fills: opaque, translucent or additive by the colour's alpha and the mode.
void FillRect(const SurfaceBits& target, const Rect& rect, const Color& color);
void FillRectAdditive(const SurfaceBits& target, const Rect& rect, const Color& color);

// Lines from (x1, y1) to (x2, y2), stepping along the longer axis and never leaving the box of
// their end points.
void DrawLine(const SurfaceBits& target, double x1, double y1, double x2, double y2,
              const Color& color);
void DrawLineAdditive(const SurfaceBits& target, double x1, double y1, double x2, double y2,
                      const Color& color);
void DrawLineAA(const SurfaceBits& target, double x1, double y1, double x2, double y2,
                const Color& color);

// Blits of the source rect with its top-left at (x, y). The prepared forms read premultiplied
// words and alpha runs; the volatile form blends straight from 0xAARRGGBB words with a white
// colour; the additive form reads black runs. Mirrored forms write each row right to left.
void Blt(const SurfaceBits& target, const SourceBits& source, SourceFlags flags, int x, int y,
         const Rect& srcRect, const Color& color);
void BltVolatile(const SurfaceBits& target, const SourceBits& argb, int x, int y,
                 const Rect& srcRect);
void BltAdditive(const SurfaceBits& target, const SourceBits& source, int x, int y,
                 const Rect& srcRect, const Color& color);
void BltMirror(const SurfaceBits& target, const SourceBits& source, SourceFlags flags, int x, int y,
               const Rect& srcRect, const Color& color);
void BltMirrorAdditive(const SurfaceBits& target, const SourceBits& source, int x, int y,
                       const Rect& srcRect, const Color& color);

// Nearest-texel stretch of the source rect (in texels, fractions allowed) onto destRect,
// stepping in 16.16 fixed point; a mirrored stretch writes each row from its right end. Draw
// mode 0 blends over, any other mode adds.
void StretchBlt(const SurfaceBits& target, const SourceBits& source, const Rect& destRect,
                const FRect& srcRect, const Color& color, int drawMode, bool mirror);

// The source rect (0xAARRGGBB words) turned by angle radians about (centerX, centerY), taken
// relative to the source rect, and placed at (x, y); bilinear, alpha-weighted. `bounds` is the
// destination area to cover.
void BltRotated(const SurfaceBits& target, const SourceBits& argb, float x, float y,
                const Rect& srcRect, const FRect& bounds, const Color& color, int drawMode,
                double angle, float centerX, float centerY);

// Cuts a blit of srcRect at (x, y) to the source image and to the target; false when nothing
// is left. Mirrored blits cut the other side of the source.
bool ClipBlit(int targetWidth, int targetHeight, int sourceWidth, int sourceHeight, int& x, int& y,
              Rect& srcRect, bool mirror);

}  // namespace DirectLoops

}  // namespace Zest

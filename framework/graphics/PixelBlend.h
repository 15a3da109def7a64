// Blend arithmetic of the software blitters on packed 0xAARRGGBB pixels, and the small policy
// types that the blit loops are built from: one per way of combining a source pixel with the
// destination (normal or additive, plain or modulated by a colour).
#pragma once

#include <algorithm>
#include <cstdint>

#include "framework/graphics/Color.h"

namespace Zest::PixelBlend {

inline constexpr uint32_t kRedBlue = 0x00FF00FF;
inline constexpr uint32_t kGreen = 0x0000FF00;

constexpr uint32_t Alpha(uint32_t argb) {
    return argb >> 24;
}

// Blit colours are clamped once at entry so that the packed arithmetic cannot overflow.
inline Color Clamped(const Color& color) {
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    return Color(clamp(color.mRed), clamp(color.mGreen), clamp(color.mBlue), clamp(color.mAlpha));
}

// (s * w + d * (256 - w)) / 256 for each colour channel, red and blue in one word.
constexpr uint32_t Mix(uint32_t src, uint32_t dest, uint32_t w) {
    const uint32_t inv = 256 - w;
    const uint32_t rb = ((src & kRedBlue) * w + (dest & kRedBlue) * inv) >> 8;
    const uint32_t g = ((src & kGreen) * w + (dest & kGreen) * inv) >> 8;
    return (rb & kRedBlue) | (g & kGreen);
}

// The over rule: the source's colour part with effective alpha a (1 to 255) over dest.
constexpr uint32_t Over(uint32_t src, uint32_t dest, uint32_t a) {
    const uint32_t destAlpha = Alpha(dest);
    if (destAlpha == 255) {
        return 0xFF000000 | Mix(src, dest, a);
    }
    const uint32_t newAlpha = destAlpha + (255 - destAlpha) * a / 255;
    const uint32_t w = a * 255 / newAlpha;
    return (newAlpha << 24) | Mix(src, dest, w);
}

// Each channel times c / 256, the multipliers packed like the pixel.
constexpr uint32_t Modulate(uint32_t src, uint32_t redBlueMul, uint32_t greenMul) {
    const uint32_t rb = (((src >> 16) & 0xFF) * (redBlueMul >> 16) >> 8) << 16 |
                        ((src & 0xFF) * (redBlueMul & 0xFF) >> 8);
    const uint32_t g = ((((src >> 8) & 0xFF) * greenMul) >> 8) << 8;
    return rb | g;
}

constexpr uint32_t SaturatingAdd(uint32_t dest, uint32_t r, uint32_t g, uint32_t b) {
    const uint32_t red = std::min<uint32_t>(((dest >> 16) & 0xFF) + r, 255);
    const uint32_t green = std::min<uint32_t>(((dest >> 8) & 0xFF) + g, 255);
    const uint32_t blue = std::min<uint32_t>((dest & 0xFF) + b, 255);
    return (dest & 0xFF000000) | red << 16 | green << 8 | blue;
}

constexpr uint32_t Channel(uint32_t argb, int shift) {
    return (argb >> shift) & 0xFF;
}

// Policies: `operator()(dest, src)` returns the new destination pixel. Each skips what it must
// not draw by returning dest unchanged.

struct NormalPlain {
    uint32_t operator()(uint32_t dest, uint32_t src) const {
        const uint32_t a = Alpha(src);
        return a == 0 ? dest : Over(src, dest, a);
    }
};

struct NormalTinted {
    explicit NormalTinted(const Color& c)
        : alpha(static_cast<uint32_t>(c.mAlpha)),
          redBlue(static_cast<uint32_t>(c.mRed) << 16 | static_cast<uint32_t>(c.mBlue)),
          green(static_cast<uint32_t>(c.mGreen)) {}
    uint32_t operator()(uint32_t dest, uint32_t src) const {
        const uint32_t a = alpha * Alpha(src) / 255;
        return a == 0 ? dest : Over(Modulate(src, redBlue, green), dest, a);
    }
    uint32_t alpha, redBlue, green;
};

// Adds the source colour weighted by its alpha (sources with partial alpha) or unweighted.
template <bool kUseAlpha>
struct AdditivePlain {
    uint32_t operator()(uint32_t dest, uint32_t src) const {
        if constexpr (kUseAlpha) {
            const uint32_t a = Alpha(src);
            return SaturatingAdd(dest, Channel(src, 16) * a / 256, Channel(src, 8) * a / 256,
                                 Channel(src, 0) * a / 256);
        } else {
            return SaturatingAdd(dest, Channel(src, 16), Channel(src, 8), Channel(src, 0));
        }
    }
};

template <bool kUseAlpha>
struct AdditiveTinted {
    explicit AdditiveTinted(const Color& c)
        : r(static_cast<uint32_t>(c.mRed * c.mAlpha / 255)),
          g(static_cast<uint32_t>(c.mGreen * c.mAlpha / 255)),
          b(static_cast<uint32_t>(c.mBlue * c.mAlpha / 255)) {}
    uint32_t operator()(uint32_t dest, uint32_t src) const {
        if constexpr (kUseAlpha) {
            const uint32_t a = Alpha(src);
            return SaturatingAdd(dest, r * Channel(src, 16) * a / 65536,
                                 g * Channel(src, 8) * a / 65536, b * Channel(src, 0) * a / 65536);
        } else {
            return SaturatingAdd(dest, r * Channel(src, 16) / 256, g * Channel(src, 8) / 256,
                                 b * Channel(src, 0) / 256);
        }
    }
    uint32_t r, g, b;
};

}  // namespace Zest::PixelBlend

// Destination pixel formats of the span fillers: the pixel type, the opaque store and the
// format's blend operation. Colours handed in are 0x00RRGGBB with channels of 0-255 (a top byte
// is ignored); "premultiplied" colours already carry the blend alpha.
#pragma once

#include <algorithm>
#include <cstdint>

namespace Zest {

// 32-bit pixels whose top byte is a live alpha.
struct TriFormatArgb8888 {
    using Pixel = uint32_t;

    static constexpr Pixel Opaque(uint32_t rgb) { return rgb | 0xFF000000u; }

    static constexpr Pixel BlendStraight(Pixel dst, uint32_t rgb, uint32_t alpha) {
        const uint32_t premultiplied = ((((rgb >> 16) & 0xFF) * alpha >> 8) << 16) |
                                       ((((rgb >> 8) & 0xFF) * alpha >> 8) << 8) |
                                       ((rgb & 0xFF) * alpha >> 8);
        return BlendPremultiplied(dst, premultiplied, alpha);
    }

    // Composites over the destination with its own alpha: the destination colour weighted by
    // its alpha and by 256 - alpha, plus the source, divided by the combined coverage, which
    // also becomes the written alpha (less one).
    static constexpr Pixel BlendPremultiplied(Pixel dst, uint32_t premultiplied, uint32_t alpha) {
        const uint32_t dstAlpha = dst >> 24;
        const uint32_t keep = 256 - alpha;
        const uint32_t coverage = 256 - (((256 - dstAlpha) * keep) >> 8);
        if (coverage == 0) {
            // No source over a fully transparent pixel: there is nothing to composite.
            return dst;
        }
        const auto channel = [&](int shift) {
            const uint32_t d = (dst >> shift) & 0xFF;
            const uint32_t p = (premultiplied >> shift) & 0xFF;
            // A rounded-up source channel equal to the alpha over a transparent pixel would
            // give 256; it saturates instead of losing the channel.
            return std::min<uint32_t>((((d * dstAlpha) >> 8) * keep + 256 * p) / coverage, 255);
        };
        return ((coverage - 1) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
    }
};

// 32-bit pixels whose top byte is not an alpha: never read, always written as 0xFF.
struct TriFormatRgb888 {
    using Pixel = uint32_t;

    static constexpr Pixel Opaque(uint32_t rgb) { return rgb | 0xFF000000u; }

    static constexpr Pixel BlendStraight(Pixel dst, uint32_t rgb, uint32_t alpha) {
        return Opaque(Scale(rgb, alpha) + Scale(dst, 255 - alpha));
    }

    // The weights add up to 255 and each product is truncated on its own, so no channel can
    // carry into its neighbour.
    static constexpr Pixel BlendPremultiplied(Pixel dst, uint32_t premultiplied, uint32_t alpha) {
        return Opaque((premultiplied & 0x00FFFFFFu) + Scale(dst, 255 - alpha));
    }

private:
    // (channel x factor) >> 8 for each channel, red and blue in one product.
    static constexpr uint32_t Scale(uint32_t rgb, uint32_t factor) {
        return ((((rgb & 0x00FF00FFu) * factor) >> 8) & 0x00FF00FFu) |
               ((((rgb & 0x0000FF00u) * factor) >> 8) & 0x0000FF00u);
    }
};

// 16-bit pixels, red in the top 5 bits, green in the middle 6, blue in the low 5.
struct TriFormatRgb565 {
    using Pixel = uint16_t;

    static constexpr Pixel Opaque(uint32_t rgb) {
        return static_cast<Pixel>(((rgb >> 3) & 0x1F) | ((rgb >> 5) & 0x7E0) |
                                  ((rgb >> 8) & 0xF800));
    }
};

// 16-bit pixels with 5 bits for each channel; bit 15 stays clear.
struct TriFormatRgb555 {
    using Pixel = uint16_t;

    static constexpr Pixel Opaque(uint32_t rgb) {
        return static_cast<Pixel>(((rgb >> 3) & 0x1F) | ((rgb >> 6) & 0x3E0) |
                                  ((rgb >> 9) & 0x7C00));
    }
};

}  // namespace Zest

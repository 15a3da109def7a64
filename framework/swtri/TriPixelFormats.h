// Destination pixel formats of the span fillers: the pixel type, the opaque store and the
// format's blend operation. Colours handed in are 0x00RRGGBB with channels of 0-255 (a top byte
// is ignored); "premultiplied" colours already carry the blend alpha.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace Zest {

// ceil(2^32 / c) for c from 1 to 256: (n * entry) >> 32 is n / c exactly for every n below 2^17,
// which covers the composite's numerators.
inline constexpr std::array<uint64_t, 257> kTriCoverageReciprocal = [] {
    std::array<uint64_t, 257> table{};
    for (uint64_t c = 1; c <= 256; ++c) {
        table[c] = ((uint64_t{1} << 32) + c - 1) / c;
    }
    return table;
}();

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
        const uint64_t reciprocal = kTriCoverageReciprocal[coverage];
        const auto channel = [&](int shift) {
            const uint32_t d = (dst >> shift) & 0xFF;
            const uint32_t p = (premultiplied >> shift) & 0xFF;
            // A rounded-up source channel equal to the alpha over a transparent pixel would
            // give 256; it saturates instead of losing the channel.
            const uint64_t numerator = ((d * dstAlpha) >> 8) * keep + 256 * p;
            return std::min<uint32_t>(static_cast<uint32_t>((numerator * reciprocal) >> 32), 255);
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

// The blend of both 16-bit formats, field by field: the destination field times
// (255 - alpha) >> 3, divided by 32, plus the source's top bits. The weights do not add up to
// one, so no field can carry into its neighbour. Layout gives the field masks and the shifts
// that take an 8-bit product (or channel) into its field.
template <class Layout>
struct TriFormat16 {
    using Pixel = uint16_t;

    static constexpr Pixel Opaque(uint32_t rgb) {
        return static_cast<Pixel>(((rgb >> 3) & 0x1F) |
                                  ((rgb >> Layout::kGreenShift) & Layout::kGreenMask) |
                                  ((rgb >> Layout::kRedShift) & Layout::kRedMask));
    }

    // Red and blue of the source are weighted in one product, green in another.
    static constexpr Pixel BlendStraight(Pixel dst, uint32_t rgb, uint32_t alpha) {
        const uint32_t redBlue = (((rgb & 0xFF00FFu) * alpha) >> 8) & 0xFF00FFu;
        const uint32_t source =
            ((redBlue >> Layout::kRedShift) & Layout::kRedMask) | ((redBlue >> 3) & 0x1F) |
            (((rgb & 0xFF00u) * alpha >> (8 + Layout::kGreenShift)) & Layout::kGreenMask);
        return static_cast<Pixel>(source + Keep(dst, alpha));
    }

    // The channels already carry the alpha (none above it), so they are only packed.
    static constexpr Pixel BlendPremultiplied(Pixel dst, uint32_t premultiplied, uint32_t alpha) {
        return static_cast<Pixel>(Opaque(premultiplied) + Keep(dst, alpha));
    }

private:
    static constexpr uint32_t kRedBlueMask = Layout::kRedMask | 0x1Fu;

    // The destination weighted by (255 - alpha) >> 3 out of 32; bit 15 of RGB555 is dropped.
    static constexpr uint32_t Keep(Pixel dst, uint32_t alpha) {
        const uint32_t weight = (255 - alpha) >> 3;
        return ((((dst & kRedBlueMask) * weight) >> 5) & kRedBlueMask) |
               ((((dst & Layout::kGreenMask) * weight) >> 5) & Layout::kGreenMask);
    }
};

struct TriLayout565 {
    static constexpr uint32_t kRedMask = 0xF800;
    static constexpr uint32_t kGreenMask = 0x07E0;
    static constexpr int kRedShift = 8;
    static constexpr int kGreenShift = 5;
};

struct TriLayout555 {
    static constexpr uint32_t kRedMask = 0x7C00;
    static constexpr uint32_t kGreenMask = 0x03E0;
    static constexpr int kRedShift = 9;
    static constexpr int kGreenShift = 6;
};

// 16-bit pixels, red in the top 5 bits, green in the middle 6, blue in the low 5.
using TriFormatRgb565 = TriFormat16<TriLayout565>;
// 16-bit pixels with 5 bits for each channel; bit 15 stays clear.
using TriFormatRgb555 = TriFormat16<TriLayout555>;

}  // namespace Zest

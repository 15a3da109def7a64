// How a textured span filler reads its texture at the stepped 16.16 texel coordinates: the
// texel under the sample point, or a bilinear blend of the four around it.
#pragma once

#include <cstdint>

#include "framework/swtri/TriFixed.h"
#include "framework/swtri/TriRasterizer.h"

namespace Zest {

// A texel index wraps in 32 bits; one that is not below the texel count, negative ones
// included, reads as transparent black.
inline uint32_t TriTexelAt(const TriTexture& texture, uint32_t index) {
    return index < texture.texelCount ? texture.bits[index] : 0;
}

// The texel whose square holds the sample point; the colour is straight.
struct TriPointSampler {
    static constexpr bool kPremultiplied = false;

    static uint32_t Fetch(const TriTexture& texture, int32_t u, int32_t v) {
        const uint32_t column = static_cast<uint32_t>(u) >> 16;
        const uint32_t row = static_cast<uint32_t>(v) >> 16;
        return TriTexelAt(texture, row * static_cast<uint32_t>(texture.width) + column);
    }
};

// The four texels around the sample point, weighted by coverage and by their own alphas. The
// result's top byte is the filtered alpha (at most 254), its colour bytes the alpha-multiplied
// colour, which is never divided back.
struct TriBilinearSampler {
    static constexpr bool kPremultiplied = true;

    static uint32_t Fetch(const TriTexture& texture, int32_t u, int32_t v) {
        // After the half-texel shift a sample on a texel centre has a zero fraction.
        const int32_t us = TriFixed::Sub(u, 0x8000);
        const int32_t vs = TriFixed::Sub(v, 0x8000);
        const int32_t floorU = TriRasterizer::FloorFixed(us);
        const int32_t floorV = TriRasterizer::FloorFixed(vs);
        // Odd fractions from 1 to 0xFFFF keep every weight product within 32 unsigned bits and
        // make the four coverage weights add up to exactly 0xFFFE.
        const uint32_t fu = (static_cast<uint32_t>(TriFixed::Sub(us, floorU)) & ~1u) + 1;
        const uint32_t fv = (static_cast<uint32_t>(TriFixed::Sub(vs, floorV)) & ~1u) + 1;

        const uint32_t width = static_cast<uint32_t>(texture.width);
        const uint32_t index =
            static_cast<uint32_t>(floorV >> 16) * width + static_cast<uint32_t>(floorU >> 16);
        uint32_t texels[4];
        if (index < texture.texelCount && texture.texelCount - index > width + 1) {
            // All four inside the texture: one test instead of four.
            const uint32_t* row = texture.bits + index;
            texels[0] = row[0];
            texels[1] = row[1];
            texels[2] = row[width];
            texels[3] = row[width + 1];
        } else {
            texels[0] = TriTexelAt(texture, index);
            texels[1] = TriTexelAt(texture, index + 1);
            texels[2] = TriTexelAt(texture, index + width);
            texels[3] = TriTexelAt(texture, index + width + 1);
        }
        const uint32_t coverage[4] = {
            ((0x10000 - fu) * (0x10000 - fv)) >> 16,
            (fu * (0x10000 - fv)) >> 16,
            ((0x10000 - fu) * fv) >> 16,
            (fu * fv) >> 16,
        };

        uint32_t alpha = 0;
        uint32_t red = 0;
        uint32_t green = 0;
        uint32_t blue = 0;
        for (int k = 0; k < 4; ++k) {
            // The alpha weights add up to at most 254, so the sums formed on the texels' own
            // bit positions cannot overflow into each other.
            const uint32_t weight = (coverage[k] * (texels[k] >> 24)) >> 16;
            alpha += weight;
            red += (texels[k] & 0x00FF0000u) * weight;
            green += (texels[k] & 0x0000FF00u) * weight;
            blue += (texels[k] & 0x000000FFu) * weight;
        }
        const uint32_t premultiplied =
            ((red & 0xFF000000u) | (green & 0x00FF0000u) | (blue & 0x0000FF00u)) >> 8;
        return (alpha << 24) | premultiplied;
    }
};

}  // namespace Zest

// What a span filler does at each pixel of its walk. A stage combines a destination format, a
// texture sampler and a modulation (tint and vertex colours) into one inline pixel operation,
// and names the interpolants that the walk has to step for it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

#include "framework/graphics/BlitSpans.h"
#include "framework/swtri/TriPixelFormats.h"
#include "framework/swtri/TriRasterizer.h"

namespace Zest {

// The values the walk interpolates, one slot each.
enum TriSlot : unsigned { kTriSlotU, kTriSlotV, kTriSlotA, kTriSlotR, kTriSlotG, kTriSlotB };
inline constexpr unsigned kTriSlotCount = 6;
inline constexpr unsigned kTriSlotsTexture = 1u << kTriSlotU | 1u << kTriSlotV;
inline constexpr unsigned kTriSlotsColor =
    1u << kTriSlotA | 1u << kTriSlotR | 1u << kTriSlotG | 1u << kTriSlotB;
inline constexpr std::array<int32_t TriScanVertex::*, kTriSlotCount> kTriSlotField = {
    &TriScanVertex::u, &TriScanVertex::v, &TriScanVertex::a,
    &TriScanVertex::r, &TriScanVertex::g, &TriScanVertex::b,
};
using TriSlotValues = std::array<int32_t, kTriSlotCount>;

// Thresholds of the blended fillers: a texture alpha up to 8 leaves the pixel alone, a blend
// alpha from 240 on overwrites it without reading it.
inline constexpr uint32_t kTriSkipAlpha = 8;
inline constexpr uint32_t kTriOpaqueAlpha = 240;

// The colour (0x00RRGGBB) and blend alpha a blended pixel is drawn with.
struct TriSource {
    uint32_t rgb;
    uint32_t alpha;
};

// Colour factors of 0-255 that scale a sample channel by channel.
struct TriFactors {
    uint32_t red;
    uint32_t green;
    uint32_t blue;
    uint32_t alpha;
};

// An interpolated 8.16 vertex channel kept within 0 to 255.99: the walk's fixed-point gradients
// can step a channel a little below 0 (or above 255), which would otherwise become a factor of
// up to 65535 and spill into the neighbouring channels.
constexpr uint32_t TriClampChannel(int32_t value) {
    return value < 0 ? 0u : std::min<uint32_t>(static_cast<uint32_t>(value), 0x00FFFFFFu);
}

// No modulation: the sample's own colour and alpha.
struct TriPlainColor {
    static constexpr unsigned kSlots = 0;
    static constexpr bool kScalesVerticesByTint = false;

    template <bool kPremultiplied>
    static TriSource Apply(uint32_t sample, const TriSlotValues&, const TriColor&) {
        return {sample & 0x00FFFFFFu, sample >> 24};
    }
};

// Each colour channel of a sample times its factor (>> 8, truncating). A premultiplied sample
// already carries its alpha, so its colour takes the alpha factor as well.
template <bool kPremultiplied>
inline uint32_t TriModulate(uint32_t sample, const TriFactors& factors) {
    const auto channel = [&](int shift, uint32_t factor) {
        uint32_t value = (((sample >> shift) & 0xFF) * factor) >> 8;
        if constexpr (kPremultiplied) {
            value = (value * factors.alpha) >> 8;
        }
        return value << shift;
    };
    return channel(16, factors.red) | channel(8, factors.green) | channel(0, factors.blue);
}

// Scales the sample's colour by the factors and its alpha by the alpha factor.
template <class FactorSource>
struct TriModulatedColor {
    using Factors = FactorSource;
    static constexpr unsigned kSlots = FactorSource::kSlots;
    static constexpr bool kScalesVerticesByTint = FactorSource::kScalesVerticesByTint;

    template <bool kPremultiplied>
    static TriSource Apply(uint32_t sample, const TriSlotValues& slots, const TriColor& tint) {
        const TriFactors factors = FactorSource::Get(slots, tint);
        return {TriModulate<kPremultiplied>(sample, factors),
                ((sample >> 24) * factors.alpha) >> 8};
    }
};

// M: the draw colour.
struct TriTintFactors {
    static constexpr unsigned kSlots = 0;
    static constexpr bool kScalesVerticesByTint = false;

    static TriFactors Get(const TriSlotValues&, const TriColor& tint) {
        return {static_cast<uint32_t>(tint.red), static_cast<uint32_t>(tint.green),
                static_cast<uint32_t>(tint.blue), static_cast<uint32_t>(tint.alpha)};
    }
};

// V: the integer parts of the interpolated vertex colour.
struct TriVertexFactors {
    static constexpr unsigned kSlots = kTriSlotsColor;
    static constexpr bool kScalesVerticesByTint = false;

    static TriFactors Get(const TriSlotValues& slots, const TriColor&) {
        return {TriClampChannel(slots[kTriSlotR]) >> 16, TriClampChannel(slots[kTriSlotG]) >> 16,
                TriClampChannel(slots[kTriSlotB]) >> 16, TriClampChannel(slots[kTriSlotA]) >> 16};
    }
};

// VM: vertex colours already scaled by the tint at set-up, multiplied by the tint once more
// from their full 8.16 values.
struct TriVertexTintFactors {
    static constexpr unsigned kSlots = kTriSlotsColor;
    static constexpr bool kScalesVerticesByTint = true;

    static TriFactors Get(const TriSlotValues& slots, const TriColor& tint) {
        const auto factor = [](int tintChannel, int32_t value) {
            return (static_cast<uint32_t>(tintChannel) * TriClampChannel(value)) >> 24;
        };
        return {factor(tint.red, slots[kTriSlotR]), factor(tint.green, slots[kTriSlotG]),
                factor(tint.blue, slots[kTriSlotB]), factor(tint.alpha, slots[kTriSlotA])};
    }
};

using TriTint = TriModulatedColor<TriTintFactors>;
using TriVertexColor = TriModulatedColor<TriVertexFactors>;
using TriVertexTint = TriModulatedColor<TriVertexTintFactors>;

// T and TL: every visited pixel takes the sample as an opaque colour, whatever its alpha.
template <class FormatType, class Sampler>
struct TriOpaqueStage {
    using Format = FormatType;
    static constexpr unsigned kSlots = kTriSlotsTexture;
    static constexpr bool kScalesVerticesByTint = false;

    static void Shade(typename Format::Pixel& dst, const TriSlotValues& slots,
                      const TriTexture& texture, const TriColor&) {
        dst = Format::Opaque(Sampler::Fetch(texture, slots[kTriSlotU], slots[kTriSlotV]));
    }
};

// TB and its tinted, vertex-coloured and filtered forms: skip on the texture alpha, overwrite
// or blend on the modulated alpha. Skipped and overwritten pixels are never read.
template <class FormatType, class Sampler, class Modulation>
struct TriBlendStage {
    using Format = FormatType;
    static constexpr unsigned kSlots = kTriSlotsTexture | Modulation::kSlots;
    static constexpr bool kScalesVerticesByTint = Modulation::kScalesVerticesByTint;

    static void Shade(typename Format::Pixel& dst, const TriSlotValues& slots,
                      const TriTexture& texture, const TriColor& tint) {
        const uint32_t sample = Sampler::Fetch(texture, slots[kTriSlotU], slots[kTriSlotV]);
        if ((sample >> 24) <= kTriSkipAlpha) {
            return;
        }
        const TriSource source =
            Modulation::template Apply<Sampler::kPremultiplied>(sample, slots, tint);
        if (source.alpha >= kTriOpaqueAlpha) {
            dst = Format::Opaque(source.rgb);
        } else if constexpr (Sampler::kPremultiplied) {
            dst = Format::BlendPremultiplied(dst, source.rgb, source.alpha);
        } else {
            dst = Format::BlendStraight(dst, source.rgb, source.alpha);
        }
    }
};

// The SIMD span kernel that stands in for a stage's pixel loop: the blended fillers on the 32-bit
// formats, plain or tinted by the draw colour, which depend on nothing but the sample, the
// colour and the destination.
template <class Stage>
struct TriSpanKernel {
    static constexpr bool kHas = false;
};

template <class Format, class Sampler, class Modulation>
struct TriSpanKernel<TriBlendStage<Format, Sampler, Modulation>> {
    static constexpr bool kLiveAlpha = std::is_same_v<Format, TriFormatArgb8888>;
    static constexpr bool kTinted = std::is_same_v<Modulation, TriTint>;
    static constexpr bool kFiltered = Sampler::kPremultiplied;
    // Whether each sample's alpha is set before the kernel blends it (see TM below).
    static constexpr bool kOpaqueSamples = false;
    static constexpr bool kHas = (kLiveAlpha || std::is_same_v<Format, TriFormatRgb888>)&&(
        kTinted || std::is_same_v<Modulation, TriPlainColor>);

    static BlitSpans::Span Get(const BlitSpans::Kernels& kernels) {
        constexpr bool kFiltered = Sampler::kPremultiplied;
        if constexpr (kTinted && kLiveAlpha) {
            return kFiltered ? kernels.triOverTintedPremultiplied8888 : kernels.triOverTinted8888;
        } else if constexpr (kTinted) {
            return kFiltered ? kernels.triOverTintedPremultiplied888 : kernels.triOverTinted888;
        } else if constexpr (kLiveAlpha) {
            return kFiltered ? kernels.triOverPremultiplied8888 : kernels.triOver8888;
        } else {
            return kFiltered ? kernels.triOverPremultiplied888 : kernels.triOver888;
        }
    }
    // The filtered kernel given texels on whose centres the samples fall.
    static BlitSpans::Span GetCentre(const BlitSpans::Kernels& kernels) {
        if constexpr (kTinted && kLiveAlpha) {
            return kernels.triOverTintedCentrePremultiplied8888;
        } else if constexpr (kTinted) {
            return kernels.triOverTintedCentrePremultiplied888;
        } else if constexpr (kLiveAlpha) {
            return kernels.triOverCentrePremultiplied8888;
        } else {
            return kernels.triOverCentrePremultiplied888;
        }
    }
    // The kernels fed by a row sampler (see BlitSpans::Kernels), or null: along a row at about
    // the texture's own scale (bilinear only; nearest blends straight from the texture row), and
    // along a row enlarged.
    static constexpr int kRowIndex = (kTinted ? 1 : 0) + (kLiveAlpha ? 0 : 2);
    static BlitSpans::RowSpan GetRow(const BlitSpans::Kernels& kernels) {
        return kernels.triOverBilinearRow[kRowIndex];
    }
    static BlitSpans::RowSpan GetEnlargedRow(const BlitSpans::Kernels& kernels) {
        return kFiltered ? kernels.triOverEnlargedBilinearRow[kRowIndex]
                         : kernels.triOverPointRow[kRowIndex];
    }
    static BlitSpans::Args MakeArgs(const TriColor& color) {
        BlitSpans::Args args;
        args.alpha = static_cast<uint32_t>(color.alpha);
        args.multipliers = uint64_t{static_cast<uint32_t>(color.red)} << 32 |
                           uint64_t{static_cast<uint32_t>(color.green)} << 16 |
                           static_cast<uint32_t>(color.blue);
        return args;
    }
    static BlitSpans::Sampler GetSampler(const BlitSpans::Kernels& kernels) {
        return Sampler::kPremultiplied ? kernels.bilinearSamples : kernels.pointSamples;
    }
    static uint32_t Sample(const TriTexture& texture, int32_t u, int32_t v) {
        return Sampler::Fetch(texture, u, v);
    }
};

// TM, TV, TVM and their filtered forms on an opaque texture: the texel's alpha plays no part.
// The factors' alpha, scaled to 0-254, overwrites from 240 on and blends below that; there is
// no lower cut-off, so even a weight of 0 rewrites the pixel.
template <class FormatType, class Sampler, class Modulation>
struct TriColoredStage {
    using Format = FormatType;
    static constexpr unsigned kSlots = kTriSlotsTexture | Modulation::kSlots;
    static constexpr bool kScalesVerticesByTint = Modulation::kScalesVerticesByTint;

    static void Shade(typename Format::Pixel& dst, const TriSlotValues& slots,
                      const TriTexture& texture, const TriColor& tint) {
        const uint32_t sample = Sampler::Fetch(texture, slots[kTriSlotU], slots[kTriSlotV]);
        const TriFactors factors = Modulation::Factors::Get(slots, tint);
        const uint32_t rgb = TriModulate<Sampler::kPremultiplied>(sample, factors);
        const uint32_t weight = (factors.alpha * 255) >> 8;
        if (weight >= kTriOpaqueAlpha) {
            dst = Format::Opaque(rgb);
        } else if constexpr (Sampler::kPremultiplied) {
            dst = Format::BlendPremultiplied(dst, rgb, weight);
        } else {
            dst = Format::BlendStraight(dst, rgb, weight);
        }
    }
};

// TM on the 32-bit formats draws what TBM draws for the texels made opaque: the weight is then
// (255 x the tint's alpha) >> 8 in both, no sample falls under TBM's skip, and both overwrite
// from 240 on and blend the modulated colour below that. So TM runs on TBM's kernel with each
// sample's alpha set (in batches only: the row paths read the texture without a sample step).
// The point-sampled form only: the filtered one is never selected.
template <class Format, class Sampler>
    requires(!Sampler::kPremultiplied)
struct TriSpanKernel<TriColoredStage<Format, Sampler, TriTint>>
    : TriSpanKernel<TriBlendStage<Format, Sampler, TriTint>> {
    static constexpr bool kOpaqueSamples = true;
    static uint32_t Sample(const TriTexture& texture, int32_t u, int32_t v) {
        return Sampler::Fetch(texture, u, v) | 0xFF000000u;
    }
};

// V and VM without a texture: the interpolated colour, overwriting above an alpha of 240.0,
// blended above 8.0 and left alone below. With kTinted the vertices are scaled by the tint once,
// at set-up.
template <class FormatType, bool kTinted>
struct TriVertexFillStage {
    using Format = FormatType;
    static constexpr unsigned kSlots = kTriSlotsColor;
    static constexpr bool kScalesVerticesByTint = kTinted;

    static void Shade(typename Format::Pixel& dst, const TriSlotValues& slots, const TriTexture&,
                      const TriColor&) {
        const uint32_t alpha = TriClampChannel(slots[kTriSlotA]);
        if (alpha <= 0x00080000u) {
            return;
        }
        const uint32_t red = TriClampChannel(slots[kTriSlotR]);
        const uint32_t green = TriClampChannel(slots[kTriSlotG]);
        const uint32_t blue = TriClampChannel(slots[kTriSlotB]);
        const uint32_t rgb = (red & 0xFF0000u) | ((green >> 8) & 0xFF00u) | (blue >> 16);
        if (alpha > 0x00F00000u) {
            dst = Format::Opaque(rgb);
            return;
        }
        const uint32_t weight = alpha >> 16;
        if constexpr (std::is_same_v<Format, TriFormatArgb8888>) {
            // The composite keeps more of the fractions: all 16 bits of red, 8 of green.
            const uint32_t premultiplied = (((red * weight) >> 24) << 16) |
                                           ((((green >> 8) * weight) >> 16) << 8) |
                                           (((blue >> 16) * weight) >> 8);
            dst = Format::BlendPremultiplied(dst, premultiplied, weight);
        } else {
            dst = Format::BlendStraight(dst, rgb, weight);
        }
    }
};

}  // namespace Zest

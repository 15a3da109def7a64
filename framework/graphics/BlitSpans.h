// Row kernels of the software drawing in SIMD: the unscaled memory-image blits, the display's
// 32-bit blits and the rasterizer's blended spans and texture samplers. Each gives, bit for bit,
// what the plain loop it stands in for gives (the blend policies of PixelBlend.h, the display
// loops, the rasterizer's pixel stages), computing in 16-bit lanes where the products fit. SSE2 is
// the baseline; AVX2 is chosen at start-up on processors that have it. The plain loops stay as
// the reference: forcing the level to Plain makes every caller use them, which is how the tests
// compare the two.
//
// This header is included by the AVX2 translation unit, so it defines nothing inline that
// another unit could share.
#pragma once

#include <cstdint>

namespace Zest::BlitSpans {

// Per-blit constants of the kernels.
struct Args {
    // Tinted over: the colour's alpha.
    uint32_t alpha = 255;
    // Tinted kernels: per-channel multipliers as four 16-bit lanes (blue, green, red, 0).
    uint64_t multipliers = 0;
    // Tinted display blits: one multiplier serves all three channels.
    bool grey = false;
};

using Span = void (*)(uint32_t* dest, const uint32_t* src, int count, const Args& args);

// A row of texture samples for the rasterizer: sample i at the 16.16 texel coordinates
// (u + i * du, v + i * dv), wrapping in 32 bits as the pixel loop's steps do.
struct SampleArgs {
    int32_t u, v, du, dv;
    const uint32_t* bits;  // width x texelCount / width texels
    uint32_t width;
    uint32_t texelCount;
};
// Returns a mask of the samples it left to the caller (bit i for sample i; count at most 64).
using Sampler = uint64_t (*)(uint32_t* samples, int count, const SampleArgs& args);
// A row of destination pixels blended with a row of samples made on the way.
using RowSpan = void (*)(uint32_t* dest, int count, const SampleArgs& where, const Args& args);

struct Kernels {
    Span overOntoOpaque;  // white, destination flagged opaque: opaque copied, clear skipped
    Span over;            // white, any destination
    Span overTinted;
    Span add;  // additive, source alpha ignored
    Span addAlpha;
    Span addTinted;
    Span addTintedAlpha;
    // Display words (premultiplied, alpha on top, 8-bit channels): each pixel's word plus the
    // destination's colour channels times 256 - its alpha, >> 8, added as whole words.
    Span premultipliedOver;
    // Display words: the colour channels added with saturation (times the multipliers >> 8
    // when tinted); the top byte comes out zero.
    Span displayAdd;
    Span displayAddTinted;
    // Tinted display words: the colour channels times the multipliers >> 8 (top byte zero), and
    // blended over the destination with weight 256 - alpha * wordAlpha / 255 for it, in 32-bit
    // products that wrap as the plain loop's do.
    Span displayTintOpaque;
    Span displayTintBlend;
    // The rasterizer's untinted blended fillers, given each pixel's texture sample: a sample
    // alpha up to 8 leaves the pixel alone, from 240 on the sample's colour overwrites it, and
    // in between it is composited by the destination format's rule (ARGB8888 or RGB888),
    // from a straight or an already premultiplied sample.
    Span triOver8888;
    Span triOverPremultiplied8888;
    Span triOver888;
    Span triOverPremultiplied888;
    // The same with the draw colour: its channels in the multipliers, its alpha in alpha.
    Span triOverTinted8888;
    Span triOverTintedPremultiplied8888;
    Span triOverTinted888;
    Span triOverTintedPremultiplied888;
    // The filtered forms of the four above given texels in place of samples, each texel sampled
    // on its own centre (both fractions 1) on the way.
    Span triOverCentrePremultiplied8888;
    Span triOverCentrePremultiplied888;
    Span triOverTintedCentrePremultiplied8888;
    Span triOverTintedCentrePremultiplied888;
    // The rasterizer's texture samplers, null where the level has none: the texel under the
    // point (a texel outside the texture reads as 0), and the bilinear filter, which leaves the
    // samples whose four texels are not all inside the texture to the caller.
    Sampler pointSamples;
    Sampler bilinearSamples;
    // The blended fillers' kernels fed straight by a row sampler, with no pass through memory in
    // between: the pixel i of dest gets sample i. Null where the level has none.
    //
    // The point rows: one texture row enlarged (dv 0, du from 1 to 0xFFFF), where u + i * du
    // does not wrap and every texel read lies inside the texture. Sample i is
    // bits[((u + i * du) >> 16) - (u >> 16)]; texelCount is the number of texels that may be
    // read from bits on. For triOver8888, triOverTinted8888, triOver888, triOverTinted888.
    RowSpan triOverPointRow[4];
    // The bilinear rows: one texture row where the texel column moves on by exactly one per
    // sample (dv 0, du about 1.0) and all four texels of every sample lie inside the texture.
    // Sample i filters bits[i], bits[i + 1], bits[width + i] and bits[width + i + 1] with the
    // fractions of u + i * du and v, shifted by half a texel as the filter does. For
    // triOverPremultiplied8888, triOverTintedPremultiplied8888, triOverPremultiplied888,
    // triOverTintedPremultiplied888.
    RowSpan triOverBilinearRow[4];
    // The bilinear rows enlarged (dv 0, du from 1 to 0xFFFF), where the coordinate shifted by half
    // a texel does not pass the largest 16.16 value and all four texels of every sample lie
    // inside the texture: bits holds the upper left texel of sample 0, texelCount the number of
    // texels that may be read from there on. In the same order.
    RowSpan triOverEnlargedBilinearRow[4];
};

enum class Level { Plain, Sse2, Avx2 };

// The kernels in use, or null when the plain loops are forced.
const Kernels* Active();
Level Current();
bool Supported(Level level);
// Switches the level (tests); an unsupported one is ignored.
void Force(Level level);
// The best level this processor supports.
Level Best();

// Forces a level while it lives, then goes back to the best one.
class ScopedLevel {
public:
    explicit ScopedLevel(Level level);
    ~ScopedLevel();
    ScopedLevel(const ScopedLevel&) = delete;
    ScopedLevel& operator=(const ScopedLevel&) = delete;
};

const Kernels& Sse2Kernels();
const Kernels& Avx2Kernels();

}  // namespace Zest::BlitSpans

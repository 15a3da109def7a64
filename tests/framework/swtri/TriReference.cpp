/*
 * Draws triangle strips in plain fixed-point code so that tests can compare its pixels with the
 * rasterizer's. DrawStrip splits a strip into triangles of one winding and clips each against the
 * four clip edges in floating point. It then converts the polygon to 16.16 fixed point and fans it
 * into triangles for DrawTriangle. Walk sorts the vertices by y, steps the long edge and the two
 * short edges row by row, and interpolates six values across each span. ShadePixel turns those
 * values into a texel sample, colour factors and a store or blend in the target format.
 * Intermediate results are wrapped to 32 bits with Low32, so overflow behaves as two's-complement
 * 32-bit arithmetic.
 */
#include "tests/framework/swtri/TriReference.h"

#include <algorithm>
#include <cmath>

namespace Zest::TriReference {
namespace {

// ---- Fixed-point notation -------------------------------------------------------------------

int32_t Low32(int64_t value) {
    // Keeps the low 32 bits, read as signed. For example, 0x100000001 gives 1 and 0xFFFFFFFF gives
    // -1.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// A x B >> n: the product of the sign-extended values kept to its low 64 bits, shifted right
// arithmetically.
int64_t ProductShift(int64_t a, int64_t b, int n) {
    // The 128-bit product cannot overflow before truncation. A 16.16 slope times a 16.16 height
    // gives 32.32, and shifting by 16 returns 16.16.
    const __int128 product = static_cast<__int128>(a) * b;
    const auto low = static_cast<int64_t>(static_cast<uint64_t>(product));
    return low >> n;
}

int64_t Recip(int32_t d) {
    // Returns 2^32 divided by the real value of the 16.16 input d, so RecipProduct(a, Recip(d)) is
    // a / d in 16.16. For 3.0 over 2.0: Recip gives 2^31 and the product gives 98304, which is
    // 1.5. Walk's early returns keep each divisor nonzero.
    return (int64_t{1} << 48) / d;
}

// A x recip(d) >> 32 rounded to the nearest value, halves up: the product kept to its low 64
// bits, plus 2^31, shifted right arithmetically.
int64_t RecipProduct(int64_t a, int64_t recip) {
    const __int128 product = static_cast<__int128>(a) * recip;
    const auto low = static_cast<uint64_t>(product) + (uint64_t{1} << 31);
    return static_cast<int64_t>(low) >> 32;
}

// ---- Pixels ----------------------------------------------------------------------------------

uint32_t Channel(uint32_t pixel, int index) {  // 0 red, 1 green, 2 blue, 3 alpha
    // Alpha sits at index 3, so loops over indexes 0 to 2 touch only colour.
    const int shifts[4] = {16, 8, 0, 24};
    return (pixel >> shifts[index]) & 0xFF;
}

uint32_t Pack(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// Low bits are dropped without rounding. For example, red 255 becomes 31 and green 130 becomes 32.
// Format numbers 0 and 1 both store full alpha.
uint32_t OpaqueStore(int formatNumber, uint32_t red, uint32_t green, uint32_t blue) {
    switch (formatNumber) {
        case 2:
            return (red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3);
        case 3:
            return (red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3);
        default:
            return Pack(255, red, green, blue);
    }
}

uint32_t ReadTexel(const Texture& texture, uint32_t index) {
    const uint32_t count =
        static_cast<uint32_t>(texture.width) * static_cast<uint32_t>(texture.height);
    // Any index past the last texel, including negative ones wrapped by the unsigned cast, reads
    // as 0 (transparent black), which adds no weight to a bilinear sum.
    return index < count ? texture.texels[index] : 0;
}

// The bilinear fetch: alpha-weighted coverage of the four texels around the sample.
uint32_t Bilinear(const Texture& texture, int32_t u, int32_t v) {
    // Subtracting half a texel (0x8000) puts texel centres at whole coordinates. For example, u =
    // 1.5 (0x18000) gives us = 0x10000, iu = 1 and fu = 1, almost all texel 1.
    const int64_t us = Low32(int64_t{u} - 0x8000);
    const int64_t vs = Low32(int64_t{v} - 0x8000);
    const int64_t floorU = static_cast<int64_t>(std::floor(us / 65536.0)) * 65536;
    const int64_t floorV = static_cast<int64_t>(std::floor(vs / 65536.0)) * 65536;
    const int64_t iu = floorU / 65536;
    const int64_t iv = floorV / 65536;
    // The fraction is rounded down to even and then 1 is added. The result is odd and between 1
    // and 65535, so 0x8000 becomes 0x8001 and no weight is exactly zero.
    const uint32_t fu = static_cast<uint32_t>(((us - floorU) / 2) * 2 + 1);
    const uint32_t fv = static_cast<uint32_t>(((vs - floorV) / 2) * 2 + 1);
    const uint32_t base = static_cast<uint32_t>(iv * texture.width + iu);
    const uint32_t width = static_cast<uint32_t>(texture.width);
    const uint32_t texels[4] = {ReadTexel(texture, base), ReadTexel(texture, base + 1),
                                ReadTexel(texture, base + width),
                                ReadTexel(texture, base + width + 1)};
    const uint32_t coverage[4] = {
        static_cast<uint32_t>((uint64_t{65536 - fu} * (65536 - fv)) / 65536),
        static_cast<uint32_t>((uint64_t{fu} * (65536 - fv)) / 65536),
        static_cast<uint32_t>((uint64_t{65536 - fu} * fv) / 65536),
        static_cast<uint32_t>((uint64_t{fu} * fv) / 65536),
    };
    uint32_t alpha = 0;
    uint32_t sums[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        // Each texel's coverage is weighted by its alpha. The colour sums divided by 256 therefore
        // give premultiplied channels, which is why Blend is told that filtered colour is
        // premultiplied.
        const uint32_t weight = coverage[k] * Channel(texels[k], 3) / 65536;
        alpha += weight;
        for (int c = 0; c < 3; ++c) {
            sums[c] += Channel(texels[k], c) * weight;
        }
    }
    return Pack(alpha, sums[0] / 256, sums[1] / 256, sums[2] / 256);
}

// Clamps a 16.16 value to 0 through 0xFFFFFF, just under 256.0. Negative interpolants become 0.
uint32_t ClampedChannel(int32_t value) {
    if (value < 0) {
        return 0;
    }
    return std::min<uint32_t>(static_cast<uint32_t>(value), 0xFFFFFF);
}

// The ARGB8888 blend operation on premultiplied source channels.
uint32_t BlendArgb(uint32_t dst, const uint32_t (&p)[3], uint32_t a) {
    const uint32_t da = Channel(dst, 3);
    // For example, a = 128 over da = 255 gives f = 128 and g = 256, so the stored alpha is 255.
    // With a = 0 over da = 0, g is 0 and the pixel is returned unchanged instead of dividing by
    // zero.
    const uint32_t f = 256 - a;
    const uint32_t g = 256 - (256 - da) * f / 256;
    if (g == 0) {
        return dst;
    }
    uint32_t q[3];
    for (int c = 0; c < 3; ++c) {
        const uint32_t weighted = Channel(dst, c) * da / 256;
        q[c] = std::min<uint32_t>((weighted * f + 256 * p[c]) / g, 255);
    }
    return Pack(g - 1, q[0], q[1], q[2]);
}

uint32_t BlendRgb(uint32_t dst, const uint32_t (&p)[3], uint32_t a) {
    uint32_t out[3];
    for (int c = 0; c < 3; ++c) {
        // No clamp is applied. For a = 255 the destination term is zero and the result is p alone.
        out[c] = p[c] + Channel(dst, c) * (255 - a) / 256;
    }
    return Pack(255, out[0], out[1], out[2]);
}

// The 16-bit blend, field by field: the destination field times (255 - x) / 8, divided by 32,
// plus the top bits of the source channel, which carries x already.
uint32_t Blend16(int formatNumber, uint32_t dst, const uint32_t (&p)[3], uint32_t x) {
    const bool wideGreen = formatNumber == 2;
    const int redShift = wideGreen ? 11 : 10;
    const uint32_t greenMask = wideGreen ? 63 : 31;
    const uint32_t fields[3] = {(dst >> redShift) & 31, (dst >> 5) & greenMask, dst & 31};
    // For example, x = 128 gives w = 15, so each destination field keeps 15/32 of its value.
    const uint32_t w = 31 - x / 8;
    uint32_t out[3];
    for (int c = 0; c < 3; ++c) {
        // The 6-bit green field takes the top six bits of the source; the 5-bit fields take the
        // top five.
        const uint32_t source = c == 1 && wideGreen ? p[c] / 4 : p[c] / 8;
        out[c] = fields[c] * w / 32 + source;
    }
    return out[0] << redShift | out[1] << 5 | out[2];
}

// The format's blend operation over the pixel; a straight colour is weighted by x first.
uint32_t Blend(int formatNumber, uint32_t pixel, const uint32_t (&colour)[3], uint32_t x,
               bool premultiplied) {
    uint32_t p[3];
    for (int c = 0; c < 3; ++c) {
        // Bilinear samples are already premultiplied, so callers pass flags.linear as
        // premultiplied.
        p[c] = premultiplied ? colour[c] : colour[c] * x / 256;
    }
    switch (formatNumber) {
        case 0:
            return BlendArgb(pixel, p, x);
        case 1:
            return BlendRgb(pixel, p, x);
        default:
            return Blend16(formatNumber, pixel, p, x);
    }
}

// texture is dereferenced only when flags.textured is set. Each tint channel lies between 0 and
// 255.
struct PixelContext {
    Flags flags;
    const Texture* texture;
    TriColor tint;
};

// The interpolant values of one pixel, named after the vertex fields.
struct Values {
    // All six values are 16.16: u and v in texels, and the colours as 0 to 255.
    int32_t u, v, a, r, g, b;
};

// Untextured: the interpolated colour over, blended into or not touching the pixel by its
// interpolated alpha.
void ShadeUntextured(const PixelContext& context, const Values& values, uint32_t& pixel) {
    const int formatNumber = context.flags.formatNumber;
    const uint32_t alpha = ClampedChannel(values.a);
    const uint32_t full[3] = {ClampedChannel(values.r), ClampedChannel(values.g),
                              ClampedChannel(values.b)};
    const uint32_t whole[3] = {full[0] / 65536, full[1] / 65536, full[2] / 65536};
    // Above 240.0 the colour is stored opaque, above 8.0 it is blended, and at 8.0 or below the
    // pixel is left as it was.
    if (alpha > 240 * 65536) {
        pixel = OpaqueStore(formatNumber, whole[0], whole[1], whole[2]);
    } else if (alpha > 8 * 65536) {
        const uint32_t a = alpha / 65536;
        if (formatNumber == 0) {
            // a is at most 240 here, so 0xFFFFFF * a fits in 32 bits. Each channel drops its
            // fraction at a different step, so channels can differ in their lowest bit.
            const uint32_t p[3] = {full[0] * a / (1u << 24), full[1] / 256 * a / 65536,
                                   full[2] / 65536 * a / 256};
            pixel = BlendArgb(pixel, p, a);
        } else {
            pixel = Blend(formatNumber, pixel, whole, a, false);
        }
    }
}

void ShadePixel(const PixelContext& context, const Values& values, uint32_t& pixel) {
    const Flags& flags = context.flags;
    if (!flags.textured) {
        ShadeUntextured(context, values, pixel);
        return;
    }
    uint32_t sample;
    if (flags.linear) {
        sample = Bilinear(*context.texture, values.u, values.v);
    } else {
        const uint32_t column = static_cast<uint32_t>(values.u) / 65536;
        const uint32_t row = static_cast<uint32_t>(values.v) / 65536;
        sample = ReadTexel(*context.texture,
                           row * static_cast<uint32_t>(context.texture->width) + column);
    }

    // Colour factors for red, green, blue and alpha.
    uint32_t factors[4] = {255, 255, 255, 255};
    const bool modulated = flags.vertexColors || flags.tinted;
    const int tint[4] = {context.tint.red, context.tint.green, context.tint.blue,
                         context.tint.alpha};
    const int32_t vertex[4] = {values.r, values.g, values.b, values.a};
    for (int c = 0; c < 4; ++c) {
        if (flags.vertexColors && flags.tinted) {
            // tint up to 255 times 0xFFFFFF fits in 32 bits. For example, 255 times 255.0
            // (0xFF0000) shifted by 24 gives 254. In this case Walk has already scaled the vertex
            // values by tint / 256.
            factors[c] = static_cast<uint32_t>(tint[c]) * ClampedChannel(vertex[c]) >> 24;
        } else if (flags.vertexColors) {
            factors[c] = ClampedChannel(vertex[c]) >> 16;
        } else if (flags.tinted) {
            factors[c] = static_cast<uint32_t>(tint[c]);
        }
    }
    uint32_t colour[3];
    for (int c = 0; c < 3; ++c) {
        colour[c] = Channel(sample, c);
        if (modulated) {
            colour[c] = colour[c] * factors[c] / 256;
            // Filtered colour is premultiplied, so it is also scaled by the alpha factor to match
            // x below.
            if (flags.linear) {
                colour[c] = colour[c] * factors[3] / 256;
            }
        }
    }

    if (!flags.blended) {
        if (!modulated) {
            pixel = OpaqueStore(flags.formatNumber, colour[0], colour[1], colour[2]);
            return;
        }
        // The texel's alpha takes no part; the factor alpha scaled by 255/256 weighs the
        // colour, with no lower cut-off.
        const uint32_t e = factors[3] * 255 / 256;
        if (e >= 240) {
            pixel = OpaqueStore(flags.formatNumber, colour[0], colour[1], colour[2]);
        } else {
            pixel = Blend(flags.formatNumber, pixel, colour, e, flags.linear);
        }
        return;
    }

    // Texels with alpha 8 or less leave the pixel untouched, whatever the factors are.
    if (Channel(sample, 3) <= 8) {
        return;
    }
    const uint32_t x = modulated ? Channel(sample, 3) * factors[3] / 256 : Channel(sample, 3);
    if (x >= 240) {
        pixel = OpaqueStore(flags.formatNumber, colour[0], colour[1], colour[2]);
        return;
    }
    pixel = Blend(flags.formatNumber, pixel, colour, x, flags.linear);
}

// ---- The walk ----------------------------------------------------------------------------------

int32_t TriScanVertex::*const kFields[6] = {&TriScanVertex::u, &TriScanVertex::v,
                                            &TriScanVertex::a, &TriScanVertex::r,
                                            &TriScanVertex::g, &TriScanVertex::b};

// Fills the rows from ceil(top y) up to ceil(bottom y) - 1. Each span's values come from the long
// edge T to B plus horizontal gradients found at the middle vertex's height.
void Walk(const PixelContext& context, const TriScanVertex (&input)[3], TriTest::Canvas& canvas,
          const Rect& clip) {
    TriScanVertex p = input[0];
    TriScanVertex q = input[1];
    TriScanVertex r = input[2];
    // Three compare-and-swaps sort the copies by y, giving p at the top and r at the bottom.
    if (p.y > q.y)
        std::swap(p, q);
    if (q.y > r.y)
        std::swap(q, r);
    if (p.y > q.y)
        std::swap(p, q);
    TriScanVertex* sorted[3] = {&p, &q, &r};
    if (context.flags.vertexColors && context.flags.tinted) {
        for (TriScanVertex* vertex : sorted) {
            // Each 16.16 colour is scaled by tint / 256 in 64 bits and then wrapped back to 32
            // bits.
            vertex->a = Low32(uint64_t{static_cast<uint32_t>(vertex->a)} *
                              static_cast<uint32_t>(context.tint.alpha) / 256);
            vertex->r = Low32(uint64_t{static_cast<uint32_t>(vertex->r)} *
                              static_cast<uint32_t>(context.tint.red) / 256);
            vertex->g = Low32(uint64_t{static_cast<uint32_t>(vertex->g)} *
                              static_cast<uint32_t>(context.tint.green) / 256);
            vertex->b = Low32(uint64_t{static_cast<uint32_t>(vertex->b)} *
                              static_cast<uint32_t>(context.tint.blue) / 256);
        }
    }
    const TriScanVertex& T = p;
    const TriScanVertex& M = q;
    const TriScanVertex& B = r;

    // Rounds a 16.16 y up to a whole row. For example, 1.5 (0x18000) and 2.0 both give row 2.
    const int32_t yT = Low32(int64_t{T.y} + 0xFFFF) >> 16;
    const int32_t yM = Low32(int64_t{M.y} + 0xFFFF) >> 16;
    const int32_t yB = Low32(int64_t{B.y} + 0xFFFF) >> 16;
    // A triangle that covers no whole row draws nothing. This also keeps RL's divisor, B.y - T.y,
    // nonzero.
    if (yT == yB) {
        return;
    }
    const int64_t RL = Recip(Low32(int64_t{B.y} - T.y));
    const int32_t sx = Low32(RecipProduct(Low32(int64_t{B.x} - T.x), RL));
    int32_t sq[6];
    for (int i = 0; i < 6; ++i) {
        sq[i] = Low32(RecipProduct(Low32(int64_t{B.*kFields[i]} - T.*kFields[i]), RL));
    }
    const int32_t hM = Low32(int64_t{M.y} - T.y);
    // xLM is the long edge's x at M's height. If it equals M.x the triangle has no width, and the
    // return keeps RW's divisor nonzero.
    const int32_t xLM = Low32(Low32(ProductShift(sx, hM, 16)) + int64_t{T.x});
    if (xLM == M.x) {
        return;
    }
    // pre is the 16.16 distance from T.y down to row yT. It moves the long edge's start onto that
    // first row.
    const int32_t pre = Low32(int64_t{Low32(int64_t{yT} * 65536)} - T.y);
    int32_t xL = Low32(Low32(ProductShift(sx, pre, 16)) + int64_t{T.x});
    int32_t qL[6];
    for (int i = 0; i < 6; ++i) {
        qL[i] = Low32(Low32(ProductShift(sq[i], pre, 16)) + int64_t{T.*kFields[i]});
    }
    const int64_t RW = Recip(Low32(int64_t{M.x} - xLM));
    int32_t dq[6];
    for (int i = 0; i < 6; ++i) {
        // The difference between M's value and the long edge's value at M's height, divided by the
        // width, gives the per-pixel step.
        const int64_t bracket =
            int64_t{M.*kFields[i]} - ProductShift(sq[i], hM, 16) - int64_t{T.*kFields[i]};
        dq[i] = Low32(RecipProduct(bracket, RW));
    }
    const bool longLeft = xLM < M.x;

    auto row = [&](int32_t y, int32_t xShort) {
        const int32_t left = longLeft ? xL : xShort;
        const int32_t right = longLeft ? xShort : xL;
        // Columns run from ceil(left) to ceil(right) - 1. For example, left 2.3 and right 5.0 give
        // columns 3 and 4.
        const int32_t xs = Low32((int64_t{left} + 0xFFFF) & 0xFFFF0000);
        const int32_t xe = Low32((int64_t{right} + 0xFFFF) & 0xFFFF0000);
        const int32_t n = Low32(int64_t{xe} - xs) >> 16;
        if (n <= 0) {
            return;
        }
        // d is negative when the long edge is on the right. Values are always extrapolated from
        // the long edge's values.
        const int32_t d = Low32(int64_t{xs} - xL);
        int32_t values[6];
        for (int i = 0; i < 6; ++i) {
            values[i] = Low32(int64_t{qL[i]} + Low32(ProductShift(dq[i], d, 16)));
        }
        for (int k = 0; k < n; ++k) {
            const int64_t column = int64_t{xs >> 16} + k;
            // Pixels outside the clip or canvas are skipped, but the values still step so later
            // pixels stay correctly interpolated.
            if (clip.Contains(static_cast<int>(column), y) && column >= 0 &&
                column < canvas.Width() && y >= 0 && y < canvas.Height()) {
                uint32_t pixel = canvas.At(static_cast<int>(column), y);
                const Values named{values[0], values[1], values[2],
                                   values[3], values[4], values[5]};
                ShadePixel(context, named, pixel);
                canvas.Set(static_cast<int>(column), y, pixel);
            }
            for (int i = 0; i < 6; ++i) {
                values[i] = Low32(int64_t{values[i]} + dq[i]);
            }
        }
    };
    // Moves the long edge's x and values down one row. Both halves call it once per row.
    auto stepLong = [&] {
        xL = Low32(int64_t{xL} + sx);
        for (int i = 0; i < 6; ++i) {
            qL[i] = Low32(int64_t{qL[i]} + sq[i]);
        }
    };

    if (yM != yT) {
        // The upper short edge T to M uses the same pre offset as the long edge, since both start
        // at row yT.
        const int32_t s1 = Low32(RecipProduct(Low32(int64_t{M.x} - T.x), Recip(hM)));
        int32_t xS = Low32(Low32(ProductShift(s1, pre, 16)) + int64_t{T.x});
        for (int32_t y = yT; y < yM; ++y) {
            row(y, xS);
            xS = Low32(int64_t{xS} + s1);
            stepLong();
        }
    }
    if (yB != yM) {
        const int32_t s2 =
            Low32(RecipProduct(Low32(int64_t{B.x} - M.x), Recip(Low32(int64_t{B.y} - M.y))));
        // p2 is the offset from M.y to row yM, where the lower short edge M to B starts.
        const int32_t p2 = Low32(int64_t{Low32(int64_t{yM} * 65536)} - M.y);
        int32_t xS = Low32(Low32(ProductShift(s2, p2, 16)) + int64_t{M.x});
        for (int32_t y = yM; y < yB; ++y) {
            row(y, xS);
            xS = Low32(int64_t{xS} + s2);
            stepLong();
        }
    }
}

// ---- Clipping ----------------------------------------------------------------------------------

TriVertex Intersect(const TriVertex& a, const TriVertex& b, float bound, bool vertical) {
    const double from = vertical ? a.y : a.x;
    const double to = vertical ? b.y : b.x;
    // t is rounded to float, and every field, colours included, is interpolated with that same t.
    const float t = static_cast<float>((bound - from) / (to - from));
    TriVertex result;
    result.x = static_cast<float>(a.x + static_cast<double>(t) * (double{b.x} - a.x));
    result.y = static_cast<float>(a.y + static_cast<double>(t) * (double{b.y} - a.y));
    result.u = static_cast<float>(a.u + static_cast<double>(t) * (double{b.u} - a.u));
    result.v = static_cast<float>(a.v + static_cast<double>(t) * (double{b.v} - a.v));
    uint32_t color = 0;
    for (int shift : {24, 16, 8, 0}) {
        const int ca = static_cast<int>((a.color >> shift) & 0xFF);
        const int cb = static_cast<int>((b.color >> shift) & 0xFF);
        // Each channel is interpolated separately and truncated toward zero by the int conversion.
        color |= static_cast<uint32_t>(static_cast<int>(ca + static_cast<double>(t) * (cb - ca)))
                 << shift;
    }
    result.color = color;
    return result;
}

// One Sutherland-Hodgman stage. With below set, points under bound are dropped (left and top);
// otherwise points over it are dropped. Points exactly on bound stay.
std::vector<TriVertex> ClipStage(const std::vector<TriVertex>& input, float bound, bool vertical,
                                 bool below) {
    const auto outside = [&](const TriVertex& vertex) {
        const float c = vertical ? vertex.y : vertex.x;
        return below ? c < bound : c > bound;
    };
    std::vector<TriVertex> output;
    for (size_t i = 0; i < input.size(); ++i) {
        const TriVertex& current = input[i];
        const TriVertex& next = input[(i + 1) % input.size()];
        if (!outside(current) && !outside(next)) {
            output.push_back(current);
        } else if (outside(current) && !outside(next)) {
            output.push_back(Intersect(current, next, bound, vertical));
        } else if (!outside(current) && outside(next)) {
            output.push_back(current);
            // The intersection is always computed from the outside vertex toward the inside one,
            // for both entering and leaving edges.
            output.push_back(Intersect(next, current, bound, vertical));
        }
    }
    return output;
}

}  // namespace

// Untextured triangles without vertex colours draw nothing.
bool IsBuilt(const Flags& flags) {
    return flags.textured || flags.vertexColors;
}

void DrawTriangle(const Flags& flags, const TriScanVertex (&v)[3], TriTest::Canvas& canvas,
                  const Texture* texture, const TriColor& color, const Rect& clip) {
    if (!IsBuilt(flags)) {
        return;
    }
    Walk(PixelContext{flags, texture, color}, v, canvas, clip);
}

void DrawStrip(const std::vector<TriVertex>& strip, const Texture* texture, bool hasAlpha,
               bool hasTrans, const Color& color, const Rect& clip, TriTest::Canvas& canvas,
               int format, bool linear, bool vertexColors) {
    Flags flags;
    // Codes other than the three listed fall back to ARGB8888.
    flags.formatNumber = format == 0x888 ? 1 : format == 0x565 ? 2 : format == 0x555 ? 3 : 0;
    flags.textured = texture != nullptr;
    // Filtering makes a textured draw blended even when the texture has no alpha.
    flags.blended = flags.textured && (hasAlpha || hasTrans || linear);
    flags.vertexColors = vertexColors;
    // A colour with all four channels at 255 counts as untinted.
    flags.tinted =
        color.mRed != 255 || color.mGreen != 255 || color.mBlue != 255 || color.mAlpha != 255;
    flags.linear = linear;
    const TriColor tint{std::clamp(color.mAlpha, 0, 255), std::clamp(color.mRed, 0, 255),
                        std::clamp(color.mGreen, 0, 255), std::clamp(color.mBlue, 0, 255)};
    const float left = static_cast<float>(clip.mX);
    const float right = static_cast<float>(clip.mX + clip.mWidth);
    const float top = static_cast<float>(clip.mY);
    const float bottom = static_cast<float>(clip.mY + clip.mHeight);

    for (size_t k = 2; k < strip.size(); ++k) {
        // Odd triangles swap their last two vertices, so a strip 0,1,2,3 gives (0,1,2) and
        // (1,3,2), both with the same winding.
        const bool flipped = k % 2 == 1;
        std::vector<TriVertex> polygon = {strip[k - 2], strip[flipped ? k : k - 1],
                                          strip[flipped ? k - 1 : k]};
        polygon = ClipStage(polygon, left, false, true);
        if (polygon.size() < 3)
            continue;
        polygon = ClipStage(polygon, right, false, false);
        if (polygon.size() < 3)
            continue;
        polygon = ClipStage(polygon, top, true, true);
        if (polygon.size() < 3)
            continue;
        polygon = ClipStage(polygon, bottom, true, false);
        if (polygon.size() < 3)
            continue;

        std::vector<TriScanVertex> scan(polygon.size());
        for (size_t i = 0; i < polygon.size(); ++i) {
            // Converts to 16.16, truncating toward zero.
            scan[i].x = static_cast<int32_t>(std::trunc(polygon[i].x * 65536.0));
            scan[i].y = static_cast<int32_t>(std::trunc(polygon[i].y * 65536.0));
            if (texture != nullptr) {
                // For example, u = 1 on a 16-wide texture becomes 16.0, which is 0x100000.
                scan[i].u = static_cast<int32_t>(std::trunc(
                    polygon[i].u * double{static_cast<float>(texture->width)} * 65536.0));
                scan[i].v = static_cast<int32_t>(std::trunc(
                    polygon[i].v * double{static_cast<float>(texture->height)} * 65536.0));
            }
            if (vertexColors) {
                // A channel of 255 becomes 255.0, which is 0xFF0000.
                scan[i].a = static_cast<int32_t>((polygon[i].color >> 24) * 65536);
                scan[i].r = static_cast<int32_t>(((polygon[i].color >> 16) & 0xFF) * 65536);
                scan[i].g = static_cast<int32_t>(((polygon[i].color >> 8) & 0xFF) * 65536);
                scan[i].b = static_cast<int32_t>((polygon[i].color & 0xFF) * 65536);
            }
        }
        // A fan from vertex 0: an n-vertex clipped polygon gives n - 2 triangles.
        for (size_t i = 2; i < scan.size(); ++i) {
            const TriScanVertex triangle[3] = {scan[0], scan[i - 1], scan[i]};
            // The clip is passed on so that Walk's per-pixel test drops pixels that edge rounding
            // would bring back inside.
            DrawTriangle(flags, triangle, canvas, texture, tint, clip);
        }
    }
}

}  // namespace Zest::TriReference

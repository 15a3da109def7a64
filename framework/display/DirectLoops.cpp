// The loops are written once as templates over small format types; the format decides the pixel
// size and which blend form applies (per channel through the masks, 32-bit channel pairs, or the
// 16-bit spread form that handles all three channels in one multiplication).
#include "framework/display/DirectLoops.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/graphics/BlitSpans.h"

namespace Zest {

// Rebuilds each channel's clamp table. A channel with 1 to 8 bits gets 2*max+1 entries, where
// entry i holds min(i, max), so the sum of two channel values (each at most max) can be read back
// clamped. With 5 bits, max is 31, the table has 63 entries, and index 40 reads 31. A channel
// outside 1 to 8 bits is left with an empty table.
void SaturationTables::Build(int redBits, int greenBits, int blueBits) {
    const int bits[3] = {redBits, greenBits, blueBits};
    for (int c = 0; c < 3; ++c) {
        mTables[c].clear();
        if (bits[c] < 1 || bits[c] > 8) {
            continue;
        }
        // The channel's largest value: 8 bits give 255, 1 bit gives 1.
        const uint32_t max = (1u << bits[c]) - 1;
        mTables[c].resize(2 * max + 1);
        for (uint32_t i = 0; i < mTables[c].size(); ++i) {
            mTables[c][i] = std::min(i, max);
        }
    }
}

// Checks every precondition the loops below rely on without checking again: pixel memory, a
// positive size, a 16- or 32-bit depth, and for each channel a nonzero mask, a bit count of 1 to
// 8, a shift of 0 to 31 and a mask that fits its bit count once shifted down. A 16-bit depth also
// needs masks within 16 bits. Each entry point calls it before touching pixels.
bool SurfaceBits::IsUsable() const {
    if (!pixels || width <= 0 || height <= 0 || (bitCount != 16 && bitCount != 32)) {
        return false;
    }
    for (int c = 0; c < 3; ++c) {
        if (mask[c] == 0 || bits[c] < 1 || bits[c] > 8 || shift[c] < 0 || shift[c] > 31) {
            return false;
        }
        const uint32_t max = (1u << bits[c]) - 1;
        // The table size check is what lets Saturate index without bounds: every index the loops
        // form is at most 2*max, the last entry of a table that passes here.
        if ((mask[c] >> shift[c]) > max || !saturate[c] || saturateSize[c] < int(2 * max + 1)) {
            return false;
        }
        if (bitCount == 16 && mask[c] > 0xFFFF) {
            return false;
        }
    }
    return true;
}

namespace DirectLoops {

namespace {

// ---------------------------------------------------------------------------------------------
// Formats

enum class Form { kChannels, kPairs, kSpread };

// A 32-bit pixel blended one channel at a time through the surface masks; it works for any channel
// layout.
struct Channels32 {
    using Pixel = uint32_t;
    static constexpr bool kIs32 = true;
    static constexpr Form kForm = Form::kChannels;
};
// A 32-bit pixel blended with red and blue in one multiplication (mask 0xFF00FF) and green in
// another (mask 0xFF00), so it assumes byte-wide channels at shifts 16, 8 and 0.
struct Pairs32 : Channels32 {
    static constexpr Form kForm = Form::kPairs;
};
// A 16-bit pixel blended one channel at a time through the masks; used for any 16-bit layout that
// is not 5-6-5 or 5-5-5.
struct Channels16 {
    using Pixel = uint16_t;
    static constexpr bool kIs32 = false;
    static constexpr Form kForm = Form::kChannels;
};
// 5-6-5: green moves to the high half so that the three channels have room to multiply.
struct Spread565 : Channels16 {
    static constexpr Form kForm = Form::kSpread;
    // The high half keeps green (0x07E0) and the low half keeps red and blue (0xF81F), so each
    // channel has empty bits above it. That leaves room for a factor of 0 to 32 without a product
    // reaching the next channel; green's product tops out at bit 31.
    static constexpr uint32_t kSpreadMask = 0x07E0F81F;
    static uint32_t FromArgb(uint32_t s) {
        // Builds the spread layout straight from a 0xAARRGGBB word: the top 6 bits of green go to
        // bits 21-26, the top 5 of blue to bits 0-4, the top 5 of red to bits 11-15.
        return (s & 0xFC00) << 11 | ((s >> 3) & 0x1F) | ((s >> 8) & 0xF800);
    }
};
struct Spread555 : Channels16 {
    static constexpr Form kForm = Form::kSpread;
    // The 5-5-5 spread: green (0x03E0) in the high half, red and blue (0x7C1F) in the low half.
    static constexpr uint32_t kSpreadMask = 0x03E07C1F;
    static uint32_t FromArgb(uint32_t s) {
        // The top 5 bits of blue go to bits 0-4, of red to bits 10-14, and of green to bits 21-25.
        return ((s >> 3) & 0x1F) | ((s >> 9) & 0x7C00) | (s & 0xF800) << 10;
    }
};

// Only the pixel's 16 bits take part: a prepared word carries its alpha above them.
template <typename F>
uint32_t Spread(uint32_t p) {
    // Multiplying by 0x10001 copies the 16 pixel bits into both halves, and the mask then keeps
    // one copy of each channel, spread apart.
    return ((p & 0xFFFF) * 0x10001) & F::kSpreadMask;
}
inline uint32_t Fold(uint32_t x) {
    // ORs the high half (green) back over the low half. The high bits still hold green, and the
    // cast to the 16-bit Pixel drops them.
    return x | x >> 16;
}

// Which fast forms a loop may use: none (every format per channel), the spread form chosen by
// the green mask, or the fast forms only when the display's channels are in RGB order.
enum class Forms { kChannelsOnly, kByGreenMask, kByRgbOrder };

// Calls op once with a default-constructed format value, so the loop template is instantiated per
// format. A 32-bit target gets Pairs32 when fast forms are allowed. A 16-bit target gets a spread
// form only when allowed and its green mask is exactly 0x7E0 or 0x3E0. Every other case gets the
// per-channel form. For example, kChannelsOnly always yields Channels32 or Channels16, whatever
// the masks.
template <typename Op>
void ForFormat(const SurfaceBits& t, Forms forms, Op&& op) {
    const bool fast = forms == Forms::kByGreenMask || (forms == Forms::kByRgbOrder && t.rgbOrder);
    if (t.bitCount == 32) {
        if (fast) {
            op(Pairs32{});
        } else {
            op(Channels32{});
        }
        return;
    }
    if (fast && t.mask[1] == 0x7E0) {
        op(Spread565{});
    } else if (fast && t.mask[1] == 0x3E0) {
        op(Spread555{});
    } else {
        op(Channels16{});
    }
}

template <typename P>
P* Row(const SurfaceBits& t, int y) {
    // Row y starts y pitches past the pixel pointer. The product is formed in size_t so that a
    // large y times pitch does not overflow int.
    return reinterpret_cast<P*>(t.pixels + size_t(y) * size_t(t.pitch));
}

// Sum of op(mask, channel) over the three channels.
template <typename Op>
uint32_t EachChannel(const SurfaceBits& t, Op&& op) {
    // Callers AND each term with its channel mask, so for disjoint masks the sum packs the three
    // channels into one pixel.
    return op(t.mask[0], 0) + op(t.mask[1], 1) + op(t.mask[2], 2);
}

int Component(const Color& color, int c) {
    // Index 0 is red and 1 is green; any other index reads blue.
    return c == 0 ? color.mRed : c == 1 ? color.mGreen : color.mBlue;
}

// The colour's components and alpha clamped to 0-255, so that no table index or product can
// grow past what the formulas allow.
struct Rgba {
    uint32_t c[3];
    uint32_t alpha;
    // Clamps every field, so out-of-range colour values such as -5 or 300 act as 0 and 255.
    explicit Rgba(const Color& color) {
        for (int i = 0; i < 3; ++i) {
            c[i] = uint32_t(std::clamp(Component(color, i), 0, 255));
        }
        alpha = uint32_t(std::clamp(color.mAlpha, 0, 255));
    }
    // The colour's weight per channel: (alpha * component) / 255.
    uint32_t Factor(int i) const { return (alpha * c[i]) / 255; }
};

uint32_t Saturate(const SurfaceBits& t, int c, uint32_t index) {
    // Reads the clamp table without a bounds check; callers keep the index at most 2*max, which
    // IsUsable guarantees is in range.
    return t.saturate[c][index];
}

// Adds `amount[c]` channel units to every channel of d through the saturation tables.
uint32_t AddChannels(const SurfaceBits& t, uint32_t d, const uint32_t amount[3]) {
    // Each channel is extracted, raised by its amount and clamped, then shifted back and ORed into
    // a result that starts from zero. Bits outside the three masks, such as a 32-bit alpha byte,
    // come out as zero.
    uint32_t result = 0;
    for (int c = 0; c < 3; ++c) {
        result |= Saturate(t, c, ((d & t.mask[c]) >> t.shift[c]) + amount[c]) << t.shift[c];
    }
    return result;
}

// The colour's additive amount per channel, in channel units.
void AdditiveAmounts(const SurfaceBits& t, const Rgba& rgba, uint32_t amount[3]) {
    for (int c = 0; c < 3; ++c) {
        // Scales the 0-255 weight down to the channel's bit count, so an amount never exceeds max
        // and the table index never exceeds 2*max. For example, with 5 bits, alpha 255 and
        // component 200, the weight is 200 and the amount is 200 >> 3 = 25.
        amount[c] = rgba.Factor(c) >> (8 - t.bits[c]);
    }
}

// ---------------------------------------------------------------------------------------------
// Fills

template <typename F>
void FillRectLoop(const SurfaceBits& t, const Rect& rect, const Rgba& rgba) {
    using P = typename F::Pixel;
    // An opaque colour writes one packed value over the whole rectangle; any other alpha blends
    // pixel by pixel below.
    if (rgba.alpha == 255) {
        // 16-bit packs exactly (255 fills the whole mask); 32-bit truncates 255 to 254.
        const uint32_t packed = EachChannel(t, [&](uint32_t m, int c) {
            return ((F::kIs32 ? rgba.c[c] : rgba.c[c] + 1) * m) >> 8 & m;
        });
        for (int y = rect.mY; y < rect.mY + rect.mHeight; ++y) {
            std::fill_n(Row<P>(t, y) + rect.mX, rect.mWidth, P(packed));
        }
        return;
    }
    // The 32-bit and 16-bit paths round differently before the +1 correction in the formula that
    // follows.
    const uint32_t round = F::kIs32 ? 127 : 128;
    const uint32_t premultiplied = EachChannel(t, [&](uint32_t m, int c) {
        // The colour's share of each channel, premultiplied by alpha. For example, with a 32-bit
        // mask 0xFF, alpha 128 and component 255: (32640 + 127) >> 8 = 127, plus 1 gives 128, and
        // 0xFF * 128 >> 8 = 127.
        return (m * (((rgba.alpha * rgba.c[c] + round) >> 8) + 1)) >> 8 & m;
    });
    // Alpha 0 gives keep 256, which leaves the destination channel as it was; alpha 128 keeps
    // about half, so a 255 destination channel becomes 127 before the colour is added.
    const uint32_t keep = 256 - rgba.alpha;
    for (int y = rect.mY; y < rect.mY + rect.mHeight; ++y) {
        P* row = Row<P>(t, y);
        for (int x = rect.mX; x < rect.mX + rect.mWidth; ++x) {
            const uint32_t d = row[x];
            row[x] = P(premultiplied + EachChannel(t, [&](uint32_t m, int) {
                           // The 16-bit path adds the mask before shifting as a rounding term; the
                           // 32-bit path truncates.
                           return ((d & m) * keep + (F::kIs32 ? 0 : m)) >> 8 & m;
                       }));
        }
    }
}

// Additive fill: every pixel of the rectangle gets the colour's per-channel amount added, with the
// clamp tables stopping each channel at its max.
template <typename F>
void FillRectAdditiveLoop(const SurfaceBits& t, const Rect& rect, const Rgba& rgba) {
    using P = typename F::Pixel;
    uint32_t amount[3];
    AdditiveAmounts(t, rgba, amount);
    for (int y = rect.mY; y < rect.mY + rect.mHeight; ++y) {
        P* row = Row<P>(t, y);
        for (int x = rect.mX; x < rect.mX + rect.mWidth; ++x) {
            row[x] = P(AddChannels(t, row[x], amount));
        }
    }
}

// Entry points clip to the surface first, so the fill loops never index outside it.
Rect ClipToSurface(const SurfaceBits& t, const Rect& rect) {
    return rect.Intersection(Rect(0, 0, t.width, t.height));
}

// ---------------------------------------------------------------------------------------------
// Lines

// Walks the line one pixel per step of the major axis and calls plot(x, y) in walking order,
// from the end with the smaller major coordinate; the minor coordinate never leaves the box of
// the end points.
template <typename Plot>
void WalkLine(double x1, double y1, double x2, double y2, Plot&& plot) {
    // A NaN or infinite end point draws nothing.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
        return;
    }
    // Ties, including a single point, walk along y; written as a negated comparison.
    const bool yMajor = !(std::fabs(x2 - x1) > std::fabs(y2 - y1));
    double major1 = yMajor ? y1 : x1;
    double minor1 = yMajor ? x1 : y1;
    double major2 = yMajor ? y2 : x2;
    double minor2 = yMajor ? x2 : y2;
    // Swaps the ends so the walk always runs toward a larger major coordinate; the minor direction
    // becomes the step sign.
    if (major2 < major1) {
        std::swap(major1, major2);
        std::swap(minor1, minor2);
    }
    const double minorLow = std::min(minor1, minor2);
    const double minorHigh = std::max(minor1, minor2);
    // Coordinates far outside any surface cannot be walked in ints; such a line is not drawn.
    constexpr double kLimit = 1 << 24;
    if (std::fabs(major1) > kLimit || std::fabs(major2) > kLimit || minorHigh > kLimit ||
        minorLow < -kLimit) {
        return;
    }
    const int step = minor2 - minor1 < 0 ? -1 : 1;
    const double lengthMajor = major2 - major1;
    const double lengthMinor = std::fabs(minor2 - minor1);
    // Bresenham-style terms. two is the error gain on a straight step and diagonal (never
    // positive, since the minor length cannot exceed the major one) is the gain on a step that
    // also moves the minor axis. Tracing (0,0) to (4,2): two = 4, error starts at 0 and diagonal =
    // -4, so the pixels are (0,0), (1,0), (2,1), (3,1), (4,2).
    const int two = int(2 * lengthMinor);
    // The starting error folds in the fractional part of the first minor coordinate, so the pixels
    // follow unrounded end points.
    int error =
        int((minor1 - std::trunc(minor1)) * two + std::trunc(2 * lengthMinor - lengthMajor));
    const int diagonal = int(2 * (lengthMinor - lengthMajor));

    // int() truncates toward zero, and so do the major coordinates in the loop, also for negative
    // values.
    int minor = int(minor1);
    auto put = [&](int major, int minorAt) {
        if (yMajor) {
            plot(minorAt, major);
        } else {
            plot(major, minorAt);
        }
    };
    put(int(major1), minor);
    // The first pixel is at the truncated start; the loop compares the int major coordinate with
    // the unrounded end.
    for (int major = int(major1 + 1); major <= major2; ++major) {
        if (error < 1) {
            error += two;
        } else {
            minor += step;
            // If the error would carry the minor coordinate outside the end points' range, the
            // walk stops there instead of drawing past the line.
            if (minor < minorLow || minor > minorHigh) {
                return;
            }
            error += diagonal;
        }
        put(major, minor);
    }
}

// Clips pixel by pixel: points outside the surface are skipped, so lines need no clipping
// beforehand. shade receives the current pixel and returns its replacement.
template <typename F, typename Shade>
void PlotLine(const SurfaceBits& t, double x1, double y1, double x2, double y2, Shade&& shade) {
    using P = typename F::Pixel;
    WalkLine(x1, y1, x2, y2, [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < t.width && y < t.height) {
            P& pixel = Row<P>(t, y)[x];
            pixel = P(shade(uint32_t(pixel)));
        }
    });
}

template <typename F>
void DrawLineLoop(const SurfaceBits& t, double x1, double y1, double x2, double y2,
                  const Rgba& rgba) {
    // An opaque colour overwrites each pixel with one value packed with half-mask rounding.
    if (rgba.alpha == 255) {
        const uint32_t packed =
            EachChannel(t, [&](uint32_t m, int c) { return (rgba.c[c] * m + m / 2) >> 8 & m; });
        PlotLine<F>(t, x1, y1, x2, y2, [&](uint32_t) { return packed; });
        return;
    }
    const uint32_t premultiplied = EachChannel(t, [&](uint32_t m, int c) {
        // Premultiplied colour share, rounded at both the alpha product and the mask product.
        return (m / 2 + m * ((rgba.alpha * rgba.c[c] + 128) >> 8)) >> 8 & m;
    });
    // As in the fill, alpha 0 leaves pixels unchanged apart from rounding; each pixel then becomes
    // the colour share plus the kept destination.
    const uint32_t keep = 256 - rgba.alpha;
    PlotLine<F>(t, x1, y1, x2, y2, [&](uint32_t d) {
        return premultiplied +
               EachChannel(t, [&](uint32_t m, int) { return ((d & m) * keep + m / 2) >> 8 & m; });
    });
}

// Additive line: the same walk as DrawLine, with each visited pixel raised through the clamp
// tables.
template <typename F>
void DrawLineAdditiveLoop(const SurfaceBits& t, double x1, double y1, double x2, double y2,
                          const Rgba& rgba) {
    uint32_t amount[3];
    AdditiveAmounts(t, rgba, amount);
    PlotLine<F>(t, x1, y1, x2, y2, [&](uint32_t d) { return AddChannels(t, d, amount); });
}

// Anti-aliased line: a 16.16 fraction accumulator along the major axis splits each step's
// coverage between the pixel and its neighbour on the minor axis.
template <typename F>
void DrawLineAALoop(const SurfaceBits& t, double x1, double y1, double x2, double y2,
                    const Rgba& rgba) {
    using P = typename F::Pixel;
    // Rejects NaN, infinite and far-away end points before converting them to int.
    constexpr double kLimit = 1 << 24;
    for (double v : {x1, y1, x2, y2}) {
        if (!std::isfinite(v) || std::fabs(v) > kLimit) {
            return;
        }
    }
    // Orders the ends so y never decreases; x may run either way through step.
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // The colour packed at full strength; alpha enters through the coverage weight g in blend.
    const uint32_t packed = EachChannel(t, [&](uint32_t m, int c) {
        return ((F::kIs32 ? rgba.c[c] : rgba.c[c] + 1) * m) >> 8 & m;
    });
    // Pixels off the surface are skipped. g is the coverage (0-255) scaled by the colour's alpha;
    // for example, coverage 255 with alpha 127 gives 255 * 128 >> 8 = 127. g never exceeds 255, so
    // the destination always keeps at least 1/256.
    auto blend = [&](int x, int y, uint32_t coverage) {
        if (x < 0 || y < 0 || x >= t.width || y >= t.height) {
            return;
        }
        const uint32_t g = rgba.alpha == 255 ? coverage : (coverage * (rgba.alpha + 1)) >> 8;
        P& pixel = Row<P>(t, y)[x];
        const uint32_t d = pixel;
        pixel = P(EachChannel(
            t, [&](uint32_t m, int) { return ((d & m) * (256 - g) + (packed & m) * g) >> 8 & m; }));
    };
    const int ix1 = int(x1);
    const int iy1 = int(y1);
    const int ix2 = int(x2);
    const int iy2 = int(y2);
    const int dx = ix2 - ix1;
    const int dy = iy2 - iy1;
    const int step = dx < 0 ? -1 : 1;
    // The starting fraction is the product of the fractional parts of the first x and y, in 16.16.
    uint32_t accumulator =
        uint32_t(std::fabs(y1 - std::trunc(y1)) * std::fabs(x1 - std::trunc(x1)) * 65536.0);
    // An accumulator of 0 gives full coverage 255; 0x8000 gives 255 - 128 = 127.
    auto coverageOf = [](uint32_t acc) { return 255 - std::min<uint32_t>(acc >> 8, 255); };
    blend(ix1, iy1, coverageOf(accumulator));
    // When both ends truncate to the same pixel, that pixel alone is drawn.
    if (dx == 0 && dy == 0) {
        return;
    }
    // dy is never negative after the swap; ties go x-major here, unlike WalkLine.
    const bool yMajor = std::abs(dx) < dy;
    // The minor-over-major slope from the unrounded coordinates, capped at 1 and turned into a
    // 16.16 step. For example, (0,0) to (10,5) is x-major with slope 0.5 and increment 0x8000: the
    // first inner pixel gets coverage 127 at (1,0) and 128 at (1,1), and the second carries into
    // y=1 at full coverage.
    const double slope = yMajor ? std::fabs(x2 - x1) / (y2 - y1) : (y2 - y1) / std::fabs(x2 - x1);
    const uint32_t increment = uint32_t(std::min(slope, 1.0) * 65536.0);
    const int steps = yMajor ? dy : std::abs(dx);
    int x = ix1;
    int y = iy1;
    // Only the pixels strictly between the ends are walked here; each major step may carry one
    // minor step when the fraction passes 1.0.
    for (int i = 1; i < steps; ++i) {
        accumulator += increment;
        if (yMajor) {
            ++y;
        } else {
            x += step;
        }
        if (accumulator >= 0x10000) {
            accumulator -= 0x10000;
            if (yMajor) {
                x += step;
            } else {
                ++y;
            }
        }
        // The remaining coverage goes to the minor-axis neighbour, so the pair always sums to 255.
        const uint32_t main = coverageOf(accumulator);
        blend(x, y, main);
        if (yMajor) {
            blend(x + step, y, 255 - main);
        } else {
            blend(x, y + 1, 255 - main);
        }
    }
    // The end pixel is placed at the truncated end point rather than wherever the walk stopped,
    // and gets coverage from the final fraction.
    accumulator += increment;
    blend(ix2, iy2, coverageOf(accumulator & 0xFFFF));
}

// ---------------------------------------------------------------------------------------------
// Blits

// The target column of the i-th pixel of a blit row of the given width.
template <bool kMirror>
int Column(int x, int width, int i) {
    // Mirroring reverses the row: i = 0 lands on the rightmost column x + width - 1.
    return kMirror ? x + width - 1 - i : x + i;
}

// The length of the run that starts at (sx, sy), at least 1 and no longer than `left`.
int RunAt(const SourceBits& s, int sx, int sy, int left) {
    // The runs array, one entry per source pixel, gives the run length starting there; without it
    // every run is a single pixel. Clamping to [1, left] means a zero or oversized entry still
    // advances and never passes the row's end.
    const int run = s.runs ? s.runs[size_t(sy) * size_t(s.width) + size_t(sx)] : 1;
    return std::clamp(run, 1, left);
}

// Over-blend of a premultiplied word with its own alpha, colour white.
template <typename F>
uint32_t AlphaOver(const SurfaceBits& t, uint32_t d, uint32_t v, uint32_t a) {
    // Computes d * (256 - a) / 256 + v, with v already premultiplied. Alpha 0 keeps the
    // destination whole.
    const uint32_t keep = 256 - a;
    if constexpr (F::kForm == Form::kPairs) {
        // Red and blue are scaled in one product and green in another; the masks drop the bits
        // that spill between channels.
        return v + ((d & 0xFF00FF) * keep >> 8 & 0xFF00FF) + ((d & 0xFF00) * keep >> 8 & 0xFF00);
    } else if constexpr (F::kForm == Form::kSpread) {
        // keep >> 3 gives a factor of 0 to 32, matching the >> 5 and the space the spread layout
        // leaves.
        const uint32_t x = ((keep >> 3) * Spread<F>(d)) >> 5 & F::kSpreadMask;
        return Fold(x) + v;
    } else {
        return v + EachChannel(t, [&](uint32_t m, int) { return ((d & m) * keep) >> 8 & m; });
    }
}

// The colour's weights for a coloured blit: per channel, and whether one factor serves all
// three (a grey colour), which the pair and spread forms can use.
struct Tint {
    uint32_t k[3];
    uint32_t alpha;
    bool grey;
    // Any colour whose three weights are equal counts as grey, black included.
    explicit Tint(const Rgba& rgba) : alpha(rgba.alpha) {
        for (int c = 0; c < 3; ++c) {
            k[c] = rgba.Factor(c);
        }
        grey = k[0] == k[1] && k[1] == k[2];
    }
};

// Returns the source word scaled per channel by the colour weights. The pair and spread forms take
// one shared multiplication only for grey colours; otherwise every form falls through to the
// per-channel masks.
template <typename F>
uint32_t TintOpaque(const SurfaceBits& t, const Tint& tint, uint32_t v) {
    if constexpr (F::kForm == Form::kPairs) {
        if (tint.grey) {
            const uint32_t k = tint.k[0];
            return ((v & 0xFF00FF) * k >> 8 & 0xFF00FF) + ((v & 0xFF00) * k >> 8 & 0xFF00);
        }
    } else if constexpr (F::kForm == Form::kSpread) {
        if (tint.grey) {
            // The spread form uses k >> 3, so a grey tint here has 32 steps instead of 256.
            return Fold((Spread<F>(v) * (tint.k[0] >> 3)) >> 5 & F::kSpreadMask);
        }
    }
    return EachChannel(t, [&](uint32_t m, int c) { return (tint.k[c] * (v & m)) >> 8 & m; });
}

// Computes d * b + v * k per channel, then >> 8, where b is the destination's weight out of 256
// and k the colour weight applied to the source word.
template <typename F>
uint32_t TintBlend(const SurfaceBits& t, const Tint& tint, uint32_t d, uint32_t v, uint32_t b) {
    if constexpr (F::kForm == Form::kPairs) {
        if (tint.grey) {
            const uint32_t k = tint.k[0];
            return (((d & 0xFF00FF) * b + (v & 0xFF00FF) * k) >> 8 & 0xFF00FF) +
                   (((d & 0xFF00) * b + (v & 0xFF00) * k) >> 8 & 0xFF00);
        }
    } else if constexpr (F::kForm == Form::kSpread) {
        if (tint.grey) {
            const uint32_t x =
                (Spread<F>(v) * (tint.k[0] >> 3) + Spread<F>(d) * (b >> 3)) >> 5 & F::kSpreadMask;
            return Fold(x);
        }
    }
    return EachChannel(
        t, [&](uint32_t m, int c) { return ((d & m) * b + (v & m) * tint.k[c]) >> 8 & m; });
}

// The prepared blit: premultiplied words, walked in alpha runs where the source has them.
template <typename F, bool kMirror>
void PreparedBltLoop(const SurfaceBits& t, const SourceBits& s, SourceFlags flags, int x, int y,
                     const Rect& r, const Rgba& rgba, bool white) {
    using P = typename F::Pixel;
    // Rows are walked in target order; sy is the source row, and Column places each pixel,
    // mirrored or not.
    const Tint tint(rgba);
    for (int row = 0; row < r.mHeight; ++row) {
        P* out = Row<P>(t, y + row);
        const int sy = r.mY + row;
        // White, unmirrored and without partial alpha: each word is copied straight. When hasTrans
        // is set, words whose alpha byte is zero (v at most 0xFFFFFF) are skipped.
        if (white && !flags.hasAlpha && !kMirror) {
            for (int i = 0; i < r.mWidth; ++i) {
                const uint32_t v = s.Word(r.mX + i, sy);
                if (!flags.hasTrans || v > 0xFFFFFF) {
                    out[Column<kMirror>(x, r.mWidth, i)] = P(v);
                }
            }
            continue;
        }
        for (int i = 0; i < r.mWidth;) {
            // A whole run is handled by the alpha of its first word: a run starting at alpha 0 is
            // skipped entirely, and with a white colour a run starting at 255 is copied word for
            // word.
            const int run = RunAt(s, r.mX + i, sy, r.mWidth - i);
            const uint32_t first = s.Word(r.mX + i, sy) >> 24;
            const int end = i + run;
            if (first == 0) {
                i = end;
                continue;
            }
            if (white) {
                for (; i < end; ++i) {
                    const uint32_t v = s.Word(r.mX + i, sy);
                    P& d = out[Column<kMirror>(x, r.mWidth, i)];
                    d = first == 255 ? P(v) : P(AlphaOver<F>(t, d, v, v >> 24));
                }
            } else if (first == 255 && tint.alpha == 255) {
                for (; i < end; ++i) {
                    out[Column<kMirror>(x, r.mWidth, i)] =
                        P(TintOpaque<F>(t, tint, s.Word(r.mX + i, sy)));
                }
            } else {
                for (; i < end; ++i) {
                    const uint32_t v = s.Word(r.mX + i, sy);
                    P& d = out[Column<kMirror>(x, r.mWidth, i)];
                    // The destination weight falls as the source alpha and the colour alpha rise;
                    // for example, source alpha 255 with colour alpha 128 gives b = 256 - 128 =
                    // 128.
                    d = P(TintBlend<F>(t, tint, d, v, 256 - ((v >> 24) * tint.alpha) / 255));
                }
            }
        }
    }
}

// Additive blit through the clamp tables. A run whose first word has zero colour bits is skipped.
// A white colour adds each channel's raw value (the sum of two channel values is at most 2*max);
// another colour first scales the source channel by its weight out of 256.
template <typename F, bool kMirror>
void AdditiveBltLoop(const SurfaceBits& t, const SourceBits& s, int x, int y, const Rect& r,
                     const Rgba& rgba, bool white) {
    using P = typename F::Pixel;
    const Tint tint(rgba);
    for (int row = 0; row < r.mHeight; ++row) {
        P* out = Row<P>(t, y + row);
        const int sy = r.mY + row;
        for (int i = 0; i < r.mWidth;) {
            const int end = i + RunAt(s, r.mX + i, sy, r.mWidth - i);
            if ((s.Word(r.mX + i, sy) & 0xFFFFFF) == 0) {
                i = end;
                continue;
            }
            for (; i < end; ++i) {
                const uint32_t v = s.Word(r.mX + i, sy);
                P& d = out[Column<kMirror>(x, r.mWidth, i)];
                uint32_t result = 0;
                for (int c = 0; c < 3; ++c) {
                    const uint32_t m = t.mask[c];
                    const uint32_t index = white ? ((d & m) + (v & m)) >> t.shift[c]
                                                 : ((d & m) >> t.shift[c]) +
                                                       (tint.k[c] * ((v & m) >> t.shift[c])) / 256;
                    result |= Saturate(t, c, index) << t.shift[c];
                }
                d = P(result);
            }
        }
    }
}

// The fast forms of the 32-bit loops: SIMD kernels over contiguous words, for surfaces whose
// channels are whole bytes (the saturation tables then clamp at 255, which saturating byte adds
// do). Null when the plain loops are forced or the blit does not qualify.
const BlitSpans::Kernels* FastKernels(const SurfaceBits& t, const SourceBits& s) {
    // The kernels take 32-bit targets only, without an index table on the source, and each channel
    // must be a full byte at shift 0, 8 or 16 with exactly the matching mask.
    if (t.bitCount != 32 || s.indices != nullptr) {
        return nullptr;
    }
    for (int c = 0; c < 3; ++c) {
        if (t.bits[c] != 8 || t.shift[c] % 8 != 0 || t.shift[c] > 16 ||
            t.mask[c] != 0xFFu << t.shift[c]) {
            return nullptr;
        }
    }
    return BlitSpans::Active();
}

// Calls fn(out, words, run) for every run of the blit, with the target and source pointers at
// the run's first pixel.
template <typename Fn>
void ForEachRun(const SurfaceBits& t, const SourceBits& s, int x, int y, const Rect& r, Fn&& fn) {
    // The source row stride is its width in words, and the target pointer starts at column x. The
    // runs come from RunAt, so fn is always given at least one word and never crosses a row's end.
    for (int row = 0; row < r.mHeight; ++row) {
        uint32_t* out = Row<uint32_t>(t, y + row) + x;
        const int sy = r.mY + row;
        const uint32_t* words = s.words + size_t(sy) * size_t(s.width) + r.mX;
        for (int i = 0; i < r.mWidth;) {
            const int run = RunAt(s, r.mX + i, sy, r.mWidth - i);
            fn(out + i, words + i, run);
            i += run;
        }
    }
}

// The kernel arguments of a colour: its alpha and its per-channel weights at the channels'
// places in the word.
BlitSpans::Args TintArgs(const SurfaceBits& t, const Tint& tint) {
    BlitSpans::Args args;
    args.alpha = tint.alpha;
    args.grey = tint.grey;
    for (int c = 0; c < 3; ++c) {
        // Each weight sits at twice its channel's shift, giving one 16-bit lane per byte channel:
        // shifts 16, 8 and 0 put red at bit 32, green at bit 16 and blue at bit 0.
        args.multipliers |= uint64_t{tint.k[c]} << (2 * t.shift[c]);
    }
    return args;
}

// The prepared blit: clear runs skipped; with a white colour opaque runs copied and translucent
// ones through the kernel, with another colour opaque runs tinted (at full alpha) and the others
// blended by the tinted kernels.
void PreparedBltFast(const SurfaceBits& t, const SourceBits& s, int x, int y, const Rect& r,
                     const Rgba& rgba, bool white, const BlitSpans::Kernels& kernels) {
    const Tint tint(rgba);
    const BlitSpans::Args args = TintArgs(t, tint);
    ForEachRun(t, s, x, y, r, [&](uint32_t* out, const uint32_t* words, int run) {
        // As in the plain loop, the first word's alpha decides the whole run.
        const uint32_t first = words[0] >> 24;
        if (first == 0) {
            return;
        }
        if (white) {
            if (first == 255) {
                std::memcpy(out, words, size_t(run) * sizeof(uint32_t));
            } else {
                kernels.premultipliedOver(out, words, run, args);
            }
        } else if (first == 255 && tint.alpha == 255) {
            kernels.displayTintOpaque(out, words, run, args);
        } else {
            kernels.displayTintBlend(out, words, run, args);
        }
    });
}

// The additive blit: black runs skipped, the others through the kernel.
void AdditiveBltFast(const SurfaceBits& t, const SourceBits& s, int x, int y, const Rect& r,
                     const Rgba& rgba, bool white, const BlitSpans::Kernels& kernels) {
    const BlitSpans::Args args = TintArgs(t, Tint(rgba));
    // The kernel is picked once for the whole blit; a white colour adds raw channels, any other
    // goes through the weights.
    const BlitSpans::Span span = white ? kernels.displayAdd : kernels.displayAddTinted;
    ForEachRun(t, s, x, y, r, [&](uint32_t* out, const uint32_t* words, int run) {
        if ((words[0] & 0xFFFFFF) != 0) {
            span(out, words, run, args);
        }
    });
}

// Blends each 0xAARRGGBB source pixel on its own, for sources that change every frame.
template <typename F>
void VolatileBltLoop(const SurfaceBits& t, const SourceBits& s, int x, int y, const Rect& r) {
    using P = typename F::Pixel;
    // Blends toward the source by its alpha out of 256 and needs no runs or prepared words; the
    // source words are read in 0xAARRGGBB order.
    for (int row = 0; row < r.mHeight; ++row) {
        P* out = Row<P>(t, y + row) + x;
        for (int i = 0; i < r.mWidth; ++i) {
            const uint32_t src = s.Word(r.mX + i, r.mY + row);
            const uint32_t a = src >> 24;
            const uint32_t d = out[i];
            if constexpr (F::kForm == Form::kPairs) {
                uint32_t result = 0;
                // Red and blue move together under 0xFF00FF and green under 0xFF00; each part is d
                // + (s - d) * a / 256, relying on unsigned wrap-around when s is below d, and the
                // mask cuts the spilled bits.
                for (uint32_t b : {0xFF00u, 0xFF00FFu}) {
                    result |= ((d & b) + ((((src & b) - (d & b)) * a) >> 8)) & b;
                }
                out[i] = P(result);
            } else if constexpr (F::kForm == Form::kSpread) {
                const uint32_t spreadD = Spread<F>(d);
                const uint32_t v =
                    (spreadD + (((F::FromArgb(src) - spreadD) * (a >> 3)) >> 5)) & F::kSpreadMask;
                out[i] = P(Fold(v));
            } else {
                out[i] = P(EachChannel(t, [&](uint32_t m, int c) {
                    // Channel 0 reads the source's red byte at bit 16, channel 1 green at bit 8,
                    // channel 2 blue at bit 0; the target's own channel places come from its
                    // masks.
                    const uint32_t sc = (src >> (16 - 8 * c)) & 0xFF;
                    // The two pixel sizes order the multiplication differently: the 32-bit path
                    // divides sc*a before multiplying by the mask, while the 16-bit path
                    // multiplies first.
                    const uint32_t add = F::kIs32 ? m * ((sc * a) / 256) : (m * sc * a) / 256;
                    return ((d & m) * (256 - a) + add + m / 2) >> 8 & m;
                }));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Stretches

template <typename F>
void StretchLoop(const SurfaceBits& t, const SourceBits& s, const Rect& dest, const FRect& src,
                 const Rgba& rgba, int drawMode, bool mirror) {
    using P = typename F::Pixel;
    // Only a fully opaque white colour takes the untinted branches.
    const bool white =
        rgba.alpha == 255 && rgba.c[0] == 255 && rgba.c[1] == 255 && rgba.c[2] == 255;
    const Tint tint(rgba);
    // 16.16 source steps per target pixel; for example, a 32-wide source stretched over 64 columns
    // gives 32768, half a source pixel per column.
    const int64_t stepX = int64_t(src.mWidth * 65536 / dest.mWidth);
    const int64_t stepY = int64_t(src.mHeight * 65536 / dest.mHeight);
    const int64_t startX = int64_t(src.mX * 65536);
    const int64_t startY = int64_t(src.mY * 65536);
    // Only the columns and rows that land on the surface are visited; their samples are those
    // of the uncut rectangle.
    const int64_t left = dest.mX;
    const int64_t right = left + dest.mWidth;
    const int64_t top = dest.mY;
    const int firstRow = int(std::max<int64_t>(0, -top));
    const int lastRow = int(std::min<int64_t>(dest.mHeight, t.height - top));
    const int lowColumn = int(std::max<int64_t>(left, 0));
    const int highColumn = int(std::min<int64_t>(right, t.width));
    // Each source row and column is clamped into the source, so rounding at the edges cannot read
    // outside it.
    for (int row = firstRow; row < lastRow; ++row) {
        const int sy = int(std::clamp<int64_t>((startY + row * stepY) >> 16, 0, s.height - 1));
        P* out = Row<P>(t, int(top + row));
        for (int tx = lowColumn; tx < highColumn; ++tx) {
            // When mirrored, columns are counted from the rectangle's right edge, so the first
            // source column lands on its rightmost target column.
            const int64_t i = mirror ? right - 1 - tx : tx - left;
            const int sx = int(std::clamp<int64_t>((startX + i * stepX) >> 16, 0, s.width - 1));
            const uint32_t v = s.Word(sx, sy);
            const uint32_t d = out[tx];
            // drawMode 0 blends over the destination and any other mode adds through the clamp
            // tables. The per-channel Channels32 forms go through the masks, so they serve both
            // pixel sizes.
            if (drawMode == 0 && white) {
                if (v > 0xFFFFFF) {
                    out[tx] = P(AlphaOver<Channels32>(t, d, v, v >> 24));
                }
            } else if (drawMode == 0) {
                // A zero combined weight leaves the pixel untouched; otherwise the destination
                // keeps 256 minus that weight.
                const uint32_t weight = ((v >> 24) * tint.alpha) / 255;
                if (weight != 0) {
                    out[tx] = P(TintBlend<Channels32>(t, tint, d, v, 256 - weight));
                }
            } else if (v != 0) {
                uint32_t result = 0;
                for (int c = 0; c < 3; ++c) {
                    const uint32_t m = t.mask[c];
                    const uint32_t index = white ? ((d & m) + (v & m)) >> t.shift[c]
                                                 : ((d & m) >> t.shift[c]) +
                                                       (((v & m) >> t.shift[c]) * tint.k[c]) / 256;
                    result |= Saturate(t, c, index) << t.shift[c];
                }
                out[tx] = P(result);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Rotation

template <typename F>
void RotatedLoop(const SurfaceBits& t, const SourceBits& s, float px, float py, const Rect& r,
                 const FRect& bounds, const Rgba& rgba, int drawMode, double angle, float cx,
                 float cy) {
    using P = typename F::Pixel;
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    // One target column moves the source position by (cos, sin) in 16.16.
    const int64_t cs = int64_t(cosA * 65536);
    const int64_t sn = int64_t(sinA * 65536);
    // The bounds are cut to the surface in doubles before they become ints.
    const int rowStart = int(std::clamp(bounds.mY, 0.0, double(t.height)));
    const int rowEnd =
        int(std::clamp(std::ceil(bounds.mY + bounds.mHeight), 0.0, double(t.height)));
    const int columnStart = int(std::clamp(bounds.mX, 0.0, double(t.width)));
    const int columnEnd =
        int(std::clamp(std::ceil(bounds.mX + bounds.mWidth), 0.0, double(t.width)));
    for (int ty = rowStart; ty < rowEnd; ++ty) {
        // Each row starts from the source position of its first column, found by rotating the
        // target offset about the centre.
        const double ddx = columnStart - cx - px;
        const double ddy = ty - cy - py;
        int64_t u = int64_t(65536 * (cosA * ddx - sinA * ddy + cx));
        int64_t v = int64_t(65536 * (sinA * ddx + cosA * ddy + cy));
        P* out = Row<P>(t, ty);
        for (int tx = columnStart; tx < columnEnd; ++tx, u += cs, v += sn) {
            // The 2 x 2 sample must lie inside the source rect.
            const int64_t ix = u >> 16;
            const int64_t iy = v >> 16;
            if (ix < 0 || iy < 0 || ix + 1 >= r.mWidth || iy + 1 >= r.mHeight) {
                continue;
            }
            // Forcing the low bit on keeps each fraction between 1 and 0xFFFF, so a product such
            // as (0x10000 - fx) * (0x10000 - fy) stays below 2^32.
            const uint32_t fx = uint32_t(u & 0xFFFF) | 1;
            const uint32_t fy = uint32_t(v & 0xFFFF) | 1;
            const uint32_t weights[4] = {((0x10000 - fx) * (0x10000 - fy)) >> 16,
                                         (fx * (0x10000 - fy)) >> 16, ((0x10000 - fx) * fy) >> 16,
                                         (fx * fy) >> 16};
            const int sx = r.mX + int(ix);
            const int sy = r.mY + int(iy);
            const uint32_t texels[4] = {s.Word(sx, sy), s.Word(sx + 1, sy), s.Word(sx, sy + 1),
                                        s.Word(sx + 1, sy + 1)};
            uint32_t alpha = 0;
            uint32_t sum[3] = {};
            for (int k = 0; k < 4; ++k) {
                // Each texel's weight is its share of the footprint times its alpha, so sum[c] /
                // 255 is the premultiplied colour and alpha is the combined coverage, which is
                // capped at 255 and then scaled by the colour's alpha.
                const uint32_t w = ((texels[k] >> 24) * weights[k]) >> 16;
                alpha += w;
                for (int c = 0; c < 3; ++c) {
                    sum[c] += ((texels[k] >> (16 - 8 * c)) & 0xFF) * w;
                }
            }
            alpha = std::min<uint32_t>(alpha, 255) * rgba.alpha / 255;
            if (alpha == 0) {
                continue;
            }
            const uint32_t d = out[tx];
            uint32_t result = 0;
            for (int c = 0; c < 3; ++c) {
                // The premultiplied 8-bit channel, tinted, in the target's channel units.
                const uint32_t value =
                    std::min<uint32_t>(sum[c] / 255, 255) * rgba.c[c] / 255 * rgba.alpha / 255;
                const uint32_t units = value >> (8 - t.bits[c]);
                const uint32_t dc = (d & t.mask[c]) >> t.shift[c];
                // drawMode 0 keeps 256 - alpha of the destination and adds the premultiplied
                // units; other modes add the units through the clamp table. The result is then
                // capped at the channel's max.
                const uint32_t channel = drawMode == 0 ? ((dc * (256 - alpha)) >> 8) + units
                                                       : Saturate(t, c, dc + units);
                result |= (std::min(channel, (1u << t.bits[c]) - 1)) << t.shift[c];
            }
            out[tx] = P(result);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entry points

void FillRect(const SurfaceBits& target, const Rect& rect, const Color& color) {
    // Clips first, so an empty or wholly off-surface rectangle does nothing.
    const Rect area = ClipToSurface(target, rect);
    if (!target.IsUsable() || area.mWidth <= 0 || area.mHeight <= 0) {
        return;
    }
    // Fills always use the per-channel forms.
    ForFormat(target, Forms::kChannelsOnly,
              [&](auto format) { FillRectLoop<decltype(format)>(target, area, Rgba(color)); });
}

void FillRectAdditive(const SurfaceBits& target, const Rect& rect, const Color& color) {
    const Rect area = ClipToSurface(target, rect);
    if (!target.IsUsable() || area.mWidth <= 0 || area.mHeight <= 0) {
        return;
    }
    ForFormat(target, Forms::kChannelsOnly, [&](auto format) {
        FillRectAdditiveLoop<decltype(format)>(target, area, Rgba(color));
    });
}

void DrawLine(const SurfaceBits& target, double x1, double y1, double x2, double y2,
              const Color& color) {
    // Lines are not clipped here; PlotLine skips each off-surface pixel.
    if (!target.IsUsable()) {
        return;
    }
    ForFormat(target, Forms::kChannelsOnly, [&](auto format) {
        DrawLineLoop<decltype(format)>(target, x1, y1, x2, y2, Rgba(color));
    });
}

void DrawLineAdditive(const SurfaceBits& target, double x1, double y1, double x2, double y2,
                      const Color& color) {
    if (!target.IsUsable()) {
        return;
    }
    ForFormat(target, Forms::kChannelsOnly, [&](auto format) {
        DrawLineAdditiveLoop<decltype(format)>(target, x1, y1, x2, y2, Rgba(color));
    });
}

void DrawLineAA(const SurfaceBits& target, double x1, double y1, double x2, double y2,
                const Color& color) {
    if (!target.IsUsable()) {
        return;
    }
    // The anti-aliased walk does its own bounds checks in blend.
    ForFormat(target, Forms::kChannelsOnly, [&](auto format) {
        DrawLineAALoop<decltype(format)>(target, x1, y1, x2, y2, Rgba(color));
    });
}

// Clips a blit rectangle first to the source and then to the target, updating x, y and srcRect
// only on success; on false they are left as they were. For example, with source width 100 and
// srcRect x = -10, width 30, the source cut leaves x = 0, width 20, and cutLeft = 10. An
// unmirrored blit moves the target left by 10, while a mirrored one moves it by cutRight = 0,
// because there the source's left columns land on the target's right.
bool ClipBlit(int targetWidth, int targetHeight, int sourceWidth, int sourceHeight, int& x, int& y,
              Rect& srcRect, bool mirror) {
    // Cut to the source: what comes off the source's left or right moves the matching target
    // columns (the other side's for a mirrored blit).
    const Rect inSource = srcRect.Intersection(Rect(0, 0, sourceWidth, sourceHeight));
    if (inSource.mWidth <= 0 || inSource.mHeight <= 0) {
        return false;
    }
    const int64_t cutLeft = int64_t(inSource.mX) - srcRect.mX;
    const int64_t cutRight =
        (int64_t(srcRect.mX) + srcRect.mWidth) - (int64_t(inSource.mX) + inSource.mWidth);
    int64_t left = int64_t(x) + (mirror ? cutRight : cutLeft);
    int64_t top = int64_t(y) + (int64_t(inSource.mY) - srcRect.mY);
    Rect rect = inSource;

    // Cut to the target.
    const int64_t offLeft = std::max<int64_t>(0, -left);
    const int64_t offRight = std::max<int64_t>(0, left + rect.mWidth - targetWidth);
    const int64_t offTop = std::max<int64_t>(0, -top);
    const int64_t offBottom = std::max<int64_t>(0, top + rect.mHeight - targetHeight);
    // Nothing left on the target: the blit is dropped.
    if (offLeft + offRight >= rect.mWidth || offTop + offBottom >= rect.mHeight) {
        return false;
    }
    // With target width 50, x = 40 and width 20, offRight = 10 and the width becomes 10.
    // Unmirrored, the source start stays put; mirrored, it moves right by 10, since the target's
    // overflowing right columns held the source's leftmost ones.
    rect.mX += int(mirror ? offRight : offLeft);
    rect.mWidth -= int(offLeft + offRight);
    rect.mY += int(offTop);
    rect.mHeight -= int(offTop + offBottom);
    x = int(left + offLeft);
    y = int(top + offTop);
    srcRect = rect;
    return true;
}

namespace {

bool PrepareBlit(const SurfaceBits& target, const SourceBits& source, int& x, int& y, Rect& srcRect,
                 bool mirror) {
    // A source without words, or a clip that leaves nothing, stops the blit before any loop runs.
    return target.IsUsable() && source.words &&
           ClipBlit(target.width, target.height, source.width, source.height, x, y, srcRect,
                    mirror);
}

}  // namespace

void Blt(const SurfaceBits& target, const SourceBits& source, SourceFlags flags, int x, int y,
         const Rect& srcRect, const Color& color) {
    Rect rect = srcRect;
    if (!PrepareBlit(target, source, x, y, rect, false)) {
        return;
    }
    const BlitSpans::Kernels* kernels = FastKernels(target, source);
    const bool white = color == Color::White;
    // The kernels serve a white colour only for sources with partial alpha (white without alpha
    // takes the plain loop's straight copy), and another colour only when the tinted blend kernel
    // exists.
    if (kernels != nullptr && (white ? flags.hasAlpha : kernels->displayTintBlend != nullptr)) {
        PreparedBltFast(target, source, x, y, rect, Rgba(color), white, *kernels);
        return;
    }
    // The blit loops may use the pair and spread forms chosen by the green mask.
    ForFormat(target, Forms::kByGreenMask, [&](auto format) {
        PreparedBltLoop<decltype(format), false>(target, source, flags, x, y, rect, Rgba(color),
                                                 color == Color::White);
    });
}

void BltMirror(const SurfaceBits& target, const SourceBits& source, SourceFlags flags, int x, int y,
               const Rect& srcRect, const Color& color) {
    Rect rect = srcRect;
    if (!PrepareBlit(target, source, x, y, rect, true)) {
        return;
    }
    // Mirrored blits never take the SIMD kernels.
    ForFormat(target, Forms::kByGreenMask, [&](auto format) {
        PreparedBltLoop<decltype(format), true>(target, source, flags, x, y, rect, Rgba(color),
                                                color == Color::White);
    });
}

void BltVolatile(const SurfaceBits& target, const SourceBits& argb, int x, int y,
                 const Rect& srcRect) {
    Rect rect = srcRect;
    if (!PrepareBlit(target, argb, x, y, rect, false)) {
        return;
    }
    // Fast forms here depend on the display reporting RGB channel order.
    ForFormat(target, Forms::kByRgbOrder,
              [&](auto format) { VolatileBltLoop<decltype(format)>(target, argb, x, y, rect); });
}

void BltAdditive(const SurfaceBits& target, const SourceBits& source, int x, int y,
                 const Rect& srcRect, const Color& color) {
    Rect rect = srcRect;
    if (!PrepareBlit(target, source, x, y, rect, false)) {
        return;
    }
    // Any usable kernel set takes the additive blit, tinted or white.
    if (const BlitSpans::Kernels* kernels = FastKernels(target, source)) {
        AdditiveBltFast(target, source, x, y, rect, Rgba(color), color == Color::White, *kernels);
        return;
    }
    ForFormat(target, Forms::kChannelsOnly, [&](auto format) {
        AdditiveBltLoop<decltype(format), false>(target, source, x, y, rect, Rgba(color),
                                                 color == Color::White);
    });
}

void BltMirrorAdditive(const SurfaceBits& target, const SourceBits& source, int x, int y,
                       const Rect& srcRect, const Color& color) {
    Rect rect = srcRect;
    if (!PrepareBlit(target, source, x, y, rect, true)) {
        return;
    }
    ForFormat(target, Forms::kChannelsOnly, [&](auto format) {
        AdditiveBltLoop<decltype(format), true>(target, source, x, y, rect, Rgba(color),
                                                color == Color::White);
    });
}

void StretchBlt(const SurfaceBits& target, const SourceBits& source, const Rect& destRect,
                const FRect& srcRect, const Color& color, int drawMode, bool mirror) {
    // The source rectangle must be positive, finite and inside the source (NaN sizes fail the > 0
    // tests). The destination is not clipped here; StretchLoop visits only the rows and columns on
    // the surface.
    if (!target.IsUsable() || !source.words || source.width <= 0 || source.height <= 0 ||
        destRect.mWidth <= 0 || destRect.mHeight <= 0 || !(srcRect.mWidth > 0) ||
        !(srcRect.mHeight > 0) || !std::isfinite(srcRect.mX) || !std::isfinite(srcRect.mY) ||
        srcRect.mX < 0 || srcRect.mY < 0 || srcRect.mX + srcRect.mWidth > source.width ||
        srcRect.mY + srcRect.mHeight > source.height) {
        return;
    }
    ForFormat(target, Forms::kChannelsOnly, [&](auto format) {
        StretchLoop<decltype(format)>(target, source, destRect, srcRect, Rgba(color), drawMode,
                                      mirror);
    });
}

void BltRotated(const SurfaceBits& target, const SourceBits& argb, float x, float y,
                const Rect& srcRect, const FRect& bounds, const Color& color, int drawMode,
                double angle, float centerX, float centerY) {
    // The source rectangle must lie wholly inside the source and be at least 2 x 2 for the
    // bilinear sample; angle, bounds and position must be finite, and positions are limited to 1e7
    // in magnitude.
    const Rect rect = srcRect.Intersection(Rect(0, 0, argb.width, argb.height));
    if (!target.IsUsable() || !argb.words || rect != srcRect || rect.mWidth < 2 ||
        rect.mHeight < 2 || !std::isfinite(angle) || !std::isfinite(bounds.mX) ||
        !std::isfinite(bounds.mY) || !std::isfinite(bounds.mWidth) ||
        !std::isfinite(bounds.mHeight) || !std::isfinite(x) || !std::isfinite(y) ||
        std::fabs(x) > 1e7 || std::fabs(y) > 1e7 || std::fabs(centerX) > 1e7 ||
        std::fabs(centerY) > 1e7) {
        return;
    }
    ForFormat(target, Forms::kChannelsOnly, [&](auto format) {
        RotatedLoop<decltype(format)>(target, argb, x, y, rect, bounds, Rgba(color), drawMode,
                                      angle, centerX, centerY);
    });
}

}  // namespace DirectLoops

}  // namespace Zest

// The display loops' SIMD forms against their plain loops, bit for bit, on 32-bit surfaces in
// both channel orders, at every instruction-set level this processor has.
#include <bit>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "framework/display/DirectLoops.h"
#include "framework/graphics/BlitSpans.h"

namespace Zest {
namespace {

using BlitSpans::Level;

// A 32-bit surface in memory, its pixels random (alpha bytes included).
struct Surface {
    // Each word of this vector is one pixel; bits.pixels points into its buffer, so it is never
    // resized after construction.
    std::vector<uint32_t> pixels;
    SaturationTables tables;
    SurfaceBits bits;

    // Pixels come straight from the given generator, so two surfaces built from generators with
    // the same seed start identical.
    Surface(const uint32_t (&masks)[3], int width, int height, std::mt19937& random)
        : pixels(static_cast<size_t>(width) * height) {
        for (auto& p : pixels) {
            p = random();
        }
        bits.pixels = reinterpret_cast<uint8_t*>(pixels.data());
        bits.pitch = width * 4;
        bits.width = width;
        bits.height = height;
        bits.bitCount = 32;
        for (int c = 0; c < 3; ++c) {
            bits.mask[c] = masks[c];
            // The shift is the mask's lowest set bit: 0xFF00 gives 8, 0xFF gives 0.
            bits.shift[c] = std::countr_zero(masks[c]);
            bits.bits[c] = 8;
        }
        tables.Build(8, 8, 8);
        for (int c = 0; c < 3; ++c) {
            bits.saturate[c] = tables.Table(c);
            bits.saturateSize[c] = tables.Size(c);
        }
        // True only when the first mask is the highest: {0xFF0000, 0xFF00, 0xFF} gives true, the
        // reversed order false.
        bits.rgbOrder = masks[2] < masks[1] && masks[1] < masks[0];
    }
};

// Runs of pixels of one class to the right, capped at 255, as the prepared forms keep them.
template <typename ClassOf>
std::vector<uint8_t> Runs(const std::vector<uint32_t>& words, int width, ClassOf classOf) {
    // One run length per pixel, laid out like the words.
    std::vector<uint8_t> runs(words.size());
    for (size_t row = 0; row < words.size() / width; ++row) {
        int run = 0;
        // Walking right to left, each pixel's run is one more than its right neighbour's when both
        // share a class, else 1: classes A A B give 2 1 1, and the last pixel of a row is always
        // 1.
        for (int x = width - 1; x >= 0; --x) {
            const size_t at = row * width + x;
            const bool same = x + 1 < width && classOf(words[at]) == classOf(words[at + 1]);
            run = same ? std::min(run + 1, 255) : 1;
            runs[at] = static_cast<uint8_t>(run);
        }
    }
    return runs;
}

TEST(FastBlitDisplay, PreparedAndAdditiveBlitsMatchThePlainLoops) {
    BlitSpans::ScopedLevel guard(BlitSpans::Best());
    // Sse2 is always compared; Avx2 only where the processor supports it.
    std::vector<Level> levels{Level::Sse2};
    if (BlitSpans::Supported(Level::Avx2)) {
        levels.push_back(Level::Avx2);
    }
    // A fixed seed makes every round reproducible, and a failure names its round.
    std::mt19937 random(4);
    const uint32_t orders[2][3] = {{0xFF0000, 0xFF00, 0xFF}, {0xFF, 0xFF00, 0xFF0000}};
    constexpr uint32_t kAlphas[] = {0, 1, 127, 128, 254, 255};
    for (int round = 0; round < 300; ++round) {
        // Even rounds use one channel order and odd rounds the other.
        const auto& masks = orders[round % 2];
        const int width = 1 + static_cast<int>(random() % 60);
        const int height = 1 + static_cast<int>(random() % 8);
        // Premultiplied words in runs of one alpha, black ones among them; in some rounds
        // colours above their alpha, whose sums overflow 16 bits.
        std::vector<uint32_t> words(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < words.size();) {
            // Kinds 0 to 5 pick one of the edge alphas, 6 and 7 a random alpha.
            const uint32_t kind = random() % 8;
            const uint32_t alpha = kind < 6 ? kAlphas[kind] : random() & 0xFF;
            for (size_t k = 1 + random() % 20; k > 0 && i < words.size(); --k, ++i) {
                uint32_t word = alpha << 24;
                for (int shift = 0; shift < 24; shift += 8) {
                    // Scaling by alpha + 1 and shifting by 8 keeps each channel at or below alpha:
                    // 255 with alpha 127 gives 255 * 128 >> 8 = 127, and alpha 0 gives 0.
                    word |= ((((random() >> 8) & 0xFF) * (alpha + 1)) >> 8) << shift;
                }
                // Every fifth round replaces the word with an unscaled colour, which can exceed
                // its alpha.
                if (round % 5 == 4) {
                    word = alpha << 24 | (random() & 0xFFFFFF);
                }
                // About one word in nine keeps only its alpha byte, making it black.
                words[i] = random() % 9 == 0 ? word & 0xFF000000 : word;
            }
        }
        // Three classes: transparent, opaque, and partly transparent.
        const auto alphaRuns = Runs(words, width, [](uint32_t w) {
            const uint32_t a = w >> 24;
            return a == 0 ? 0 : a == 255 ? 2 : 1;
        });
        const auto blackRuns = Runs(words, width, [](uint32_t w) { return (w & 0xFFFFFF) == 0; });
        // Rounds divisible by 3 pass no runs, so the loops also run without prepared runs.
        const bool withRuns = round % 3 != 0;
        SourceBits source;
        source.words = words.data();
        source.width = width;
        source.height = height;
        // White, grey (one factor for every channel) or any colour.
        const int grey = static_cast<int>(random() % 256);
        const int alpha = static_cast<int>(kAlphas[random() % 6]);
        const Color color = round % 4 == 0   ? Color::White
                            : round % 4 == 1 ? Color(grey, grey, grey, alpha)
                                             : Color(static_cast<int>(random() % 256),
                                                     static_cast<int>(random() % 256),
                                                     static_cast<int>(random() % 256), alpha);
        const int targetWidth = 1 + static_cast<int>(random() % 70);
        const int targetHeight = 1 + static_cast<int>(random() % 10);
        // The destination may start left of or above the target, or past its edges, and the source
        // rectangle may start at -1 or reach past the source, so clipping is exercised.
        const int x = static_cast<int>(random() % 80) - 10;
        const int y = static_cast<int>(random() % 12) - 2;
        const Rect srcRect(static_cast<int>(random() % 5) - 1, static_cast<int>(random() % 3),
                           static_cast<int>(random() % 64), static_cast<int>(random() % 9));
        // One seed per round gives every level's target the same starting pixels.
        const uint32_t seed = random();

        for (bool additive : {false, true}) {
            // The additive blit is given runs of black words, the plain blit runs of alpha
            // classes.
            source.runs = withRuns ? (additive ? blackRuns : alphaRuns).data() : nullptr;
            const auto draw = [&](Level level) {
                BlitSpans::Force(level);
                std::mt19937 same(seed);
                Surface target(masks, targetWidth, targetHeight, same);
                if (additive) {
                    DirectLoops::BltAdditive(target.bits, source, x, y, srcRect, color);
                } else {
                    // The second option is off only in rounds where round % 3 is 1.
                    DirectLoops::Blt(target.bits, source, {false, round % 3 != 1}, x, y, srcRect,
                                     color);
                }
                return target.pixels;
            };
            // The plain loop's result is the reference every SIMD level must match exactly.
            const std::vector<uint32_t> expected = draw(Level::Plain);
            for (Level level : levels) {
                ASSERT_EQ(draw(level), expected) << "round " << round << " additive " << additive
                                                 << " level " << static_cast<int>(level);
            }
        }
    }
}

// A grey colour blends the low and the top channel in one product: where the low channel's sum
// passes 16 bits and the top channel's low byte is full, the carry reaches the top channel's
// result. Colours above their alpha make such sums common.
TEST(FastBlitDisplay, GreyTintCarriesLikeThePlainLoop) {
    BlitSpans::ScopedLevel guard(BlitSpans::Best());
    std::mt19937 random(65536);
    constexpr int kSize = 128;
    std::vector<uint32_t> words(kSize * kSize);
    for (auto& w : words) {
        // Alphas of 1 to 3 with random colours put almost every colour above its alpha, so the
        // channel sums often pass 16 bits.
        w = (1 + random() % 3) << 24 | (random() & 0xFFFFFF);
    }
    SourceBits source;
    source.words = words.data();
    source.width = kSize;
    source.height = kSize;
    const uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
    const auto draw = [&](Level level) {
        BlitSpans::Force(level);
        // The same seed for each level gives identical starting targets.
        std::mt19937 same(1);
        Surface target(masks, kSize, kSize, same);
        DirectLoops::Blt(target.bits, source, {false, true}, 0, 0, Rect(0, 0, kSize, kSize),
                         Color(255, 255, 255, 254));
        return target.pixels;
    };
    const std::vector<uint32_t> expected = draw(Level::Plain);
    // Each level is checked only where the processor supports it.
    for (Level level : {Level::Sse2, Level::Avx2}) {
        if (BlitSpans::Supported(level)) {
            EXPECT_EQ(draw(level), expected) << "level " << static_cast<int>(level);
        }
    }
}

}  // namespace
}  // namespace Zest

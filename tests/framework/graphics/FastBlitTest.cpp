// The SIMD row kernels of the unscaled blits against the plain policy loops they replace, bit for
// bit, at every instruction-set level this processor has.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/graphics/BlitSpans.h"
#include "framework/graphics/MemoryImage.h"

namespace Zest {
namespace {

using BlitSpans::Level;

std::vector<Level> FastLevels() {
    std::vector<Level> levels{Level::Sse2};
    if (BlitSpans::Supported(Level::Avx2)) {
        levels.push_back(Level::Avx2);
    }
    return levels;
}

// Pixels in runs of one alpha kind, so that whole vectors are clear, opaque or mixed; the alphas
// that sit at the edges of the arithmetic come often.
constexpr uint32_t kEdgeAlphas[] = {0, 1, 127, 128, 254, 255};

std::vector<uint32_t> Sprite(size_t count, std::mt19937& random) {
    std::vector<uint32_t> pixels(count);
    size_t i = 0;
    while (i < count) {
        const size_t run = 1 + random() % 19;
        const uint32_t kind = random() % 8;
        for (size_t k = 0; k < run && i < count; ++k, ++i) {
            const uint32_t alpha = kind < 6 ? kEdgeAlphas[kind] : random() & 0xFF;
            pixels[i] = alpha << 24 | (random() & 0xFFFFFF);
        }
    }
    return pixels;
}

struct Picture {
    int width, height;
    std::vector<uint32_t> pixels;
};

void Load(MemoryImage& image, const Picture& picture) {
    image.SetBits(picture.pixels.data(), picture.width, picture.height, true);
}

// One blit: the destination, the source (palette form or not), where it goes and how.
struct Blit {
    Picture target;
    Picture source;
    bool palette;
    int x, y;
    Rect srcRect;
    Color color;
    int mode;
};

std::vector<uint32_t> Draw(const Blit& blit, Level level) {
    BlitSpans::Force(level);
    MemoryImage target, source;
    Load(target, blit.target);
    Load(source, blit.source);
    if (blit.palette) {
        EXPECT_TRUE(source.Palletize());
        source.mBits.reset();
    }
    target.Blt(&source, blit.x, blit.y, blit.srcRect, blit.color, blit.mode);
    const uint32_t* bits = target.GetArgbBits();
    return std::vector<uint32_t>(bits, bits + target.PixelCount());
}

Picture RandomTarget(std::mt19937& random, int kind) {
    Picture picture{1 + static_cast<int>(random() % 70), 1 + static_cast<int>(random() % 12), {}};
    picture.pixels = Sprite(static_cast<size_t>(picture.width) * picture.height, random);
    if (kind == 0) {
        // Opaque: the target's flags let the blit copy opaque source pixels.
        for (auto& p : picture.pixels) {
            p |= 0xFF000000;
        }
    }
    return picture;
}

Color RandomColor(std::mt19937& random) {
    if (random() % 4 == 0) {
        return Color::White;
    }
    const int alpha = static_cast<int>(random() % 2 ? kEdgeAlphas[random() % 6] : random() % 256);
    return Color(static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                 static_cast<int>(random() % 256), alpha);
}

TEST(FastBlitKernels, MatchThePlainLoopsOverRandomBlits) {
    BlitSpans::ScopedLevel guard(BlitSpans::Best());
    std::mt19937 random(26);
    for (int round = 0; round < 600; ++round) {
        Blit blit;
        blit.target = RandomTarget(random, round % 3);
        blit.source = {
            1 + static_cast<int>(random() % 60), 1 + static_cast<int>(random() % 10), {}};
        blit.source.pixels =
            Sprite(static_cast<size_t>(blit.source.width) * blit.source.height, random);
        blit.palette = round % 5 == 0;
        if (blit.palette) {
            // At most 6 alphas times 8 colours, few enough for a palette.
            for (auto& p : blit.source.pixels) {
                p = kEdgeAlphas[(p >> 24) % 6] << 24 | (p & 0x00700000);
            }
        }
        // Misaligned starts and odd widths: positions and source parts off the edges.
        blit.x = static_cast<int>(random() % 90) - 20;
        blit.y = static_cast<int>(random() % 20) - 5;
        blit.srcRect = Rect(static_cast<int>(random() % 8) - 2, static_cast<int>(random() % 4) - 1,
                            static_cast<int>(random() % 70), static_cast<int>(random() % 12));
        blit.color = RandomColor(random);
        blit.mode = random() % 2 ? kDrawModeNormal : kDrawModeAdditive;

        const std::vector<uint32_t> expected = Draw(blit, Level::Plain);
        for (Level level : FastLevels()) {
            const std::vector<uint32_t> actual = Draw(blit, level);
            ASSERT_EQ(actual, expected)
                << "round " << round << " level " << static_cast<int>(level) << " mode "
                << blit.mode << " colour " << blit.color.ToInt();
        }
    }
}

// Every source alpha over every destination alpha, for a few colours and both modes, in rows
// long enough for whole vectors.
TEST(FastBlitKernels, MatchThePlainLoopsOverEveryAlphaPair) {
    BlitSpans::ScopedLevel guard(BlitSpans::Best());
    std::mt19937 random(7);
    Picture source{256, 256, {}};
    Picture target{256, 256, {}};
    for (uint32_t targetAlpha = 0; targetAlpha < 256; ++targetAlpha) {
        for (uint32_t sourceAlpha = 0; sourceAlpha < 256; ++sourceAlpha) {
            source.pixels.push_back(sourceAlpha << 24 | (random() & 0xFFFFFF));
            target.pixels.push_back(targetAlpha << 24 | (random() & 0xFFFFFF));
        }
    }
    const Color colors[] = {Color::White, Color(255, 255, 255, 128), Color(10, 200, 255, 255),
                            Color(254, 1, 127, 1), Color(0, 0, 0, 0)};
    for (const Color& color : colors) {
        for (int mode : {kDrawModeNormal, kDrawModeAdditive}) {
            const Blit blit{target, source, false, 0, 0, Rect(0, 0, 256, 256), color, mode};
            const std::vector<uint32_t> expected = Draw(blit, Level::Plain);
            for (Level level : FastLevels()) {
                EXPECT_EQ(Draw(blit, level), expected)
                    << "level " << static_cast<int>(level) << " mode " << mode << " colour "
                    << color.ToInt();
            }
        }
    }
}

// Every colour alpha times every source alpha (the tinted blits divide each product by 255), onto
// opaque, clear and translucent rows.
TEST(FastBlitKernels, MatchThePlainLoopsForEveryColourAlpha) {
    BlitSpans::ScopedLevel guard(BlitSpans::Best());
    std::mt19937 random(255);
    Picture source{256, 3, {}};
    Picture target{256, 3, {}};
    for (uint32_t targetAlpha : {255u, 0u, 128u}) {
        for (uint32_t sourceAlpha = 0; sourceAlpha < 256; ++sourceAlpha) {
            source.pixels.push_back(sourceAlpha << 24 | (random() & 0xFFFFFF));
            target.pixels.push_back((targetAlpha == 128 ? random() & 0xFF : targetAlpha) << 24 |
                                    (random() & 0xFFFFFF));
        }
    }
    for (int alpha = 0; alpha < 256; ++alpha) {
        const Color color(static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                          static_cast<int>(random() % 256), alpha);
        for (int mode : {kDrawModeNormal, kDrawModeAdditive}) {
            const Blit blit{target, source, false, 0, 0, Rect(0, 0, 256, 3), color, mode};
            const std::vector<uint32_t> expected = Draw(blit, Level::Plain);
            for (Level level : FastLevels()) {
                ASSERT_EQ(Draw(blit, level), expected) << "level " << static_cast<int>(level)
                                                       << " mode " << mode << " alpha " << alpha;
            }
        }
    }
}

}  // namespace
}  // namespace Zest

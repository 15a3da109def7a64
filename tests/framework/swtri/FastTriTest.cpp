// The rasterizer's faster forms against the plain forms they replace: the ARGB8888 composite
// divides through a reciprocal table, the bilinear sampler reads texels inside the texture with
// one bounds test, and the untinted blended fillers on 32-bit formats blend whole spans in SIMD.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "framework/graphics/BlitSpans.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/swtri/TriFixed.h"
#include "framework/swtri/TriPixelFormats.h"
#include "framework/swtri/TriSamplers.h"
#include "tests/framework/swtri/TriTestCanvas.h"

namespace Zest {
namespace {

// The composite with its three divisions, as it was written first.
uint32_t DividingComposite(uint32_t dst, uint32_t premultiplied, uint32_t alpha) {
    const uint32_t dstAlpha = dst >> 24;
    const uint32_t keep = 256 - alpha;
    const uint32_t coverage = 256 - (((256 - dstAlpha) * keep) >> 8);
    if (coverage == 0) {
        return dst;
    }
    uint32_t out = (coverage - 1) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t d = (dst >> shift) & 0xFF;
        const uint32_t p = (premultiplied >> shift) & 0xFF;
        out |= std::min<uint32_t>((((d * dstAlpha) >> 8) * keep + 256 * p) / coverage, 255)
               << shift;
    }
    return out;
}

// The bilinear fetch with every texel bounds-tested on its own.
uint32_t CheckedBilinear(const TriTexture& texture, int32_t u, int32_t v) {
    const int32_t us = TriFixed::Sub(u, 0x8000);
    const int32_t vs = TriFixed::Sub(v, 0x8000);
    const int32_t floorU = TriRasterizer::FloorFixed(us);
    const int32_t floorV = TriRasterizer::FloorFixed(vs);
    const uint32_t fu = (static_cast<uint32_t>(TriFixed::Sub(us, floorU)) & ~1u) + 1;
    const uint32_t fv = (static_cast<uint32_t>(TriFixed::Sub(vs, floorV)) & ~1u) + 1;
    const uint32_t width = static_cast<uint32_t>(texture.width);
    const uint32_t index =
        static_cast<uint32_t>(floorV >> 16) * width + static_cast<uint32_t>(floorU >> 16);
    const uint32_t texels[4] = {TriTexelAt(texture, index), TriTexelAt(texture, index + 1),
                                TriTexelAt(texture, index + width),
                                TriTexelAt(texture, index + width + 1)};
    const uint32_t coverage[4] = {((0x10000 - fu) * (0x10000 - fv)) >> 16,
                                  (fu * (0x10000 - fv)) >> 16, ((0x10000 - fu) * fv) >> 16,
                                  (fu * fv) >> 16};
    uint32_t alpha = 0, red = 0, green = 0, blue = 0;
    for (int k = 0; k < 4; ++k) {
        const uint32_t weight = (coverage[k] * (texels[k] >> 24)) >> 16;
        alpha += weight;
        red += (texels[k] & 0x00FF0000u) * weight;
        green += (texels[k] & 0x0000FF00u) * weight;
        blue += (texels[k] & 0x000000FFu) * weight;
    }
    return (alpha << 24) |
           (((red & 0xFF000000u) | (green & 0x00FF0000u) | (blue & 0x0000FF00u)) >> 8);
}

TEST(FastTriBlend, ReciprocalTableDividesExactlyBelow2To17) {
    for (uint64_t c = 1; c <= 256; ++c) {
        const uint64_t reciprocal = kTriCoverageReciprocal[c];
        for (uint64_t n = 0; n < (1u << 17); ++n) {
            ASSERT_EQ((n * reciprocal) >> 32, n / c) << n << " / " << c;
        }
    }
}

// Every destination alpha under every blend alpha, with channels at the edges of the arithmetic
// and at random.
TEST(FastTriBlend, CompositeMatchesTheDividingForm) {
    std::mt19937 random(103);
    const uint32_t edges[] = {0, 1, 127, 128, 254, 255};
    for (uint32_t dstAlpha = 0; dstAlpha < 256; ++dstAlpha) {
        for (uint32_t alpha = 0; alpha < 256; ++alpha) {
            for (int k = 0; k < 8; ++k) {
                const uint32_t d = k < 6 ? edges[k] * 0x010101u : random() & 0xFFFFFF;
                const uint32_t p = k < 6 ? edges[5 - k] * 0x010101u : random() & 0xFFFFFF;
                const uint32_t dst = dstAlpha << 24 | d;
                ASSERT_EQ(TriFormatArgb8888::BlendPremultiplied(dst, p, alpha),
                          DividingComposite(dst, p, alpha))
                    << std::hex << dst << " " << p << " " << alpha;
            }
        }
    }
}

// Samples inside, on the edges of and far outside textures of odd and tiny widths.
TEST(FastTriBilinear, FetchMatchesTheCheckedForm) {
    std::mt19937 random(102);
    for (int width : {1, 2, 3, 17, 64}) {
        for (int height : {1, 2, 5}) {
            std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
            for (auto& texel : texels) {
                texel = random();
            }
            const TriTexture texture = TriTest::MakeTexture(texels, width);
            for (int k = 0; k < 4000; ++k) {
                int32_t u, v;
                if (k % 4 == 0) {
                    u = static_cast<int32_t>(random());  // anywhere at all
                    v = static_cast<int32_t>(random());
                } else {
                    // Within two texels of the texture, often on its edges.
                    u = static_cast<int32_t>(random() % ((width + 4) << 16)) - (2 << 16);
                    v = static_cast<int32_t>(random() % ((height + 4) << 16)) - (2 << 16);
                }
                ASSERT_EQ(TriBilinearSampler::Fetch(texture, u, v), CheckedBilinear(texture, u, v))
                    << width << "x" << height << " at " << u << "," << v;
            }
        }
    }
}

// The SIMD levels this processor runs.
std::vector<BlitSpans::Level> FastLevels() {
    std::vector<BlitSpans::Level> levels{BlitSpans::Level::Sse2};
    if (BlitSpans::Supported(BlitSpans::Level::Avx2)) {
        levels.push_back(BlitSpans::Level::Avx2);
    }
    return levels;
}

// Random strips through the blended fillers, nearest and bilinear, white and tinted, on both
// 32-bit formats: drawn with the plain pixel loop and with the span kernels at every level.
// Opaque textures, tinted and point-sampled, go to the tinted opaque filler, which runs on the
// blended one's kernel.
TEST(FastTriSpans, BlendedFillersMatchThePlainPixelLoop) {
    BlitSpans::ScopedLevel guard(BlitSpans::Best());
    const std::vector<BlitSpans::Level> levels = FastLevels();
    std::mt19937 random(3);
    constexpr uint32_t kAlphas[] = {0, 1, 8, 9, 127, 128, 239, 240, 254, 255};
    for (int round = 0; round < 500; ++round) {
        const int textureWidth = 1 + static_cast<int>(random() % 9);
        const int textureHeight = 1 + static_cast<int>(random() % 9);
        std::vector<uint32_t> texels(static_cast<size_t>(textureWidth) * textureHeight);
        // Some textures all but opaque, so that whole vectors overwrite, and some opaque.
        const bool solid = round % 3 == 0;
        const bool opaqueTexture = round % 6 == 5;
        for (auto& texel : texels) {
            const uint32_t alpha = opaqueTexture  ? 255
                                   : solid        ? 240 + random() % 16
                                   : random() % 2 ? kAlphas[random() % 10]
                                                  : random() & 0xFF;
            texel = alpha << 24 | (random() & 0xFFFFFF);
        }
        MemoryImage texture;
        texture.SetBits(texels.data(), textureWidth, textureHeight, true);
        const int width = 5 + static_cast<int>(random() % 40);
        const int height = 5 + static_cast<int>(random() % 20);
        std::vector<uint32_t> background(static_cast<size_t>(width) * height);
        // Opaque backgrounds in some rounds, the common target.
        const bool opaque = round % 5 < 2;
        for (auto& pixel : background) {
            pixel = opaque              ? 0xFF000000 | random()
                    : random() % 3 == 0 ? (kAlphas[random() % 10] << 24 | (random() & 0xFFFFFF))
                                        : static_cast<uint32_t>(random());
        }
        TriVertex strip[4];
        for (auto& vertex : strip) {
            vertex.x = static_cast<float>(random() % (width * 80)) / 64.0f - width * 0.1f;
            vertex.y = static_cast<float>(random() % (height * 80)) / 64.0f - height * 0.1f;
            vertex.u = static_cast<float>(random() % 300) / 200.0f - 0.25f;
            vertex.v = static_cast<float>(random() % 300) / 200.0f - 0.25f;
        }
        // Inside the buffer, sometimes short of its edges.
        const int clipX = static_cast<int>(random() % 4), clipY = static_cast<int>(random() % 4);
        const Rect clip(clipX, clipY, width - clipX - static_cast<int>(random() % 3),
                        height - clipY - static_cast<int>(random() % 3));
        const int format = round % 2 == 0 ? kTriFormatARGB8888 : kTriFormatRGB888;
        const bool linear = round % 4 >= 2;
        // White or tinted, the tint's alpha often at the thresholds.
        const Color color =
            round % 7 < 3
                ? Color::White
                : Color(static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                        static_cast<int>(random() % 256),
                        static_cast<int>(random() % 2 ? kAlphas[random() % 10] : random() % 256));
        const auto draw = [&](BlitSpans::Level level) {
            BlitSpans::Force(level);
            std::vector<uint32_t> pixels = background;
            TriRasterizer::DrawTriangleStrip(strip, 4, &texture, color, 0, clip, pixels.data(),
                                             width * 4, format, linear, false);
            return pixels;
        };
        const std::vector<uint32_t> expected = draw(BlitSpans::Level::Plain);
        for (BlitSpans::Level level : levels) {
            ASSERT_EQ(draw(level), expected)
                << "round " << round << " level " << static_cast<int>(level);
        }
    }
}

// A texture drawn at its own size and enlarged without turning, where a row of samples stays in
// one texture row, at whole and fractional offsets and partly off the target.
TEST(FastTriSpans, UnturnedTexturesMatchThePlainPixelLoop) {
    BlitSpans::ScopedLevel guard(BlitSpans::Best());
    std::mt19937 random(5);
    // An odd size and a power of two; at their own size both step exactly one texel per pixel,
    // so that samples sit on the texel centres.
    const int sizes[][2] = {{37, 9}, {32, 8}};
    constexpr int kWidth = 120, kHeight = 30;
    // Enlarged ones too: rows whose texels are loaded and spread over the lanes, reaching the
    // texture's last texels, and left of its first column after the filter's half-texel shift.
    const float offsets[][3] = {
        {0, 0, 1},          {3, 2, 1},           {3.25f, 1.5f, 1},     {-5, -2, 1},
        {20.75f, 9.5f, 1},  {0, 0, 2},           {1.5f, 0.25f, 1.5f},  {-7, 3, 3},
        {2.125f, 1, 2.75f}, {0.5f, 0.5f, 1.25f}, {-3.5f, -1.5f, 7.9f}, {1, 0, 1.01f}};
    // Opaque textures go to the opaque fillers (unless filtered), translucent ones are blended.
    for (const auto& [size, opaque] : {std::pair{sizes[0], false}, std::pair{sizes[1], false},
                                       std::pair{sizes[0], true}, std::pair{sizes[1], true}}) {
        std::vector<uint32_t> texels(static_cast<size_t>(size[0]) * size[1]);
        for (auto& texel : texels) {
            texel = (opaque || random() % 4 == 0 ? 255u : random() & 0xFF) << 24 |
                    (random() & 0xFFFFFF);
        }
        MemoryImage texture;
        texture.SetBits(texels.data(), size[0], size[1], true);
        for (const auto& offset : offsets) {
            TriVertex strip[4];
            for (int i = 0; i < 4; ++i) {
                strip[i].x = offset[0] - 0.5f + (i % 2 == 0 ? 0.0f : size[0] * offset[2]);
                strip[i].y = offset[1] - 0.5f + (i < 2 ? 0.0f : size[1] * offset[2]);
                strip[i].u = i % 2 == 0 ? 0.0f : 1.0f;
                strip[i].v = i < 2 ? 0.0f : 1.0f;
            }
            for (int format : {kTriFormatARGB8888, kTriFormatRGB888}) {
                for (bool linear : {false, true}) {
                    const auto draw = [&](BlitSpans::Level level) {
                        BlitSpans::Force(level);
                        std::vector<uint32_t> pixels(kWidth * kHeight, 0xFF204080);
                        TriRasterizer::DrawTriangleStrip(strip, 4, &texture, Color::White, 0,
                                                         Rect(0, 0, kWidth, kHeight), pixels.data(),
                                                         kWidth * 4, format, linear, false);
                        return pixels;
                    };
                    const std::vector<uint32_t> expected = draw(BlitSpans::Level::Plain);
                    for (BlitSpans::Level level : {BlitSpans::Level::Sse2, BlitSpans::Best()}) {
                        EXPECT_EQ(draw(level), expected)
                            << size[0] << "x" << size[1] << " at " << offset[0] << "," << offset[1]
                            << " scale " << offset[2] << " format " << format << " linear "
                            << linear;
                    }
                }
            }
        }
    }
}

// Rows drawn at nearly the texture's own scale, where the texel column moves on by one per pixel
// over long runs and then skips or repeats a texel, and rows enlarged: random sizes, scales a few
// 16.16 steps from 1.0 (and some beyond the run path's reach) or up to four, offsets, tints, clips
// and backgrounds, texture coordinates past the texture's edges and past the largest 16.16 value.
TEST(FastTriSpans, UnturnedRowsMatchThePlainPixelLoop) {
    BlitSpans::ScopedLevel guard(BlitSpans::Best());
    const std::vector<BlitSpans::Level> levels = FastLevels();
    std::mt19937 random(11);
    constexpr int kWidth = 200, kHeight = 16;
    for (int round = 0; round < 300; ++round) {
        const int textureWidth = 1 + static_cast<int>(random() % 180);
        const int textureHeight = 1 + static_cast<int>(random() % 14);
        std::vector<uint32_t> texels(static_cast<size_t>(textureWidth) * textureHeight);
        // Opaque in some rounds (tinted, these go to the tinted opaque filler).
        const bool opaqueTexture = round % 7 == 6;
        for (auto& texel : texels) {
            texel = (opaqueTexture || random() % 3 == 0 ? 255u : random() & 0xFF) << 24 |
                    (random() & 0xFFFFFF);
        }
        MemoryImage texture;
        texture.SetBits(texels.data(), textureWidth, textureHeight, true);
        // The texel step per pixel: 1.0 give or take up to 80 sixteenth-sixteenths.
        const int excess = round % 4 == 0 ? 0 : static_cast<int>(random() % 161) - 80;
        // Every eighth round enlarged by up to four times instead.
        const float scale = round % 8 == 1 ? 1.0f + static_cast<float>(random() % 300) / 100.0f
                                           : 65536.0f / static_cast<float>(65536 + excess);
        // Mostly the whole texture, sometimes a stretch of coordinates past its edges or one
        // crossing the largest 16.16 value.
        float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
        if (round % 5 == 1) {
            u0 = -static_cast<float>(random() % 100) / 200.0f;
            u1 = 1 + static_cast<float>(random() % 100) / 200.0f;
            v0 = -static_cast<float>(random() % 100) / 400.0f;
            v1 = 1 + static_cast<float>(random() % 100) / 400.0f;
        } else if (round % 5 == 3) {
            u0 = (32767.0f - static_cast<float>(random() % 40)) / static_cast<float>(textureWidth);
            u1 = u0 + 1;
        }
        // Whole-pixel positions in every other round, where the filter samples texel centres.
        const uint32_t snap = round % 2 == 0 ? ~7u : ~0u;
        const float x = static_cast<float>(random() % 400 & snap) / 8.0f - 20.5f;
        const float y = static_cast<float>(random() % 80 & snap) / 8.0f - 5.5f;
        TriVertex strip[4];
        for (int i = 0; i < 4; ++i) {
            strip[i].x = x + (i % 2 == 0 ? 0.0f : textureWidth * (u1 - u0) * scale);
            strip[i].y = y + (i < 2 ? 0.0f : textureHeight * (v1 - v0) * scale);
            strip[i].u = i % 2 == 0 ? u0 : u1;
            strip[i].v = i < 2 ? v0 : v1;
        }
        std::vector<uint32_t> background(kWidth * kHeight);
        const bool opaque = round % 3 != 0;
        for (auto& pixel : background) {
            pixel = opaque ? 0xFF000000 | random() : static_cast<uint32_t>(random());
        }
        const int clipX = static_cast<int>(random() % 5), clipY = static_cast<int>(random() % 3);
        const Rect clip(clipX, clipY, kWidth - clipX - static_cast<int>(random() % 5),
                        kHeight - clipY - static_cast<int>(random() % 3));
        const Color color =
            round % 3 == 2
                ? Color(static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                        static_cast<int>(random() % 256), static_cast<int>(random() % 256))
                : Color::White;
        for (int format : {kTriFormatARGB8888, kTriFormatRGB888}) {
            for (bool linear : {false, true}) {
                const auto draw = [&](BlitSpans::Level level) {
                    BlitSpans::Force(level);
                    std::vector<uint32_t> pixels = background;
                    TriRasterizer::DrawTriangleStrip(strip, 4, &texture, color, 0, clip,
                                                     pixels.data(), kWidth * 4, format, linear,
                                                     false);
                    return pixels;
                };
                const std::vector<uint32_t> expected = draw(BlitSpans::Level::Plain);
                for (BlitSpans::Level level : levels) {
                    ASSERT_EQ(draw(level), expected)
                        << "round " << round << " level " << static_cast<int>(level) << " format "
                        << format << " linear " << linear;
                }
            }
        }
    }
}

}  // namespace
}  // namespace Zest

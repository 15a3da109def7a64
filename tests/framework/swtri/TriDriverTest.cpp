// The triangle-strip driver: flags from the texture and colour, strip order, clipping to the
// clip rectangle, conversion to fixed point and the fan of a clipped polygon.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/swtri/TriFixed.h"
#include "framework/swtri/TriRasterizer.h"
#include "framework/swtri/TriSamplers.h"
#include "tests/framework/swtri/TriTestCanvas.h"

namespace Zest {
namespace {

using TriTest::Canvas;

constexpr uint32_t kUntouched = 0x12345678;

TriVertex Vertex(float x, float y, float u = 0, float v = 0, uint32_t color = 0xFFFFFFFF) {
    return TriVertex{x, y, u, v, color};
}

// A texture of the given texels; the alpha flags are scanned at once unless told otherwise.
std::unique_ptr<MemoryImage> Texture(const std::vector<uint32_t>& texels, int width,
                                     bool commit = true) {
    auto image = std::make_unique<MemoryImage>();
    image->SetBits(texels.data(), width, static_cast<int>(texels.size()) / width, commit);
    return image;
}

void DrawStrip(const std::vector<TriVertex>& strip, MemoryImage* texture, Canvas& canvas,
               const Color& color = Color::White, bool linear = false, int format = 0x8888,
               const Rect* clip = nullptr, bool vertexColors = false, int drawMode = 0) {
    TriRasterizer::DrawTriangleStrip(strip.data(), static_cast<int>(strip.size()), texture, color,
                                     drawMode, clip != nullptr ? *clip : canvas.Bounds(),
                                     canvas.Bits(), canvas.Pitch(), format, linear, vertexColors);
}

TEST(SwTriDriver, FewerThanThreeVerticesDrawNothingButRecheckTheFlags) {
    const std::vector<uint32_t> texels = {0x80FFFFFF, 0xFFFFFFFF};
    for (int count : {0, 2, -1}) {
        auto texture = Texture(texels, 2, false);
        ASSERT_FALSE(texture->mHasAlpha);
        Canvas canvas(4, 4);
        canvas.Fill(kUntouched);
        const TriVertex strip[3] = {Vertex(0, 0), Vertex(4, 0), Vertex(0, 4)};
        TriRasterizer::DrawTriangleStrip(strip, count, texture.get(), Color::White, 0,
                                         canvas.Bounds(), canvas.Bits(), canvas.Pitch(), 0x8888,
                                         false, false);
        EXPECT_TRUE(texture->mHasAlpha) << count;
        EXPECT_EQ(canvas.At(0, 0), kUntouched) << count;
    }
}

// Strip triangles alternate their winding: (S0, S1, S2), (S1, S3, S2), (S2, S3, S4). Drawn one
// by one in exactly that vertex order, they give the same bytes; vertices of equal y make the
// order given matter to the walk.
TEST(SwTriDriver, StripTrianglesAlternateTheirWinding) {
    std::vector<uint32_t> texels(64);
    for (uint32_t i = 0; i < 64; ++i) {
        texels[i] = 0xFF000000u | (i * 0x0A0B0C);
    }
    auto texture = Texture(texels, 8);
    const std::vector<TriVertex> strip = {
        Vertex(0.5f, 0.3f, 0, 0),   Vertex(9.7f, 0.3f, 1, 0),        Vertex(1.3f, 14.6f, 0, 1),
        Vertex(15.2f, 14.6f, 1, 1), Vertex(3.7f, 19.4f, 0.5f, 0.2f),
    };
    Canvas strips(24, 24);
    DrawStrip(strip, texture.get(), strips);

    Canvas single(24, 24);
    const auto scan = [&](int i) {
        return TriTest::ScanVertex(strip[i].x, strip[i].y, strip[i].u * 8, strip[i].v * 8);
    };
    const int order[3][3] = {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}};
    for (const auto& triangle : order) {
        const TriScanVertex v[3] = {scan(triangle[0]), scan(triangle[1]), scan(triangle[2])};
        TriTest::DrawIndexed(16, v, single, TriTest::MakeTexture(texels, 8));
    }
    EXPECT_EQ(strips.Bytes(), single.Bytes());
}

// Polygons are cut at the clip's exclusive bounds: a strip reaching past them fills the clip to
// its last column and row and nothing beyond.
TEST(SwTriDriver, StripPastTheClipFillsItToTheLastColumnAndRow) {
    const std::vector<uint32_t> texels = {0xFF00FF00};
    auto texture = Texture(texels, 1);
    const Rect clip(10, 20, 100, 50);
    struct Case {
        float right, bottom;  // the strip's far corner
        int lastX, lastY;     // the last column and row filled
    };
    const Case cases[] = {{109, 69, 108, 68}, {110, 70, 109, 69}, {125, 78, 109, 69}};
    for (const Case& c : cases) {
        Canvas canvas(130, 80);
        canvas.Fill(kUntouched);
        DrawStrip(
            {Vertex(10, 20), Vertex(c.right, 20), Vertex(10, c.bottom), Vertex(c.right, c.bottom)},
            texture.get(), canvas, Color::White, false, 0x8888, &clip);
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 130; ++x) {
                const bool filled = x >= 10 && x <= c.lastX && y >= 20 && y <= c.lastY;
                ASSERT_EQ(canvas.At(x, y), filled ? 0xFF00FF00u : kUntouched)
                    << x << "," << y << " corner " << c.right << "," << c.bottom;
            }
        }
    }
}

TEST(SwTriDriver, TriangleBeyondEveryBoundIsDrawnAsAFan) {
    const std::vector<uint32_t> texels = {0xFF00FF00};
    auto texture = Texture(texels, 1);
    Canvas canvas(16, 16);
    canvas.Fill(kUntouched);
    const Rect clip(2, 2, 10, 10);
    DrawStrip({Vertex(-1, 7), Vertex(7, -1), Vertex(15, 15)}, texture.get(), canvas, Color::White,
              false, 0x8888, &clip);
    // A pixel of each corner region of the heptagon, and the cut corners stay empty.
    EXPECT_EQ(canvas.At(3, 5), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(7, 2), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(10, 10), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(2, 2), kUntouched);
    EXPECT_EQ(canvas.At(11, 2), kUntouched);
    EXPECT_EQ(canvas.At(2, 11), kUntouched);
    EXPECT_TRUE(canvas.GuardIntact());
}

TEST(SwTriDriver, FixedPointConversionTruncatesTowardZero) {
    EXPECT_EQ(TriFixed::ToFixed(-0.3f * 65536.0), -19660);
    EXPECT_EQ(TriFixed::ToFixed(0.3f * 65536.0), 19660);
    EXPECT_EQ(TriFixed::ToFixed(1e12), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(TriFixed::ToFixed(-1e12), std::numeric_limits<int32_t>::min());
}

// Quotients of the set-up round to the nearest 16.16 value, so every quotient that 16.16 holds
// comes out exact: 768 / 768 is one, where the truncated reciprocal alone gives 0xFFFF.
TEST(SwTriDriver, ReciprocalProductsRoundToTheNearestValue) {
    struct Case {
        int64_t numerator;
        int32_t denominator;
        int32_t expected;
    };
    const Case cases[] = {
        {768 << 16, 768 << 16, 0x10000},
        {-(768 << 16), 768 << 16, -0x10000},
        {768 << 16, -(768 << 16), -0x10000},
        {1024 << 16, 768 << 16, 87381},   // 87381.33
        {2 << 16, 3 << 16, 43691},        // 43690.67
        {-(2 << 16), 3 << 16, -43691},
        {1, 3, 21845},                    // 21845.33
        {1, 2, 0x8000},
        {std::numeric_limits<int32_t>::min(), 1 << 16, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<int32_t>::max(), 1 << 16, std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TriFixed::MulRecip(c.numerator, TriFixed::Recip(c.denominator)), c.expected)
            << c.numerator << " / " << c.denominator;
    }
}

// A texture drawn at its own size, placed as a memory image places it (corners half a pixel up
// and left), puts every sample on its texel's centre, on sizes whose reciprocals are inexact:
// the point sampler copies the texels and the filter takes each texel alone.
TEST(SwTriDriver, TextureAtItsOwnSizeSamplesEveryTexelCentre) {
    constexpr int kWidth = 300;
    constexpr int kHeight = 270;
    std::vector<uint32_t> texels(kWidth * kHeight);
    std::mt19937 random(11);
    for (uint32_t& texel : texels) {
        texel = 0xFF000000u | (random() & 0xFFFFFF);
    }
    const TriTexture sampled = TriTest::MakeTexture(texels, kWidth);
    auto texture = Texture(texels, kWidth);
    const std::vector<TriVertex> strip = {Vertex(-0.5f, -0.5f, 0, 0),
                                          Vertex(kWidth - 0.5f, -0.5f, 1, 0),
                                          Vertex(-0.5f, kHeight - 0.5f, 0, 1),
                                          Vertex(kWidth - 0.5f, kHeight - 0.5f, 1, 1)};
    for (const bool linear : {false, true}) {
        Canvas canvas(kWidth, kHeight);
        DrawStrip(strip, texture.get(), canvas, Color::White, linear);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // An opaque filtered texel (alpha 254) is stored as its premultiplied colour.
                const uint32_t expected =
                    linear ? 0xFF000000u | TriBilinearSampler::Fetch(sampled, x * 0x10000 + 0x8000,
                                                                     y * 0x10000 + 0x8000)
                           : texels[y * kWidth + x];
                wrong += canvas.At(x, y) != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << (linear ? "bilinear" : "nearest");
    }
}

// Which filler draws: a colour other than opaque white tints, a texture with alpha or
// transparent pixels or the linear-blend flag blends, and the draw mode changes nothing.
TEST(SwTriDriver, FlagsComeFromTheColourTheTextureAndTheArguments) {
    struct Case {
        const char* name;
        uint32_t texel;
        Color color;
        bool linear;
        int drawMode;
        uint32_t expected;
    };
    const Case cases[] = {
        {"opaque texture", 0xFFFFFFFF, Color::White, false, 0, 0xFFFFFFFF},
        {"draw mode 1", 0xFFFFFFFF, Color::White, false, 1, 0xFFFFFFFF},
        {"linear blends an opaque texture", 0xFFFFFFFF, Color::White, true, 0, 0xFFFDFDFD},
        {"alpha texture blends", 0x80FFFFFF, Color::White, false, 0, 0xFF7F7F7F},
        {"blue 254 tints", 0x80FFFFFF, Color(255, 255, 254, 255), false, 0, 0xFF7E7E7D},
        {"alpha 254 tints", 0x80FFFFFF, Color(255, 255, 255, 254), false, 0, 0xFF7E7E7E},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> texels(4, c.texel);
        auto texture = Texture(texels, 2);
        Canvas canvas(4, 4);
        canvas.Fill(0xFF000000);
        const std::vector<TriVertex> strip = {
            Vertex(0, 0, 0.75f, 0.75f), Vertex(4, 0, 0.75f, 0.75f), Vertex(0, 4, 0.75f, 0.75f),
            Vertex(4, 4, 0.75f, 0.75f)};
        const Rect clip = canvas.Bounds();
        DrawStrip(strip, texture.get(), canvas, c.color, c.linear, 0x8888, &clip, false,
                  c.drawMode);
        EXPECT_EQ(canvas.At(2, 2), c.expected) << c.name;
    }
}

TEST(SwTriDriver, VertexColoursReachTheFillers) {
    const std::vector<uint32_t> texels = {0xFFFFFFFF, 0x80FFFFFF};
    auto texture = Texture(texels, 2);
    Canvas canvas(4, 4);
    canvas.Fill(0xFF000000);
    const uint32_t grey = 0x80808080;
    DrawStrip({Vertex(0, 0, 0.25f, 0.5f, grey), Vertex(4, 0, 0.25f, 0.5f, grey),
               Vertex(0, 4, 0.25f, 0.5f, grey), Vertex(4, 4, 0.25f, 0.5f, grey)},
              texture.get(), canvas, Color::White, false, 0x8888, nullptr, true);
    EXPECT_EQ(canvas.At(1, 1), 0xFF3F3F3Fu);
}

TEST(SwTriDriver, NonFiniteVerticesDrawNothing) {
    const std::vector<uint32_t> texels = {0xFF00FF00};
    auto texture = Texture(texels, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const TriVertex bad : {Vertex(nan, 1), Vertex(1, inf), Vertex(2, 2, nan, 0),
                                Vertex(2, 2, 0, -inf), Vertex(-inf, -inf)}) {
        Canvas canvas(8, 8);
        canvas.Fill(kUntouched);
        // The first triangle holds the bad vertex; the last does not and is still drawn.
        DrawStrip({bad, Vertex(8, 0), Vertex(0, 8), Vertex(8, 8)}, texture.get(), canvas);
        EXPECT_EQ(canvas.At(1, 1), kUntouched);
        EXPECT_EQ(canvas.At(6, 6), 0xFF00FF00u);
        EXPECT_TRUE(canvas.GuardIntact());
    }
}

TEST(SwTriDriver, NothingIsDrawnWithoutTextureOrDestination) {
    Canvas canvas(4, 4);
    canvas.Fill(kUntouched);
    // Untextured triangles without vertex colours have no filler.
    DrawStrip({Vertex(0, 0), Vertex(4, 0), Vertex(0, 4)}, nullptr, canvas, Color(10, 20, 30, 40),
              true);
    EXPECT_EQ(canvas.At(1, 1), kUntouched);
    const TriVertex strip[3] = {Vertex(0, 0), Vertex(4, 0), Vertex(0, 4)};
    TriRasterizer::DrawTriangleStrip(strip, 3, nullptr, Color::White, 0, canvas.Bounds(), nullptr,
                                     16, 0x8888, false, false);
    TriRasterizer::DrawTriangleStrip(nullptr, 3, nullptr, Color::White, 0, canvas.Bounds(),
                                     canvas.Bits(), canvas.Pitch(), 0x8888, false, false);
    EXPECT_EQ(canvas.At(1, 1), kUntouched);
}

// Each thread clips with its own pool, so strips drawn at the same time do not disturb each
// other.
TEST(SwTriDriver, ThreadsDrawIndependently) {
    std::vector<uint32_t> texels(16);
    for (uint32_t i = 0; i < 16; ++i) {
        texels[i] = 0xC0000000u | i * 0x111111;
    }
    const std::vector<TriVertex> strip = {Vertex(-5, 3, 0, 0), Vertex(20, -4, 1, 0),
                                          Vertex(2, 25, 0, 1), Vertex(22, 22, 1, 1)};
    const auto render = [&] {
        auto texture = Texture(texels, 4);
        Canvas canvas(16, 16);
        for (int i = 0; i < 50; ++i) {
            DrawStrip(strip, texture.get(), canvas, Color(200, 150, 100, 250), true);
        }
        return canvas.Bytes();
    };
    const std::vector<uint8_t> expected = render();
    std::vector<std::vector<uint8_t>> results(3);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&result, &render] { result = render(); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const auto& result : results) {
        EXPECT_EQ(result, expected);
    }
}

}  // namespace
}  // namespace Zest

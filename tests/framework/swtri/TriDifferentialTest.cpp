// Seeded random triangles and strips drawn by the rasterizer and by the plain reference
// implementation; every byte of the destination, guard band included, must agree.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/swtri/TriRasterizer.h"
#include "tests/framework/swtri/TriReference.h"
#include "tests/framework/swtri/TriTestCanvas.h"

namespace Zest {
namespace {

using TriTest::Canvas;

// The alphas at which the thresholds change their minds, with neighbours.
constexpr uint32_t kBoundaryAlphas[] = {0, 8, 9, 239, 240, 241, 255};
// Tints near the same thresholds, plus 37 and 128 from the middle of the range, and 254 and 255,
// where a factor of 255 takes one step off.
constexpr int kBoundaryTints[] = {0, 1, 8, 9, 37, 128, 239, 240, 241, 254, 255};

// Every helper draws from one seeded engine, so a seed fixes the whole sequence of scenes. Adding,
// removing or reordering a call shifts every value after it.
class RandomScene {
public:
    explicit RandomScene(uint32_t seed) : mRandom(seed) {}

    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mRandom); }
    // Int(0, 99) takes 100 values, so percent is out of 100: 0 never passes and 100 always does.
    bool Chance(int percent) { return Int(0, 99) < percent; }
    double Real(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(mRandom);
    }

    // Seven alphas in ten are a threshold or its neighbour, so the boundaries are hit often; the
    // rest are uniform over 0 to 255.
    uint32_t Alpha() {
        return Chance(70) ? kBoundaryAlphas[Int(0, std::size(kBoundaryAlphas) - 1)]
                          : static_cast<uint32_t>(Int(0, 255));
    }
    int TintChannel() {
        return Chance(60) ? kBoundaryTints[Int(0, std::size(kBoundaryTints) - 1)] : Int(0, 255);
    }
    uint32_t Argb(uint32_t alpha) {
        const auto channel = [&] {
            // Each channel is 0 or 255 with 15% chance each, the two ends of the range, and
            // otherwise uniform.
            return static_cast<uint32_t>(Chance(30) ? (Chance(50) ? 0 : 255) : Int(0, 255));
        };
        return alpha << 24 | channel() << 16 | channel() << 8 | channel();
    }

    // A position in pixels: mostly anywhere at sub-pixel precision, sometimes on a whole or
    // half pixel, where the fill rule decides.
    double Coordinate(double low, double high) {
        const double value = Real(low, high);
        if (Chance(15)) {
            return std::floor(value);
        }
        if (Chance(10)) {
            return std::floor(value) + 0.5;
        }
        return value;
    }

    // Sides of 1 to 9 texels. An opaque texture has alpha 255 in every texel; otherwise each
    // texel's alpha comes from Alpha().
    TriReference::Texture Texture(bool opaque) {
        TriReference::Texture texture;
        texture.width = Int(1, 9);
        texture.height = Int(1, 9);
        for (int i = 0; i < texture.width * texture.height; ++i) {
            texture.texels.push_back(Argb(opaque ? 255 : Alpha()));
        }
        return texture;
    }

    // Half the time the whole canvas. Otherwise the origin lies inside the canvas, and the width
    // and height run from 0 up to the space left, so the clip may be empty but never extends past
    // the canvas.
    Rect Clip(const Canvas& canvas) {
        if (Chance(50)) {
            return canvas.Bounds();
        }
        const int x = Int(0, canvas.Width() - 1);
        const int y = Int(0, canvas.Height() - 1);
        return Rect(x, y, Int(0, canvas.Width() - x), Int(0, canvas.Height() - y));
    }

    // A random background, so a blend depends on the destination and an untouched pixel differs
    // from a drawn one.
    void FillCanvas(Canvas& canvas) {
        for (int y = 0; y < canvas.Height(); ++y) {
            for (int x = 0; x < canvas.Width(); ++x) {
                canvas.Set(x, y, Argb(Alpha()));
            }
        }
    }

    // Gives raw 32-bit draws for values outside the helpers' ranges.
    std::mt19937& Engine() { return mRandom; }

private:
    std::mt19937 mRandom;
};

// Only the size of the result is used, as the count of differing bytes in failure messages.
std::vector<uint8_t> Differences(const Canvas& a, const Canvas& b) {
    std::vector<uint8_t> differing;
    for (size_t i = 0; i < a.Bytes().size(); ++i) {
        if (a.Bytes()[i] != b.Bytes()[i]) {
            differing.push_back(static_cast<uint8_t>(i));
        }
    }
    return differing;
}

// Every entry of the table, called directly with random fixed-point triangles, slivers and
// vertices a few 1/65536 of a pixel apart included; each index in turn, so that all 128 are
// checked equally often.
TEST(SwTriDifferential, FillersMatchTheReference) {
    // A fixed seed makes any failing round reproducible by its round number.
    RandomScene scene(20240601);
    int drawn = 0;
    int drawable = 0;
    // The index cycles through the variants, so each one is drawn 70 times.
    for (int round = 0; round < 128 * 70; ++round) {
        const int index = round % TriRasterizer::kVariantCount;
        TriReference::Flags flags;
        // Decodes the variant index: the format comes from the bits from 32 up, then each lower
        // bit is one flag.
        flags.formatNumber = index / 32;
        flags.textured = index & 16;
        flags.blended = index & 8;
        flags.vertexColors = index & 4;
        flags.tinted = index & 2;
        flags.linear = index & 1;

        // Formats 2 and 3 are 16-bit, so their canvas uses 2 bytes per pixel.
        Canvas canvas(28, 22, flags.formatNumber >= 2 ? 2 : 4);
        scene.FillCanvas(canvas);
        // One texture in five is opaque.
        const TriReference::Texture texture = scene.Texture(scene.Chance(20));
        const TriTexture triTexture = TriTest::MakeTexture(texture.texels, texture.width);
        const TriColor tint{scene.TintChannel(), scene.TintChannel(), scene.TintChannel(),
                            scene.TintChannel()};
        TriScanVertex v[3];
        for (TriScanVertex& vertex : v) {
            const uint32_t color = scene.Argb(scene.Alpha());
            // Positions reach 5 pixels past each side of the 28 by 22 canvas, and texel
            // coordinates reach 1.5 texels past the texture, so clipping and out-of-range samples
            // both occur.
            vertex = TriTest::ScanVertex(scene.Coordinate(-5, 33), scene.Coordinate(-5, 27),
                                         scene.Real(-1.5, texture.width + 1.5),
                                         scene.Real(-1.5, texture.height + 1.5), color);
        }
        if (scene.Chance(10)) {
            // Texel coordinates anywhere in the 32-bit range: the slopes and gradients wrap.
            for (TriScanVertex& vertex : v) {
                vertex.u = static_cast<int32_t>(scene.Engine()());
                vertex.v = static_cast<int32_t>(scene.Engine()());
            }
        }
        if (scene.Chance(15)) {
            // A sliver: two vertices a few units apart.
            v[2].x = v[1].x + scene.Int(-6, 6);
            v[2].y = v[1].y + scene.Int(-6, 6);
        }
        const Rect clip = scene.Clip(canvas);

        // Both canvases start from the same background, and before keeps it to tell whether
        // anything was drawn.
        Canvas expected = canvas;
        const std::vector<uint8_t> before = canvas.Bytes();
        // Calls the variant's filler directly, without the strip driver.
        TriRasterizer::Variant(index)(v, canvas.Bits(), canvas.Pitch(), triTexture, tint, clip);
        TriReference::DrawTriangle(flags, v, expected, &texture, tint, clip);
        ASSERT_EQ(canvas.Bytes(), expected.Bytes())
            << "round " << round << " " << TriRasterizer::VariantName(index) << ", "
            << Differences(canvas, expected).size() << " bytes differ";
        // Where IsBuilt holds for the flags, the round counts toward the draw rate; otherwise the
        // filler must leave every byte as it was.
        if (TriReference::IsBuilt(flags)) {
            ++drawable;
            drawn += canvas.Bytes() != before;
        } else {
            ASSERT_EQ(canvas.Bytes(), before) << TriRasterizer::VariantName(index);
        }
    }
    // Enough rounds must really draw, or the comparison proves little.
    EXPECT_GT(drawn, drawable * 2 / 5);
}

// Whole strips through the driver: clipping, conversion, the fan, the flags and dispatch.
TEST(SwTriDifferential, StripsMatchTheReference) {
    RandomScene scene(77001);
    int drawn = 0;
    // wide is true for every entry except 0x565 and 0x555, so 0x1234 also draws on a 4-byte
    // canvas.
    const int formats[] = {0x8888, 0x888, 0x565, 0x555, 0x1234};
    for (int round = 0; round < 3000; ++round) {
        const int format = formats[scene.Int(0, std::size(formats) - 1)];
        const bool wide = format != 0x565 && format != 0x555;
        const bool opaque = scene.Chance(40);
        const bool linear = scene.Chance(40);
        // Some strips have no texture: they draw only with vertex colours.
        const bool textured = scene.Chance(80);
        // Untextured strips get vertex colours 85% of the time, since untextured triangles without
        // them have no filler and would draw nothing.
        const bool vertexColors = scene.Chance(textured ? 40 : 85);
        // Opaque white 40% of the time, the one colour that does not select a tinting filler.
        const Color color = scene.Chance(40) ? Color::White
                                             : Color(scene.TintChannel(), scene.TintChannel(),
                                                     scene.TintChannel(), scene.TintChannel());

        // The texture is built every round, textured or not, so the engine's draws stay in step.
        const TriReference::Texture texture = scene.Texture(opaque);
        MemoryImage image;
        // The final true scans the alpha flags at once, and the reference receives the same
        // mHasAlpha and mHasTrans that the driver reads.
        image.SetBits(texture.texels.data(), texture.width, texture.height, true);
        MemoryImage* drawnImage = textured ? &image : nullptr;

        Canvas canvas(30, 24, wide ? 4 : 2);
        scene.FillCanvas(canvas);
        const Rect clip = scene.Clip(canvas);
        std::vector<TriVertex> strip(scene.Int(3, 6));
        for (TriVertex& vertex : strip) {
            // Positions reach 12 pixels past the 30 by 24 canvas, so strips get clipped, and u and
            // v reach 0.2 past 0 and 1.
            vertex.x = static_cast<float>(scene.Coordinate(-12, 42));
            vertex.y = static_cast<float>(scene.Coordinate(-12, 36));
            vertex.u = static_cast<float>(scene.Real(-0.2, 1.2));
            vertex.v = static_cast<float>(scene.Real(-0.2, 1.2));
            vertex.color = scene.Argb(scene.Alpha());
        }

        Canvas expected = canvas;
        const std::vector<uint8_t> before = canvas.Bytes();
        // Draw mode 0; the driver picks the filler from the texture, the colour and the flags.
        TriRasterizer::DrawTriangleStrip(strip.data(), static_cast<int>(strip.size()), drawnImage,
                                         color, 0, clip, canvas.Bits(), canvas.Pitch(), format,
                                         linear, vertexColors);
        TriReference::DrawStrip(strip, textured ? &texture : nullptr, image.mHasAlpha,
                                image.mHasTrans, color, clip, expected, format, linear,
                                vertexColors);
        ASSERT_EQ(canvas.Bytes(), expected.Bytes())
            << "round " << round << ", " << Differences(canvas, expected).size() << " bytes differ";
        // Besides matching the reference, no byte outside the canvas pixels may change.
        ASSERT_TRUE(canvas.GuardIntact()) << "round " << round;
        drawn += canvas.Bytes() != before;
    }
    // At least 1200 of the 3000 rounds must change the canvas.
    EXPECT_GT(drawn, 1200);
}

}  // namespace
}  // namespace Zest

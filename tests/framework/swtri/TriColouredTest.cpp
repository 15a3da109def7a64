// Opaque textures coloured by the tint and by vertex colours, on every target format, and the
// untextured vertex-colour fills.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/swtri/TriRasterizer.h"
#include "tests/framework/swtri/TriTestCanvas.h"

namespace Zest {
namespace {

// Checks single pixels drawn by the tinted textured fillers on all four target formats, and by the
// untextured vertex-colour fillers, against values worked out by hand. It then checks
// interpolation along a row, a negative interpolated alpha, and that tinting fillers leave their
// vertex records unchanged. A variant is chosen by adding an offset to a format's block start.
// ExpectPixels draws each case through TriTest::DrawUniformPixel and names the variant on failure.
// kNoTint is the default tint of a case.
constexpr TriColor kNoTint{255, 255, 255, 255};
// Block starts of the formats; offsets within a block: 16 + 4V + 2M + L textured, 4 + 2M
// untextured.
constexpr int kArgb = 0;
constexpr int kRgb = 32;
constexpr int k565 = 64;
constexpr int k555 = 96;
// No offset here sets the lowest variant bit, so every case uses the non-linear filler; k565 +
// kTM, for example, selects variant 82.
constexpr int kTM = 18;
constexpr int kTV = 20;
constexpr int kTVM = 22;
constexpr int kV = 4;
constexpr int kVM = 6;

// One pixel to draw and its expected value. The defaults (no tint, opaque white vertex colour, v
// of 1.5) let a case set only what it tests, and a v of 9.5 moves the sample outside the texture.
struct PixelCase {
    const char* name;
    int index;
    uint32_t texel;
    uint32_t dst;
    uint32_t expected;
    TriColor tint = kNoTint;
    uint32_t vertexColor = 0xFFFFFFFF;
    double v = 1.5;
};

// Draws every case with u fixed at 1.5 and carries on after a mismatch, so one run reports each
// failing case with its variant name and the pixel it got, in hex.
void ExpectPixels(const std::vector<PixelCase>& cases) {
    for (const PixelCase& c : cases) {
        const uint32_t got =
            TriTest::DrawUniformPixel(c.index, c.texel, c.dst, c.tint, c.vertexColor, 1.5, c.v);
        EXPECT_EQ(got, c.expected) << c.name << " (" << TriRasterizer::VariantName(c.index) << ")"
                                   << std::hex << " got 0x" << got;
    }
}

// Trace of 'tint alpha 240 blends': 255 x 240 / 256 = 239.06 truncates to alpha 239, and white
// scaled by a factor of 255 loses one step to 254. Then 254 x 239 / 256 = 237.1 over black stores
// 237, which is 0xED.
TEST(SwTriTinted, ThirtyTwoBitTargets) {
    ExpectPixels({
        {"tint alpha 241 overwrites", kArgb + kTM, 0xFFFFFFFF, 0x00000000, 0xFFFEFEFE,
         TriColor{241, 255, 255, 255}},
        {"tint alpha 240 blends", kArgb + kTM, 0xFFFFFFFF, 0xFF000000, 0xFFEDEDED,
         TriColor{240, 255, 255, 255}},
        {"texel alpha ignored", kArgb + kTM, 0x00FFFFFF, 0x12345678, 0xFF7F7F7F,
         TriColor{255, 128, 128, 128}},
        {"truncation", kArgb + kTM, 0xFFFFFFFF, 0, 0xFFFEFE00, TriColor{255, 255, 255, 0}},
        {"outside the texture", kArgb + kTM, 0xFFFFFFFF, 0x12345678, 0xFF000000,
         TriColor{241, 255, 255, 255}, 0xFFFFFFFF, 9.5},
        {"tint alpha 0 still rewrites", kArgb + kTM, 0xFFFFFFFF, 0xFFFFFFFF, 0xFEFEFEFE,
         TriColor{0, 255, 255, 255}},
        {"tint alpha 1 still rewrites", kArgb + kTM, 0xFFFFFFFF, 0xFFFFFFFF, 0xFEFEFEFE,
         TriColor{1, 255, 255, 255}},
        {"onto a transparent pixel", kArgb + kTM, 0xFFFF0000, 0x00000000, 0x7FFE0000,
         TriColor{129, 255, 255, 255}},
        {"onto an opaque pixel the alpha stays", kArgb + kTM, 0xFF102030, 0xFF405060, 0xFF263646,
         TriColor{128, 255, 255, 255}},
        {"RGB888 tint alpha 0", kRgb + kTM, 0xFFFFFFFF, 0x00FFFFFF, 0xFFFEFEFE,
         TriColor{0, 255, 255, 255}},
        {"RGB888 top byte not read", kRgb + kTM, 0xFFFFFFFF, 0x55000000, 0xFF7E7E7E,
         TriColor{128, 255, 255, 255}},
        {"vertex alpha 241 overwrites", kArgb + kTV, 0xFFFFFFFF, 0, 0xFFFEFEFE, kNoTint,
         0xF1FFFFFF},
        {"vertex alpha 240 blends", kArgb + kTV, 0xFFFFFFFF, 0xFF000000, 0xFFEDEDED, kNoTint,
         0xF0FFFFFF},
        {"RGB888 vertex alpha 240", kRgb + kTV, 0xFFFFFFFF, 0x00000000, 0xFFEDEDED, kNoTint,
         0xF0FFFFFF},
        // The tint enters twice: factors and alpha 63, colour 62, a' = 62.
        {"tint applied twice", kArgb + kTVM, 0xFFFFFFFF, 0xFF000000, 0xFF0F0F0F,
         TriColor{128, 128, 128, 128}},
        {"RGB888 tint applied twice", kRgb + kTVM, 0xFFFFFFFF, 0x00000000, 0xFF0F0F0F,
         TriColor{128, 128, 128, 128}},
        {"alpha factor 253 overwrites", kArgb + kTVM, 0xFFFFFFFF, 0, 0xFFFCFCFA,
         TriColor{255, 255, 255, 254}},
    });
}

// Sixteen-bit results are the 8-bit channels shifted down: 237 packs to 237 >> 3 = 29 for red and
// blue and 237 >> 2 = 59 for green in RGB565. Tint alpha 0 scales a white destination by 31/32,
// taking 31 to 30 and 63 to 61.
TEST(SwTriTinted, SixteenBitTargets) {
    ExpectPixels({
        {"tint alpha 240 blends", k565 + kTM, 0xFFFFFFFF, 0, 29 << 11 | 59 << 5 | 29,
         TriColor{240, 255, 255, 255}},
        {"tint alpha 241 overwrites", k565 + kTM, 0xFFFFFFFF, 0, 0xFFFF,
         TriColor{241, 255, 255, 255}},
        {"tint alpha 0 scales by 31/32", k565 + kTM, 0xFFFFFFFF, 0xFFFF, 30 << 11 | 61 << 5 | 30,
         TriColor{0, 255, 255, 255}},
        {"RGB555 tint alpha 0", k555 + kTM, 0xFFFFFFFF, 0x7FFF, 0x7BDE, TriColor{0, 255, 255, 255}},
        {"RGB555 clears bit 15 when blending", k555 + kTM, 0xFFFFFFFF, 0xFFFF, 0x7BDE,
         TriColor{0, 255, 255, 255}},
        {"RGB555 clears bit 15 when storing", k555 + kTM, 0x00000000, 0xFFFF, 0x0000,
         TriColor{255, 255, 255, 255}},
        // Factors of 255 take one step off: 0x80 becomes 0x7F, packed 0x7F >> 2 = 31.
        {"texel alpha 0 like 255", k565 + kTM, 0x00FF8040, 0, 0xFBE7, TriColor{254, 255, 255, 255}},
        {"texel alpha 255", k565 + kTM, 0xFFFF8040, 0, 0xFBE7, TriColor{254, 255, 255, 255}},
        {"vertex alpha 240 blends", k555 + kTV, 0xFFFFFFFF, 0, 29 << 10 | 29 << 5 | 29, kNoTint,
         0xF0FFFFFF},
        {"vertex alpha 0 scales", k565 + kTV, 0xFFFFFFFF, 0xFFFF, 30 << 11 | 61 << 5 | 30, kNoTint,
         0x00FFFFFF},
        {"tint applied twice", k565 + kTVM, 0xFFFFFFFF, 0, 1 << 11 | 3 << 5 | 1,
         TriColor{128, 128, 128, 128}},
        {"outside the texture draws black", k565 + kTM, 0xFFFFFFFF, 0x1234, 0,
         TriColor{241, 255, 255, 255}, 0xFFFFFFFF, 9.5},
    });
}

// Above 240 the vertex colour is stored as it is, from 9 to 240 it blends, and at 8 or less the
// pixel is left alone. For 'alpha 9 blends', 255 x 9 / 256 = 8.96 truncates to 8. For 'RGB555
// overwrite', 0xFF8040 packs to 31 << 10 | 16 << 5 | 8 = 0x7E08.
TEST(SwTriUntextured, AlphaThresholds) {
    ExpectPixels({
        {"alpha 255 overwrites", kArgb + kV, 0, 0x00000000, 0xFF123456, kNoTint, 0xFF123456},
        {"alpha 241 overwrites", kArgb + kV, 0, 0x00000000, 0xFF123456, kNoTint, 0xF1123456},
        {"alpha 240 blends", kArgb + kV, 0, 0xFF000000, 0xFFEFEFEF, kNoTint, 0xF0FFFFFF},
        {"alpha 9 blends", kArgb + kV, 0, 0xFF000000, 0xFF080808, kNoTint, 0x09FFFFFF},
        {"alpha 8 leaves the pixel", kArgb + kV, 0, 0x12345678, 0x12345678, kNoTint, 0x08FFFFFF},
        {"RGB888 half white", kRgb + kV, 0, 0x00000000, 0xFF7F7F7F, kNoTint, 0x80FFFFFF},
        {"RGB565 half white", k565 + kV, 0, 0, 15 << 11 | 31 << 5 | 15, kNoTint, 0x80FFFFFF},
        {"RGB555 half white", k555 + kV, 0, 0x8000, 15 << 10 | 15 << 5 | 15, kNoTint, 0x80FFFFFF},
        {"RGB555 overwrite", k555 + kV, 0, 0xFFFF, 0x7E08, kNoTint, 0xFFFF8040},
        // 255 x 241 / 256 = 240.06 overwrites with channels 254; 239.06 blends with 239.
        {"tint alpha 241", kArgb + kVM, 0, 0x00000000, 0xFFFEFEFE, TriColor{241, 255, 255, 255}},
        {"tint alpha 240", kArgb + kVM, 0, 0xFF000000, 0xFFEDEDED, TriColor{240, 255, 255, 255}},
        {"tint alpha 0", kArgb + kVM, 0, 0x12345678, 0x12345678, TriColor{0, 255, 255, 255}},
        {"RGB565 tint alpha 0", k565 + kVM, 0, 0x1234, 0x1234, TriColor{0, 255, 255, 255}},
    });
}

// Red rises from 0 at the two left vertices to 255 at the right one; every pixel takes the
// whole part of its interpolated red.
TEST(SwTriUntextured, ChannelsInterpolate) {
    // Only red differs between the vertex colours, so alpha stays 255 and green and blue stay 0
    // across the triangle.
    const TriScanVertex v[3] = {TriTest::ScanVertex(0, 0, 0, 0, 0xFF000000),
                                TriTest::ScanVertex(0, 8, 0, 0, 0xFF000000),
                                TriTest::ScanVertex(16, 4, 0, 0, 0xFFFF0000)};
    TriTest::Canvas canvas(16, 8);
    TriTest::DrawIndexed(kArgb + kV, v, canvas, TriTexture{});
    uint32_t previous = 0;
    // Row 4 runs through the right vertex. With alpha, green and blue fixed, comparing whole
    // pixels compares red alone, so EXPECT_GE checks that red never falls from left to right.
    for (int x = 0; x < 15; ++x) {
        const uint32_t pixel = canvas.At(x, 4);
        EXPECT_EQ(pixel & 0xFF00FFFF, 0xFF000000u) << x;
        EXPECT_NEAR((pixel >> 16) & 0xFF, 255.0 * x / 16, 1.0) << x;
        EXPECT_GE(pixel, previous);
        previous = pixel;
    }
}

// A slightly negative interpolated alpha (the fixed-point gradients near a vertex of alpha
// 0) leaves the pixel alone instead of reading as a huge unsigned alpha and overwriting it.
TEST(SwTriUntextured, NegativeInterpolatedAlphaDrawsNothing) {
    TriScanVertex v[3] = {TriTest::ScanVertex(0, 0), TriTest::ScanVertex(4, 0),
                          TriTest::ScanVertex(0, 4)};
    for (TriScanVertex& vertex : v) {
        vertex.a = -1;
        vertex.r = -1;
    }
    // One untextured vertex-colour variant per format.
    for (int index : {kArgb + kV, kRgb + kV, k565 + kV, k555 + kV}) {
        // Bytes per pixel follow the format, and 0x1234 fits a 16-bit pixel, so the same fill and
        // the same check serve all four formats.
        TriTest::Canvas canvas(4, 4, TriTest::PixelBytesOf(index));
        canvas.Fill(0x1234);
        TriTest::DrawIndexed(index, v, canvas, TriTexture{});
        EXPECT_EQ(canvas.At(1, 1), 0x1234u) << index;
    }
}

// Every filler that scales vertex colours by the tint does so on its own copies: drawing the
// same records twice gives the same pixels and leaves the records as they were, so every
// triangle of a fan sees the shared vertex scaled once.
TEST(SwTriTinted, VertexTintFillersLeaveTheirRecordsUnchanged) {
    const std::vector<uint32_t> texels(16, 0xFFFFFFFF);
    const TriTexture texture = TriTest::MakeTexture(texels, 4);
    for (int index = 0; index < TriRasterizer::kVariantCount; ++index) {
        // Bits 4 and 2 of the index are vertex colours and tint, as FillersMatchTheReference
        // decodes them. Only variants with both bits are tested, textured or not, on every format.
        if ((index & 6) != 6) {
            continue;
        }
        const TriScanVertex original[3] = {TriTest::ScanVertex(0, 0, 0, 0, 0xFFFFFFFF),
                                           TriTest::ScanVertex(4, 0, 4, 0, 0x80402010),
                                           TriTest::ScanVertex(0, 4, 0, 4, 0xC0FF00FF)};
        // The fillers receive v, while original keeps copies for the byte comparison below.
        TriScanVertex v[3] = {original[0], original[1], original[2]};
        TriTest::Canvas first(4, 4, TriTest::PixelBytesOf(index));
        TriTest::Canvas second(4, 4, TriTest::PixelBytesOf(index));
        // Both draws use the same records, so if the first draw had scaled them in place, the
        // second canvas would differ from the first.
        TriTest::DrawIndexed(index, v, first, texture, TriColor{200, 128, 128, 128});
        TriTest::DrawIndexed(index, v, second, texture, TriColor{200, 128, 128, 128});
        EXPECT_EQ(first.Bytes(), second.Bytes()) << TriRasterizer::VariantName(index);
        for (int i = 0; i < 3; ++i) {
            // memcmp compares every byte of the record, so a change to any field fails.
            EXPECT_EQ(std::memcmp(&v[i], &original[i], sizeof(TriScanVertex)), 0) << index;
        }
    }
}

}  // namespace
}  // namespace Zest

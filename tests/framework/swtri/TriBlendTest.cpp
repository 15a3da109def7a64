// The blended textured fillers on 32-bit targets (ARGB8888 with a live destination alpha,
// RGB888 without) and the two blend operations they end in.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/swtri/TriPixelFormats.h"
#include "framework/swtri/TriRasterizer.h"
#include "tests/framework/swtri/TriTestCanvas.h"

namespace Zest {
namespace {

// Table indices: 24 + 4V + 2M + L on ARGB8888, 32 more on RGB888.
constexpr int kTB = 24;
constexpr int kTBL = 25;
constexpr int kTBM = 26;
constexpr int kTBML = 27;
constexpr int kTBV = 28;
constexpr int kTBVL = 29;
constexpr int kTBVM = 30;
constexpr int kTBVML = 31;
constexpr int kRgb = 32;

constexpr TriColor kNoTint{255, 255, 255, 255};

// One pixel-level case: a uniform texture (every texel the same) sampled at (u, v) on a
// texture of 4x4, with tint and vertex colour, over a destination pixel.
struct PixelCase {
    const char* name;
    int index;
    uint32_t texel;
    uint32_t dst;
    uint32_t expected;
    TriColor tint = kNoTint;
    uint32_t vertexColor = 0xFFFFFFFF;
    double u = 1.5;  // a texel centre
    double v = 1.5;
};

uint32_t DrawPixel(const PixelCase& c) {
    return TriTest::DrawUniformPixel(c.index, c.texel, c.dst, c.tint, c.vertexColor, c.u, c.v);
}

void ExpectPixels(const std::vector<PixelCase>& cases) {
    for (const PixelCase& c : cases) {
        EXPECT_EQ(DrawPixel(c), c.expected)
            << c.name << " (index " << c.index << ")" << std::hex << " got 0x" << DrawPixel(c)
            << " want 0x" << c.expected;
    }
}

TEST(SwTriArgb8888, BlendOperationWorkedExamples) {
    struct Case {
        uint32_t alpha, src, dst, expected;
    };
    const Case cases[] = {
        {128, 0xFF0000, 0xFF0000FF, 0xFF7F007F},
        {128, 0xFF0000, 0x00000000, 0x7FFE0000},
        {128, 0xFF0000, 0x000000FF, 0x7FFE0000},
        {128, 0xFFFFFF, 0x80000000, 0xBFA9A9A9},
        {128, 0xFFFFFF, 0xFFFFFFFF, 0xFFFEFEFE},
        {9, 0xFFFFFF, 0xFF000000, 0xFF080808},
        {9, 0xFFFFFF, 0x00000000, 0x08E3E3E3},
        {239, 0xFFFFFF, 0xFF000000, 0xFFEEEEEE},
        // With alpha 0 the source adds nothing and the destination loses one step of alpha.
        {0, 0xFFFFFF, 0xFFFFFFFF, 0xFEFEFEFE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TriFormatArgb8888::BlendStraight(c.dst, c.src, c.alpha), c.expected)
            << c.alpha << std::hex << " " << c.src << " over " << c.dst;
        // The alpha byte of the source colour is ignored.
        EXPECT_EQ(TriFormatArgb8888::BlendStraight(c.dst, c.src | 0x5A000000, c.alpha), c.expected);
    }
}

// Alpha 0 over a fully transparent pixel makes the combined coverage 0, the divisor of the
// operation: the pixel is left as it is instead of dividing by zero.
TEST(SwTriArgb8888, ZeroAlphaOverTransparentPixelDoesNotDivideByZero) {
    EXPECT_EQ(TriFormatArgb8888::BlendStraight(0x00000000, 0xFFFFFF, 0), 0x00000000u);
    EXPECT_EQ(TriFormatArgb8888::BlendStraight(0x00123456, 0xFFFFFF, 0), 0x00123456u);
    EXPECT_EQ(TriFormatArgb8888::BlendPremultiplied(0x00ABCDEF, 0, 0), 0x00ABCDEFu);

    // Reached through the fillers whose skip test looks at the texel alpha before the tint
    // or vertex alpha scales it to 0.
    ExpectPixels({
        {"TBM, tint alpha 1", kTBM, 0xC8FFFFFF, 0x00000000, 0x00000000, {1, 255, 255, 255}},
        {"TBM, tint alpha 0", kTBM, 0xFFFFFFFF, 0x00123456, 0x00123456, {0, 255, 255, 255}},
        {"TBML, tint alpha 0", kTBML, 0xFFFFFFFF, 0x00000000, 0x00000000, {0, 255, 255, 255}},
        {"TBV, vertex alpha 0", kTBV, 0xFFFFFFFF, 0x00000000, 0x00000000, kNoTint, 0x00FFFFFF},
        {"TBVL, vertex alpha 0", kTBVL, 0xFFFFFFFF, 0x00000000, 0x00000000, kNoTint, 0x00FFFFFF},
        {"TBVM, tint alpha 1", kTBVM, 0xFFFFFFFF, 0x00000000, 0x00000000, {1, 255, 255, 255}},
        {"TBVML, vertex alpha 0",
         kTBVML,
         0xFFFFFFFF,
         0x00000000,
         0x00000000,
         {200, 255, 255, 255},
         0x00FFFFFF},
    });
}

// A premultiplied channel rounded up to the blend alpha over a transparent pixel would give
// the quotient 256; it saturates at 255 instead of wrapping to 0.
TEST(SwTriArgb8888, PremultipliedChannelEqualToAlphaSaturates) {
    EXPECT_EQ(TriFormatArgb8888::BlendPremultiplied(0x00000000, 0x010101, 1), 0x00FFFFFFu);
    // Filtered alpha 9 (texel alpha 10 at a centre) under tint alpha 37: colour 1 = x = 1.
    ExpectPixels({{"TBML", kTBML, 0x0AFFFFFF, 0x00000000, 0x00FFFFFF, {37, 255, 255, 255}}});
}

TEST(SwTriArgb8888, TexturedBlendThresholdsAndResults) {
    ExpectPixels({
        {"alpha 8 is skipped", kTB, 0x08FFFFFF, 0x12345678, 0x12345678},
        {"alpha 9 blends", kTB, 0x09FFFFFF, 0xFF000000, 0xFF080808},
        {"alpha 239 blends", kTB, 0xEFFFFFFF, 0xFF000000, 0xFFEEEEEE},
        {"alpha 240 overwrites", kTB, 0xF0123456, 0x00ABCDEF, 0xFF123456},
        {"alpha 255 overwrites", kTB, 0xFF123456, 0x80ABCDEF, 0xFF123456},
        {"red over opaque blue", kTB, 0x80FF0000, 0xFF0000FF, 0xFF7F007F},
        {"red over transparent", kTB, 0x80FF0000, 0x00000000, 0x7FFE0000},
        {"transparent blue does not show", kTB, 0x80FF0000, 0x000000FF, 0x7FFE0000},
        {"alpha grows", kTB, 0x80FFFFFF, 0x80000000, 0xBFA9A9A9},
        {"address outside the texture", kTB, 0xFFFFFFFF, 0x12345678, 0x12345678, kNoTint,
         0xFFFFFFFF, 1.5, 9.5},
    });
}

TEST(SwTriArgb8888, FilteredBlend) {
    ExpectPixels({
        {"opaque white at a centre", kTBL, 0xFFFFFFFF, 0x00000000, 0xFFFDFDFD},
        {"a quarter texel off", kTBL, 0xFFFFFFFF, 0x00000000, 0xFFFBFBFB, kNoTint, 0xFFFFFFFF, 1.75,
         1.75},
        {"half alpha over black", kTBL, 0x80FFFFFF, 0xFF000000, 0xFF7E7E7E},
        {"transparent neighbourhood", kTBL, 0x00FFFFFF, 0x12345678, 0x12345678},
        {"TBML at a centre under tint alpha 128",
         kTBML,
         0xFFFFFFFF,
         0xFF000000,
         0xFF7E7E7E,
         {128, 255, 255, 255}},
        {"TBVL with vertex alpha 128", kTBVL, 0xFFFFFFFF, 0xFF000000, 0xFF7E7E7E, kNoTint,
         0x80FFFFFF},
    });
}

TEST(SwTriArgb8888, TintedBlend) {
    ExpectPixels({
        {"x = 240 overwrites", kTBM, 0xFF808080, 0x00000000, 0xFF7F7F7F, {241, 255, 255, 255}},
        {"x = 239 blends", kTBM, 0xFF808080, 0xFF000000, 0xFF767676, {240, 255, 255, 255}},
        {"tint alpha 0 still rewrites",
         kTBM,
         0xFFFFFFFF,
         0xFFFFFFFF,
         0xFEFEFEFE,
         {0, 255, 255, 255}},
        {"grey tint", kTBM, 0xFFFFFFFF, 0x00000000, 0xFF7F7F7F, {255, 128, 128, 128}},
        {"half tint alpha", kTBM, 0xFFFFFFFF, 0xFF000000, 0xFF7E7E7E, {128, 255, 255, 255}},
        {"skip ignores the tint", kTBM, 0x08FFFFFF, 0x12345678, 0x12345678, {255, 255, 255, 255}},
    });
}

TEST(SwTriArgb8888, VertexColouredBlend) {
    ExpectPixels({
        {"vertex alpha 241 overwrites", kTBV, 0xFFFFFFFF, 0x00000000, 0xFFFEFEFE, kNoTint,
         0xF1FFFFFF},
        {"vertex alpha 240 blends", kTBV, 0xFFFFFFFF, 0xFF000000, 0xFFEDEDED, kNoTint, 0xF0FFFFFF},
        {"vertex grey", kTBV, 0xFFFFFFFF, 0xFF000000, 0xFF3F3F3F, kNoTint, 0x80808080},
        // The tint enters twice: scaled channels of 127.5 give factors of 63.
        {"tint applied twice", kTBVM, 0xFFFFFFFF, 0xFF000000, 0xFF0F0F0F, {128, 128, 128, 128}},
        {"tint alpha 255", kTBVM, 0xFFFFFFFF, 0xFF000000, 0xFFFCFCFA, {255, 255, 255, 254}},
    });
}

// Truncated gradients can step an interpolated vertex channel a little below 0 or past 255;
// the factor is kept within 0 to 255 instead of turning -1/65536 into 65535 and spilling into
// the neighbouring channels.
TEST(SwTriArgb8888, VertexChannelsOutsideTheirRangeAreClamped) {
    const std::vector<uint32_t> texels(16, 0xFFFFFFFF);
    const TriTexture texture = TriTest::MakeTexture(texels, 4);
    for (int index : {kTBV, kRgb + kTBV}) {
        TriScanVertex v[3] = {TriTest::ScanVertex(0, 0, 1, 1), TriTest::ScanVertex(4, 0, 1, 1),
                              TriTest::ScanVertex(0, 4, 1, 1)};
        for (TriScanVertex& vertex : v) {
            vertex.a = 255 << 16;
            vertex.r = -1;
            vertex.g = 300 << 16;
            vertex.b = 128 << 16;
        }
        TriTest::Canvas canvas(4, 4);
        canvas.Fill(0xFF000000);
        TriTest::DrawIndexed(index, v, canvas, texture);
        EXPECT_EQ(canvas.At(1, 1), 0xFF00FE7Fu) << index;
    }
}

// Every triangle of a fan gets the same records: the tint scaling of TBVM and TBVML works
// on the filler's own copies.
TEST(SwTriArgb8888, FillersLeaveTheirRecordsUnchanged) {
    const std::vector<uint32_t> texels(16, 0xFFFFFFFF);
    const TriTexture texture = TriTest::MakeTexture(texels, 4);
    for (int index : {kTBVM, kTBVML, kRgb + kTBVM, kRgb + kTBVML}) {
        const TriScanVertex original[3] = {TriTest::ScanVertex(0, 0, 0, 0, 0xFFFFFFFF),
                                           TriTest::ScanVertex(4, 0, 4, 0, 0x80402010),
                                           TriTest::ScanVertex(0, 4, 0, 4, 0xC0FF00FF)};
        TriScanVertex v[3] = {original[0], original[1], original[2]};
        TriTest::Canvas first(4, 4);
        TriTest::Canvas second(4, 4);
        TriTest::DrawIndexed(index, v, first, texture, TriColor{128, 128, 128, 128});
        TriTest::DrawIndexed(index, v, second, texture, TriColor{128, 128, 128, 128});
        EXPECT_EQ(first.Bytes(), second.Bytes());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(std::memcmp(&v[i], &original[i], sizeof(TriScanVertex)), 0) << index;
        }
    }
}

TEST(SwTriRgb888, BlendOperation) {
    // White over white loses two steps for every alpha: the weights add up to 255.
    for (uint32_t alpha = 1; alpha < 240; ++alpha) {
        ASSERT_EQ(TriFormatRgb888::BlendStraight(0xFFFFFFFF, 0xFFFFFF, alpha), 0xFFFDFDFDu)
            << alpha;
    }
    // Alpha 0 takes one step off every channel from 1 up.
    EXPECT_EQ(TriFormatRgb888::BlendStraight(0x00010203, 0xFFFFFF, 0), 0xFF000102u);
    EXPECT_EQ(TriFormatRgb888::BlendStraight(0x00FFFFFF, 0xFFFFFF, 0), 0xFFFEFEFEu);
    // The destination's top byte plays no part.
    EXPECT_EQ(TriFormatRgb888::BlendStraight(0x000000FF, 0xFF0000, 128), 0xFF7F007Eu);
    EXPECT_EQ(TriFormatRgb888::BlendStraight(0x120000FF, 0xFF0000, 128), 0xFF7F007Eu);
    // Premultiplied: the source is added as it is.
    EXPECT_EQ(TriFormatRgb888::BlendPremultiplied(0xFF000000, 0x7E7E7E, 127), 0xFF7E7E7Eu);
}

TEST(SwTriRgb888, TexturedBlend) {
    ExpectPixels({
        {"alpha 8 is skipped", kRgb + kTB, 0x08FFFFFF, 0x12345678, 0x12345678},
        {"alpha 9 over white", kRgb + kTB, 0x09FFFFFF, 0xFFFFFFFF, 0xFFFDFDFD},
        {"alpha 239 over white", kRgb + kTB, 0xEFFFFFFF, 0x00FFFFFF, 0xFFFDFDFD},
        {"alpha 240 overwrites", kRgb + kTB, 0xF0123456, 0x00ABCDEF, 0xFF123456},
        {"half white over black", kRgb + kTB, 0x80FFFFFF, 0x00000000, 0xFF7F7F7F},
        {"half black over white", kRgb + kTB, 0x80000000, 0x00FFFFFF, 0xFF7E7E7E},
        {"red over blue", kRgb + kTB, 0x80FF0000, 0x000000FF, 0xFF7F007E},
        {"top byte not read", kRgb + kTB, 0x80FF0000, 0x560000FF, 0xFF7F007E},
        {"address outside the texture", kRgb + kTB, 0xFFFFFFFF, 0x12345678, 0x12345678, kNoTint,
         0xFFFFFFFF, 1.5, 7.5},
        {"filtered opaque white", kRgb + kTBL, 0xFFFFFFFF, 0x00000000, 0xFFFDFDFD},
        {"filtered transparent", kRgb + kTBL, 0x00FFFFFF, 0x12345678, 0x12345678},
    });
}

TEST(SwTriRgb888, TintedAndVertexColouredBlend) {
    ExpectPixels({
        {"grey tint", kRgb + kTBM, 0xFFFFFFFF, 0x00000000, 0xFF7F7F7F, {255, 128, 128, 128}},
        {"texel alpha 240 blends under tint alpha 255",
         kRgb + kTBM,
         0xF0808080,
         0x00000000,
         0xFF767676,
         {255, 255, 255, 255}},
        {"texel alpha 241 overwrites",
         kRgb + kTBM,
         0xF1808080,
         0x00000000,
         0xFF7F7F7F,
         {255, 255, 255, 255}},
        {"half tint alpha over black",
         kRgb + kTBM,
         0xFFFFFFFF,
         0x00000000,
         0xFF7E7E7E,
         {128, 255, 255, 255}},
        {"half tint alpha over white",
         kRgb + kTBM,
         0xFFFFFFFF,
         0x00FFFFFF,
         0xFFFDFDFD,
         {128, 255, 255, 255}},
        {"tint alpha 0 rewrites",
         kRgb + kTBM,
         0x09FFFFFF,
         0x00FFFFFF,
         0xFFFEFEFE,
         {0, 255, 255, 255}},
        {"tint alpha 0, low channels",
         kRgb + kTBM,
         0x09FFFFFF,
         0x00010203,
         0xFF000102,
         {0, 255, 255, 255}},
        {"tint alpha 0, texel alpha 8",
         kRgb + kTBM,
         0x08FFFFFF,
         0x00010203,
         0x00010203,
         {0, 255, 255, 255}},
        {"vertex alpha 241 overwrites", kRgb + kTBV, 0xFFFFFFFF, 0x00000000, 0xFFFEFEFE, kNoTint,
         0xF1FFFFFF},
        {"vertex alpha 240 blends", kRgb + kTBV, 0xFFFFFFFF, 0x00000000, 0xFFEDEDED, kNoTint,
         0xF0FFFFFF},
        {"tint applied twice",
         kRgb + kTBVM,
         0xFFFFFFFF,
         0x00000000,
         0xFF0F0F0F,
         {128, 128, 128, 128}},
        {"tint alpha 255 overwrites",
         kRgb + kTBVM,
         0xFFFFFFFF,
         0x00000000,
         0xFFFCFCFA,
         {255, 255, 255, 254}},
        {"filtered, tint alpha 128",
         kRgb + kTBML,
         0xFFFFFFFF,
         0x00000000,
         0xFF7E7E7E,
         {128, 255, 255, 255}},
        {"filtered, vertex alpha 128", kRgb + kTBVL, 0xFFFFFFFF, 0x00000000, 0xFF7E7E7E, kNoTint,
         0x80FFFFFF},
    });
}

}  // namespace
}  // namespace Zest

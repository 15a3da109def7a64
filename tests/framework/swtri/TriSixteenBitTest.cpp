// Blending onto 16-bit targets: the RGB565 and RGB555 blend operations, checked field by field
// over every input, and the blended textured fillers that end in them.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/swtri/TriPixelFormats.h"
#include "tests/framework/swtri/TriTestCanvas.h"

namespace Zest {
namespace {

// Tests the RGB565 and RGB555 blend operations alone, on worked examples and exhaustively field by
// field, then drives whole fillers through DrawUniformPixel at a table index made of a format base
// plus an offset in its block. ExpectBothFormats runs each PixelCase once per format, picking that
// format's destination and expected pixel, so one case list covers both targets.
constexpr TriColor kNoTint{255, 255, 255, 255};
// Each format owns a 32-entry block of the filler table, so k565 + kTBM is index 90.
constexpr int k565 = 64;
constexpr int k555 = 96;
// Offsets within a format's block: 24 + 4V + 2M + L.
constexpr int kTB = 24;
constexpr int kTBL = 25;
constexpr int kTBM = 26;
constexpr int kTBVM = 30;

// Unpacked channel fields: red and blue hold 0 to 31, green 0 to 63 for RGB565 and 0 to 31 for
// RGB555.
struct Fields {
    uint32_t red, green, blue;
};

// No masking is done, so each field must already fit its width; {15, 31, 15} packs to 0x7BEF.
uint32_t Pack565(Fields f) {
    return f.red << 11 | f.green << 5 | f.blue;
}
// Red sits at bit 10, so bit 15 of the result is always clear.
uint32_t Pack555(Fields f) {
    return f.red << 10 | f.green << 5 | f.blue;
}

TEST(SwTriRgb565, BlendOperationWorkedExamples) {
    struct Case {
        uint32_t src, alpha;
        Fields dst, expected;
    };
    // Even alpha 0 changes the destination: the kept weight is 255 >> 3 = 31, and white's red
    // field 31 becomes 31 * 31 >> 5 = 30, green 63 becomes 61.
    const Case cases[] = {
        {0xFFFFFF, 9, {31, 63, 31}, {30, 61, 30}},   {0xFFFFFF, 239, {0, 0, 0}, {29, 59, 29}},
        {0xFFFFFF, 239, {31, 63, 31}, {30, 62, 30}}, {0xFFFFFF, 128, {0, 0, 0}, {15, 31, 15}},
        {0x000000, 128, {31, 63, 31}, {14, 29, 14}}, {0xFFFFFF, 0, {31, 63, 31}, {30, 61, 30}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TriFormatRgb565::BlendStraight(static_cast<uint16_t>(Pack565(c.dst)),
                                                 c.src | 0x5A000000, c.alpha),
                  Pack565(c.expected))
            << std::hex << c.src << " alpha " << std::dec << c.alpha;
    }
}

TEST(SwTriRgb555, BlendOperationWorkedExamples) {
    struct Case {
        uint32_t src, alpha, dst, expected;
    };
    // For alpha 100 the kept weight is 155 >> 3 = 19, so each field of 31 becomes 31 * 19 >> 5 =
    // 18, which packs to 0x4A52; a field of 1 fades to 0 even at alpha 0.
    const Case cases[] = {
        {0xFFFFFF, 9, 0x7FFF, Pack555({30, 30, 30})},
        {0xFFFFFF, 239, 0x0000, Pack555({29, 29, 29})},
        {0xFFFFFF, 239, 0x7FFF, Pack555({30, 30, 30})},
        {0xFFFFFF, 128, 0x0000, Pack555({15, 15, 15})},
        {0x000000, 128, 0x7FFF, Pack555({14, 14, 14})},
        // Bit 15 of the destination is dropped.
        {0x000000, 100, 0xFFFF, 0x4A52},
        {0xFFFFFF, 0, 0x0421, 0x0000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TriFormatRgb555::BlendStraight(static_cast<uint16_t>(c.dst), c.src, c.alpha),
                  c.expected)
            << std::hex << c.src << " over " << c.dst << " alpha " << std::dec << c.alpha;
    }
}

// A field of the result depends only on the alpha, its own source channel and its own
// destination field. Every combination of those three is checked against the field-by-field
// rule, with the other fields set to the same values, so any carry between fields shows.
template <class Format>
void ExpectNoCarry(bool wideGreen) {
    const uint32_t greenMax = wideGreen ? 63 : 31;
    const int redShift = wideGreen ? 11 : 10;
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        // The destination weight in 32nds, from 31 at alpha 0 down to 0 at alpha 248 and above.
        const uint32_t keep = (255 - alpha) >> 3;
        for (uint32_t channel = 0; channel < 256; ++channel) {
            const uint32_t rgb = channel << 16 | channel << 8 | channel;
            for (uint32_t d = 0; d <= greenMax; ++d) {
                // Red and blue are 5 bits wide, so they take the counter cut to 5 bits while green
                // takes all of it.
                const uint32_t d5 = d & 31;
                // Bit 15 of RGB555 is set, to show that it is ignored.
                const auto dst =
                    static_cast<uint16_t>(d5 << redShift | d << 5 | d5 | (wideGreen ? 0 : 0x8000));
                const auto check = [&](uint32_t pixel, uint32_t red, uint32_t green,
                                       uint32_t blue) {
                    const uint32_t expected = red << redShift | green << 5 | blue;
                    ASSERT_EQ(pixel, expected)
                        << "alpha " << alpha << " channel " << channel << " field " << d;
                };
                // The source's share is channel * alpha reduced from 8+8 bits to 5 bits; green
                // shifts one bit less in RGB565 for its sixth bit.
                const uint32_t red = (d5 * keep >> 5) + (channel * alpha >> 11);
                const uint32_t green = (d * keep >> 5) + (channel * alpha >> (wideGreen ? 10 : 11));
                // Red and blue start from the same destination value and source channel, so one
                // expected value serves both.
                check(Format::BlendStraight(dst, rgb, alpha), red, green, red);
                if (channel <= alpha) {
                    // The premultiplied form: channels already weighted, at most the alpha.
                    const uint32_t pRed = (d5 * keep >> 5) + (channel >> 3);
                    const uint32_t pGreen = (d * keep >> 5) + (channel >> (wideGreen ? 2 : 3));
                    check(Format::BlendPremultiplied(dst, rgb, alpha), pRed, pGreen, pRed);
                }
                // These bounds show the rule itself never exceeds a field, so a failing pixel
                // cannot be blamed on the expected value spilling into its neighbour.
                ASSERT_LE(red, 31u);
                ASSERT_LE(green, greenMax);
            }
        }
    }
}

TEST(SwTriRgb565, BlendNeverCarriesBetweenFields) {
    ExpectNoCarry<TriFormatRgb565>(true);
}

TEST(SwTriRgb555, BlendNeverCarriesBetweenFields) {
    ExpectNoCarry<TriFormatRgb555>(false);
}

// The defaults sample an untinted, opaque-white texel centre; a larger v, such as 9.5, addresses a
// row outside the 4x4 texture.
struct PixelCase {
    const char* name;
    int offset;  // within the format's block
    uint32_t texel;
    uint32_t dst565;
    uint32_t dst555;
    uint32_t expected565;
    uint32_t expected555;
    TriColor tint = kNoTint;
    uint32_t vertexColor = 0xFFFFFFFF;
    double v = 1.5;
};

void ExpectBothFormats(const std::vector<PixelCase>& cases) {
    for (const PixelCase& c : cases) {
        for (const bool wide : {true, false}) {
            const int index = (wide ? k565 : k555) + c.offset;
            const uint32_t dst = wide ? c.dst565 : c.dst555;
            // u is always 1.5; only v varies per case.
            const uint32_t got =
                TriTest::DrawUniformPixel(index, c.texel, dst, c.tint, c.vertexColor, 1.5, c.v);
            EXPECT_EQ(got, wide ? c.expected565 : c.expected555)
                << c.name << (wide ? " RGB565" : " RGB555") << std::hex << " got 0x" << got;
        }
    }
}

// An overwrite keeps each channel's top bits: 0xF0FF8040 gives 31, 32 and 8 in RGB565, that is
// 0xFC08.
TEST(SwTriSixteenBit, BlendedTexturedFillers) {
    ExpectBothFormats({
        {"alpha 8 is skipped", kTB, 0x08FFFFFF, 0x1234, 0x1234, 0x1234, 0x1234},
        {"alpha 240 overwrites", kTB, 0xF0FF8040, 0x1234, 0x1234, 0xFC08, 0x7E08},
        {"half white over black", kTB, 0x80FFFFFF, 0, 0, Pack565({15, 31, 15}),
         Pack555({15, 15, 15})},
        {"address outside the texture", kTB, 0xFFFFFFFF, 0x1234, 0x1234, 0x1234, 0x1234, kNoTint,
         0xFFFFFFFF, 9.5},
        {"tint alpha 0 still blends", kTBM, 0x09FFFFFF, 0xFFFF, 0x7FFF, Pack565({30, 61, 30}),
         Pack555({30, 30, 30}), TriColor{0, 255, 255, 255}},
        {"tint alpha 0 on fields of 1", kTBM, 0x09FFFFFF, 0x0821, 0x0421, 0, 0,
         TriColor{0, 255, 255, 255}},
        {"tint alpha 255, texel alpha 240 blends", kTBM, 0xF0FFFFFF, 0, 0, Pack565({29, 59, 29}),
         Pack555({29, 29, 29})},
        {"tint alpha 255, texel alpha 241 overwrites", kTBM, 0xF1FFFFFF, 0, 0, 0xFFFF, 0x7FFF},
        // The tint enters twice: x = 62, colour 62.
        {"tint applied twice", kTBVM, 0xFFFFFFFF, 0, 0, Pack565({1, 3, 1}), Pack555({1, 1, 1}),
         TriColor{128, 128, 128, 128}},
        {"filtered opaque white overwrites", kTBL, 0xFFFFFFFF, 0, 0, 0xFFFF, 0x7FFF},
        {"filtered half white", kTBL, 0x80FFFFFF, 0, 0, Pack565({15, 31, 15}),
         Pack555({15, 15, 15})},
    });
}

// A written RGB555 pixel has bit 15 clear, overwritten or blended.
TEST(SwTriRgb555, WritesClearBitFifteen) {
    for (const uint32_t texel : {0xFFFFFFFFu, 0x80FFFFFFu, 0x80000000u}) {
        // A touched guard band makes DrawUniformPixel return 0xDEADBEEF, whose bit 15 is set, so
        // such a write fails this check too.
        const uint32_t got = TriTest::DrawUniformPixel(k555 + kTB, texel, 0xFFFF, kNoTint, 0);
        EXPECT_EQ(got & 0x8000, 0u) << std::hex << texel;
    }
}

}  // namespace
}  // namespace Zest

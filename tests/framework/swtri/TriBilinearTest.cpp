// The bilinear texel filter: floor, fractions, the four texels with their unclamped
// addressing, the alpha-weighted result, and the unblended filtered fillers.

#include <gtest/gtest.h>

#include <vector>

#include "framework/swtri/TriRasterizer.h"
#include "framework/swtri/TriSamplers.h"
#include "tests/framework/swtri/TriTestCanvas.h"

namespace Zest {
namespace {

uint32_t Fetch(const std::vector<uint32_t>& texels, int width, double u, double v) {
    return TriBilinearSampler::Fetch(TriTest::MakeTexture(texels, width),
                                     static_cast<int32_t>(u * 65536),
                                     static_cast<int32_t>(v * 65536));
}

TEST(SwTriBilinear, FloorFixedRoundsTowardMinusInfinity) {
    const int32_t cases[][2] = {
        {0x18000, 0x10000},       {0, 0},
        {-0x8000, -0x10000},      {-0x10000, -0x10000},
        {0x7FFFFFFF, 0x7FFF0000}, {-0x7FFFFFFF - 1, -0x7FFFFFFF - 1},
        {-1, -0x10000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TriRasterizer::FloorFixed(c[0]), c[1]) << c[0];
    }
}

// The filtered alpha and premultiplied colour for samples inside a texture.
TEST(SwTriBilinear, WeightsOfInteriorSamples) {
    struct Case {
        const char* name;
        uint32_t texel;
        double u, v;
        uint32_t expected;
    };
    const Case cases[] = {
        // On a texel centre only that texel counts, with weight 0xFFFE: alpha 254.
        {"centre, white", 0xFFFFFFFF, 1.5, 1.5, 0xFEFDFDFD},
        {"centre, mid grey", 0xFF808080, 1.5, 1.5, 0xFE7F7F7F},
        {"centre, half alpha", 0x80FFFFFF, 1.5, 1.5, 0x7F7E7E7E},
        // Midway between four texels: weights 0x3FFF, 0x3FFF, 0x3FFF, 0x4001, 63 each.
        {"midway, white", 0xFFFFFFFF, 2.0, 2.0, 0xFCFBFBFB},
        {"quarter off centre, white", 0xFFFFFFFF, 1.75, 1.75, 0xFCFBFBFB},
        {"transparent", 0x00FFFFFF, 2.0, 2.0, 0x00000000},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> texels(16, c.texel);
        EXPECT_EQ(Fetch(texels, 4, c.u, c.v), c.expected) << c.name;
    }
}

// Opaque texels always give a filtered alpha between 251 and 254.
TEST(SwTriBilinear, OpaqueRegionsKeepAlphaBetween251And254) {
    const std::vector<uint32_t> texels(64, 0xFFFFFFFF);
    for (int32_t u = 0x10000; u < 0x30000; u += 0x0731) {
        for (int32_t v = 0x10000; v < 0x30000; v += 0x0977) {
            const uint32_t alpha =
                TriBilinearSampler::Fetch(TriTest::MakeTexture(texels, 8), u, v) >> 24;
            EXPECT_GE(alpha, 251u);
            EXPECT_LE(alpha, 254u);
        }
    }
}

// The four texels are i, i + 1, i + width and i + width + 1 of the flat texel array, with
// no clamping to a row: at the edges they come from the neighbouring rows, or read as 0
// outside the array. One white texel in an otherwise transparent 2x2 texture shows which
// texel a sample reads and with what weight.
TEST(SwTriBilinear, EdgesAddressTheFlatArrayWithoutClamping) {
    struct Case {
        const char* name;
        int whiteIndex;
        double u, v;
        uint32_t alpha;
    };
    const Case cases[] = {
        // Right edge, iu = width - 1: the right neighbour is the first texel of the next row.
        {"right edge, T10 is the next row's first texel", 2, 2.0, 0.5, 127},
        {"right edge, the texel below T10 has no weight", 3, 2.0, 0.5, 0},
        // Left edge, iu = -1: T00 is the last texel of the row above, T01 of its own row.
        {"left edge, T00 is the row above's last texel", 1, 0.25, 1.5, 63},
        {"left edge, T10", 2, 0.25, 1.5, 191},
        {"left edge first row, T01 is row 0's last texel", 1, 0.25, 1.0, 31},
        {"left edge first row, T00 has index -1", 3, 0.25, 0.5, 0},
        // Top edge, iv = -1: T10 in the last column has index 0.
        {"top edge, T10 in the last column is texel 0", 0, 2.0, 0.25, 31},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> texels(4, 0x00000000);
        texels[c.whiteIndex] = 0xFFFFFFFF;
        EXPECT_EQ(Fetch(texels, 2, c.u, c.v) >> 24, c.alpha) << c.name;
    }
}

TEST(SwTriBilinear, SamplesBeyondTheLastTexelsReadZero) {
    const std::vector<uint32_t> white(4, 0xFFFFFFFF);
    struct Case {
        const char* name;
        double u, v;
        uint32_t alpha;
    };
    const Case cases[] = {
        // Only T00 (weight 0x7FFE) is inside; T10, T01 and T11 lie past the texel count.
        {"right edge of the last row", 2.0, 1.5, 127},
        // T01 and T11 lie past the count; T10 (weight 0) is inside.
        {"bottom edge", 0.5, 2.0, 127},
        // A lone texel at its centre: the three neighbours are out of range.
        {"far outside", 10.0, 10.0, 0},
        {"far before", -10.0, -10.0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fetch(white, 2, c.u, c.v) >> 24, c.alpha) << c.name;
    }
    const std::vector<uint32_t> single = {0xFFFFFFFF};
    EXPECT_EQ(Fetch(single, 1, 0.5, 0.5), 0xFEFDFDFDu);
}

// Unblended filtered fillers (never selected by the driver, but in the table) store the
// premultiplied colour opaque, whatever the filtered alpha.
TEST(SwTriBilinear, UnblendedFillersStoreThePremultipliedColour) {
    struct Case {
        int index, pixelBytes;
        uint32_t texel, expected;
    };
    const Case cases[] = {
        {17, 4, 0xFFFFFFFF, 0xFFFDFDFD}, {49, 4, 0xFFFFFFFF, 0xFFFDFDFD},
        {17, 4, 0x00FFFFFF, 0xFF000000}, {81, 2, 0xFFFFFFFF, 0xFFFF},
        {113, 2, 0xFFFFFFFF, 0x7FFF},    {113, 2, 0x00FFFFFF, 0x0000},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> texels(16, c.texel);
        TriTest::Canvas canvas(2, 2, c.pixelBytes);
        canvas.Fill(0x5555);
        TriTest::FillIndexed(c.index, canvas, TriTest::MakeTexture(texels, 4), 1.5, 1.5);
        EXPECT_EQ(canvas.At(1, 1), c.expected) << c.index << std::hex << " " << c.texel;
    }
}

}  // namespace
}  // namespace Zest

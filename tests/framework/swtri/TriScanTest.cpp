// The shared walk: vertex order, rows and spans (fill rule), interpolation, texel addressing,
// the opaque stores of the textured fillers and the clip rectangle that bounds every write.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "framework/swtri/TriRasterizer.h"
#include "tests/framework/swtri/TriTestCanvas.h"

namespace Zest {
namespace {

using TriTest::Canvas;
using TriTest::ScanVertex;

constexpr int kArgbT = 16;
constexpr int kRgbT = 48;
constexpr int kRgb565T = 80;
constexpr int kRgb555T = 112;
constexpr int kArgbTB = 24;
constexpr uint32_t kUntouched = 0x12345678;

// A 4x4 texture whose texel (column, row) is 0x00AB0000 | column << 8 | row, alpha 0: the
// opaque fillers ignore the alpha.
std::vector<uint32_t> CoordinateTexels() {
    std::vector<uint32_t> texels;
    for (uint32_t row = 0; row < 4; ++row) {
        for (uint32_t column = 0; column < 4; ++column) {
            texels.push_back(0x00AB0000u | column << 8 | row);
        }
    }
    return texels;
}

struct ExpectedPixel {
    int x, y, column, row;
};

struct WorkedExample {
    const char* name;
    TriScanVertex vertices[3];
    std::vector<ExpectedPixel> pixels;
};

TEST(SwTriScan, WorkedExamplesFillExactlyTheirPixels) {
    const WorkedExample examples[] = {
        {"long edge left",
         {ScanVertex(1, 1, 0, 0), ScanVertex(5, 3, 4, 2), ScanVertex(1, 5, 0, 4)},
         {{1, 2, 0, 1},
          {2, 2, 1, 1},
          {1, 3, 0, 2},
          {2, 3, 1, 2},
          {3, 3, 2, 2},
          {4, 3, 3, 2},
          {1, 4, 0, 3},
          {2, 4, 1, 3}}},
        {"long edge right",
         {ScanVertex(5, 1, 4, 0), ScanVertex(1, 3, 0, 2), ScanVertex(5, 5, 4, 4)},
         {{3, 2, 2, 1},
          {4, 2, 3, 1},
          {1, 3, 0, 2},
          {2, 3, 1, 2},
          {3, 3, 2, 2},
          {4, 3, 3, 2},
          {3, 4, 2, 3},
          {4, 4, 3, 3}}},
    };
    const std::vector<uint32_t> texels = CoordinateTexels();
    const TriTexture texture = TriTest::MakeTexture(texels, 4);
    for (const WorkedExample& example : examples) {
        SCOPED_TRACE(example.name);
        Canvas canvas(8, 8);
        canvas.Fill(kUntouched);
        TriTest::DrawIndexed(kArgbT, example.vertices, canvas, texture);
        std::vector<uint32_t> expected(64, kUntouched);
        for (const ExpectedPixel& p : example.pixels) {
            expected[p.y * 8 + p.x] = 0xFFAB0000u | p.column << 8 | p.row;
        }
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(canvas.At(x, y), expected[y * 8 + x]) << "pixel " << x << "," << y;
            }
        }
        EXPECT_TRUE(canvas.GuardIntact());
    }
}

// The rows a triangle touches: the first whole row at or below the top vertex up to, not
// including, the first whole row at or below the bottom vertex.
TEST(SwTriScan, RowsFollowTheTopAndBottomVertices) {
    struct Case {
        int32_t topY, bottomY;
        int firstRow, lastRow;
    };
    const Case cases[] = {
        {0x4FFFF, 0x80000, 5, 7},
        {0x50000, 0x80000, 5, 7},
        {0x50001, 0x80000, 6, 7},
        {0x50001, 0x80001, 6, 8},
    };
    const std::vector<uint32_t> texels = {0xFF000000};
    const TriTexture texture = TriTest::MakeTexture(texels, 1);
    for (const Case& c : cases) {
        // Flat top: the upper half is empty and the lower half does all the rows.
        TriScanVertex v[3] = {ScanVertex(0, 0), ScanVertex(20, 0), ScanVertex(0, 0)};
        v[0].y = v[1].y = c.topY;
        v[2].y = c.bottomY;
        Canvas canvas(24, 12);
        canvas.Fill(kUntouched);
        TriTest::DrawIndexed(kArgbT, v, canvas, texture);
        int first = -1;
        int last = -1;
        for (int y = 0; y < 12; ++y) {
            if (canvas.At(0, y) != kUntouched) {
                first = first < 0 ? y : first;
                last = y;
            }
        }
        EXPECT_EQ(first, c.firstRow) << std::hex << c.topY;
        EXPECT_EQ(last, c.lastRow) << std::hex << c.bottomY;
    }
}

// At the middle vertex's row the span runs from the vertical long edge to the middle vertex
// itself: [left, right) rounded up at both ends.
TEST(SwTriScan, SpansIncludeTheLeftEndAndExcludeTheRightEnd) {
    struct Case {
        int32_t left, right;
        int firstColumn, columnCount;
    };
    const Case cases[] = {
        {0x30000, 0x50000, 3, 2},
        {0x30001, 0x30FFF, 0, 0},
        {0x2FFFF, 0x50001, 3, 3},
    };
    const std::vector<uint32_t> texels = {0xFF000000};
    const TriTexture texture = TriTest::MakeTexture(texels, 1);
    for (const Case& c : cases) {
        TriScanVertex v[3];
        v[0].x = c.left;
        v[0].y = 0;
        v[1].x = c.right;
        v[1].y = 2 << 16;
        v[2].x = c.left;
        v[2].y = 4 << 16;
        Canvas canvas(8, 5);
        canvas.Fill(kUntouched);
        TriTest::DrawIndexed(kArgbT, v, canvas, texture);
        for (int x = 0; x < 8; ++x) {
            const bool inSpan = x >= c.firstColumn && x < c.firstColumn + c.columnCount;
            EXPECT_EQ(canvas.At(x, 2) != kUntouched, inSpan) << std::hex << c.left << " " << x;
        }
    }
}

TEST(SwTriScan, DegenerateTrianglesDrawNothing) {
    const TriScanVertex cases[][3] = {
        {ScanVertex(0, 0), ScanVertex(2, 2), ScanVertex(4, 4)},        // on one line
        {ScanVertex(0, 1.2), ScanVertex(6, 1.5), ScanVertex(3, 1.9)},  // between two rows
        {ScanVertex(1, 1), ScanVertex(1, 5), ScanVertex(1, 3)},        // vertical line
    };
    const std::vector<uint32_t> texels = {0xFF000000};
    const TriTexture texture = TriTest::MakeTexture(texels, 1);
    for (const auto& v : cases) {
        Canvas canvas(8, 8);
        canvas.Fill(kUntouched);
        TriTest::DrawIndexed(kArgbT, v, canvas, texture);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(canvas.At(x, y), kUntouched);
            }
        }
    }
}

// Every pixel of every span takes the texel as an opaque colour, packed for the format by
// keeping the top bits of each channel.
TEST(SwTriScan, OpaqueStorePacksTheTexel) {
    struct Case {
        int index, pixelBytes;
        uint32_t texel, expected;
    };
    const Case cases[] = {
        {kArgbT, 4, 0x80FF8040, 0xFFFF8040}, {kRgbT, 4, 0x80FF8040, 0xFFFF8040},
        {kRgb565T, 2, 0x80FF8040, 0xFC08},   {kRgb555T, 2, 0x80FF8040, 0x7E08},
        {kArgbT, 4, 0x00000000, 0xFF000000}, {kRgb565T, 2, 0xFFFFFFFF, 0xFFFF},
        {kRgb555T, 2, 0xFFFFFFFF, 0x7FFF},   {kRgb565T, 2, 0x00070307, 0x0000},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> texels = {c.texel};
        Canvas canvas(3, 2, c.pixelBytes);
        TriTest::FillIndexed(c.index, canvas, TriTest::MakeTexture(texels, 1), 0, 0);
        EXPECT_EQ(canvas.At(1, 1), c.expected) << c.index << " " << std::hex << c.texel;
        EXPECT_TRUE(canvas.GuardIntact());
    }
}

// u = -1/65536 is column 65535, far outside a small texture: the texel reads as 0.
TEST(SwTriScan, TexelAddressOutOfRangeReadsZero) {
    const std::vector<uint32_t> texels = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};
    const TriTexture texture = TriTest::MakeTexture(texels, 4);
    Canvas argb(2, 2);
    TriTest::FillIndexed(kArgbT, argb, texture, -1.0 / 65536, 0);
    EXPECT_EQ(argb.At(0, 0), 0xFF000000u);
    Canvas rgb565(2, 2, 2);
    rgb565.Fill(0x1234);
    TriTest::FillIndexed(kRgb565T, rgb565, texture, -1.0 / 65536, 0);
    EXPECT_EQ(rgb565.At(0, 0), 0u);
    // Row 1 of a one-row texture is out of range as well; column 3 of row 0 is not.
    TriTest::FillIndexed(kArgbT, argb, texture, 3.5, 1.0);
    EXPECT_EQ(argb.At(0, 0), 0xFF000000u);
    TriTest::FillIndexed(kArgbT, argb, texture, 3.5, 0.99);
    EXPECT_EQ(argb.At(0, 0), 0xFFAABBCCu);
}

// A byte pitch that is not a whole number of pixels is rounded down: 802 bytes puts 32-bit
// rows 200 pixels apart.
TEST(SwTriScan, PitchIsRoundedDownToWholePixels) {
    std::vector<uint32_t> buffer(200 * 3 + 8, kUntouched);
    const std::vector<uint32_t> texels = {0xFF00FF00};
    const TriTexture texture = TriTest::MakeTexture(texels, 1);
    const TriScanVertex v[3] = {ScanVertex(0, 0), ScanVertex(2, 0), ScanVertex(0, 2)};
    TriRasterizer::Variant(kArgbT)(v, buffer.data(), 802, texture, TriColor{}, Rect(0, 0, 4, 3));
    EXPECT_EQ(buffer[0], 0xFF00FF00u);
    EXPECT_EQ(buffer[1], 0xFF00FF00u);
    EXPECT_EQ(buffer[200], 0xFF00FF00u);
    EXPECT_EQ(buffer[201], kUntouched);
}

// Interpolated texel coordinates: u rises by one texel per pixel across a wide triangle.
TEST(SwTriScan, TexelCoordinatesStepAcrossTheSpan) {
    std::vector<uint32_t> texels(16);
    for (uint32_t i = 0; i < 16; ++i) {
        texels[i] = 0xFF000000u | i;
    }
    const TriTexture texture = TriTest::MakeTexture(texels, 16);
    const TriScanVertex v[3] = {ScanVertex(0, 0, 0, 0), ScanVertex(16, 0, 16, 0),
                                ScanVertex(0, 1, 0, 0)};
    Canvas canvas(16, 1);
    TriTest::DrawIndexed(kArgbT, v, canvas, texture);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(canvas.At(x, 0), 0xFF000000u | x);
    }
}

// Two triangles that share an edge write each pixel once: a half-transparent texel blended
// twice would come out brighter than blended once.
TEST(SwTriScan, SharedEdgesAreWrittenOnce) {
    const std::vector<uint32_t> texels = {0x80FFFFFF};
    const TriTexture texture = TriTest::MakeTexture(texels, 1);
    const uint32_t once = 0xFF7F7F7F;  // 0x80FFFFFF over opaque black
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-2.0, 26.0);
    for (int round = 0; round < 200; ++round) {
        Canvas canvas(24, 24);
        canvas.Fill(0xFF000000);
        double points[4][2];
        for (auto& point : points) {
            point[0] = coordinate(random);
            point[1] = coordinate(random);
        }
        // Any four points give two triangles that share the edge 0-2 without overlapping,
        // as long as 1 and 3 lie on opposite sides of it.
        const double side1 = (points[2][0] - points[0][0]) * (points[1][1] - points[0][1]) -
                             (points[2][1] - points[0][1]) * (points[1][0] - points[0][0]);
        const double side3 = (points[2][0] - points[0][0]) * (points[3][1] - points[0][1]) -
                             (points[2][1] - points[0][1]) * (points[3][0] - points[0][0]);
        if (side1 * side3 >= 0) {
            continue;
        }
        const auto vertex = [&](int i) { return ScanVertex(points[i][0], points[i][1]); };
        const TriScanVertex first[3] = {vertex(0), vertex(1), vertex(2)};
        const TriScanVertex second[3] = {vertex(2), vertex(3), vertex(0)};
        TriTest::DrawIndexed(kArgbTB, first, canvas, texture);
        TriTest::DrawIndexed(kArgbTB, second, canvas, texture);
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                const uint32_t pixel = canvas.At(x, y);
                ASSERT_TRUE(pixel == 0xFF000000u || pixel == once)
                    << "round " << round << " pixel " << x << "," << y << std::hex << " " << pixel;
            }
        }
        ASSERT_TRUE(canvas.GuardIntact());
    }
}

// A triangle whose vertices reach beyond the destination is cut to the clip rectangle; the
// guard band around the destination is never written, in any format.
TEST(SwTriScan, GuardBandIsNeverWritten) {
    const std::vector<uint32_t> texels = {0xFFFFFFFF, 0x80FFFFFF, 0x00FFFFFF, 0xC0FFFFFF};
    const TriTexture texture = TriTest::MakeTexture(texels, 2);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-40.0, 60.0);
    const int indices[] = {16, 17, 24, 25, 31, 48, 57, 63, 80, 81, 112, 113};
    for (int round = 0; round < 300; ++round) {
        const int index = indices[round % std::size(indices)];
        Canvas canvas(16, 12, index >= 64 ? 2 : 4);
        TriScanVertex v[3];
        for (TriScanVertex& vertex : v) {
            vertex = ScanVertex(coordinate(random), coordinate(random), coordinate(random),
                                coordinate(random), 0xFFFFFFFF);
        }
        TriTest::DrawIndexed(index, v, canvas, texture, TriColor{200, 100, 150, 250});
        ASSERT_TRUE(canvas.GuardIntact()) << "round " << round;
    }
}

// An edge that moves 32768 pixels or more per row has a slope that does not fit in 16.16; its
// wrapped slope ends the one span it bounds beyond the triangle. That span is still cut at
// the clip rectangle.
TEST(SwTriScan, OverflowingSlopeStaysInsideTheClipRectangle) {
    // The short edge M-B is 4/65536 of a row tall and 3 pixels wide, and row 5 lies 3/65536
    // below M: the true edge crosses row 5 at x = 7.75, the wrapped slope puts it at 10.75.
    TriScanVertex v[3] = {ScanVertex(2, 2), ScanVertex(10, 0), ScanVertex(7, 0)};
    v[1].y = (5 << 16) - 3;
    v[2].y = (5 << 16) + 1;
    const std::vector<uint32_t> texels = {0xFF00FF00};
    const TriTexture texture = TriTest::MakeTexture(texels, 1);

    Canvas wide(16, 8);
    wide.Fill(kUntouched);
    TriTest::DrawIndexed(kArgbT, v, wide, texture);
    EXPECT_NE(wide.At(10, 5), kUntouched) << "the case no longer overshoots";

    Canvas canvas(16, 8);
    canvas.Fill(kUntouched);
    const Rect clip(0, 0, 9, 8);
    TriTest::DrawIndexed(kArgbT, v, canvas, texture, TriColor{}, &clip);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (!clip.Contains(x, y)) {
                EXPECT_EQ(canvas.At(x, y), kUntouched) << x << "," << y;
            } else {
                EXPECT_EQ(canvas.At(x, y), wide.At(x, y)) << x << "," << y;
            }
        }
    }
}

// Vertices far outside a small clip rectangle: rows and columns before the clip are stepped
// over, and what is drawn inside matches the same triangle drawn without a clip.
TEST(SwTriScan, ClipRectangleOnlyRemovesPixels) {
    std::vector<uint32_t> texels(64);
    for (uint32_t i = 0; i < 64; ++i) {
        texels[i] = 0xFF000000u | i * 0x030507u;
    }
    const TriTexture texture = TriTest::MakeTexture(texels, 8);
    const TriScanVertex v[3] = {ScanVertex(-3.3, -2.7, 0, 0), ScanVertex(30.1, 4.2, 8, 1),
                                ScanVertex(5.5, 27.9, 2, 8)};
    Canvas full(24, 24);
    TriTest::DrawIndexed(kArgbT, v, full, texture);
    const Rect clip(5, 6, 7, 9);
    Canvas clipped(24, 24);
    TriTest::DrawIndexed(kArgbT, v, clipped, texture, TriColor{}, &clip);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            EXPECT_EQ(clipped.At(x, y), clip.Contains(x, y) ? full.At(x, y) : 0u);
        }
    }
}

}  // namespace
}  // namespace Zest

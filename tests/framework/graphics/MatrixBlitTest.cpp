// Matrix blits of a memory image into another, end to end: Graphics::DrawImageMatrix through
// MemoryImage::BltMatrix and the software triangle rasterizer to the destination's pixels.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/app/Matrix3.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

namespace Zest {
namespace {

constexpr int kSource = 4;
constexpr int kTarget = 14;
constexpr uint32_t kBackground = 0xFF000000;

// An opaque source whose every texel differs.
uint32_t SourceTexel(int column, int row) {
    return 0xFF000000u | static_cast<uint32_t>(column * 60 + 10) << 16 |
           static_cast<uint32_t>(row * 60 + 10) << 8 | 0x55u;
}

struct Case {
    const char* name;
    Matrix3 matrix;
    float x;
    float y;
    // The source texel each destination pixel shows, or false where the blit does not reach.
    std::function<bool(int x, int y, int& column, int& row)> expected;
};

Matrix3 MakeMatrix(float m0, float m1, float m3, float m4) {
    Matrix3 matrix;
    matrix.m[0] = m0;
    matrix.m[1] = m1;
    matrix.m[3] = m3;
    matrix.m[4] = m4;
    return matrix;
}

void ExpectBlit(const Case& c) {
    std::vector<uint32_t> texels;
    for (int row = 0; row < kSource; ++row) {
        for (int column = 0; column < kSource; ++column) {
            texels.push_back(SourceTexel(column, row));
        }
    }
    MemoryImage source;
    source.SetBits(texels.data(), kSource, kSource, true);
    MemoryImage target;
    const std::vector<uint32_t> background(kTarget * kTarget, kBackground);
    target.SetBits(background.data(), kTarget, kTarget, true);

    Graphics graphics(&target);
    graphics.DrawImageMatrix(&source, c.matrix, Rect(0, 0, kSource, kSource), c.x, c.y);

    const uint32_t* pixels = target.GetArgbBits();
    int drawn = 0;
    for (int y = 0; y < kTarget; ++y) {
        for (int x = 0; x < kTarget; ++x) {
            int column = 0;
            int row = 0;
            const uint32_t want =
                c.expected(x, y, column, row) ? SourceTexel(column, row) : kBackground;
            drawn += want != kBackground;
            ASSERT_EQ(pixels[y * kTarget + x], want)
                << c.name << " at (" << x << ", " << y << ")" << std::hex << " got 0x"
                << pixels[y * kTarget + x];
        }
    }
    EXPECT_GT(drawn, 0) << c.name;
}

TEST(BlitMatrix, IdentityCopiesThePixels) {
    ExpectBlit({"identity", Matrix3(), 2, 3, [](int x, int y, int& column, int& row) {
                    column = x - 2;
                    row = y - 3;
                    return column >= 0 && column < kSource && row >= 0 && row < kSource;
                }});
}

// (px, py) becomes (-py, px): the source's top edge runs down the destination's column 5.
TEST(BlitMatrix, QuarterTurn) {
    ExpectBlit(
        {"quarter turn", MakeMatrix(0, -1, 1, 0), 6, 1, [](int x, int y, int& column, int& row) {
             column = y - 1;
             row = 5 - x;
             return column >= 0 && column < kSource && row >= 0 && row < kSource;
         }});
}

// Twice as wide and three times as tall: each texel covers 2 x 3 pixels.
TEST(BlitMatrix, Scale) {
    ExpectBlit({"scale", MakeMatrix(2, 0, 0, 3), 1, 0, [](int x, int y, int& column, int& row) {
                    if (x < 1 || x >= 1 + 2 * kSource || y >= 3 * kSource) {
                        return false;
                    }
                    column = (x - 1) / 2;
                    row = y / 3;
                    return true;
                }});
}

// Scaled past the target on every side: the target's last column and row are drawn too.
TEST(BlitMatrix, ScaledPastTheTargetReachesItsLastColumnAndRow) {
    ExpectBlit(
        {"past the edges", MakeMatrix(4, 0, 0, 4), -1, -1, [](int x, int y, int& column, int& row) {
             column = (x + 1) / 4;
             row = (y + 1) / 4;
             return true;
         }});
}

}  // namespace
}  // namespace Zest

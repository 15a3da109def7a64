// The painter: exact coverage of known shapes, antialiased edges, holes, strokes, and the product
// pictures (one of their own per code, the same on every run, halves in either order alike).
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Paint.h"

namespace {

using ContentGen::Canvas;
using ContentGen::Path;

float Alpha(Canvas& canvas, int x, int y) {
    return static_cast<float>(canvas.At(x, y) >> 24) / 255.0f;
}

float TotalAlpha(Canvas& canvas) {
    float sum = 0.0f;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            sum += Alpha(canvas, x, y);
        }
    }
    return sum;
}

TEST(Paint, RectangleOnFractionalCoordinatesCoversItsArea) {
    Canvas canvas(8, 6);
    ContentGen::Fill(canvas, Path().Rect(1.5f, 1.25f, 3.0f, 2.5f), 0xFFFFFFFFu);
    EXPECT_NEAR(Alpha(canvas, 2, 2), 1.0f, 0.005f);    // inside
    EXPECT_NEAR(Alpha(canvas, 1, 2), 0.5f, 0.005f);    // left edge, half the pixel
    EXPECT_NEAR(Alpha(canvas, 2, 1), 0.75f, 0.005f);   // top edge, three quarters
    EXPECT_NEAR(Alpha(canvas, 1, 1), 0.375f, 0.005f);  // corner, both shares
    EXPECT_NEAR(Alpha(canvas, 4, 3), 0.375f, 0.005f);  // bottom right: 0.5 wide, 0.75 high
    EXPECT_EQ(Alpha(canvas, 0, 0), 0.0f);
    EXPECT_EQ(Alpha(canvas, 5, 2), 0.0f);
    EXPECT_NEAR(TotalAlpha(canvas), 7.5f, 0.02f);
}

TEST(Paint, CircleAndDiagonalEdgesAreAntialiased) {
    Canvas canvas(40, 40);
    ContentGen::Fill(canvas, Path().Circle(20.3f, 19.6f, 12.0f), 0xFF000000u);
    // The polygon of the circle falls short of the true area by well under one percent.
    EXPECT_NEAR(TotalAlpha(canvas), 3.14159f * 144.0f, 3.14159f * 144.0f * 0.01f);
    int partial = 0;
    for (int x = 0; x < 40; ++x) {
        const float a = Alpha(canvas, x, 20);
        partial += a > 0.02f && a < 0.98f ? 1 : 0;
    }
    EXPECT_EQ(partial, 2);  // one soft pixel on either side of the row

    Canvas diagonal(10, 10);
    ContentGen::Fill(diagonal, Path().Polygon({{0, 0}, {10, 0}, {10, 10}}), 0xFFFFFFFFu);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(Alpha(diagonal, i, i), 0.5f, 0.01f) << i;
        EXPECT_NEAR(Alpha(diagonal, std::min(i + 1, 9), i), i == 9 ? 0.5f : 1.0f, 0.01f) << i;
    }
}

TEST(Paint, ReversedContourCutsAHoleAndStrokesCoverTheirWidth) {
    Canvas ring(20, 20);
    Path path;
    path.Rect(2, 2, 16, 16).Rect(6, 6, 8, 8, true);
    ContentGen::Fill(ring, path, 0xFFFFFFFFu);
    EXPECT_EQ(Alpha(ring, 10, 10), 0.0f);
    EXPECT_NEAR(Alpha(ring, 3, 10), 1.0f, 0.005f);
    EXPECT_NEAR(TotalAlpha(ring), 256.0f - 64.0f, 0.05f);

    Canvas line(16, 10);
    ContentGen::Line(line, 3.0f, 5.0f, 12.0f, 5.0f, 2.0f, 0xFFFFFFFFu);
    EXPECT_NEAR(Alpha(line, 8, 4), 1.0f, 0.005f);
    EXPECT_NEAR(Alpha(line, 8, 5), 1.0f, 0.005f);
    EXPECT_EQ(Alpha(line, 8, 6), 0.0f);
    // Round caps add a half disc at either end: 9 x 2 plus a circle of radius 1 (drawn as a
    // twelve-sided polygon, area 3).
    EXPECT_NEAR(TotalAlpha(line), 21.0f, 0.02f);
}

TEST(Paint, ColourMixesAndGradients) {
    EXPECT_EQ(ContentGen::Mix(0xFF000000u, 0xFFFFFFFFu, 0.5f), 0xFF808080u);
    EXPECT_EQ(ContentGen::Lighter(0xFF000000u, 1.0f), 0xFFFFFFFFu);
    EXPECT_EQ(ContentGen::WithAlpha(0xFF123456u, 0.0f), 0x00123456u);
    const auto brush = ContentGen::Brush::Linear({0, 0}, 0xFF000000u, {10, 0}, 0xFFFFFFFFu);
    EXPECT_EQ(brush.At(-5, 3), 0xFF000000u);
    EXPECT_EQ(brush.At(5, 3), 0xFF808080u);
    EXPECT_EQ(brush.At(20, 0), 0xFFFFFFFFu);
}

std::vector<uint32_t> Product(const std::string& code, int size) {
    Canvas canvas(size, size);
    ContentGen::DrawProduct(canvas, code,
                            {0, 0, static_cast<float>(size), static_cast<float>(size)});
    return canvas.Pixels();
}

TEST(Paint, EveryProductHasItsOwnPictureTheSameOnEveryRun) {
    const char* codes[] = {"0000", "0100", "0200", "0300", "0400",  "0500",
                           "0102", "0305", "0405", "wash", "super", "9999"};
    std::set<std::vector<uint32_t>> seen;
    for (const char* code : codes) {
        const std::vector<uint32_t> picture = Product(code, 28);
        EXPECT_EQ(picture, Product(code, 28)) << code;
        EXPECT_TRUE(seen.insert(picture).second) << code << " looks like another code";
        EXPECT_GT(std::count_if(picture.begin(), picture.end(), [](uint32_t p) { return p >> 24; }),
                  60)
            << code;
    }
    EXPECT_EQ(Product("0201", 48), Product("0102", 48));
    // Unknown codes and malformed ones share the neutral picture.
    EXPECT_EQ(Product("", 28), Product("0606", 28));
}

}  // namespace

// Drawing through the 3D layer, checked on the device's trace and on the draw surface's pixels:
// the piece walk, placement, clipping, the filter after a scene start, polygons, triangles across
// pieces, masked blits, hostile source rectangles and failing device calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "D3DFixture.h"
#include "framework/app/Registry.h"
#include "framework/graphics/Graphics.h"
#include "framework/swtri/TriRasterizer.h"

namespace Zest {
namespace {

// Pixels read back from the draw surface are compared without the alpha byte, so kRed shows up as
// 0xFF0000.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
// The full draw buffer, used wherever a call takes a clip rectangle.
const Rect kScreen(0, 0, 1024, 768);

class D3DDrawTest : public D3DFixture {
protected:
    // Calling Trace again starts a fresh record. Draws() returns what was drawn since the latest
    // call, and reading it does not clear it: the empty-picture check in the source-rectangle test
    // still finds the two earlier draws.
    void Trace() { Device().EnableTrace(true); }
    // Every pixel of the area holds the colour.
    void ExpectArea(const Rect& area, uint32_t rgb) {
        // Mismatches are counted rather than the vectors compared, so a failure prints one count
        // and the area instead of thousands of pixels.
        const std::vector<uint32_t> pixels = Pixels(area);
        const auto wrong = std::count_if(pixels.begin(), pixels.end(),
                                         [rgb](uint32_t pixel) { return pixel != rgb; });
        EXPECT_EQ(wrong, 0) << "area " << area.mX << "," << area.mY << " " << area.mWidth << "x"
                            << area.mHeight;
    }
};

// The second strip runs from y 511.5 to 767.5: that piece covers rows 512 to 767, and each edge is
// shifted by half a pixel.
TEST_F(D3DDrawTest, TwoPieceImageSendsOneStripPerPiece) {
    auto image = Solid(1024, 768, kRed);
    ASSERT_TRUE(D3D().PrepareImageTexture(image.get()));
    ASSERT_EQ(image->mD3DData->mPieces.size(), 2u);
    Trace();
    D3D().Blt(image.get(), 0, 0, Rect(0, 0, 1024, 768), Color::White, 0, false);
    std::vector<Plat::D3DTraceEntry> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    for (const Plat::D3DTraceEntry& draw : draws) {
        EXPECT_EQ(draw.primitive, Plat::D3DPrimitive::TriangleStrip);
        EXPECT_EQ(draw.vertexCount, 4);
    }
    EXPECT_FLOAT_EQ(VerticesOf<ScreenVertex>(draws[1])[0].y, 511.5f);
    EXPECT_FLOAT_EQ(VerticesOf<ScreenVertex>(draws[1])[1].y, 767.5f);

    // A source rectangle inside the second piece: one strip, texture coordinates in that piece.
    Trace();
    D3D().Blt(image.get(), 0, 0, Rect(10, 600, 100, 50), Color::White, 0, false);
    draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // Source y 600 is 88 rows into the second piece, which is 256 rows high, so v is 88/256; x 10
    // in a 1024-wide piece gives u 10/1024.
    const ScreenVertex first = VerticesOf<ScreenVertex>(draws[0])[0];
    EXPECT_FLOAT_EQ(first.u, 10.0f / 1024.0f);
    EXPECT_FLOAT_EQ(first.v, 88.0f / 256.0f);
}

// The blit at (10,20) has its first corner at 9.5,19.5 and the fill at (30,20) at 29.5,19.5. The
// pixel checks show that this shift makes each texel land on exactly one pixel, with a black ring
// left all round.
TEST_F(D3DDrawTest, QuadsAreShiftedByHalfAPixel) {
    auto image = MakeImage(2, 2, {kRed, kGreen, kGreen, kRed});
    Trace();
    D3D().Blt(image.get(), 10, 20, Rect(0, 0, 2, 2), Color::White, 0, false);
    D3D().FillRect(Rect(30, 20, 3, 2), Color(0, 0, 255), 0);
    const std::vector<Plat::D3DTraceEntry> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    for (const auto& [draw, x] : {std::pair{draws[0], 9.5f}, std::pair{draws[1], 29.5f}}) {
        const ScreenVertex corner = VerticesOf<ScreenVertex>(draw)[0];
        EXPECT_FLOAT_EQ(corner.x, x);
        EXPECT_FLOAT_EQ(corner.y, 19.5f);
    }
    EXPECT_EQ(Pixels(Rect(9, 19, 4, 4)), (std::vector<uint32_t>{0, 0, 0, 0,              //
                                                                0, 0xFF0000, 0xFF00, 0,  //
                                                                0, 0xFF00, 0xFF0000, 0,  //
                                                                0, 0, 0, 0}));
    ExpectArea(Rect(30, 20, 3, 2), 0x0000FF);
    EXPECT_EQ(Pixel(29, 20), 0u);
    EXPECT_EQ(Pixel(33, 21), 0u);
    EXPECT_EQ(Pixel(30, 22), 0u);
}

// The clip ends at 132, the middle of the square at 100..163. The cut quad becomes a single fan of
// 3 to 8 vertices, none beyond 132, so pixel 131 is red and 132 is not. With the whole screen as
// clip, the same call sends a plain four-vertex strip.
TEST_F(D3DDrawTest, ClippedRotatedChunkIsOneFan) {
    auto image = Solid(64, 64, kRed);
    Trace();
    // Turned about its centre, the square reaches beyond a clip that ends at its middle.
    D3D().BltRotated(image.get(), 100, 100, Rect(0, 0, 64, 64), Rect(0, 0, 132, 132), Color::White,
                     0, 0.4, 32, 32);
    std::vector<Plat::D3DTraceEntry> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitive, Plat::D3DPrimitive::TriangleFan);
    EXPECT_GE(draws[0].vertexCount, 3);
    EXPECT_LE(draws[0].vertexCount, 8);
    for (const ScreenVertex& vertex : VerticesOf<ScreenVertex>(draws[0])) {
        EXPECT_LE(vertex.x, 132.0f);
        EXPECT_LE(vertex.y, 132.0f);
    }
    EXPECT_EQ(Pixel(131, 131), 0xFF0000u);
    EXPECT_EQ(Pixel(132, 131), 0u);

    Trace();
    D3D().BltRotated(image.get(), 100, 100, Rect(0, 0, 64, 64), kScreen, Color::White, 0, 0.4, 32,
                     32);
    draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitive, Plat::D3DPrimitive::TriangleStrip);
    EXPECT_EQ(draws[0].vertexCount, 4);
}

// The last argument asks for linear filtering when true. In the expected trace the first blit of
// the scene gets linear although it asks for point, the second gets linear as asked, and only the
// third gets the point filter it asks for.
TEST_F(D3DDrawTest, PointRequestRightAfterSceneStartKeepsLinearFiltering) {
    auto image = Solid(4, 4, kRed);
    Trace();
    D3D().Blt(image.get(), 0, 0, Rect(0, 0, 4, 4), Color::White, 0, false);
    D3D().Blt(image.get(), 0, 0, Rect(0, 0, 4, 4), Color::White, 0, true);
    D3D().Blt(image.get(), 0, 0, Rect(0, 0, 4, 4), Color::White, 0, false);
    // L and P: stage 0's magnification filter set to linear or point; D: a draw.
    std::string events;
    for (const Plat::D3DTraceEntry& entry : Device().Trace()) {
        if (entry.kind == Plat::D3DTraceEntry::Kind::Draw) {
            events += 'D';
        } else if (entry.kind == Plat::D3DTraceEntry::Kind::StageState && entry.stage == 0 &&
                   entry.state == int(Plat::D3DStageState::MagFilter)) {
            events += entry.value == Plat::kD3DFilterLinear ? 'L' : 'P';
        }
    }
    EXPECT_EQ(events, "LDLDPD");
}

// A two-point polygon reports success but draws nothing. The square at 200..240 lies wholly
// outside a clip that ends at 100, so it draws nothing either.
TEST_F(D3DDrawTest, PolygonsThatCannotShowDrawNothing) {
    const Point2F two[2] = {{10, 10}, {50, 50}};
    const Point2F square[4] = {{200, 200}, {240, 200}, {240, 240}, {200, 240}};
    const Rect clip(0, 0, 100, 100);
    Trace();
    EXPECT_TRUE(D3D().PolyFill(two, 2, nullptr, Color(255, 0, 0), 0, 0, 0));
    D3D().PolyFill(square, 4, &clip, Color(255, 0, 0), 0, 0, 0);
    EXPECT_TRUE(Draws().empty());

    // Moved into the clip by the offset, it is cut at the clip's edge.
    D3D().PolyFill(square, 4, &clip, Color(255, 0, 0), 0, -120, -120);
    const std::vector<Plat::D3DTraceEntry> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitive, Plat::D3DPrimitive::TriangleFan);
    EXPECT_EQ(Pixel(80, 80), 0xFF0000u);
    EXPECT_EQ(Pixel(99, 99), 0xFF0000u);
    EXPECT_EQ(Pixel(101, 90), 0u);
}

// A line from x 10 to x 20 covers 11 pixels, both ends included. Blue goes 100 + 50 = 150 (0x96).
// Green goes 200 + 100 = 300 and stops at 255, which gives 0x00FF96 and shows that mode 1 adds and
// saturates.
TEST_F(D3DDrawTest, LinesReachTheirLastPointAndAddInAdditiveMode) {
    D3D().DrawLine(10, 30, 20, 30, Color(0, 0, 100), 0);
    D3D().DrawLine(10, 30, 20, 30, Color(0, 0, 50), 1);
    D3D().DrawLine(10, 30, 20, 30, Color(0, 200, 0), 1);
    D3D().DrawLine(10, 30, 20, 30, Color(0, 100, 0), 1);
    ExpectArea(Rect(10, 30, 11, 1), 0x00FF96);
    EXPECT_EQ(Pixel(9, 30), 0u);
    EXPECT_EQ(Pixel(21, 30), 0u);
}

TEST_F(D3DDrawTest, TriangleOverThreePieceColumnsLeavesNoGap) {
    // With the texture side limited to 64, the 192 x 64 image splits into three column pieces.
    Restart(MaxSide(64));
    auto image = Solid(192, 64, kGreen);
    ASSERT_TRUE(D3D().PrepareImageTexture(image.get()));
    ASSERT_EQ(image->mD3DData->mColumns, 3);
    TriVertex triangles[2][3];
    const TriVertex corners[4] = {
        {0, 0, 0, 0, 0}, {192, 0, 1, 0, 0}, {0, 64, 0, 1, 0}, {192, 64, 1, 1, 0}};
    triangles[0][0] = corners[0];
    triangles[0][1] = corners[1];
    triangles[0][2] = corners[2];
    triangles[1][0] = corners[1];
    triangles[1][1] = corners[3];
    triangles[1][2] = corners[2];
    Trace();
    D3D().BltTrianglesTex(image.get(), triangles, 2, kScreen, Color::White, 0, 5, 7, false);
    const std::vector<Plat::D3DTraceEntry> draws = Draws();
    EXPECT_GE(draws.size(), 4u);
    for (const Plat::D3DTraceEntry& draw : draws) {
        EXPECT_EQ(draw.primitive, Plat::D3DPrimitive::TriangleFan);
    }
    // The image drawn at offset (5,7) covers 5..196 by 7..70. An all-green area there means no
    // seam between pieces; the pixels just outside stay black.
    ExpectArea(Rect(5, 7, 192, 64), 0x00FF00);
    EXPECT_EQ(Pixel(4, 7), 0u);
    EXPECT_EQ(Pixel(197, 70), 0u);
}

// An image in one piece needs no cutting, so its triangles go to the device as one list.
TEST_F(D3DDrawTest, SinglePieceTrianglesGoAsOneList) {
    auto image = Solid(10, 10, kGreen);
    TriVertex triangle[1][3] = {{{0, 0, 0, 0, 0}, {10, 0, 1, 0, 0}, {0, 10, 0, 1, 0}}};
    Trace();
    D3D().BltTrianglesTex(image.get(), triangle, 1, kScreen, Color(255, 255, 255), 0, 50, 50,
                          false);
    const std::vector<Plat::D3DTraceEntry> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitive, Plat::D3DPrimitive::TriangleList);
    // A vertex colour of 0 takes the call's colour.
    EXPECT_EQ(VerticesOf<ScreenVertex>(draws[0])[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(51, 51), 0x00FF00u);
}

// One masked-blit case. redFrom and redTo are the first and last screen columns expected red.
struct MaskCase {
    const char* name;
    int maxSide;  // of the device's textures
    int maskX;    // where the mask is placed
    int redFrom;  // the red columns
    int redTo;
};

TEST_F(D3DDrawTest, MaskedBlitDrawsWhereImageAndOpaqueMaskOverlap) {
    // An 8 x 8 red image through an 8 x 8 mask whose left half is opaque and right half clear,
    // on one piece and on 2 x 2 pieces, the mask at the image or two pixels to its right.
    const MaskCase cases[] = {
        {"one piece", 2048, 10, 10, 13},
        {"one piece, mask moved", 2048, 12, 12, 15},
        {"several pieces", 4, 10, 10, 13},
        {"several pieces, mask moved", 4, 12, 12, 15},
    };
    // Mask columns 0 to 3 are opaque and columns 4 to 7 have alpha 0. The image at x 10..17 shows
    // red at 10..13 under a mask at 10, and at 12..15 under a mask at 12.
    std::vector<uint32_t> maskPixels(64);
    for (int i = 0; i < 64; ++i) {
        maskPixels[std::size_t(i)] = i % 8 < 4 ? 0xFFFFFFFF : 0x00FFFFFF;
    }
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A texture side of 4 splits each 8 x 8 picture into 2 x 2 pieces; 2048 keeps it whole.
        Restart(MaxSide(c.maxSide));
        Display().mDrawSurface->Blt(nullptr, nullptr, nullptr, 0);
        auto image = Solid(8, 8, kRed);
        auto mask = MakeImage(8, 8, maskPixels);
        Pixels(Rect(0, 0, 1, 1));
        // The area is checked black first, so any red found later comes from this case's blit and
        // not from an earlier case.
        ExpectArea(Rect(0, 0, 40, 30), 0);
        D3D().BltTransformed(image.get(), 10, 10, Matrix3(), kScreen, Color::White, 0,
                             Rect(0, 0, 8, 8), false, mask.get(), Rect(0, 0, 8, 8),
                             Rect(c.maskX, 10, 8, 8), Matrix3());
        // Row 13 is checked from x 8 to 19: red only between redFrom and redTo, and black
        // elsewhere, including image columns the mask hides.
        const std::vector<uint32_t> row = Pixels(Rect(8, 13, 12, 1));
        for (int x = 8; x < 20; ++x) {
            const bool red = x >= c.redFrom && x <= c.redTo;
            EXPECT_EQ(row[std::size_t(x - 8)], red ? 0xFF0000u : 0u) << x;
        }
        ExpectArea(Rect(c.redFrom, 10, c.redTo - c.redFrom + 1, 8), 0xFF0000);
        EXPECT_EQ(Pixel(c.redFrom, 9), 0u);
        EXPECT_EQ(Pixel(c.redFrom, 18), 0u);

        // Right after, a plain blit and a triangle blit show their image's own colours.
        auto green = Solid(4, 4, kGreen);
        // Unmasked draws right after the masked blit, so anything the mask left set would show
        // here as a wrong colour.
        D3D().Blt(green.get(), 40, 40, Rect(0, 0, 4, 4), Color::White, 0, false);
        TriVertex triangle[1][3] = {{{0, 0, 0, 0, 0}, {8, 0, 1, 0, 0}, {0, 8, 0, 1, 0}}};
        D3D().BltTrianglesTex(green.get(), triangle, 1, kScreen, Color::White, 0, 60, 40, false);
        ExpectArea(Rect(40, 40, 4, 4), 0x00FF00);
        EXPECT_EQ(Pixel(61, 41), 0x00FF00u);
    }
}

TEST_F(D3DDrawTest, MaskedBlitFollowsBothPlacements) {
    // The image doubled to 16 x 16 at (10, 10), on four pieces; an opaque 8 x 8 mask at (14, 14):
    // red exactly where the two overlap.
    Restart(MaxSide(4));
    auto image = Solid(8, 8, kRed);
    auto mask = Solid(8, 8, 0xFFFFFFFF);
    Matrix3 doubled;
    doubled.Scale(2, 2);
    D3D().BltTransformed(image.get(), 10, 10, doubled, kScreen, Color::White, 0, Rect(0, 0, 8, 8),
                         false, mask.get(), Rect(0, 0, 8, 8), Rect(14, 14, 8, 8), Matrix3());
    ExpectArea(Rect(14, 14, 8, 8), 0xFF0000);
    for (const auto& [x, y] : {std::pair{13, 14}, {22, 14}, {14, 13}, {14, 22}, {11, 11}}) {
        EXPECT_EQ(Pixel(x, y), 0u) << x << "," << y;
    }
    // A mask placed by its own matrix: moved by (4, 0) it overlaps from x 18 on.
    Matrix3 moved;
    // The mask's matrix moves its rectangle from 14 to 18, so the overlap with the image's 10..25
    // is 18..25, and columns 17 and 26 stay black.
    moved.Translate(4, 0);
    D3D().BltTransformed(image.get(), 10, 40, doubled, kScreen, Color::White, 0, Rect(0, 0, 8, 8),
                         false, mask.get(), Rect(0, 0, 8, 8), Rect(14, 44, 8, 8), moved);
    ExpectArea(Rect(18, 44, 8, 8), 0xFF0000);
    EXPECT_EQ(Pixel(17, 44), 0u);
    EXPECT_EQ(Pixel(26, 44), 0u);
}

TEST_F(D3DDrawTest, SingularImageMatrixDrawsNoMaskedBlit) {
    auto image = Solid(8, 8, kRed);
    auto mask = Solid(8, 8, 0xFFFFFFFF);
    Matrix3 flat;
    // A zero vertical scale makes the image matrix singular, and the masked blit then sends
    // nothing to the device.
    flat.Scale(1, 0);
    Trace();
    D3D().BltTransformed(image.get(), 10, 10, flat, kScreen, Color::White, 0, Rect(0, 0, 8, 8),
                         false, mask.get(), Rect(0, 0, 8, 8), Rect(10, 10, 8, 8), Matrix3());
    EXPECT_TRUE(Draws().empty());
}

TEST_F(D3DDrawTest, SourceRectanglesOutsideTheImageAreCutToIt) {
    // With a side of 8, the 16 x 16 image is in 2 x 2 pieces.
    Restart(MaxSide(8));
    auto image = Solid(16, 16, kRed);
    // Reaching out on every side: only the image is drawn, where it lies in the rectangle.
    D3D().Blt(image.get(), 100, 100, Rect(-8, -8, 64, 64), Color::White, 0, false);
    ExpectArea(Rect(108, 108, 16, 16), 0xFF0000);
    EXPECT_EQ(Pixel(107, 108), 0u);
    EXPECT_EQ(Pixel(124, 123), 0u);
    Trace();
    // None of these sources reaches the image. The first starts past it. The second ends at x 0.
    // The INT_MIN/INT_MAX rectangles end at -1 and must not overflow while being cut.
    D3D().Blt(image.get(), 0, 0, Rect(1000, 1000, 10, 10), Color::White, 0, false);
    D3D().Blt(image.get(), 0, 0, Rect(-2000000000, 5, 2000000000, 5), Color::White, 0, false);
    D3D().Blt(image.get(), 0, 0, Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), Color::White, 0, false);
    D3D().BltTransformed(image.get(), 0, 0, Matrix3(), kScreen, Color::White, 0,
                         Rect(INT_MIN, 0, INT_MAX, 8), false, image.get(),
                         Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), Rect(0, 0, 8, 8), Matrix3());
    // Only the 4 x 4 corner, 12..15, lies inside the image, which gives one draw.
    D3D().BltF(image.get(), 0, 0, Rect(12, 12, 100, 100), kScreen, Color::White, 0);
    // Of source columns -4..3, only 0..3 exist. That is the right half of the 40-wide stretch,
    // 320..339, so 319 and 340 stay black and the draw count comes to two.
    D3D().StretchBlt(image.get(), Rect(300, 300, 40, 40), Rect(-4, 0, 8, 8), kScreen, Color::White,
                     0, true, false);
    const std::vector<Plat::D3DTraceEntry> draws = Draws();
    EXPECT_EQ(draws.size(), 2u);  // the 4 x 4 corner, and the stretch's right half
    EXPECT_EQ(Pixel(340, 300), 0u);
    EXPECT_EQ(Pixel(320, 300), 0xFF0000u);
    EXPECT_EQ(Pixel(319, 300), 0u);
    // An empty picture has nothing to draw.
    MemoryImage empty;
    empty.Create(0, 0);
    // An image created 0 x 0 adds no draws, so the count stays at the two above.
    D3D().Blt(&empty, 0, 0, Rect(0, 0, 4, 4), Color::White, 0, false);
    TriVertex triangle[1][3] = {{{0, 0, 0, 0, 0}, {8, 0, 1, 0, 0}, {0, 8, 0, 1, 0}}};
    D3D().BltTrianglesTex(&empty, triangle, 1, kScreen, Color::White, 0, 0, 0, false);
    EXPECT_EQ(Draws().size(), 2u);
    // Texture coordinates far outside the picture are held to its pieces.
    TriVertex far[1][3] = {{{0, 0, -1e30f, 0, 0}, {10, 0, 1e30f, 0, 0}, {0, 10, 0, 1e38f, 0}}};
    // The call must return. Afterwards GetPiece still finds no piece for x 16 or x -1, one step
    // past each side of the 16-wide image.
    D3D().BltTrianglesTex(image.get(), far, 1, kScreen, Color::White, 0, 0, 0, false);
    EXPECT_EQ(image->mD3DData->GetPiece(16, 0, 4, 4).piece, nullptr);
    EXPECT_EQ(image->mD3DData->GetPiece(-1, 0, 4, 4).piece, nullptr);
}

TEST_F(D3DDrawTest, MirroredAndStretchedBlits) {
    auto image = MakeImage(2, 1, {kRed, kGreen});
    // Past the first linear request of the scene, so that point sampling takes effect.
    ASSERT_TRUE(D3D().BeginDraw());
    D3D().SetLinearFilter(true);
    // The mirrored two-pixel image shows green at 50 and red at 51. The 4 x 2 stretches repeat
    // each texel over two columns without blending, and the second stretch, whose last argument is
    // true, reverses the order.
    D3D().BltMirror(image.get(), 50, 50, Rect(0, 0, 2, 1), Color::White, 0, false);
    D3D().StretchBlt(image.get(), Rect(60, 50, 4, 2), Rect(0, 0, 2, 1), kScreen, Color::White, 0,
                     true, false);
    D3D().StretchBlt(image.get(), Rect(70, 50, 4, 2), Rect(0, 0, 2, 1), kScreen, Color::White, 0,
                     true, true);
    EXPECT_EQ(Pixels(Rect(49, 50, 4, 1)), (std::vector<uint32_t>{0, 0x00FF00, 0xFF0000, 0}));
    EXPECT_EQ(Pixels(Rect(60, 51, 4, 1)),
              (std::vector<uint32_t>{0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00}));
    EXPECT_EQ(Pixels(Rect(70, 50, 4, 1)),
              (std::vector<uint32_t>{0x00FF00, 0x00FF00, 0xFF0000, 0xFF0000}));
}

TEST_F(D3DDrawTest, NothingIsDrawnWhileMinimised) {
    auto image = Solid(4, 4, kRed);
    // The flag is cleared again before reading, so the black pixel shows that nothing was drawn
    // while minimised, and no scene was opened.
    mApp.mMinimized = true;
    D3D().Blt(image.get(), 0, 0, Rect(0, 0, 4, 4), Color::White, 0, false);
    D3D().FillRect(Rect(0, 0, 4, 4), Color(255, 0, 0), 0);
    EXPECT_FALSE(D3D().IsSceneOpen());
    mApp.mMinimized = false;
    EXPECT_EQ(Pixel(0, 0), 0u);
}

TEST_F(D3DDrawTest, FailingSetTextureDrawsTheRestThenTheDisplayDropsThreeD) {
    auto red = Solid(4, 4, kRed);
    auto green = Solid(4, 4, kGreen);
    ASSERT_TRUE(D3D().PrepareImageTexture(red.get()));
    ASSERT_TRUE(D3D().PrepareImageTexture(green.get()));
    // Both blits still reach the device despite the failing texture call. The error text is
    // recorded, and the later green blit still shows.
    Plat::FailDDOperation("SetTexture", Plat::kDDErrSurfaceLost);
    Trace();
    D3D().Blt(red.get(), 0, 0, Rect(0, 0, 4, 4), Color::White, 0, false);
    D3D().Blt(green.get(), 10, 0, Rect(0, 0, 4, 4), Color::White, 0, false);
    EXPECT_EQ(Draws().size(), 2u);
    EXPECT_EQ(gLastD3DError.rfind("SetTexture gTexture: ", 0), 0u) << gLastD3DError;
    EXPECT_EQ(Pixel(10, 0), 0x00FF00u);
    // Pixel() ended the scene, which forgets the error: fail again for the presentation.
    Plat::FailDDOperation("SetTexture", Plat::kDDErrSurfaceLost);
    D3D().Blt(red.get(), 0, 0, Rect(0, 0, 4, 4), Color::White, 0, false);
    // A failure during presentation makes RedrawDisplay return false and turns 3D off.
    // Initialising again then brings up no device and drops the image's 3D record.
    EXPECT_FALSE(Display().RedrawDisplay(nullptr));
    EXPECT_FALSE(Display().mIs3D);
    ASSERT_EQ(Display().Init(nullptr, true), RESULT_OK);
    EXPECT_FALSE(D3D().HasDevice());
    EXPECT_EQ(red->mD3DData, nullptr);  // every record went with the device
    EXPECT_TRUE(Display().RedrawDisplay(nullptr));
}

// The registry value's text, without a closing NUL.
std::string RuntimeError(const Registry& registry) {
    Plat::SettingType type{};
    char text[256] = {};
    std::size_t size = sizeof(text);
    if (!registry.RegistryReadValue("Test3D\\RuntimeError", type, text, size)) {
        return "<none>";
    }
    return std::string(text, strnlen(text, size));
}

TEST_F(D3DDrawTest, RuntimeErrorIsWrittenWhenItChanges) {
    // The value is deleted first, so a value left by an earlier run cannot satisfy the first
    // check.
    Registry registry("ZestTest", testing::TempDir() + "d3d-runtime-error");
    registry.RegistryDeleteValue("Test3D\\RuntimeError");
    SetD3DErrorRegistry(&registry);
    EXPECT_TRUE(CheckD3DResult(Plat::kDDErrSurfaceLost, "SetTexture gTexture"));
    EXPECT_EQ(RuntimeError(registry), gLastD3DError);
    EXPECT_EQ(gLastD3DError.rfind("SetTexture gTexture: ", 0), 0u);
    // The same error again leaves "kept" in place, while a different error overwrites it. The
    // value is only written when the message changes.
    registry.RegistryWriteString("Test3D\\RuntimeError", "kept");
    CheckD3DResult(Plat::kDDErrSurfaceLost, "SetTexture gTexture");
    EXPECT_EQ(RuntimeError(registry), "kept");
    CheckD3DResult(Plat::kDDErrGeneric, "Lock Texture");
    EXPECT_EQ(RuntimeError(registry).rfind("Lock Texture: ", 0), 0u);
    // A success code reports no error.
    EXPECT_FALSE(CheckD3DResult(Plat::kDDOk, "anything"));
    // The registry is unhooked so that later tests write nothing to it.
    SetD3DErrorRegistry(nullptr);
}

}  // namespace
}  // namespace Zest

namespace Zest {
namespace {

class D3DDrawDisplay : public D3DFixture {
protected:
    // The frame as the draw surface holds it.
    std::vector<uint32_t> Frame() { return Pixels(kScreen); }

    // Fills, lines and images with alpha, colour, additive mode, a stretch and a mirror.
    void DrawScene() {
        Graphics g(Display().GetScreenImage());
        g.SetColor(Color(20, 30, 60));
        g.FillRect(0, 0, 1024, 768);
        g.SetColor(Color(255, 0, 0, 128));
        g.FillRect(50, 50, 200, 100);
        g.SetDrawMode(kDrawModeAdditive);
        g.SetColor(Color(0, 100, 0));
        g.FillRect(100, 80, 100, 100);
        g.SetDrawMode(kDrawModeNormal);
        g.SetColor(Color(250, 200, 40));
        g.DrawLine(10, 700, 500, 700);
        g.DrawLine(600, 10, 600, 300);
        g.DrawImage(mTranslucent.get(), 300, 100);
        g.SetColorizeImages(true);
        g.SetColor(Color(255, 128, 64, 200));
        g.DrawImage(mTranslucent.get(), 400, 100);
        g.SetColorizeImages(false);
        g.DrawImage(mOpaque.get(), Rect(500, 100, 128, 128), Rect(0, 0, 64, 64));
        g.DrawImageMirror(mOpaque.get(), Rect(700, 100, 64, 64), Rect(0, 0, 64, 64), true);
    }

    // In the translucent image, alpha rises from 3 to 255 along x (x * 4 + 3), red follows y, and
    // green and blue are fixed. The opaque image has full alpha, with red following x, green
    // following y, and blue at 160.
    void SetUp() override {
        D3DFixture::SetUp();
        std::vector<uint32_t> translucent(64 * 64);
        std::vector<uint32_t> opaque(64 * 64);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const uint32_t alpha = uint32_t(x * 4 + 3);
                translucent[std::size_t(y * 64 + x)] = alpha << 24 | uint32_t(y * 4) << 16 | 0x80A0;
                opaque[std::size_t(y * 64 + x)] =
                    0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 160;
            }
        }
        mTranslucent = MakeImage(64, 64, translucent);
        mOpaque = MakeImage(64, 64, opaque);
    }

    std::unique_ptr<MemoryImage> mTranslucent;
    std::unique_ptr<MemoryImage> mOpaque;
};

TEST_F(D3DDrawDisplay, SceneAgreesWithTheDirectPath) {
    DrawScene();
    ASSERT_TRUE(Display().RedrawDisplay(nullptr));
    const std::vector<uint32_t> in3D = Frame();
    // Something of each part of the scene shows.
    const uint32_t background = in3D[0];
    // Colour (20,30,60) is 0x14, 0x1E, 0x3C, so every pixel the scene does not touch reads
    // 0x141E3C.
    EXPECT_EQ(background, 0x141E3Cu);
    // One point inside each of the scene's parts must differ from the background.
    for (const auto& [x, y] : {std::pair{60, 60},
                               {150, 90},
                               {200, 700},
                               {362, 120},
                               {462, 120},
                               {560, 160},
                               {730, 130}}) {
        EXPECT_NE(in3D[std::size_t(y * 1024 + x)], background) << x << "," << y;
    }

    // The same scene is drawn again with 3D off, to compare against the 3D frame.
    Display().mIs3D = false;
    ASSERT_EQ(Display().Init(nullptr, true), RESULT_OK);
    DrawScene();
    ASSERT_TRUE(Display().RedrawDisplay(nullptr));
    const std::vector<uint32_t> in2D = Frame();

    // The stretched picture's edges filter differently; everything else agrees within a few
    // levels per channel.
    const Rect stretchEdge(498, 98, 132, 132);
    const Rect stretchInside(502, 102, 124, 124);
    int worst = 0;
    int wrong = 0;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
            if (stretchEdge.Contains(x, y) && !stretchInside.Contains(x, y)) {
                continue;
            }
            const uint32_t a = in3D[std::size_t(y * 1024 + x)];
            const uint32_t b = in2D[std::size_t(y * 1024 + x)];
            // Blue, green and red are compared, and the alpha byte is ignored. Each channel more
            // than 4 levels off counts once.
            for (int shift : {0, 8, 16}) {
                const int difference = std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
                worst = std::max(worst, difference);
                wrong += difference > 4;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "largest difference " << worst;
}

TEST_F(D3DDrawDisplay, WideFullScreenStartsTheDeviceOnTheCentredDrawBuffer) {
    Plat::DDConfig config;
    config.device3D = true;
    config.desktop = {1920, 1080, Plat::kDDFormat888};
    Plat::SetDDConfig(config);
    ASSERT_EQ(Display().Init(nullptr, false), RESULT_OK) << Display().mErrorText;
    // The height of 1080 at 4:3 gives a width of 1440, centred with (1920 - 1440) / 2 = 240 on
    // each side. The draw buffer stays 1024 x 768, as the fill and its last pixel at (1023,767)
    // show.
    EXPECT_EQ(Display().mPresentationRect, Rect(240, 0, 1440, 1080));
    ASSERT_TRUE(D3D().HasDevice());
    D3D().FillRect(Rect(0, 0, 1024, 768), Color(255, 255, 255), 0);
    EXPECT_TRUE(Display().RedrawDisplay(nullptr));
    EXPECT_EQ(Pixel(1023, 767), 0xFFFFFFu);
}

TEST_F(D3DDrawDisplay, DeviceThatCannotStartIsResultSeven) {
    // Running out of video memory while creating the device makes Init fail with RESULT_3D_FAIL.
    // The error text starts with the failing call's name.
    Plat::FailDDOperation("CreateDevice", Plat::kDDErrOutOfVideoMemory);
    EXPECT_EQ(Display().Init(nullptr, true), RESULT_3D_FAIL);
    EXPECT_EQ(Display().mErrorText.rfind("3D init error: CreateDevice IID_IDirect3DHALDevice: ", 0),
              0u)
        << Display().mErrorText;
}

// Covers both ways a record ends. In the first, the image drops its own buffers, which clears
// mD3DData. In the second, the image is destroyed while a record exists, and releasing every
// record must still complete.
TEST_F(D3DDrawDisplay, ImagesLeaveTheOwnerSetWhenTheyGo) {
    auto image = Solid(4, 4, kRed);
    ASSERT_TRUE(D3D().PrepareImageTexture(image.get()));
    ASSERT_NE(image->mD3DData, nullptr);
    image->Delete3DBuffers();
    EXPECT_EQ(image->mD3DData, nullptr);
    ASSERT_TRUE(D3D().PrepareImageTexture(image.get()));
    image.reset();
    // Releasing every record must not reach the image that is gone.
    D3D().ReleaseAll();
}

}  // namespace
}  // namespace Zest

/*
 * Unit tests for the software blitters of MemoryImage: solid fills, line drawing, plain and
 * additive blits, clipped and stretched blits, matrix and triangle blits, and the bounds of a
 * rotated blit. Each test builds small images through the helpers, draws, and reads pixels back
 * with At. Results are compared against hand-computed values or against OverReference, which
 * restates the over rule in plain integer arithmetic. The matrix tests swap
 * MemoryImage::sDrawTriangleStrip for a recorder that stores each call in a global list, so they
 * check the vertices and arguments handed to the rasterizer instead of pixels, and the fixture
 * must restore the saved pointer in TearDown.
 */
#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/swtri/TriRasterizer.h"

namespace Zest {
namespace {

// Returns the 8-bit field starting at bit shift: 24 gives alpha, 16 red, 8 green and 0 blue in the
// pixel words these tests use.
uint32_t Ch(uint32_t argb, int shift) {
    return (argb >> shift) & 0xFF;
}

// The over rule channel by channel, as the blitters must compute it.
uint32_t OverReference(uint32_t src, uint32_t dest, uint32_t a) {
    const uint32_t dA = dest >> 24;
    // New alpha is the target alpha plus the source alpha a, scaled by the room the target leaves,
    // so an opaque target stays at 255.
    const uint32_t nA = dA + (255 - dA) * a / 255;
    // Source weight out of 255. nA is zero only when a and the target alpha are both zero, so
    // callers pass a non-zero a.
    const uint32_t w = a * 255 / nA;
    uint32_t out = nA << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        // The weight w on a 256 scale is set against 256 - w for the target, so even w = 255 keeps
        // 1/256 of the target, and full red over black gives 254. The source's own alpha byte is
        // never read, only a.
        out |= ((Ch(src, shift) * w + Ch(dest, shift) * (256 - w)) / 256) << shift;
    }
    return out;
}

// A w x h image with the same pixel everywhere.
void Solid(MemoryImage& image, int w, int h, uint32_t pixel) {
    // The count w x h is formed in size_t rather than int.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, pixel);
    image.SetBits(pixels.data(), w, h, true);
}

// Reproducible pixels with every kind of alpha.
std::vector<uint32_t> Noise(size_t count, uint32_t seed) {
    std::vector<uint32_t> out(count);
    for (auto& p : out) {
        // Linear congruential step. Unsigned wrap-around is defined, so a given seed yields the
        // same pixels on every run.
        seed = seed * 1664525u + 1013904223u;
        p = seed;
        // Bits 8 to 15 pick a kind: 0 clears alpha to transparent, 1 forces it opaque, and 2 and 3
        // keep the random alpha, which is mostly partial.
        const uint32_t kind = (seed >> 8) % 4;
        if (kind == 0) {
            p &= 0x00FFFFFF;
        } else if (kind == 1) {
            p |= 0xFF000000;
        }
    }
    return out;
}

uint32_t At(MemoryImage& image, int x, int y) {
    // Row-major, with the row length equal to the width. There is no bounds check, so x and y must
    // lie inside the image.
    return image.GetArgbBits()[y * image.GetWidth() + x];
}

// One pixel before, the drawing colour and mode, and the pixel after.
struct PixelCase {
    uint32_t dest;
    Color color;
    // 0 gives the over rule; 1 adds in the line tests and is ignored by FillRect; 7 leaves the
    // pixel alone.
    int mode;
    uint32_t expected;
};

TEST(BlitFill, FillRectRules) {
    // First case traced: transparent target, alpha 0 + 255 x 128 / 255 = 128, weight 128 x 255 /
    // 128 = 255, red 255 x 255 / 256 = 254. Colour alpha 0 leaves the pixel unchanged. A colour
    // with alpha 255 is stored exactly (10, 20, 30 stay 0x0A141E) instead of being scaled by
    // 255/256.
    const PixelCase cases[] = {
        {0x00000000, Color(255, 0, 0, 128), 0, 0x80FE0000},
        {0x00000000, Color(10, 20, 30, 255), 1, 0xFF0A141E},  // mode is not applied
        {0x12345678, Color(10, 20, 30, 0), 0, 0x12345678},
        // Opaque target: weight 64, each channel (255 x 64 + 0 x 192) / 256 = 63.
        {0xFF000000, Color(255, 255, 255, 64), 0, 0xFF3F3F3F},
        // Alpha 64 + 191 x 200 / 255 = 213, weight 200 x 255 / 213 = 239; red and green
        // (0 x 239 + 128 x 17) / 256 = 8, blue (255 x 239 + 128 x 17) / 256 = 246.
        {0x40808080, Color(0, 0, 255, 200), 0, 0xD50808F6},
        // (10 x 100 + 32 x 156) / 256 = 23, (200 x 100 + 64 x 156) / 256 = 117,
        // (90 x 100 + 96 x 156) / 256 = 93.
        {0xFF204060, Color(10, 200, 90, 100), 0, 0xFF17755D},
        // Out-of-range components are clamped, never carried into the next channel.
        {0x00000000, Color(300, -5, 128, 999), 0, 0xFFFF0080},
    };
    for (const PixelCase& c : cases) {
        MemoryImage image;
        Solid(image, 2, 2, c.dest);
        image.FillRect(Rect(0, 0, 2, 2), c.color, c.mode);
        // Pixel (1, 1) lies inside the filled rect. The hex stream names the failing case by its
        // dest.
        EXPECT_EQ(At(image, 1, 1), c.expected) << std::hex << c.dest;
    }
}

TEST(BlitFill, FillAndClearStayInsideTheImage) {
    MemoryImage image;
    Solid(image, 4, 4, 0xFF000000);
    // The fill rect reaches far past every edge; only rows 2 and 3 of the 4x4 image lie inside it.
    image.FillRect(Rect(-10, 2, 100, 100), Color::White, 0);
    // The clear rect spans columns 3 to 7 and rows -5 to 0, so pixel (3, 0) is its only part
    // inside the image.
    image.ClearRect(Rect(3, -5, 5, 6));
    // A full-alpha fill stores the colour exactly, not the 0xFE channels the over rule would give.
    EXPECT_EQ(At(image, 0, 3), 0xFFFFFFFFu);
    EXPECT_EQ(At(image, 0, 1), 0xFF000000u);
    EXPECT_EQ(At(image, 3, 0), 0u);
    // The word just past the 16 pixels holds kPixelGuard. It must be unchanged, so neither call
    // wrote beyond the pixels.
    EXPECT_EQ(image.mBits[16], kPixelGuard);
}

// Lists non-zero pixels row by row, left to right, so expected lists must be sorted by y and then
// x. It relies on undrawn pixels being 0.
std::vector<std::pair<int, int>> Lit(MemoryImage& image) {
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (At(image, x, y) != 0) {
                lit.push_back({x, y});
            }
        }
    }
    return lit;
}

TEST(BlitLine, StraightLinesAreFills) {
    MemoryImage image;
    image.Create(8, 8);
    // End points are cut to whole pixels (5.7 to 5, 2.2 to 2), and both ends are lit even though
    // the line runs right to left.
    image.DrawLine(5.7, 3, 2.2, 3, Color::White, 0);
    EXPECT_EQ(Lit(image), (std::vector<std::pair<int, int>>{{2, 3}, {3, 3}, {4, 3}, {5, 3}}));
    // Clear returns every pixel to 0, so Lit sees only the next line.
    image.Clear();
    // This vertical line is drawn upwards, and both end rows 4 and 6 are lit.
    image.DrawLine(1, 6, 1, 4, Color::White, 0);
    EXPECT_EQ(Lit(image), (std::vector<std::pair<int, int>>{{1, 4}, {1, 5}, {1, 6}}));
}

TEST(BlitLine, DiagonalLinesFollowBresenham) {
    struct Case {
        double x1, y1, x2, y2;
        std::vector<std::pair<int, int>> lit;
    };
    // A line and its reverse light the same pixels. The shallow line from (0, 0) to (4, 2) steps x
    // every pixel and y every other one, giving 5 pixels; steep lines swap the roles. The last
    // line starts and ends outside the 6x6 image and keeps only its inside part.
    const Case cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {0, 4, 2, 0, {{2, 0}, {2, 1}, {1, 2}, {1, 3}, {0, 4}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {-2, -2, 9, 9, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},  // cut by the image
    };
    for (const Case& c : cases) {
        MemoryImage image;
        image.Create(6, 6);
        image.DrawLine(c.x1, c.y1, c.x2, c.y2, Color::White, 0);
        // Only the first point is streamed, which is enough to tell the cases apart.
        EXPECT_EQ(Lit(image), c.lit) << c.x1 << "," << c.y1;
    }
}

TEST(BlitLine, DiagonalPixelValues) {
    // Every drawn case comes out with alpha 255, even on a transparent target with colour alpha
    // 100. Mode 1 adds with saturation: red 0xF0 + 100 clamps to 255, and green 0x10 + 100 = 0x74.
    // Mode 7 leaves the pixel alone.
    const PixelCase cases[] = {
        {0x00000000, Color::White, 0, 0xFFFEFEFE},
        {0x00000000, Color(128, 0, 0, 255), 0, 0xFF7F0000},
        // (((200 * 100 + 128) / 256) * 255 + 127) / 256 + (50 * 156 + 127) / 256 = 78 + 30
        {0x00323232, Color(200, 200, 200, 100), 0, 0xFF6C6C6C},
        {0x10F01010, Color(100, 100, 100, 255), 1, 0xFFFF7474},
        {0x10101010, Color(100, 100, 100, 100), 7, 0x10101010},
    };
    for (const PixelCase& c : cases) {
        MemoryImage image;
        Solid(image, 3, 3, c.dest);
        image.DrawLine(0, 0, 2, 2, c.color, c.mode);
        EXPECT_EQ(At(image, 1, 1), c.expected) << std::hex << c.dest;
        // (2, 0) is off the diagonal, so only the line's own pixels may change.
        EXPECT_EQ(At(image, 2, 0), c.dest);
    }
}

class BlitTest : public ::testing::Test {
protected:
    // Every test of the fixture gets the same 16x16 noise source; target stays empty until a test
    // fills it.
    void SetUp() override {
        const std::vector<uint32_t> pixels = Noise(16 * 16, 7);
        source.SetBits(pixels.data(), 16, 16, true);
    }
    MemoryImage source;
    MemoryImage target;
};

TEST_F(BlitTest, NormalBlitsFollowTheOverRuleOnEveryPath) {
    struct Case {
        uint32_t dest;
        Color color;
        bool palletizeSource;
    };
    // Each case blits the whole 16x16 source at (2, 3) into a 20x20 target filled with dest.
    const Case cases[] = {
        {0xFF204060, Color::White, false},  // opaque target: the run-length path
        {0xFF204060, Color::White, true},   // palette source
        {0x80204060, Color::White, false},  // translucent target
        {0x00000000, Color::White, false},
        {0xFF204060, Color(200, 100, 50, 180), false},
        {0x30204060, Color(200, 100, 50, 180), false},
    };
    for (const Case& c : cases) {
        MemoryImage src;
        std::vector<uint32_t> pixels = Noise(16 * 16, 11);
        src.SetBits(pixels.data(), 16, 16, true);
        if (c.palletizeSource) {
            std::vector<uint32_t> few = pixels;
            for (auto& p : few) {
                // Keeps the top two bits of each channel, four levels each, so there are at most
                // 256 distinct pixels. An alpha of 0xC0 is raised to 0xFF so those pixels stay
                // opaque.
                p &= 0xC0C0C0C0;
                p |= (p >> 24 == 0xC0 ? 0xFF000000 : 0);
            }
            // The expectations below must read the reduced pixels, not the original noise.
            pixels = few;
            src.SetBits(pixels.data(), 16, 16, true);
            // The test stops here if Palletize rejects the reduced image.
            ASSERT_TRUE(src.Palletize());
        }
        MemoryImage dest;
        Solid(dest, 20, 20, c.dest);
        dest.Blt(&src, 2, 3, Rect(0, 0, 16, 16), c.color, 0);
        // Blitting marks the source as drawn.
        EXPECT_TRUE(src.mDrawn);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const uint32_t s = pixels[static_cast<size_t>(y) * 16 + x];
                uint32_t expected = c.dest;
                if (c.color == Color::White) {
                    // When both are opaque the copy is exact, with no 255/256 scaling.
                    if (s >> 24 == 255 && c.dest >> 24 == 255) {
                        expected = s;  // the run-length path copies opaque runs
                    } else if (s >> 24 != 0) {
                        expected = OverReference(s, c.dest, s >> 24);
                    }
                } else {
                    // Effective alpha is colour alpha times source alpha / 255, e.g. 180 x 128 /
                    // 255 = 90.
                    const uint32_t a = static_cast<uint32_t>(c.color.mAlpha) * (s >> 24) / 255;
                    // Each source channel is scaled by the colour channel / 256. The tinted word
                    // has alpha 0, which OverReference never reads.
                    const uint32_t tinted = Ch(s, 16) * c.color.mRed / 256 << 16 |
                                            Ch(s, 8) * c.color.mGreen / 256 << 8 |
                                            Ch(s, 0) * c.color.mBlue / 256;
                    if (a != 0) {
                        expected = OverReference(tinted, c.dest, a);
                    }
                }
                // ASSERT stops at the first wrong pixel instead of reporting hundreds.
                ASSERT_EQ(At(dest, x + 2, y + 3), expected)
                    << std::hex << c.dest << " at " << std::dec << x << "," << y;
            }
        }
        // Columns 1 and 18 sit just left and right of the 16 columns landed at x 2 to 17.
        EXPECT_EQ(At(dest, 1, 3), c.dest);
        EXPECT_EQ(At(dest, 18, 3), c.dest);
    }
}

TEST_F(BlitTest, AdditiveBlits) {
    // Without partial alpha every source pixel adds its colour, transparent ones too.
    MemoryImage flat;
    // Alphas are only 0 or 0xFF, so the image has no partial alpha, which the ASSERT checks.
    const std::vector<uint32_t> flatPixels = {0x00102030, 0xFFF0F0F0, 0x00FFFFFF, 0xFF010203};
    flat.SetBits(flatPixels.data(), 2, 2, true);
    ASSERT_FALSE(flat.mHasAlpha);
    Solid(target, 2, 2, 0xFF000000);
    // The target is opaque black, so each result is the source colour with the target's alpha
    // 0xFF.
    target.Blt(&flat, 0, 0, Rect(0, 0, 2, 2), Color::White, kDrawModeAdditive);
    for (int i = 0; i < 4; ++i) {
        // Even the transparent pixels 0 and 2 add their colour.
        EXPECT_EQ(target.mBits[i], 0xFF000000 | flatPixels[i]) << i;
    }

    struct Case {
        uint32_t src;
        Color color;
        uint32_t expected;  // onto 0x40101010
    };
    // First case on 0x40101010 with sA 128: red 16 + 255 x 128 / 256 = 143 (0x8F), green 16 + 64 =
    // 80, blue 16 + 32 = 48, and alpha stays 0x40. Second case: k = 128, red 16 + 128 x 255 x 128
    // / 65536 = 79. Third case: red clamps at 255, and green and blue add nothing since their k is
    // 0.
    const Case cases[] = {
        // Source with partial alpha: d + s * sA / 256.
        {0x80FF8040, Color::White, 0x408F5030},
        // Tinted: k = c * cA / 255, then d + k * s * sA / 65536.
        {0x80FF8040, Color(255, 255, 255, 128), 0x404F3020},
        {0xFFFFFFFF, Color(255, 0, 0, 255), 0x40FF1010},
    };
    for (const Case& c : cases) {
        MemoryImage src;
        const uint32_t pixels[2] = {c.src, 0x80000000};  // the second gives partial alpha
        src.SetBits(pixels, 2, 1, true);
        MemoryImage dest;
        Solid(dest, 1, 1, 0x40101010);
        // Rect(0, 0, 1, 1) blits only the first source pixel.
        dest.Blt(&src, 0, 0, Rect(0, 0, 1, 1), c.color, kDrawModeAdditive);
        EXPECT_EQ(At(dest, 0, 0), c.expected) << std::hex << c.src;
    }
}

TEST_F(BlitTest, UnknownModeOrSourceDrawsNothing) {
    Solid(target, 16, 16, 0xFF123456);
    // The blitter does not draw with mode 2, so nothing changes.
    target.Blt(&source, 0, 0, Rect(0, 0, 16, 16), Color::White, 2);
    Image notMemory;
    // A plain Image is not a MemoryImage, so this blit draws nothing either.
    target.Blt(&notMemory, 0, 0, Rect(0, 0, 16, 16), Color::White, 0);
    for (size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(target.mBits[i], 0xFF123456u);
    }
}

TEST_F(BlitTest, OversizeAndNegativeSourceRectsAreClippedToTheImage) {
    // Expected: only the part of the source rect inside the image is drawn, where it would
    // have landed.
    struct Case {
        int x, y;
        Rect src;
        Rect landed;  // destination area that must change
    };
    // Source pixel sx lands at x + sx - src.mX. Rect(-4, -3, 40, 40) keeps source (0, 0, 16, 16),
    // landing at (4, 3). Rect(10, 10, 100, 100) keeps a 6x6 corner, and x -10 keeps destination
    // columns 0 to 5. A source rect past the image, a negative width, or coordinates at the int
    // limits draw nothing.
    const Case cases[] = {
        {0, 0, Rect(-4, -3, 40, 40), Rect(4, 3, 16, 16)},
        {5, 5, Rect(10, 10, 100, 100), Rect(5, 5, 6, 6)},
        {-10, 0, Rect(0, 0, 16, 16), Rect(0, 0, 6, 16)},
        {0, 0, Rect(20, 0, 5, 5), Rect()},
        {0, 0, Rect(0, 0, -5, 5), Rect()},
        {2147483647, 2147483647, Rect(0, 0, 16, 16), Rect()},
        {-2147483647, 0, Rect(-2147483647 - 1, 0, 2147483647, 16), Rect()},
    };
    MemoryImage opaque;
    Solid(opaque, 16, 16, 0xFFFFFFFF);
    for (const Case& c : cases) {
        // Both modes must give exact white inside the landed area and leave black outside it.
        for (int mode = 0; mode < 2; ++mode) {
            // The target is refilled for each case and mode, so no earlier draw remains.
            Solid(target, 24, 24, 0xFF000000);
            target.Blt(&opaque, c.x, c.y, c.src, Color::White, mode);
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x < 24; ++x) {
                    const bool inside = c.landed.Contains(x, y);
                    ASSERT_EQ(At(target, x, y), inside ? 0xFFFFFFFFu : 0xFF000000u)
                        << c.src.mX << " mode " << mode << " at " << x << "," << y;
                }
            }
        }
    }
    // The same through a stretch and a drawing context.
    Solid(target, 24, 24, 0xFF000000);
    // The rects are dest, source and clip, in that order. Only source 0 to 15 of the 32-pixel
    // source rect exists. At 24 / 32 = 0.75 per pixel it lands at 6 to 17, so (2, 2) stays black
    // and (12, 12) turns white.
    target.StretchBlt(&opaque, Rect(0, 0, 24, 24), Rect(-8, -8, 32, 32), Rect(0, 0, 24, 24),
                      Color::White, 0, true);
    EXPECT_EQ(At(target, 2, 2), 0xFF000000u);
    EXPECT_EQ(At(target, 12, 12), 0xFFFEFEFEu);  // the over rule at full alpha
    Graphics g(&target);
    // No result is checked; these draws, with rects far past the 24x24 target, only have to
    // complete.
    g.DrawImage(&opaque, Rect(0, 0, 200, 200), Rect(0, 0, 400, 300));
    g.DrawImage(&opaque, Rect(0, 0, 200, 200), Rect(-50, -50, 400, 300));
    g.DrawImageMirror(&opaque, Rect(0, 0, 200, 200), Rect(0, 0, 400, 300), true);
}

TEST(BlitStretch, ClipStretchRectTable) {
    struct Case {
        bool mirror;
        Rect src, clip, dest;
        bool ok;
        FRect outSrc;
        Rect outDest;
    };
    // Halving the clip halves the destination and takes the matching source half. Clip width 10
    // keeps dest 0 to 9 and source 0 to 4; a clip from x 10 keeps dest 10 to 19 and source 5 to 9.
    // Mirroring swaps which source half each takes, and a clip that misses the destination returns
    // false.
    const Case cases[] = {
        {false, Rect(0, 0, 10, 10), Rect(0, 0, 100, 100), Rect(5, 5, 20, 20), true,
         FRect(0, 0, 10, 10), Rect(5, 5, 20, 20)},
        {false, Rect(0, 0, 10, 10), Rect(0, 0, 10, 100), Rect(0, 0, 20, 20), true,
         FRect(0, 0, 5, 10), Rect(0, 0, 10, 20)},
        {false, Rect(0, 0, 10, 10), Rect(10, 0, 100, 100), Rect(0, 0, 20, 20), true,
         FRect(5, 0, 5, 10), Rect(10, 0, 10, 20)},
        {true, Rect(0, 0, 10, 10), Rect(0, 0, 10, 100), Rect(0, 0, 20, 20), true,
         FRect(5, 0, 5, 10), Rect(0, 0, 10, 20)},
        {true, Rect(0, 0, 10, 10), Rect(10, 0, 100, 100), Rect(0, 0, 20, 20), true,
         FRect(0, 0, 5, 10), Rect(10, 0, 10, 20)},
        {false, Rect(0, 0, 10, 10), Rect(50, 50, 10, 10), Rect(0, 0, 20, 20), false, FRect(),
         Rect()},
    };
    for (const Case& c : cases) {
        FRect outSrc;
        Rect outDest;
        const bool ok =
            c.mirror ? MemoryImage::ClipStretchRectMirror(c.src, c.clip, c.dest, outSrc, outDest)
                     : MemoryImage::ClipStretchRect(c.src, c.clip, c.dest, outSrc, outDest);
        EXPECT_EQ(ok, c.ok);
        // Output rects are compared only when the call reports success.
        if (c.ok) {
            EXPECT_EQ(outSrc, c.outSrc);
            EXPECT_EQ(outDest, c.outDest);
        }
    }
}

TEST(BlitStretch, FastStretchTakesNearestPixelsAndOnlyWhite) {
    MemoryImage src;
    const uint32_t pixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF};
    src.SetBits(pixels, 2, 2, true);
    MemoryImage dest;
    Solid(dest, 4, 4, 0xFF000000);
    // Colour alpha 254 is not white, so this first stretch draws nothing.
    dest.StretchBlt(&src, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4),
                    Color(255, 255, 255, 254), 0, true);
    EXPECT_EQ(At(dest, 0, 0), 0xFF000000u);
    // From 2x2 to 4x4, each source pixel fills a 2x2 block: (1, 1) comes from red, (2, 1) from
    // green, (1, 3) from blue and (3, 3) from the transparent pixel.
    dest.StretchBlt(&src, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Color::White, 0,
                    true);
    // The over rule at full alpha gives (255 * 255 + 0) / 256.
    EXPECT_EQ(At(dest, 1, 1), 0xFFFE0000u);
    EXPECT_EQ(At(dest, 2, 1), 0xFF00FE00u);
    EXPECT_EQ(At(dest, 1, 3), 0xFF0000FEu);
    EXPECT_EQ(At(dest, 3, 3), 0xFF000000u);  // transparent source pixel
}

TEST(BlitStretch, SmoothStretchAveragesAndInterpolates) {
    struct Case {
        std::vector<uint32_t> src;
        int srcW, destW;
        std::vector<uint32_t> expected;  // the filtered row, before blending onto black
    };
    // Halving averages pairs, (0 + 254) / 2 = 127. Doubling the ramp spreads blue 0 to 240 over
    // four pixels in steps of 80.
    const Case cases[] = {
        // Same size: a copy.
        {{0xFF204080, 0xFFFFFFFF}, 2, 2, {0xFF204080, 0xFFFFFFFF}},
        // Halving: the average of each pair.
        {{0xFF000000, 0xFFFEFEFE, 0xFFFFFFFF, 0xFFFFFFFF}, 4, 2, {0xFF7F7F7F, 0xFFFFFFFF}},
        // Doubling a uniform colour keeps it.
        {{0xFF336699, 0xFF336699}, 2, 4, {0xFF336699, 0xFF336699, 0xFF336699, 0xFF336699}},
        // Doubling a ramp: end points kept, middle interpolated.
        {{0xFF000000, 0xFF0000F0}, 2, 4, {0xFF000000, 0xFF000050, 0xFF0000A0, 0xFF0000F0}},
    };
    for (const Case& c : cases) {
        MemoryImage src;
        src.SetBits(c.src.data(), c.srcW, 1, true);
        MemoryImage dest;
        Solid(dest, c.destW, 1, 0xFF000000);
        // Dest and clip are the same full row, so nothing is clipped.
        dest.StretchBlt(&src, Rect(0, 0, c.destW, 1), Rect(0, 0, c.srcW, 1), Rect(0, 0, c.destW, 1),
                        Color::White, 0, false);
        for (int x = 0; x < c.destW; ++x) {
            const uint32_t got = At(dest, x, 0);
            for (int shift = 0; shift < 32; shift += 8) {
                // Opaque over opaque: each filtered channel v becomes v * 255 / 256.
                const uint32_t v = Ch(c.expected[x], shift);
                // Alpha is compared as filtered, while colours lose 1/256 in the over rule. The
                // tolerance of 1 covers rounding.
                EXPECT_NEAR(static_cast<int>(Ch(got, shift)),
                            static_cast<int>(shift == 24 ? v : v * 255 / 256), 1)
                    << c.srcW << "->" << c.destW << " x " << x << " shift " << shift;
            }
        }
    }
}

TEST(BlitStretch, SmoothStretchHalfOutsideClipTakesMatchingHalf) {
    MemoryImage src;
    std::vector<uint32_t> pixels(100);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            pixels[y * 10 + x] = x < 5 ? 0xFFFF0000 : 0xFF0000FF;
        }
    }
    src.SetBits(pixels.data(), 10, 10, true);
    MemoryImage dest;
    Solid(dest, 40, 20, 0xFF000000);
    // Dest x 10 to 29, clipped to x 20 to 39, keeps its right half, which must come from the blue
    // right half of the source. Columns 19 and 30 bound the written span.
    dest.StretchBlt(&src, Rect(10, 0, 20, 20), Rect(0, 0, 10, 10), Rect(20, 0, 20, 20),
                    Color::White, 0, false);
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(At(dest, 19, y), 0xFF000000u);
        EXPECT_EQ(At(dest, 30, y), 0xFF000000u);
        for (int x = 20; x < 30; ++x) {
            // Only blue is non-zero, so a tolerance of 1 on the whole word allows blue 0xFD to
            // 0xFF. Any other channel being off would differ by at least 256.
            ASSERT_NEAR(static_cast<double>(At(dest, x, y)), 0xFF0000FE, 1) << x << "," << y;
        }
    }
}

TEST(BlitStretch, SmoothStretchBlendsByFilteredAlpha) {
    MemoryImage src;
    Solid(src, 2, 2, 0x80FFFFFF);
    MemoryImage dest;
    Solid(dest, 4, 4, 0xFF000000);
    // Filtered alpha 128 over opaque black: alpha stays 255 and red becomes 255 x 128 / 256 = 127.
    dest.StretchBlt(&src, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Color::White, 0,
                    false);
    const uint32_t got = At(dest, 1, 2);
    EXPECT_EQ(got >> 24, 255u);
    EXPECT_NEAR(static_cast<int>(Ch(got, 16)), 127, 1);
}

// Records the strips handed to the rasterizer.
struct StripCall {
    // The vertices are copied into the record, so checks read them after the call without relying
    // on the caller's array.
    std::vector<TriVertex> vertices;
    MemoryImage* texture;
    Color color;
    int drawMode;
    Rect clip;
    void* bits;
    int pitch, format;
    bool blend, vertexColors;
};
// This is global because the drawer hook is a plain function pointer with no room for state. Each
// SetUp clears it.
std::vector<StripCall> gStrips;

// Matches the drawer hook's signature and records one StripCall per call without drawing anything.
void RecordStrip(const TriVertex* vertices, int count, MemoryImage* texture, const Color& color,
                 int drawMode, const Rect& clipRect, void* bits, int pitch, int format, bool blend,
                 bool vertexColors) {
    gStrips.push_back({std::vector<TriVertex>(vertices, vertices + count), texture, color, drawMode,
                       clipRect, bits, pitch, format, blend, vertexColors});
}

class BlitMatrixTest : public ::testing::Test {
protected:
    void SetUp() override {
        gStrips.clear();
        // Saves the current drawer and installs the recorder; TearDown puts it back so later tests
        // rasterize again.
        saved = MemoryImage::sDrawTriangleStrip;
        MemoryImage::sDrawTriangleStrip = &RecordStrip;
        // These sizes give the u = x / 40 and v = y / 20 used in the expected vertices.
        source.Create(40, 20);
        target.Create(100, 50);
    }
    void TearDown() override { MemoryImage::sDrawTriangleStrip = saved; }

    MemoryImage::TriangleStripDrawer saved = nullptr;
    MemoryImage source;
    MemoryImage target;
};

// Checks position, texture coordinates, and that the vertex colour is opaque white.
void ExpectVertex(const TriVertex& v, float x, float y, float u, float vv) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.u, u);
    EXPECT_FLOAT_EQ(v.v, vv);
    EXPECT_EQ(v.color, 0xFFFFFFFFu);
}

TEST_F(BlitMatrixTest, IdentityMatrixGivesCornerStrip) {
    const int changes = target.mChangeCount;
    // The corners x 9.5 to 29.5 span the 20 source columns half a pixel left of whole coordinates.
    // u runs from 10 / 40 = 0.25 to 30 / 40 = 0.75, and v from 5 / 20 to 15 / 20. The clip runs
    // past the target and must come back cut to it.
    target.BltMatrix(&source, 10, 5, Matrix3(), Rect(-10, -10, 500, 500), Color(1, 2, 3, 4), 1,
                     Rect(10, 5, 20, 10), true, nullptr, Rect(), Rect(), Matrix3());
    ASSERT_EQ(gStrips.size(), 1u);
    const StripCall& call = gStrips[0];
    ASSERT_EQ(call.vertices.size(), 4u);
    ExpectVertex(call.vertices[0], 9.5f, 4.5f, 0.25f, 0.25f);
    ExpectVertex(call.vertices[1], 29.5f, 4.5f, 0.75f, 0.25f);
    ExpectVertex(call.vertices[2], 9.5f, 14.5f, 0.25f, 0.75f);
    ExpectVertex(call.vertices[3], 29.5f, 14.5f, 0.75f, 0.75f);
    EXPECT_EQ(call.texture, &source);
    EXPECT_EQ(call.color, Color(1, 2, 3, 4));
    EXPECT_EQ(call.drawMode, 1);
    EXPECT_EQ(call.clip, Rect(0, 0, 100, 50));  // never beyond the pixels
    EXPECT_EQ(call.bits, target.mBits.get());
    // 400 bytes per row: 100 pixels of 4 bytes each.
    EXPECT_EQ(call.pitch, 400);
    EXPECT_EQ(call.format, kPixelFormat8888);
    EXPECT_TRUE(call.blend);
    EXPECT_FALSE(call.vertexColors);
    EXPECT_TRUE(source.mDrawn);
    // One blit counts as one change.
    EXPECT_EQ(target.mChangeCount, changes + 1);
}

TEST_F(BlitMatrixTest, MatrixTransformsCornersAndOpaqueTargetsUse888) {
    Matrix3 matrix;
    // Scale 2, 3 moves the far corner of the 40x20 source to 80, 60, less the half pixel.
    matrix.Scale(2, 3);
    target.SetImageMode(false, false);
    target.BltMatrix(&source, 0, 0, matrix, Rect(0, 0, 100, 50), Color::White, 0,
                     Rect(0, 0, 40, 20), false, nullptr, Rect(), Rect(), Matrix3());
    ASSERT_EQ(gStrips.size(), 1u);
    ExpectVertex(gStrips[0].vertices[3], 79.5f, 59.5f, 1.0f, 1.0f);
    EXPECT_EQ(gStrips[0].format, kPixelFormat888);
}

TEST_F(BlitMatrixTest, SourceRectIsCutToTheImage) {
    target.BltMatrix(&source, 0, 0, Matrix3(), Rect(0, 0, 100, 50), Color::White, 0,
                     Rect(-10, 0, 60, 20), false, nullptr, Rect(), Rect(), Matrix3());
    ASSERT_EQ(gStrips.size(), 1u);
    // Cutting the -10 columns off the source moves the first corner 10 pixels right, to 9.5, and u
    // starts at 0.
    ExpectVertex(gStrips[0].vertices[0], 9.5f, -0.5f, 0.0f, 0.0f);
    ExpectVertex(gStrips[0].vertices[3], 49.5f, 19.5f, 1.0f, 1.0f);
    gStrips.clear();
    target.BltMatrix(&source, 0, 0, Matrix3(), Rect(0, 0, 100, 50), Color::White, 0,
                     Rect(50, 0, 10, 10), false, nullptr, Rect(), Rect(), Matrix3());
    Image notMemory;
    target.BltMatrix(&notMemory, 0, 0, Matrix3(), Rect(0, 0, 100, 50), Color::White, 0,
                     Rect(0, 0, 10, 10), false, nullptr, Rect(), Rect(), Matrix3());
    // Neither the out-of-image rect nor the plain Image produced a strip.
    EXPECT_TRUE(gStrips.empty());
}

TEST_F(BlitMatrixTest, TrianglesGoOneStripEach) {
    TriVertex tris[2][3] = {};
    tris[0][0] = {1, 2, 0, 0, 0};
    tris[0][1] = {3, 4, 1, 0, 0};
    tris[0][2] = {5, 6, 0, 1, 0};
    tris[1][0] = {7, 8, 0, 0, 0};
    tris[1][1] = {9, 10, 1, 0, 0x00000001};
    tris[1][2] = {11, 12, 0, 1, 0};
    // The offsets 0.5 and -1 are added to every vertex, so (5, 6) becomes (5.5, 5).
    target.BltTrianglesTex(&source, tris, 2, Rect(0, 0, 100, 50), Color::White, 0, 0.5f, -1.0f,
                           true);
    ASSERT_EQ(gStrips.size(), 2u);
    EXPECT_EQ(gStrips[0].vertices.size(), 3u);
    EXPECT_FLOAT_EQ(gStrips[0].vertices[2].x, 5.5f);
    EXPECT_FLOAT_EQ(gStrips[0].vertices[2].y, 5.0f);
    // The first triangle's colours are all 0 and it gets vertex colours off; the second, with one
    // colour 0x00000001, gets them on.
    EXPECT_FALSE(gStrips[0].vertexColors);
    EXPECT_TRUE(gStrips[1].vertexColors);
    EXPECT_EQ(gStrips[1].texture, &source);
    gStrips.clear();
    Image notMemory;
    // In the static form that writes into raw bits, a texture that is not a MemoryImage still
    // yields a strip, with a null texture.
    MemoryImage::BltTrianglesTexToBits(&notMemory, tris, 1, Rect(0, 0, 10, 10), Color::White, 0,
                                       target.GetArgbBits(), 400, kPixelFormat8888, 0, 0, false);
    ASSERT_EQ(gStrips.size(), 1u);
    EXPECT_EQ(gStrips[0].texture, nullptr);
}

TEST(BlitRotated, BoundsOfTurnedSourceRect) {
    struct Case {
        double angle;
        Rect clip;
        bool ok;
        FRect bounds;
    };
    // acos(0) is a quarter turn, pi / 2.
    const double half = std::acos(0.0);
    // Bounds start from position (10, 20) with the 10x20 source size, turned about (10 + 5, 20 +
    // 10) = (15, 30). A quarter turn swaps it to 20x10 at x 15 - 10 = 5, y 30 - 5 = 25. A clip
    // from x 15 and above y 30 cuts the unturned rect to (15, 20, 5, 10), and a clip that misses
    // it gives false.
    const Case cases[] = {
        {0, Rect(0, 0, 100, 100), true, FRect(10, 20, 10, 20)},
        {half, Rect(0, 0, 100, 100), true, FRect(5, 25, 20, 10)},
        {0, Rect(15, 0, 100, 30), true, FRect(15, 20, 5, 10)},
        {0, Rect(50, 50, 10, 10), false, FRect()},
    };
    for (const Case& c : cases) {
        FRect bounds;
        EXPECT_EQ(MemoryImage::GetRotatedBltBounds(10, 20, Rect(3, 3, 10, 20), c.clip, c.angle,
                                                   bounds, 5, 10),
                  c.ok);
        if (c.ok) {
            // Compared within 1e-9 because the turn goes through sine and cosine.
            EXPECT_NEAR(bounds.mX, c.bounds.mX, 1e-9);
            EXPECT_NEAR(bounds.mY, c.bounds.mY, 1e-9);
            EXPECT_NEAR(bounds.mWidth, c.bounds.mWidth, 1e-9);
            EXPECT_NEAR(bounds.mHeight, c.bounds.mHeight, 1e-9);
        }
    }
}

}  // namespace
}  // namespace Zest

/*
 * Tests the software pixel loops in four channel layouts: 32-bit 888 and the 16-bit 565, 555 and
 * 444 layouts. TestSurface builds a SurfaceBits over a byte buffer it owns, derives each channel's
 * shift and width from its mask, and points the surface at saturation tables it also owns.
 * TestSource builds the SourceBits a blit reads: prepared words plus run bytes. Each test draws
 * with a DirectLoops routine and reads channels back. The checks are exact where the arithmetic is
 * fixed and use tolerances where the 16-bit weights lose precision; the last tests cover ClipBlit
 * and the rejection of unusable surfaces.
 */
#include "framework/display/DirectLoops.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace Zest {
namespace {

// The masks are red, green and blue in that order; TestSurface and Native use index 0 for the byte
// at bit 16 of ARGB.
struct Layout {
    const char* name;
    uint32_t bitCount;
    uint32_t mask[3];
};

constexpr Layout k888{"888", 32, {0xFF0000, 0xFF00, 0xFF}};
constexpr Layout k565{"565", 16, {0xF800, 0x7E0, 0x1F}};
constexpr Layout k555{"555", 16, {0x7C00, 0x3E0, 0x1F}};
constexpr Layout k444{"444", 16, {0xF00, 0xF0, 0xF}};  // a 16-bit layout without a fast form
constexpr Layout kAllLayouts[] = {k888, k565, k555, k444};

// A surface in memory with the display described by the same masks.
class TestSurface {
public:
    // Row bytes are rounded up to a multiple of 4: width 3 at 16 bits is 6 bytes, and (6 + 3) & ~3
    // = 8.
    TestSurface(const Layout& layout, int width, int height, uint32_t fill = 0)
        : mMemory(size_t((width * int(layout.bitCount / 8) + 3) & ~3) * size_t(height)) {
        SurfaceBits& t = mBits;
        t.pixels = mMemory.data();
        t.pitch = (width * int(layout.bitCount / 8) + 3) & ~3;
        t.width = width;
        t.height = height;
        t.bitCount = layout.bitCount;
        for (int c = 0; c < 3; ++c) {
            t.mask[c] = layout.mask[c];
            // The shift counts the zeros below the mask, and the width is the top bit's position
            // minus the shift. For the 565 green mask 0x7E0 that is 32 − 21 − 5 = 6 bits.
            t.shift[c] = std::countr_zero(layout.mask[c]);
            t.bits[c] = 32 - std::countl_zero(layout.mask[c]) - t.shift[c];
        }
        // The SurfaceBits points into mTables, so a Bits() copy stays valid only while this
        // TestSurface lives.
        mTables.Build(t.bits[0], t.bits[1], t.bits[2]);
        for (int c = 0; c < 3; ++c) {
            t.saturate[c] = mTables.Table(c);
            t.saturateSize[c] = mTables.Size(c);
        }
        // True when red holds the highest bits and blue the lowest, as in all four layouts here.
        t.rgbOrder = t.mask[2] < t.mask[1] && t.mask[1] < t.mask[0];
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                Set(x, y, fill);
            }
        }
    }

    const SurfaceBits& Bits() const { return mBits; }

    // The colour bits of a pixel (32-bit blits copy the source's alpha byte along).
    uint32_t Get(int x, int y) const { return Raw(x, y) & 0xFFFFFF; }
    // Copies only the pixel's bytes (2 or 4) into a zeroed word.
    uint32_t Raw(int x, int y) const {
        uint32_t value = 0;
        std::memcpy(&value, mMemory.data() + y * mBits.pitch + x * int(mBits.bitCount / 8),
                    mBits.bitCount / 8);
        return value;
    }
    void Set(int x, int y, uint32_t value) {
        std::memcpy(mMemory.data() + y * mBits.pitch + x * int(mBits.bitCount / 8), &value,
                    mBits.bitCount / 8);
    }
    // A channel of a pixel in channel units.
    uint32_t Channel(int x, int y, int c) const {
        return (Get(x, y) & mBits.mask[c]) >> mBits.shift[c];
    }
    // All ones in the channel's width, for example 31 for 5 bits.
    uint32_t Max(int c) const { return (1u << mBits.bits[c]) - 1; }

    // The premultiplied word a memory image prepares for this display.
    uint32_t Native(uint32_t argb) const {
        const uint32_t a = argb >> 24;
        uint32_t word = argb & 0xFF000000;
        for (int c = 0; c < 3; ++c) {
            const uint32_t value = (((argb >> (16 - 8 * c)) & 0xFF) * (a + 1)) >> 8;
            word |= (value >> (8 - mBits.bits[c])) << mBits.shift[c] & mBits.mask[c];
        }
        return word;
    }
    // An opaque colour in this surface's format, truncated per channel.
    uint32_t Pack(uint32_t rgb) const { return Native(0xFF000000 | rgb) & 0xFFFFFF; }

private:
    // Declared before mBits, so the buffer exists before the constructor body points the surface
    // at it.
    std::vector<uint8_t> mMemory;
    SurfaceBits mBits;
    SaturationTables mTables;
};

// A source image of words (one per pixel) with its run bytes, counted as a memory image counts
// them.
struct TestSource {
    std::vector<uint32_t> words;
    std::vector<uint8_t> runs;
    int width;
    int height;

    template <typename ClassOf>
    TestSource(std::vector<uint32_t> pixels, int w, ClassOf classOf)
        : words(std::move(pixels)), width(w), height(int(words.size()) / w) {
        runs.resize(words.size());
        for (int y = 0; y < height; ++y) {
            // Walks right to left, so the run byte to the right is already counted.
            for (int x = width - 1; x >= 0; --x) {
                const size_t at = size_t(y * width + x);
                const bool same = x + 1 < width && classOf(words[at]) == classOf(words[at + 1]);
                runs[at] = uint8_t(same ? std::min(255, runs[at + 1] + 1) : 1);
            }
        }
    }
    // No index array is given, so the words are read directly.
    SourceBits Bits() const { return {words.data(), nullptr, runs.data(), width, height}; }
};

// 0 is transparent, 2 is opaque and 1 is partly covered; BlackClass ignores alpha and asks only
// whether the colour bits are zero.
int AlphaClass(uint32_t word) {
    const uint32_t a = word >> 24;
    return a == 0 ? 0 : a == 255 ? 2 : 1;
}
int BlackClass(uint32_t word) {
    return (word & 0xFFFFFF) == 0 ? 0 : 1;
}

// Converts ARGB pixels to this surface's premultiplied words and counts runs by alpha class, as
// blits of prepared images expect.
TestSource Prepared(const TestSurface& s, const std::vector<uint32_t>& argb, int width) {
    std::vector<uint32_t> words;
    for (uint32_t pixel : argb) {
        words.push_back(s.Native(pixel));
    }
    return TestSource(words, width, AlphaClass);
}

// Each table has 2 × max + 1 entries, enough for the sum of two channel values: 5 bits give 2 × 31
// + 1 = 63. Entries above the maximum read as the maximum, so index 62 gives 31.
TEST(DirectLoopsTables, SaturateAtTheChannelMaximum) {
    SaturationTables tables;
    tables.Build(5, 6, 8);
    EXPECT_EQ(tables.Size(0), 63);
    EXPECT_EQ(tables.Size(1), 127);
    EXPECT_EQ(tables.Size(2), 511);
    EXPECT_EQ(tables.Table(0)[30], 30u);
    EXPECT_EQ(tables.Table(0)[31], 31u);
    EXPECT_EQ(tables.Table(0)[62], 31u);
    EXPECT_EQ(tables.Table(2)[510], 255u);
}

TEST(DirectLoopsFill, OpaqueWhiteFillsEachFormatsWay) {
    // 16-bit packs exactly; 32-bit truncates 255 to 254 and leaves the top byte 0.
    const std::pair<Layout, uint32_t> cases[] = {
        {k888, 0x00FEFEFE}, {k565, 0xFFFF}, {k555, 0x7FFF}, {k444, 0x0FFF}};
    // The fill covers only columns and rows 1 to 2; the two untouched pixels show it stays inside
    // the rectangle.
    for (const auto& [layout, expected] : cases) {
        TestSurface s(layout, 4, 3);
        DirectLoops::FillRect(s.Bits(), Rect(1, 1, 2, 2), Color::White);
        EXPECT_EQ(s.Raw(1, 1), expected) << layout.name;
        EXPECT_EQ(s.Raw(2, 2), expected) << layout.name;
        EXPECT_EQ(s.Get(0, 0), 0u) << layout.name;
        EXPECT_EQ(s.Get(3, 1), 0u) << layout.name;
    }
}

TEST(DirectLoopsFill, TranslucentFillsBlendAndAlphaZeroChangesNothing) {
    // Colour arguments are red, green, blue, alpha: alpha 0 must leave the pixel exactly as it was
    // in every layout.
    for (const Layout& layout : kAllLayouts) {
        TestSurface s(layout, 1, 1);
        const uint32_t grey = s.Pack(0x808080);
        s.Set(0, 0, grey);
        DirectLoops::FillRect(s.Bits(), Rect(0, 0, 1, 1), Color(255, 0, 0, 0));
        EXPECT_EQ(s.Get(0, 0), grey) << layout.name;
    }
}

TEST(DirectLoopsFill, TranslucentFillsGiveTheExactPixels) {
    // Each channel: the premultiplied colour (m x (((a x c + r) >> 8) + 1)) >> 8 & m, with
    // r = 127 on 32 bits and 128 on 16, plus the kept target ((d & m) x (256 - a) + k) >> 8 & m,
    // with k = 0 on 32 bits and m on 16. Together the cases tell each rounding constant apart.
    struct Case {
        uint32_t target;  // packed through the surface's format first
        Color color;
        uint32_t expected[4];  // 888, 565, 555, 444
    };
    // Worked for 888, case one: red is ((128 × 255 + 127) >> 8) + 1 = 128, and 255 × 128 >> 8 =
    // 0x7F. The kept red is 0x80 × 128 >> 8 = 0x40, so the sum is 0xBF. Green and blue keep 0x40,
    // which gives 0xBF4040.
    const Case cases[] = {
        {0x808080, Color(255, 0, 0, 128), {0xBF4040, 0xBA08, 0x5D08, 0xB44}},
        {0x506514, Color(64, 5, 132, 130), {0x47344C, 0x4989, 0x24C9, 0x333}},
        {0x144847, Color(101, 139, 84, 19), {0x194C47, 0x0A47, 0x0527, 0x033}},
        {0x692066, Color(17, 40, 175, 207), {0x2226A1, 0x1933, 0x0C73, 0x119}},
        {0x84CAFD, Color(223, 207, 95, 97), {0xA5CBC1, 0xA657, 0x5317, 0x9BB}},
        {0xA62172, Color(144, 97, 2, 120), {0x9B3E3D, 0x91E7, 0x48E7, 0x933}},
    };
    for (const Case& c : cases) {
        // The index i lines expected[i] up with the order of kAllLayouts.
        for (size_t i = 0; i < std::size(kAllLayouts); ++i) {
            const Layout& layout = kAllLayouts[i];
            TestSurface s(layout, 1, 1);
            s.Set(0, 0, s.Pack(c.target));
            DirectLoops::FillRect(s.Bits(), Rect(0, 0, 1, 1), c.color);
            EXPECT_EQ(s.Get(0, 0), c.expected[i]) << layout.name << " " << std::hex << c.target
                                                  << " alpha " << std::dec << c.color.mAlpha;
        }
    }
}

TEST(DirectLoopsFill, AdditiveFillSaturates) {
    for (const Layout& layout : kAllLayouts) {
        TestSurface s(layout, 2, 1);
        const uint32_t grey = s.Pack(0x606060);
        s.Set(0, 0, grey);
        s.Set(1, 0, grey);
        // Opaque white added anywhere saturates every channel at its maximum.
        DirectLoops::FillRectAdditive(s.Bits(), Rect(0, 0, 1, 1), Color::White);
        DirectLoops::FillRectAdditive(s.Bits(), Rect(1, 0, 1, 1), Color(255, 255, 255, 128));
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(s.Channel(0, 0, c), s.Max(c)) << layout.name;
            const uint32_t before = (grey & s.Bits().mask[c]) >> s.Bits().shift[c];
            // The grey 0x60 plus about half the maximum stays below the maximum, so this measures
            // the half weight rather than saturation.
            EXPECT_NEAR(double(s.Channel(1, 0, c)), before + s.Max(c) / 2.0, 1.0) << layout.name;
        }
    }
}

TEST(DirectLoopsFill, RectanglesAreCutToTheSurface) {
    for (const Layout& layout : kAllLayouts) {
        TestSurface s(layout, 3, 3);
        // The first fill covers only columns and rows 0 to 1 of the surface, the second only (2,
        // 2), and the third only column 2. So (0, 2) must stay black.
        DirectLoops::FillRect(s.Bits(), Rect(-5, -5, 7, 7), Color::White);
        DirectLoops::FillRectAdditive(s.Bits(), Rect(2, 2, 100, 100), Color::White);
        DirectLoops::FillRect(s.Bits(), Rect(2, -100000, 1, 200000), Color(1, 2, 3, 100));
        EXPECT_NE(s.Get(1, 1), 0u) << layout.name;
        EXPECT_NE(s.Get(2, 2), 0u) << layout.name;
        EXPECT_EQ(s.Get(0, 2), 0u) << layout.name;
    }
}

// Collected row by row, and left to right within a row.
std::vector<std::pair<int, int>> LitPixels(const TestSurface& s) {
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < s.Bits().height; ++y) {
        for (int x = 0; x < s.Bits().width; ++x) {
            if (s.Get(x, y) != 0) {
                lit.emplace_back(x, y);
            }
        }
    }
    return lit;
}

TEST(DirectLoopsLine, WalksTheMajorAxisFromEitherEnd) {
    // For the x-major line from (0, 0) to (5, 2), two pixels lie on each row and the end point (5,
    // 2) is included.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {4, 2},
                                                       {5, 2}, {2, 1}, {3, 1}};
    // Sorts into the row-major order LitPixels produces, so the two lists can be compared
    // directly.
    auto sorted = [](std::vector<std::pair<int, int>> v) {
        std::sort(v.begin(), v.end(), [](auto a, auto b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        return v;
    };
    for (const Layout& layout : kAllLayouts) {
        TestSurface forward(layout, 8, 4);
        DirectLoops::DrawLine(forward.Bits(), 0, 0, 5, 2, Color::White);
        EXPECT_EQ(LitPixels(forward), sorted(expected)) << layout.name;
        TestSurface backward(layout, 8, 4);
        DirectLoops::DrawLine(backward.Bits(), 5, 2, 0, 0, Color::White);
        EXPECT_EQ(LitPixels(backward), sorted(expected)) << layout.name;
    }
}

TEST(DirectLoopsLine, StopsWhereTheMinorStepLeavesTheBox) {
    TestSurface s(k888, 6, 3);
    DirectLoops::DrawLine(s.Bits(), 0, 0, 4, 0.6, Color::White);
    // With the fractional end at 0.6, only row 0 is touched and column 4 stays unlit.
    EXPECT_EQ(LitPixels(s), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
}

TEST(DirectLoopsLine, OpaqueWhitePacksWithHalfAMaskAdded) {
    const std::pair<Layout, uint32_t> cases[] = {
        {k888, 0x00FEFEFE}, {k565, 30u << 11 | 62u << 5 | 30u}, {k555, 30u << 10 | 30u << 5 | 30u}};
    for (const auto& [layout, expected] : cases) {
        TestSurface s(layout, 3, 3);
        DirectLoops::DrawLine(s.Bits(), 0, 0, 2, 2, Color::White);
        EXPECT_EQ(s.Raw(1, 1), expected) << layout.name;
    }
}

TEST(DirectLoopsLine, TranslucentAndAdditiveLinesAndFarEndsStaySafe) {
    for (const Layout& layout : kAllLayouts) {
        TestSurface s(layout, 4, 4, 0);
        s.Set(1, 0, s.Pack(0x404040));
        // Opaque white added over the grey pixel at (1, 0) saturates its red.
        DirectLoops::DrawLineAdditive(s.Bits(), 0, 0, 3, 0, Color(255, 255, 255, 255));
        EXPECT_EQ(s.Channel(1, 0, 0), s.Max(0)) << layout.name;
        DirectLoops::DrawLine(s.Bits(), 0, 1, 3, 1, Color(0, 0, 255, 128));
        // A half-alpha blue line over black gives about half the blue maximum.
        EXPECT_NEAR(double(s.Channel(2, 1, 2)), s.Max(2) / 2.0, 1.0) << layout.name;
        // Lines running far outside touch only the surface.
        DirectLoops::DrawLine(s.Bits(), -1e6, 2, 1e6, 2, Color::White);
        DirectLoops::DrawLineAdditive(s.Bits(), 2, -50, 2, 50, Color::White);
        DirectLoops::DrawLine(s.Bits(), 1e300, 0, 0, 1e300, Color::White);
        // Each far line still draws its visible part, which shows that clipping shortened it
        // rather than dropping it.
        EXPECT_NE(s.Get(3, 2), 0u) << layout.name;
        EXPECT_NE(s.Get(2, 3), 0u) << layout.name;
    }
}

TEST(DirectLoopsLine, AntiAliasedLinesSplitCoverageAndStayInside) {
    for (const Layout& layout : kAllLayouts) {
        TestSurface s(layout, 8, 8);
        DirectLoops::DrawLineAA(s.Bits(), 0, 0, 6, 3, Color::White);
        // The first pixel of the anti-aliased line gets more than half the green maximum, and the
        // end pixel gets some.
        EXPECT_GT(s.Channel(0, 0, 1), s.Max(1) / 2) << layout.name;
        EXPECT_GT(s.Channel(6, 3, 1), 0u) << layout.name;
        DirectLoops::DrawLineAA(s.Bits(), 7, 7, 7, 7, Color::White);  // one pixel
        EXPECT_GT(s.Channel(7, 7, 0), 0u) << layout.name;
        // These two calls run well outside the surface and are checked only for staying inside it.
        DirectLoops::DrawLineAA(s.Bits(), -20, 7, 20, 7.9, Color::White);
        DirectLoops::DrawLineAA(s.Bits(), 7.5, -3, 7.5, 30, Color(255, 0, 0, 100));
    }
}

TEST(DirectLoopsBlt, OpaqueAndKeyedSourcesCopyTheirWords) {
    for (const Layout& layout : kAllLayouts) {
        TestSurface s(layout, 4, 2, 0);
        const uint32_t background = s.Pack(0x112233);
        for (int x = 0; x < 4; ++x) {
            s.Set(x, 0, background);
            s.Set(x, 1, background);
        }
        const TestSource source = Prepared(s, {0xFFFF0000, 0x00000000, 0xFF00FF00}, 3);
        // The source is placed at x = 1, so source column i lands at 1 + i; with the first flag
        // on, the zero word is not written.
        DirectLoops::Blt(s.Bits(), source.Bits(), {true, false}, 1, 0, Rect(0, 0, 3, 1),
                         Color::White);
        EXPECT_EQ(s.Get(1, 0), s.Pack(0xFF0000)) << layout.name;
        if (layout.bitCount == 32) {
            EXPECT_EQ(s.Raw(1, 0) >> 24, 0xFFu);  // the whole word is copied
        }
        EXPECT_EQ(s.Get(2, 0), background) << layout.name;  // the key pixel is skipped
        EXPECT_EQ(s.Get(3, 0), s.Pack(0x00FF00)) << layout.name;
        EXPECT_EQ(s.Get(0, 0), background) << layout.name;

        // Without transparency every word is written.
        DirectLoops::Blt(s.Bits(), source.Bits(), {false, false}, 0, 1, Rect(0, 0, 3, 1),
                         Color::White);
        // Placed at (0, 1) with both flags off, source column 1, the zero word, lands at (1, 1)
        // and writes black.
        EXPECT_EQ(s.Get(1, 1), 0u) << layout.name;
    }
}

TEST(DirectLoopsBlt, AlphaRunsSkipCopyAndBlend) {
    for (const Layout& layout : kAllLayouts) {
        TestSurface s(layout, 5, 1, 0);
        const uint32_t white = s.Pack(0xFFFFFF);
        for (int x = 0; x < 5; ++x) {
            s.Set(x, 0, white);
        }
        // Transparent, transparent, opaque blue, half black, half black.
        const TestSource source =
            Prepared(s, {0x00FF0000, 0x00FF0000, 0xFF0000FF, 0x80000000, 0x80000000}, 5);
        // The first two pixels are one transparent run, skipped whole; the opaque pixel is copied;
        // and the half-black pair is blended.
        DirectLoops::Blt(s.Bits(), source.Bits(), {true, true}, 0, 0, Rect(0, 0, 5, 1),
                         Color::White);
        EXPECT_EQ(s.Get(0, 0), white) << layout.name;
        EXPECT_EQ(s.Get(1, 0), white) << layout.name;
        EXPECT_EQ(s.Get(2, 0) & 0xFFFFFF, s.Pack(0x0000FF)) << layout.name;
        for (int c = 0; c < 3; ++c) {
            // The extra tolerance of a 32nd of the maximum allows for the coarser 16-bit blend
            // weights.
            EXPECT_NEAR(double(s.Channel(4, 0, c)), s.Max(c) / 2.0, 1.0 + s.Max(c) / 32.0)
                << layout.name;
        }
    }
}

TEST(DirectLoopsBlt, RunsLongerThanTheRowAreCut) {
    for (const Layout& layout : kAllLayouts) {
        TestSurface s(layout, 3, 2, 0);
        TestSource source = Prepared(s, std::vector<uint32_t>(6, 0xFF00FF00), 3);
        // Every run byte claims 255 pixels in a 3-pixel row, so the loop must cut each run at the
        // rectangle's width.
        std::fill(source.runs.begin(), source.runs.end(), uint8_t(255));  // runs past the row
        source.runs[4] = 0;  // a broken run byte still advances
        DirectLoops::Blt(s.Bits(), source.Bits(), {false, true}, 0, 0, Rect(1, 0, 2, 2),
                         Color::White);
        // Source column 1 of each row lands at x = 0; x = 2 stays black, so the copy stopped after
        // the 2 columns.
        EXPECT_EQ(s.Get(0, 0), s.Pack(0x00FF00)) << layout.name;
        EXPECT_EQ(s.Get(1, 1), s.Pack(0x00FF00)) << layout.name;
        EXPECT_EQ(s.Get(2, 0), 0u) << layout.name;
    }
}

TEST(DirectLoopsBlt, ColouredBlitsWeighByTheColour) {
    for (const Layout& layout : kAllLayouts) {
        TestSurface s(layout, 3, 1, 0);
        const TestSource source = Prepared(s, {0xFFFFFFFF, 0x00FFFFFF, 0xFFFFFFFF}, 3);
        // Translucent white: weight 128 where the source is opaque, nothing where it is not.
        DirectLoops::Blt(s.Bits(), source.Bits(), {true, false}, 0, 0, Rect(0, 0, 2, 1),
                         Color(255, 255, 255, 128));
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(double(s.Channel(0, 0, c)), s.Max(c) / 2.0, 1.0 + s.Max(c) / 32.0)
                << layout.name;
        }
        EXPECT_EQ(s.Get(1, 0), 0u) << layout.name;
        // An opaque coloured blit modulates the source.
        DirectLoops::Blt(s.Bits(), source.Bits(), {true, false}, 0, 0, Rect(2, 0, 1, 1),
                         Color(255, 0, 128, 255));
        EXPECT_NEAR(double(s.Channel(0, 0, 0)), s.Max(0), 1.0) << layout.name;
        EXPECT_EQ(s.Channel(0, 0, 1), 0u) << layout.name;
        EXPECT_NEAR(double(s.Channel(0, 0, 2)), s.Max(2) / 2.0, 1.0) << layout.name;
    }
}

TEST(DirectLoopsBlt, GreyColourMatchesTheGeneralForm) {
    // The grey form of the fast layouts against the per-channel form of the reference layout:
    // exact in 32 bits, within the 5-bit weights in 16 bits.
    const uint32_t pixels[] = {0xFF3366CC, 0x80FF8040, 0xC0102030, 0xFFFFFFFF};
    for (const Layout& layout : kAllLayouts) {
        for (int k : {0, 64, 200, 255}) {
            for (int alpha : {255, 100}) {
                if (k == 255 && alpha == 255) {
                    continue;  // white takes the plain path
                }
                TestSurface s(layout, 4, 1);
                for (int x = 0; x < 4; ++x) {
                    s.Set(x, 0, s.Pack(0x5080A0));
                }
                const TestSource source =
                    Prepared(s, std::vector<uint32_t>(std::begin(pixels), std::end(pixels)), 4);
                DirectLoops::Blt(s.Bits(), source.Bits(), {false, true}, 0, 0, Rect(0, 0, 4, 1),
                                 Color(k, k, k, alpha));
                for (int x = 0; x < 4; ++x) {
                    const uint32_t v = source.words[size_t(x)];
                    const uint32_t a = v >> 24;
                    // For k = 200 and alpha = 100: factor = 20000 / 255 = 78, and for an opaque
                    // source b = 256 − 25500 / 255 = 156.
                    const uint32_t factor = uint32_t(alpha * k / 255);
                    const uint32_t d = s.Pack(0x5080A0);
                    for (int c = 0; c < 3; ++c) {
                        const uint32_t m = s.Bits().mask[c];
                        const uint32_t b = 256 - (a * uint32_t(alpha)) / 255;
                        // Fully opaque pixels under an opaque colour only scale the source; all
                        // others keep the target weighted by b.
                        const uint32_t general = a == 255 && alpha == 255
                                                     ? (factor * (v & m)) >> 8 & m
                                                     : ((d & m) * b + (v & m) * factor) >> 8 & m;
                        const double tolerance = layout.bitCount == 32 ? 0 : 2;
                        EXPECT_NEAR(double(s.Channel(x, 0, c)),
                                    double(general >> s.Bits().shift[c]), tolerance)
                            << layout.name << " k " << k << " alpha " << alpha << " x " << x;
                    }
                }
            }
        }
    }
}

TEST(DirectLoopsBlt, AdditiveBlitSkipsBlackRuns) {
    for (const Layout& layout : kAllLayouts) {
        TestSurface s(layout, 3, 1, 0);
        const uint32_t grey = s.Pack(0x808080);
        for (int x = 0; x < 3; ++x) {
            s.Set(x, 0, grey);
        }
        // Black, white and a dark grey: with BlackClass runs, the black pixel falls in a run the
        // additive blit skips.
        std::vector<uint32_t> words = {s.Native(0xFF000000), s.Native(0xFFFFFFFF),
                                       s.Native(0xFF202020)};
        const TestSource source(words, 3, BlackClass);
        DirectLoops::BltAdditive(s.Bits(), source.Bits(), 0, 0, Rect(0, 0, 3, 1), Color::White);
        EXPECT_EQ(s.Get(0, 0), grey) << layout.name;
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(s.Channel(1, 0, c), s.Max(c)) << layout.name;
            // 0x20 still packs to a nonzero value in every layout (2 in 444), so the sum must be
            // above the grey.
            EXPECT_GT(s.Channel(2, 0, c), (grey & s.Bits().mask[c]) >> s.Bits().shift[c])
                << layout.name;
        }
    }
}

TEST(DirectLoopsBlt, MirroredBlitsStartAtTheRightEnd) {
    for (const Layout& layout : kAllLayouts) {
        TestSurface s(layout, 6, 2, 0);
        const TestSource source = Prepared(s, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, 3);
        // Placed at x = 2 with width 3 and mirrored, source column 0 lands at x = 4, the right
        // end.
        DirectLoops::BltMirror(s.Bits(), source.Bits(), {false, false}, 2, 0, Rect(0, 0, 3, 1),
                               Color::White);
        EXPECT_EQ(s.Get(4, 0), s.Pack(0xFF0000)) << layout.name;
        EXPECT_EQ(s.Get(3, 0), s.Pack(0x00FF00)) << layout.name;
        EXPECT_EQ(s.Get(2, 0), s.Pack(0x0000FF)) << layout.name;
        const std::vector<uint32_t> black = {s.Native(0xFFFFFFFF), s.Native(0xFF000000),
                                             s.Native(0xFF000000)};
        const TestSource additive(black, 3, BlackClass);
        DirectLoops::BltMirrorAdditive(s.Bits(), additive.Bits(), 0, 1, Rect(0, 0, 3, 1),
                                       Color::White);
        // The white source column 0 lands at x = 2; the black columns add nothing, so (0, 1) stays
        // black.
        EXPECT_EQ(s.Get(2, 1), s.Pack(0xFFFFFF)) << layout.name;
        EXPECT_EQ(s.Get(0, 1), 0u) << layout.name;
    }
}

TEST(DirectLoopsBlt, SourceRectanglesFromDataAreCut) {
    for (const Layout& layout : kAllLayouts) {
        TestSurface s(layout, 4, 4, 0);
        const TestSource source = Prepared(s, std::vector<uint32_t>(4, 0xFFFFFFFF), 2);
        const uint32_t white = s.Pack(0xFFFFFF);
        // A source rect far larger than the 2 x 2 source, partly off the target as well.
        DirectLoops::Blt(s.Bits(), source.Bits(), {false, false}, -1, -1, Rect(-2, -2, 50, 50),
                         Color::White);
        // The source rectangle is cut to the 2 x 2 source, so only (1, 1) to (2, 2) are written.
        EXPECT_EQ(s.Get(1, 1), white) << layout.name;  // source (0,0) lands at (-1+2, -1+2)
        EXPECT_EQ(s.Get(2, 2), white) << layout.name;
        EXPECT_EQ(s.Get(3, 3), 0u) << layout.name;
        EXPECT_EQ(s.Get(0, 0), 0u) << layout.name;
        // These calls are checked only for touching nothing outside the surface: x 100 lies past
        // the right edge, a 2000000000-wide rectangle would overflow if its end were summed, and
        // 2147483647 is the largest int.
        DirectLoops::BltMirror(s.Bits(), source.Bits(), {false, true}, 3, 3, Rect(1, 1, 90, 9),
                               Color(1, 2, 3, 4));
        DirectLoops::BltAdditive(s.Bits(), source.Bits(), 100, 0, Rect(0, 0, 2, 2), Color::White);
        DirectLoops::BltVolatile(s.Bits(), source.Bits(), -7, 2, Rect(1, -9, 2000000000, 30));
        DirectLoops::Blt(s.Bits(), source.Bits(), {false, false}, 2147483647, 0, Rect(0, 0, 2, 2),
                         Color::White);
    }
}

TEST(DirectLoopsBlt, ClipBlitCutsBothSides) {
    struct Case {
        int x, y;
        Rect src;
        bool mirror;
        bool drawn;
        int outX, outY;
        Rect outSrc;
    };
    // A 10 x 10 target and a 4 x 4 source, as the cases bear out. Mirrored, the left destination
    // column shows the source's right end, so a cut on the left removes source columns from the
    // right. With x = −1, the unmirrored case drops column 0 and the mirrored case drops column 3.
    const Case cases[] = {
        {0, 0, Rect(0, 0, 4, 4), false, true, 0, 0, Rect(0, 0, 4, 4)},
        {-1, 0, Rect(0, 0, 4, 4), false, true, 0, 0, Rect(1, 0, 3, 4)},
        {-1, 0, Rect(0, 0, 4, 4), true, true, 0, 0, Rect(0, 0, 3, 4)},
        {8, 0, Rect(0, 0, 4, 4), false, true, 8, 0, Rect(0, 0, 2, 4)},
        {8, 0, Rect(0, 0, 4, 4), true, true, 8, 0, Rect(2, 0, 2, 4)},
        {0, 0, Rect(-2, 0, 4, 4), false, true, 2, 0, Rect(0, 0, 2, 4)},
        {0, 0, Rect(-2, 0, 4, 4), true, true, 0, 0, Rect(0, 0, 2, 4)},
        {0, 0, Rect(2, 0, 4, 4), true, true, 2, 0, Rect(2, 0, 2, 4)},
        {10, 0, Rect(0, 0, 4, 4), false, false, 0, 0, Rect()},
        {0, 0, Rect(4, 4, 4, 4), false, false, 0, 0, Rect()},
    };
    for (const Case& c : cases) {
        int x = c.x;
        int y = c.y;
        Rect src = c.src;
        // x, y and src are changed in place, so copies of the case values are passed.
        ASSERT_EQ(DirectLoops::ClipBlit(10, 10, 4, 4, x, y, src, c.mirror), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(x, c.outX);
            EXPECT_EQ(y, c.outY);
            EXPECT_EQ(src, c.outSrc);
        }
    }
}

TEST(DirectLoopsBlt, VolatileSourcesBlendStraightFromTheirPixels) {
    for (const Layout& layout : kAllLayouts) {
        TestSurface s(layout, 3, 1, 0);
        const uint32_t white = s.Pack(0xFFFFFF);
        for (int x = 0; x < 3; ++x) {
            s.Set(x, 0, white);
        }
        const std::vector<uint32_t> argb = {0xFF0000FF, 0x00FF0000, 0x80000000};
        // A volatile source holds raw, unpremultiplied ARGB with no runs, so the blend works from
        // each pixel's own alpha.
        const SourceBits source{argb.data(), nullptr, nullptr, 3, 1};
        DirectLoops::BltVolatile(s.Bits(), source, 0, 0, Rect(0, 0, 3, 1));
        EXPECT_EQ(s.Channel(0, 0, 0), 0u) << layout.name;
        EXPECT_NEAR(double(s.Channel(0, 0, 2)), s.Max(2), 1.0) << layout.name;
        EXPECT_EQ(s.Get(1, 0), white) << layout.name;
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(double(s.Channel(2, 0, c)), s.Max(c) / 2.0, 1.0) << layout.name;
        }
    }
}

TEST(DirectLoopsBlt, PalettizedSourcesLookUpTheirWords) {
    TestSurface s(k565, 3, 1, 0);
    const uint32_t palette[2] = {s.Native(0xFFFF0000), s.Native(0xFF0000FF)};
    const uint8_t indices[3] = {1, 0, 1};
    const uint8_t runs[3] = {3, 2, 1};
    // The second field points at one palette index per pixel, and each index picks a prepared
    // word: index 1 is blue and index 0 is red.
    const SourceBits source{palette, indices, runs, 3, 1};
    DirectLoops::Blt(s.Bits(), source, {false, false}, 0, 0, Rect(0, 0, 3, 1), Color::White);
    EXPECT_EQ(s.Get(0, 0), 0x001Fu);
    EXPECT_EQ(s.Get(1, 0), 0xF800u);
}

// Fast stretches sample the nearest texel in 16.16 steps.
std::vector<int> StretchedColumns(const Layout& layout, int sourceWidth, const FRect& src,
                                  const Rect& dest, bool mirror, int surfaceWidth = 24) {
    // Source column i has blue i + 1, so reading the blue back and subtracting 1 gives the sampled
    // column, and −1 for a pixel left black. The byte mask gives the column only in 888.
    TestSurface s(layout, surfaceWidth, 1, 0);
    std::vector<uint32_t> words;
    for (int i = 0; i < sourceWidth; ++i) {
        words.push_back(0xFF000000u | uint32_t(i + 1));  // blue = column + 1
    }
    const SourceBits source{words.data(), nullptr, nullptr, sourceWidth, 1};
    DirectLoops::StretchBlt(s.Bits(), source, dest, src, Color::White, 0, mirror);
    std::vector<int> columns;
    for (int x = 0; x < surfaceWidth; ++x) {
        columns.push_back(int(s.Get(x, 0) & 0xFF) - 1);
    }
    return columns;
}

TEST(DirectLoopsStretch, SamplesTheNearestTexel) {
    const std::vector<int> doubled =
        StretchedColumns(k888, 10, FRect(0, 0, 10, 1), Rect(0, 0, 20, 1), false);
    // The expectations match column = floor(x × source width / destination width). For 3 to 2 the
    // step is 1.5, which gives columns 0 and 1, and x = 2 lies outside the 2-wide rectangle.
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(doubled[size_t(x)], x / 2) << x;
    }
    const std::vector<int> halved =
        StretchedColumns(k888, 20, FRect(0, 0, 20, 1), Rect(0, 0, 10, 1), false);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(halved[size_t(x)], 2 * x) << x;
    }
    const std::vector<int> third =
        StretchedColumns(k888, 3, FRect(0, 0, 3, 1), Rect(0, 0, 2, 1), false);
    EXPECT_EQ(third[0], 0);
    EXPECT_EQ(third[1], 1);
    EXPECT_EQ(third[2], -1);
}

TEST(DirectLoopsStretch, MirroredStretchPutsTheLeftEdgeOnTheRight) {
    const std::vector<int> mirrored =
        StretchedColumns(k888, 4, FRect(0, 0, 4, 1), Rect(2, 0, 8, 1), true);
    // Doubled into x 2 to 9 and mirrored, source column 0 fills x 8 and 9 and column 3 fills x 2
    // and 3.
    EXPECT_EQ(mirrored[9], 0);
    EXPECT_EQ(mirrored[8], 0);
    EXPECT_EQ(mirrored[2], 3);
    EXPECT_EQ(mirrored[1], -1);
    // Half outside the surface: only the visible half, sampled where the whole maps it.
    const std::vector<int> cut =
        StretchedColumns(k888, 4, FRect(0, 0, 4, 1), Rect(-4, 0, 8, 1), true, 6);
    // The whole rectangle covers x −4 to 3: column 3 falls at −4 and −3, column 2 at −2 and −1,
    // column 1 at 0 and 1, and column 0 at 2 and 3. Beyond that the surface stays black.
    EXPECT_EQ(cut[0], 1);
    EXPECT_EQ(cut[3], 0);
    EXPECT_EQ(cut[4], -1);
}

TEST(DirectLoopsStretch, ModesAndColoursInEveryLayout) {
    for (const Layout& layout : kAllLayouts) {
        TestSurface s(layout, 4, 1, 0);
        const uint32_t grey = s.Pack(0x808080);
        for (int x = 0; x < 4; ++x) {
            s.Set(x, 0, grey);
        }
        const std::vector<uint32_t> words = {s.Native(0x00000000), s.Native(0xFFFFFFFF)};
        const SourceBits source{words.data(), nullptr, nullptr, 2, 1};
        // Additive: transparent black leaves the target as it was; white saturates.
        DirectLoops::StretchBlt(s.Bits(), source, Rect(0, 0, 2, 1), FRect(0, 0, 2, 1), Color::White,
                                1, false);
        EXPECT_EQ(s.Get(0, 0), grey) << layout.name;
        EXPECT_EQ(s.Get(1, 0), s.Pack(0xFFFFFF)) << layout.name;
        // Normal with a colour: half of red over grey.
        DirectLoops::StretchBlt(s.Bits(), source, Rect(2, 0, 2, 1), FRect(0, 0, 2, 1),
                                Color(255, 0, 0, 128), 0, false);
        EXPECT_EQ(s.Get(2, 0), grey) << layout.name;
        // Grey 0x80 is about half. Half of it is kept, and half of red is added, which gives about
        // 0.75 in red and 0.25 in green.
        EXPECT_NEAR(double(s.Channel(3, 0, 0)), s.Max(0) * 0.75, 1.0 + s.Max(0) / 32.0)
            << layout.name;
        EXPECT_NEAR(double(s.Channel(3, 0, 1)), s.Max(1) * 0.25, 1.0 + s.Max(1) / 32.0)
            << layout.name;
        // Any other mode adds, with a colour too.
        DirectLoops::StretchBlt(s.Bits(), source, Rect(2, 0, 2, 1), FRect(0, 0, 2, 1),
                                Color(0, 0, 255, 255), 7, false);
        EXPECT_EQ(s.Channel(3, 0, 2), s.Max(2)) << layout.name;
        // Rectangles outside the source or the surface are safe.
        DirectLoops::StretchBlt(s.Bits(), source, Rect(-1000000000, -5, 2000000000, 50),
                                FRect(0, 0, 2, 1), Color::White, 0, true);
        DirectLoops::StretchBlt(s.Bits(), source, Rect(0, 0, 4, 1), FRect(1, 0, 5, 1), Color::White,
                                0, false);
    }
}

TEST(DirectLoopsRotate, UnturnedBlitCopiesTheInsideAndStaysSafe) {
    for (const Layout& layout : kAllLayouts) {
        TestSurface s(layout, 8, 8, 0);
        const std::vector<uint32_t> argb(16, 0xFFFFFFFF);
        const SourceBits source{argb.data(), nullptr, nullptr, 4, 4};
        // Unturned, the 4 x 4 source is copied to x and y 2 to 5; the corners (0, 0) and (7, 7)
        // stay black.
        DirectLoops::BltRotated(s.Bits(), source, 2, 2, Rect(0, 0, 4, 4), FRect(2, 2, 4, 4),
                                Color::White, 0, 0.0, 0, 0);
        EXPECT_NEAR(double(s.Channel(3, 3, 1)), s.Max(1), 1.0 + s.Max(1) / 64.0) << layout.name;
        EXPECT_EQ(s.Get(0, 0), 0u) << layout.name;
        EXPECT_EQ(s.Get(7, 7), 0u) << layout.name;
        // Turned a quarter about the centre, into bounds far past the surface.
        DirectLoops::BltRotated(s.Bits(), source, 2, 2, Rect(0, 0, 4, 4),
                                FRect(-100, -100, 300, 300), Color(255, 0, 0, 128), 1, 1.5708, 2,
                                2);
        DirectLoops::BltRotated(s.Bits(), source, 2, 2, Rect(-1, 0, 9, 4), FRect(0, 0, 8, 8),
                                Color::White, 0, 0.3, 2, 2);
    }
}

TEST(DirectLoopsSurface, UnusableSurfacesDrawNothing) {
    TestSurface s(k565, 2, 2);
    // Each copy shares s's pixel memory, so any write through one would show in s.Get.
    SurfaceBits odd = s.Bits();
    odd.bitCount = 24;
    DirectLoops::FillRect(odd, Rect(0, 0, 2, 2), Color::White);
    SurfaceBits noTables = s.Bits();
    noTables.saturate[1] = nullptr;
    DirectLoops::FillRectAdditive(noTables, Rect(0, 0, 2, 2), Color::White);
    SurfaceBits wideMask = s.Bits();
    // The green mask is 6 bits wide, but the table is sized for 5, so the sums would outgrow it.
    wideMask.bits[1] = 5;  // the green mask has 6 bits: its sums would outgrow the table
    DirectLoops::FillRectAdditive(wideMask, Rect(0, 0, 2, 2), Color::White);
    // No routine wrote through any of the three unusable copies.
    EXPECT_EQ(s.Get(0, 0), 0u);
    EXPECT_FALSE(odd.IsUsable());
    EXPECT_FALSE(noTables.IsUsable());
    EXPECT_FALSE(wideMask.IsUsable());
    EXPECT_TRUE(s.Bits().IsUsable());
}

}  // namespace
}  // namespace Zest

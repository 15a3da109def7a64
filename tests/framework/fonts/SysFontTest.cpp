/*
 * Tests SysFont against installed system faces: points-to-pixel conversion, metrics and widths,
 * face matching, and drawing. CapturingImage stands in as a target that keeps the one image the
 * font blits for a string, so tests can check the blit's rectangle, colour and pixels. Other tests
 * draw into MemoryImage targets and inspect the resulting pixels, including text far outside the
 * int range of a target and lines wider than the largest image. The last test compares text drawn
 * with the platform glyph cache off and on.
 */
#include "framework/fonts/SysFont.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/Text.h"

namespace Zest {
namespace {

// Keeps a copy of the pixels of every image blitted onto it.
class CapturingImage : public Image {
public:
    // 400 x 200 is enough room for every string these tests draw.
    CapturingImage() {
        mWidth = 400;
        mHeight = 200;
    }
    void Blt(Image* image, int x, int y, const Rect& src, const Color& color,
             int drawMode) override {
        // A failed ASSERT here only returns from Blt; the failure is still recorded against the
        // running test.
        auto* memory = dynamic_cast<MemoryImage*>(image);
        ASSERT_NE(memory, nullptr);
        const uint32_t* bits = memory->GetArgbBits();
        // Only the latest blit's pixels are kept; blits counts how many there were.
        pixels.assign(bits, bits + memory->GetWidth() * memory->GetHeight());
        width = memory->GetWidth();
        // The destination rectangle, sized by the source cell that was drawn.
        at = Rect(x, y, src.mWidth, src.mHeight);
        blitColor = color;
        mode = drawMode;
        ++blits;
    }
    std::vector<uint32_t> pixels;
    int width = 0;
    Rect at;
    Color blitColor;
    int mode = -1;
    int blits = 0;
};

TEST(SysFontMetrics, PointsBecomePixelsRoundedToTheNearest) {
    // Pixels are points * dpi / 72 rounded to the nearest: 10 * 96 / 72 = 13.33 gives 13, and 12 *
    // 96 / 72 is exactly 16.
    EXPECT_EQ(SysFont::PointsToPixels(10, 96), 13);
    EXPECT_EQ(SysFont::PointsToPixels(12, 96), 16);
    // 11 * 96 / 72 = 14.67 rounds up to 15, and 9 * 120 / 72 is exactly 15.
    EXPECT_EQ(SysFont::PointsToPixels(11, 96), 15);
    EXPECT_EQ(SysFont::PointsToPixels(9, 120), 15);
    // Negative sizes round symmetrically: -13.33 gives -13.
    EXPECT_EQ(SysFont::PointsToPixels(-10, 96), -13);
}

TEST(SysFontMetrics, AFontHasAnAscentWithinItsHeight) {
    for (int points : {8, 10, 14, 24}) {
        SysFont font("DejaVu Sans", points);
        EXPECT_GT(font.GetAscent(), 0) << points;
        EXPECT_LT(font.GetAscent(), font.GetHeight()) << points;
        // The one-argument constructor's font is at least as tall as the pixel size at 96 dpi.
        EXPECT_GE(font.GetHeight(), SysFont::PointsToPixels(points, 96)) << points;
        EXPECT_EQ(font.GetAscentPadding(), 0);
        EXPECT_EQ(font.GetLineSpacing(), font.GetHeight());
    }
    SysFont small("DejaVu Sans", 10);
    SysFont large("DejaVu Sans", 20);
    EXPECT_GT(large.GetHeight(), small.GetHeight());
    EXPECT_GT(large.StringWidth(L"Hello"), small.StringWidth(L"Hello"));
}

TEST(SysFontMetrics, WidthsGrowWithTheText) {
    SysFont font("Liberation Sans", 12);
    EXPECT_EQ(font.StringWidth(L""), 0);
    int previous = 0;
    for (const wchar_t* text : {L"W", L"Wi", L"Wid", L"Widt", L"Width"}) {
        const int width = font.StringWidth(text);
        EXPECT_GT(width, previous) << text;
        previous = width;
    }
    EXPECT_EQ(font.CharWidth(L'W'), font.StringWidth(L"W"));
    // The expected sum means this string is measured with no kerning between a and b.
    EXPECT_EQ(font.StringWidth(L"ab"), font.CharWidth(L'a') + font.CharWidth(L'b'));
}

TEST(SysFontFaces, BoldIsAtLeastAsWideAndNamesFindTheNearestFace) {
    SysFont regular("DejaVu Sans", 12);
    SysFont bold("DejaVu Sans", 12, true);
    const std::wstring text = L"The quick brown fox";
    EXPECT_GE(bold.StringWidth(text), regular.StringWidth(text));
    ASSERT_TRUE(regular.mHFont);
    EXPECT_EQ(regular.mHFont->FamilyName(), "DejaVu Sans");
    // Weights follow the bold flag: 400 regular, 700 bold; the pixel height is 12 points at 96
    // dpi.
    EXPECT_EQ(regular.mHFont->Desc().weight, 400);
    EXPECT_EQ(bold.mHFont->Desc().weight, 700);
    EXPECT_EQ(regular.mHFont->Desc().pixelHeight, 16);

    // A face that is not installed still gives a usable font.
    SysFont missing("No Such Face At All", 12, false, true, true);
    // The trailing flags ask for italic and underline; both survive the fallback to another face.
    ASSERT_TRUE(missing.mHFont);
    EXPECT_TRUE(missing.mHFont->Desc().italic);
    EXPECT_TRUE(missing.mHFont->Desc().underline);
    EXPECT_GT(missing.StringWidth(text), 0);
}

TEST(SysFontFaces, TheSecondConstructorUsesTheHostsDotsPerInch) {
    class HighDpiHost : public FontHost {
        int GetScreenDpi() override { return 192; }
    } host;
    SysFont font(&host, "DejaVu Sans", 10, 0, false, false, false);
    ASSERT_TRUE(font.mHFont);
    // 10 * 192 / 72 = 26.67, rounded to 27.
    EXPECT_EQ(font.mHFont->Desc().pixelHeight, 27);
    EXPECT_GT(font.GetHeight(), SysFont("DejaVu Sans", 10).GetHeight());
}

TEST(SysFontFaces, CopiesMeasureAlike) {
    SysFont font("Liberation Serif", 14, true, true, false);
    std::unique_ptr<Font> copy(font.Duplicate());
    EXPECT_EQ(copy->GetAscent(), font.GetAscent());
    EXPECT_EQ(copy->GetHeight(), font.GetHeight());
    EXPECT_EQ(copy->StringWidth(L"Copy"), font.StringWidth(L"Copy"));
}

TEST(SysFontDrawing, TextBecomesAStraightAlphaImageAboveTheBaseline) {
    SysFont font("DejaVu Sans", 24, true);
    CapturingImage target;
    Graphics g(&target);
    g.SetFont(&font);
    g.Translate(5, 6);
    g.SetColor(Color(10, 200, 30, 255));
    g.DrawString(L"HM", 20, 60);
    ASSERT_EQ(target.blits, 1);
    // The translation (5, 6) is added to the pen (20, 60), and the blit's top is the baseline less
    // the ascent.
    EXPECT_EQ(target.at,
              Rect(25, 66 - font.GetAscent(), font.StringWidth(L"HM"), font.GetHeight()));
    // Drawn as an image: not modulated.
    EXPECT_EQ(target.blitColor, Color::White);
    int opaque = 0;
    int clear = 0;
    for (uint32_t pixel : target.pixels) {
        if (pixel == 0) {
            ++clear;
            continue;
        }
        // Every inked pixel carries the full colour (10, 200, 30) whatever its alpha, so the alpha
        // is not premultiplied into the channels.
        EXPECT_EQ(pixel & 0xFFFFFF, 0x0AC81Eu);
        opaque += (pixel >> 24) == 255;
    }
    EXPECT_GT(opaque, 20);
    EXPECT_GT(clear, 20);
    // The top row lies above every capital: untouched.
    for (int x = 0; x < target.width; ++x) {
        EXPECT_EQ(target.pixels[x], 0u);
    }
}

TEST(SysFontDrawing, UnderlineCoversARowBelowTheBaseline) {
    SysFont plain("DejaVu Sans", 16);
    SysFont underlined("DejaVu Sans", 16, false, false, true);
    CapturingImage target;
    Graphics g(&target);
    g.SetFont(&underlined);
    // Spaces have no ink, so any covered pixel belongs to the underline; at least a full row's
    // worth is expected.
    g.DrawString(L"   ", 0, 40);
    ASSERT_EQ(target.blits, 1);
    int covered = 0;
    for (uint32_t pixel : target.pixels) {
        covered += pixel != 0;
    }
    EXPECT_GE(covered, target.width);
    g.SetFont(&plain);
    g.DrawString(L"   ", 0, 40);
    // The pixels checked are the last captured ones, so this expects the plain font's spaces to be
    // blitted as a fully clear image.
    for (uint32_t pixel : target.pixels) {
        EXPECT_EQ(pixel, 0u);
    }
}

TEST(SysFontDrawing, EmptyTextAndEmptyTargetsDrawNothing) {
    SysFont font("DejaVu Sans", 12);
    CapturingImage target;
    Graphics g(&target);
    g.SetFont(&font);
    g.DrawString(L"", 10, 10);
    EXPECT_EQ(target.blits, 0);
    // A context with no target must draw nothing and not fail; there is nothing to assert beyond
    // reaching the end.
    Graphics nowhere(nullptr);
    nowhere.SetFont(&font);
    nowhere.DrawString(L"text", 10, 10);
}

TEST(SysFontDrawing, DrawsIntoAMemoryImage) {
    SysFont font("Liberation Sans", 30, true);
    MemoryImage image;
    image.Create(200, 60);
    Graphics g(&image);
    g.SetFont(&font);
    g.SetColor(Color(200, 40, 60, 255));
    g.DrawString(L"IH", 10, 45);
    const uint32_t* bits = image.GetArgbBits();
    // Opaque text pixels carry the colour (the blitter may round each channel by one).
    auto near = [](uint32_t pixel, int shift, int value) {
        return std::abs(static_cast<int>((pixel >> shift) & 0xFF) - value) <= 1;
    };
    int exact = 0;
    for (int i = 0; i < 200 * 60; ++i) {
        exact += (bits[i] >> 24) == 0xFF && near(bits[i], 16, 200) && near(bits[i], 8, 40) &&
                 near(bits[i], 0, 60);
    }
    EXPECT_GT(exact, 20);
    // The corners lie outside the text, so the blit touched only the glyph area.
    EXPECT_EQ(bits[0], 0u);
    EXPECT_EQ(bits[200 * 59 + 199], 0u);
}

// A baseline or start at the ends of the int range (a layout's offsets come from data files)
// draws nothing and stays defined.
TEST(SysFontDrawing, TextAtTheEndsOfTheRangeDrawsNothing) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    SysFont font("DejaVu Sans", 12);
    MemoryImage image;
    image.Create(40, 20);
    Graphics g(&image);
    g.SetFont(&font);
    // Each pair is (x, baseline y); none of them puts text inside the 40 x 20 image.
    const int points[][2] = {{0, kMin}, {0, kMax}, {kMin, 10}, {kMax, 10}, {kMin, kMin}};
    for (const auto& point : points) {
        g.DrawString(L"Hi", point[0], point[1]);
    }
    const uint32_t* bits = image.GetArgbBits();
    EXPECT_EQ(std::count(bits, bits + 40 * 20, 0u), 40 * 20);
}

// A line wider than an image may be is drawn in slices: the part far along it comes out as the
// same text drawn near the start.
TEST(SysFontDrawing, ALineWiderThanAnImageIsDrawnInSlices) {
    SysFont font("DejaVu Sans", 20);
    const int advance = font.StringWidth(L"H");
    ASSERT_GT(advance, 0);
    // Enough whole letters to pass kMaxImageSide by 100; the line then carries 400 / advance more
    // letters.
    const int skipped = (kMaxImageSide + 100) / advance + 1;
    const std::wstring line(static_cast<size_t>(skipped) + 400 / advance, L'H');
    ASSERT_GT(font.StringWidth(line), kMaxImageSide);

    MemoryImage far, near;
    far.Create(300, 40);
    near.Create(300, 40);
    Graphics farContext(&far), nearContext(&near);
    farContext.SetFont(&font);
    nearContext.SetFont(&font);
    // Starting skipped advances to the left puts letter number skipped at x 0, the same place the
    // short line's first letter goes.
    farContext.DrawString(line, -skipped * advance, 30);
    nearContext.DrawString(std::wstring(400 / advance, L'H'), 0, 30);
    const std::vector<uint32_t> farPixels(far.GetArgbBits(), far.GetArgbBits() + 300 * 40);
    const std::vector<uint32_t> nearPixels(near.GetArgbBits(), near.GetArgbBits() + 300 * 40);
    EXPECT_EQ(farPixels, nearPixels);
    // Guards against both images being empty, which would also compare equal.
    EXPECT_NE(std::count(farPixels.begin(), farPixels.end(), 0u), 300 * 40);
}

// Text drawn from cached glyphs is the text drawn from fresh ones, overlaps included.
TEST(GlyphCacheText, DrawnTextMatchesFreshGlyphs) {
    SysFont font("DejaVu Serif", 28, true, true);
    std::vector<uint32_t> drawn[3];
    for (int pass = 0; pass < 3; ++pass) {
        // Pass 0 draws with no cache; pass 1 fills the cache and pass 2 draws from it.
        Plat::SetGlyphCacheEnabled(pass > 0);
        MemoryImage image;
        image.Create(320, 50);
        Graphics g(&image);
        g.SetFont(&font);
        g.SetColor(Color(40, 90, 250, 200));
        // The pairs ff, jj, VA, WA and fij let glyphs overlap, and alpha 200 makes the overlaps
        // blend.
        g.DrawString(L"ffjjVAWAV fij", 3, 36);
        drawn[pass].assign(image.GetArgbBits(), image.GetArgbBits() + 320 * 50);
    }
    // The cache setting is global, so it is switched back on for the tests that follow.
    Plat::SetGlyphCacheEnabled(true);
    EXPECT_EQ(drawn[1], drawn[0]);
    EXPECT_EQ(drawn[2], drawn[0]);
}

}  // namespace
}  // namespace Zest

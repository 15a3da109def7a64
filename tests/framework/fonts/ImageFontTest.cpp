/*
 * Tests ImageFont by loading a description from memory through TestFontHost and recording, rather
 * than drawing, each glyph blit in a GlyphTarget. Every test loads kBase plus its own commands
 * with Load, then measures or draws and compares positions, source cells, colours and draw modes
 * with numbers worked out from the description. Drawing passes through the fixture's Graphics,
 * whose colour and draw mode the font must leave as it found them. Later tests reach into the
 * font's layer lists to check scaling, point-size layers, tag selection, copying and use from two
 * threads.
 */
#include "framework/fonts/ImageFont.h"

#include <thread>

#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

namespace Zest {
namespace {

using Testing::MemoryDescFiles;
using Testing::TestFontHost;

// Records the glyph blits a drawing context makes.
class GlyphTarget : public Image {
public:
    // One recorded call with every argument, so a test can check the image, destination, source
    // cell, colour and draw mode of each glyph in the order the font drew them.
    struct Blit {
        Image* image;
        int x;
        int y;
        Rect src;
        Color color;
        int drawMode;
    };
    // Width 1000 and height 200 hold every glyph the tests draw at the pen (100, 50); a test that
    // needs a longer line widens mWidth and sets the clip itself.
    explicit GlyphTarget(int width = 1000) {
        mWidth = width;
        mHeight = 200;
    }
    void Blt(Image* image, int x, int y, const Rect& src, const Color& color,
             int drawMode) override {
        // Only the call is kept; no pixels are touched, so the glyph image's contents matter only
        // in the scaling test.
        blits.push_back({image, x, y, src, color, drawMode});
    }
    std::vector<Blit> blits;
};

// One layer "Main": glyphs a, b, c 10 wide in a 64 x 32 image, advances 11, 12 and 13.
constexpr const wchar_t* kBase =
    LR"(
    SetDefaultPointSize 12;
    CreateLayer Main;
    LayerSetImage Main 'glyphs.png';
    LayerSetAscent Main 20; LayerSetAscentPadding Main 3; LayerSetLineSpacingOffset Main 1;
    LayerSetImageMap Main ('a' 'b' 'c') ((0 0 10 24) (10 0 10 24) (20 0 20 30));
    LayerSetCharWidths Main ('a' 'b' 'c') (11 12 13);
)";

class ImageFontTest : public ::testing::Test {
protected:
    ImageFontTest() {
        // The description names 'glyphs.png' and the blits expect this image, so the font must ask
        // for it beside fonts/font.txt; the host matches names exactly, hence the prefix.
        glyphs = host.AddImage("fonts/glyphs.png", 64, 32);
        g.SetColor(Color(100, 150, 200, 255));
    }

    // Each call overwrites the same path, so a second Load in one test reads the new text.
    std::unique_ptr<ImageFont> Load(const std::wstring& extra) {
        files.Add("fonts/font.txt", std::wstring(kBase) + extra);
        return std::make_unique<ImageFont>(&host, "fonts/font.txt");
    }
    // Clips to the context's clip rectangle and asks for no glyph areas; returns -1 only if the
    // font never writes the width.
    int Draw(ImageFont& font, const std::wstring& text, int x = 100, int y = 50) {
        int width = -1;
        font.DrawStringEx(&g, x, y, text, g.GetColor(), &g.mClipRect, nullptr, &width);
        return width;
    }

    // Declared first so the in-memory reader is installed before any font loads and removed last;
    // target comes before g because g keeps its address.
    MemoryDescFiles files;
    TestFontHost host;
    DDImage* glyphs = nullptr;
    GlyphTarget target;
    Graphics g{&target};
};

// An unknown command fails the whole description: one error reaches the host, every metric is 0,
// and drawing empties the areas list and writes a width of 0.
TEST_F(ImageFontTest, AFailedDescriptionMeasuresAndDrawsNothing) {
    auto font = Load(L"Bogus;");
    EXPECT_EQ(host.mErrors.size(), 1u);
    EXPECT_EQ(font->GetAscent(), 0);
    EXPECT_EQ(font->GetHeight(), 0);
    EXPECT_EQ(font->StringWidth(L"abc"), 0);
    std::vector<Rect> areas{Rect(1, 2, 3, 4)};
    int width = -1;
    font->DrawStringEx(&g, 0, 0, L"abc", g.GetColor(), nullptr, &areas, &width);
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(areas.empty());
    EXPECT_TRUE(target.blits.empty());
}

TEST_F(ImageFontTest, MetricsComeFromTheActiveLayers) {
    auto font = Load(
        LR"(
        CreateLayer Shadow; LayerSetAscent Shadow 22; LayerSetHeight Shadow 40;
        LayerSetAscentPadding Shadow 5; LayerSetLineSpacingOffset Shadow -2;
    )");
    EXPECT_EQ(font->GetPointSize(), 12);
    EXPECT_EQ(font->GetDefaultPointSize(), 12);
    // Ascent and height are the largest over the layers (Shadow's 22 and 40 over Main's 20 and
    // 30), while padding and line-spacing offset come out as Main's 3 and 1, not Shadow's 5 and
    // -2.
    EXPECT_EQ(font->GetAscent(), 22);
    EXPECT_EQ(font->GetHeight(), 40);
    EXPECT_EQ(font->GetAscentPadding(), 3);
    EXPECT_EQ(font->GetLineSpacingOffset(), 1);

    auto single = Load(L"");
    // No height: the default height of the image map, the tallest glyph.
    EXPECT_EQ(single->GetHeight(), 30);
    // Line spacing is the height plus Main's offset: 30 + 1.
    EXPECT_EQ(single->GetLineSpacing(), 31);
}

TEST_F(ImageFontTest, GlyphsAreDrawnFromTheLayerImageAtThePen) {
    auto font = Load(L"LayerSetOffset Main (1 2); LayerSetCharOffsets Main ('b') ((3 4));");
    std::vector<Rect> areas;
    int width = 0;
    font->DrawStringEx(&g, 100, 50, L"ab", g.GetColor(), nullptr, &areas, &width);
    ASSERT_EQ(target.blits.size(), 2u);
    EXPECT_EQ(target.blits[0].image, glyphs);
    EXPECT_EQ(target.blits[0].x, 101);
    // The glyph's top is the baseline less the layer ascent plus the layer's y offset: 50 - 20 + 2
    // = 32.
    EXPECT_EQ(target.blits[0].y, 50 - 20 + 2);
    EXPECT_EQ(target.blits[0].src, Rect(0, 0, 10, 24));
    // The pen moves by a's advance of 11, then the layer offset 1 and b's own offset 3 are added:
    // 115.
    EXPECT_EQ(target.blits[1].x, 100 + 11 + 1 + 3);
    EXPECT_EQ(target.blits[1].y, 50 - 20 + 2 + 4);
    EXPECT_EQ(target.blits[1].src, Rect(10, 0, 10, 24));
    // The returned width is the sum of advances, 11 + 12; offsets move glyphs but not the pen.
    EXPECT_EQ(width, 23);
    // Each area is the destination of one blit with the size of its source cell.
    EXPECT_EQ(areas, (std::vector<Rect>{Rect(101, 32, 10, 24), Rect(115, 36, 10, 24)}));
    // The context's state is left as it was.
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_EQ(g.GetColor(), Color(100, 150, 200, 255));
}

TEST_F(ImageFontTest, SpacingAndKerningGiveTheSameWidthMeasuredAndDrawn) {
    auto font = Load(L"LayerSetSpacing Main 2; LayerSetKerningPairs Main ('ab' 'ba') (-3 5);");
    EXPECT_EQ(font->CharWidth(L'a'), 11);
    // The pair 'ab' adjusts b when a comes before it, and spacing is added for a character after
    // another: 12 - 3 + 2 = 11.
    EXPECT_EQ(font->CharWidthKern(L'b', L'a'), 12 - 3 + 2);
    EXPECT_EQ(font->StringWidth(L"aba"), 11 + (12 - 3 + 2) + (11 + 5 + 2));
    EXPECT_EQ(Draw(*font, L"aba"), font->StringWidth(L"aba"));
    // The third glyph starts after a (11), kerned b (-3 + 2 + 12) and kerned a (+5 + 2): 100 + 129
    // - 100 = 29 pixels in.
    EXPECT_EQ(target.blits[2].x, 100 + 11 - 3 + 2 + 12 + 5 + 2);
}

TEST_F(ImageFontTest, ANegativeKerningLargerThanTheWidthLeavesThePen) {
    auto font = Load(L"LayerSetKerningPairs Main ('ab') (-30);");
    // The pair would take 30 off, more than either advance; the expected numbers show a total of
    // 25, no glyph left of the start x of 100, and CharWidthKern floored at 0 rather than 12 - 30
    // = -18.
    EXPECT_EQ(Draw(*font, L"abc"), 0 + 12 + 13);
    EXPECT_EQ(target.blits[1].x, 100);
    EXPECT_EQ(font->CharWidthKern(L'b', L'a'), 0);
}

TEST_F(ImageFontTest, AnUndescribedCharacterHasNoWidthAndShowsNothing) {
    auto font = Load(L"");
    EXPECT_EQ(font->CharWidth(L'z'), 0);
    EXPECT_EQ(Draw(*font, L"zaz"), 11);
    ASSERT_EQ(target.blits.size(), 1u);
    EXPECT_EQ(target.blits[0].x, 100);
    // Looking up an unknown character while measuring and drawing adds no entry for it to the
    // layer's table.
    EXPECT_EQ(font->mFontData->mFontLayerList.front().mCharData.count(L'z'), 0u);
}

TEST_F(ImageFontTest, LowerDrawingOrdersLieUnderHigherOnes) {
    auto font = Load(
        LR"(
        LayerSetBaseOrder Main 0;
        CreateLayerFrom Shadow Main; LayerSetBaseOrder Shadow -1;
    )");
    Draw(*font, L"ab");
    // Two layers times two glyphs; all of the lower layer's glyphs are blitted before any of the
    // higher layer's, each layer in text order.
    ASSERT_EQ(target.blits.size(), 4u);
    // Both shadow glyphs (drawn from the second layer) come first.
    EXPECT_EQ(target.blits[0].src, Rect(0, 0, 10, 24));
    EXPECT_EQ(target.blits[1].src, Rect(10, 0, 10, 24));
    EXPECT_EQ(target.blits[2].src, Rect(0, 0, 10, 24));
    EXPECT_EQ(target.blits[3].src, Rect(10, 0, 10, 24));
}

TEST_F(ImageFontTest, OrdersBeyondTheRangeShareTheEndBuckets) {
    auto font = Load(
        L"LayerSetCharOrders Main ('a' 'b' 'c') (-128 -200 300);"
        L"CreateLayer Top; LayerSetImage Top 'glyphs.png';"
        L"LayerSetImageMap Top ('a') ((0 0 1 1)); LayerSetBaseOrder Top 127;");
    Draw(*font, L"abca");
    // Bucket 0: a, b, a of the main layer; bucket 255 in the order the glyphs came: the top
    // layer's first a, the main layer's c, the top layer's last a.
    std::vector<int> widths;
    for (const auto& blit : target.blits) {
        // Encodes each blit's source cell as width * 100 + x: Main's a is 1000, b 1010, c 20 * 100
        // + 20 = 2020, and Top's 1-pixel a is 100.
        widths.push_back(blit.src.mWidth * 100 + blit.src.mX);
    }
    // Within a bucket, blits keep text order and interleave layers, which is why Top's two a's
    // bracket Main's c.
    EXPECT_EQ(widths, (std::vector<int>{1000, 1010, 1000, 100, 2020, 100}));
}

TEST_F(ImageFontTest, LayerColoursModulateAndAdd) {
    auto font = Load(
        L"CreateLayerFrom Red Main; LayerSetColorAdd Red 0x00FF0000;"
        L"LayerSetColorMult Red (0.5 1 1 1);");
    Draw(*font, L"a");
    ASSERT_EQ(target.blits.size(), 2u);
    EXPECT_EQ(target.blits[0].color, Color(100, 150, 200, 255));
    // The expected red 255 matches 100 * 0.5 = 50 plus 255, capped at 255; adding first and then
    // halving would give 127. The add's zero alpha byte leaves alpha at 255.
    EXPECT_EQ(target.blits[1].color, Color(255, 150, 200, 255));
}

TEST_F(ImageFontTest, ALayerDrawModeAppliesToItsGlyphsOnly) {
    auto font = Load(L"CreateLayerFrom Glow Main; LayerSetDrawMode Glow 1;");
    g.SetDrawMode(0);
    Draw(*font, L"a");
    ASSERT_EQ(target.blits.size(), 2u);
    EXPECT_EQ(target.blits[0].drawMode, 0);
    EXPECT_EQ(target.blits[1].drawMode, 1);
    // The layer's mode is set only around its own blits; the context's mode is 0 again afterwards.
    EXPECT_EQ(g.GetDrawMode(), 0);
}

TEST_F(ImageFontTest, HalfScaleMakesAScaledImage) {
    auto font = Load(L"LayerSetCharWidths Main ('a') (11);");
    Graphics paint(glyphs);
    paint.SetColor(Color(255, 0, 0, 255));
    // Paints a's whole 10 x 24 cell opaque red so the scaled copy of that cell can be checked.
    paint.FillRect(0, 0, 10, 24);
    font->SetScale(0.5);
    // 11 * 0.5 = 5.5 comes out as 5.
    EXPECT_EQ(font->CharWidth(L'a'), 5);
    const ActiveFontLayer& active = font->mActiveLayerList.front();
    ASSERT_TRUE(active.mOwnsImage);
    EXPECT_EQ(active.CharRect(L'a'), Rect(0, 0, 5, 12));
    // Scaled cells are laid side by side from x 0: a and b take 5 each, so c (20 x 30 halved to 10
    // x 15) starts at 10; the strip is 20 wide and as tall as the tallest cell.
    EXPECT_EQ(active.CharRect(L'c'), Rect(10, 0, 10, 15));
    EXPECT_EQ(active.mScaledImage->GetWidth(), 20);
    EXPECT_EQ(active.mScaledImage->GetHeight(), 15);
    auto* scaled = static_cast<MemoryImage*>(active.mScaledImage);
    // Row 2, column 2 of the 20-wide strip, inside a's 5 x 12 cell, so it should be an opaque,
    // almost pure red.
    const uint32_t pixel = scaled->GetArgbBits()[2 * 20 + 2];
    EXPECT_EQ(pixel >> 24, 0xFFu);
    EXPECT_GE((pixel >> 16) & 0xFF, 0xF0u);
    EXPECT_EQ(pixel & 0xFFFF, 0u);
    EXPECT_EQ(font->GetAscent(), 10);

    EXPECT_EQ(Draw(*font, L"ab"), 5 + 6);
    EXPECT_EQ(target.blits[0].image, active.mScaledImage);
    // Glyphs come from the layer's own scaled strip, and the baseline offset uses the halved
    // ascent 10; b's advance 12 halves to 6.
    EXPECT_EQ(target.blits[0].y, 50 - 10);
}

TEST_F(ImageFontTest, LayersFollowPointSizeAndTags) {
    auto font = Load(
        LR"(
        CreateLayer Small; LayerPointRange Small 0 10;
        CreateLayer Big; LayerPointRange Big 11 -1; LayerRequireTags Big ('bold');
        CreateLayer Plain; LayerExcludeTags Plain ('Bold');
    )");
    // Prepare rebuilds the active layers from the current point size and tags before their base
    // layers are read.
    auto names = [&] {
        std::vector<const FontLayer*> layers;
        font->Prepare();
        for (const auto& active : font->mActiveLayerList) {
            layers.push_back(active.mBaseFontLayer);
        }
        return layers;
    };
    FontData& data = *font->mFontData;
    const FontLayer* main = data.mFontLayerMap.at("MAIN");
    // At the default 12 points with no tags: Small's 0 to 10 excludes it, Big lacks its tag, and
    // Plain is in.
    EXPECT_EQ(names(), (std::vector<const FontLayer*>{main, data.mFontLayerMap.at("PLAIN")}));
    EXPECT_TRUE(font->AddTag("Bold"));
    // Tags compare without case, so "BOLD" is already present; the layer map keys are stored in
    // upper case.
    EXPECT_FALSE(font->AddTag("BOLD"));
    EXPECT_TRUE(font->HasTag("bold"));
    // With bold, Big (range 11 to -1) is active at 12 and Plain is excluded.
    EXPECT_EQ(names(), (std::vector<const FontLayer*>{main, data.mFontLayerMap.at("BIG")}));
    font->SetPointSize(8);
    // At 8 points Small fits its range and Big no longer does.
    EXPECT_EQ(names(), (std::vector<const FontLayer*>{main, data.mFontLayerMap.at("SMALL")}));
    EXPECT_TRUE(font->RemoveTag("bOLD"));
    EXPECT_FALSE(font->RemoveTag("bold"));
}

TEST_F(ImageFontTest, APointSizeLayerIsScaledToTheFont) {
    auto font = Load(L"LayerSetPointSize Main 24;");
    EXPECT_EQ(font->CharWidth(L'c'), 6);  // 13 * 12 / 24
    // Scaling 12 / 24 needs a strip of its own; at 24 points the layer draws straight from the
    // host's image.
    EXPECT_TRUE(font->mActiveLayerList.front().mOwnsImage);
    font->SetPointSize(24);
    EXPECT_EQ(font->CharWidth(L'c'), 13);
    EXPECT_FALSE(font->mActiveLayerList.front().mOwnsImage);
}

TEST_F(ImageFontTest, AHugeScaledImageIsRefusedWithoutOverflow) {
    // Every glyph scaled to the int limit: the strip's area does not fit in 64 bits.
    auto font = Load(L"");
    font->SetScale(1e9);
    font->Prepare();
    ASSERT_EQ(font->mActiveLayerList.size(), 1u);
    const ActiveFontLayer& active = font->mActiveLayerList.front();
    // The layer is still active and owns an image, but it has no cells and a zero-width strip, so
    // nothing can be blitted.
    EXPECT_TRUE(active.mOwnsImage);
    EXPECT_TRUE(active.mScaledCharImageRects.empty());
    EXPECT_EQ(active.mScaledImage->GetWidth(), 0);
    Draw(*font, L"abc");
    EXPECT_TRUE(target.blits.empty());
}

TEST_F(ImageFontTest, CopiesShareTheDataAndOwnTheirImages) {
    auto font = Load(L"");
    font->SetScale(2.0);
    font->Prepare();
    std::unique_ptr<Font> copy(font->Duplicate());
    auto& image = static_cast<ImageFont&>(*copy);
    EXPECT_EQ(image.mFontData, font->mFontData);
    EXPECT_EQ(font->mFontData->mRefCount.load(), 2);
    EXPECT_NE(image.mActiveLayerList.front().mScaledImage,
              font->mActiveLayerList.front().mScaledImage);
    // Each copy builds its own strip, twice (10 + 10 + 20) = 80 wide, while sharing the parsed
    // description.
    EXPECT_EQ(image.mActiveLayerList.front().mScaledImage->GetWidth(), 80);
    EXPECT_EQ(image.StringWidth(L"abc"), font->StringWidth(L"abc"));
    EXPECT_EQ(image.GetAscent(), 40);
    font.reset();
    EXPECT_EQ(image.mFontData->mRefCount.load(), 1);
    // The copy keeps the shared data alive after the original is gone and still measures 11 * 2 =
    // 22.
    EXPECT_EQ(image.StringWidth(L"a"), 22);
}

TEST_F(ImageFontTest, DefinesReadBackAsText) {
    auto font = Load(L"Define Title 'Hello'; Define Sizes (1 (2 3) 'x');");
    // Define names match without case; a string value reads back with its quotes.
    EXPECT_EQ(font->GetDefine(L"title"), L"'Hello'");
    // A list reads back with ", " between items and nested parentheses, its string item without
    // quotes.
    EXPECT_EQ(font->GetDefine(L"SIZES"), L"(1, (2, 3), x)");
    EXPECT_EQ(font->GetDefine(L"none"), L"");
}

TEST_F(ImageFontTest, GlyphsBeyondTheTableAreDropped) {
    auto font = Load(L"CreateLayerFrom Second Main;");
    target.mWidth = 40000;
    g.SetClipRect(0, 0, 40000, 200);
    const std::wstring text(3000, L'a');
    // The expected counts show drawing stops after 2048 characters, 4096 blits over two layers,
    // while measuring counts all 3000.
    EXPECT_EQ(Draw(*font, text), 2048 * 11);
    EXPECT_EQ(target.blits.size(), 4096u);
    EXPECT_EQ(font->StringWidth(text), 3000 * 11);
}

TEST_F(ImageFontTest, TwoThreadsMeasureAndDrawSharedFonts) {
    auto font = Load(L"CreateLayerFrom Second Main; LayerSetSpacing Second 1;");
    std::unique_ptr<Font> copy(font->Duplicate());
    const std::wstring text = L"abcabcabc";
    const int expected = font->StringWidth(text);
    font->SetScale(1.0);  // both threads find the layers to rebuild
    // Each thread measures the shared font and its own font and draws with its own context and
    // target; a mismatch is counted in that thread's own counter, so the counters are never
    // written by both.
    auto work = [&](Font* own, int* mismatches) {
        GlyphTarget localTarget;
        Graphics local(&localTarget);
        for (int i = 0; i < 200; ++i) {
            *mismatches += font->StringWidth(text) != expected;
            *mismatches += own->StringWidth(text) != expected;
            local.SetFont(own);
            local.DrawString(text, 0, 50);
        }
    };
    int mismatchesA = 0;
    int mismatchesB = 0;
    std::thread a(work, font.get(), &mismatchesA);
    std::thread b(work, copy.get(), &mismatchesB);
    a.join();
    b.join();
    // Any width that differs while layers are rebuilt under concurrent use shows up here.
    EXPECT_EQ(mismatchesA + mismatchesB, 0);
}

}  // namespace
}  // namespace Zest

/*
 * Checks the text widget: placeholder expansion from mTextVars, re-expansion only while visible,
 * emptied labels, vertical alignment, the visible-length limit, cache sizes, XML loading of layers
 * and textures, layer colours in the disabled state, override images and a golden render. MakeText
 * puts a 100 x 40 text under a visible root, with the recording font as its normal layer. Draw
 * clears the recorded strings, updates the text and paints it onto a 128 x 64 target, returning
 * only that call's strings. Because a draw with nothing changed is served from the cache and
 * records nothing, tests change a layer, the size or the label before drawing again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Texture.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Text.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "tests/engine/ui/GoldenImage.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/framework/fonts/FontTestSupport.h"
#include "tests/support/RecordingCallbacks.h"

namespace EngineTest {
namespace {

using Zest::Testing::FixedFont;

class TextWidgetTest : public UiFixture {
protected:
    // A visible text of 100 x 40 under a visible root, with the recording font as normal layer.
    KCText& MakeText(const std::wstring& label) {
        mRoot.SetVisible(true);
        mRoot.Resize(0, 0, 1024, 768);
        // The text is handed to the root with AddChild and reached through the returned reference.
        auto* text = new KCText(&mRoot);
        text->Resize(0, 0, 100, 40);
        text->SetVisible(true);
        text->SetLabel(label);
        // Layer 2 is the normal layer, with colour 1,2,3 and disabled colour 4,5,6.
        // LayerColoursFollowTheDisabledState sets layer 0 too and sees it drawn first.
        text->SetTextAttr(2, &mFont, Zest::Color(1, 2, 3), Zest::Color(4, 5, 6));
        mRoot.AddChild("text", text);
        return *text;
    }

    // Updates and draws the text; what the font drew.
    std::vector<FixedFont::Drawn> Draw(KCText& text) {
        mFont.mDrawn.clear();
        text.Update();
        Zest::Graphics graphics(&mTarget);
        text.Draw(graphics);
        return mFont.mDrawn;
    }

    KCDialog mRoot{nullptr};
    FixedFont mFont;
    Zest::MemoryImage mTarget;

    void SetUp() override { mTarget.Create(128, 64); }
};

// A global, because the lookup lambda in LoadsLayersLabelAndDisabledLook has no captures.
FixedFont gLookupFont;

// The effect's onchange message calls the Render timer. With a RecordingTable in place each call
// is recorded, which counts how often the displayed text changed.
constexpr const char* kChangeEffect = R"(<effect name="e"><timers/><messages>
  <message name="onchange" timer_id="Render" command="call"/></messages></effect>)";

TEST_F(TextWidgetTest, PlaceholdersAreReplacedByVariables) {
    mTextVars.SetInt("money", 120);
    mTextVars.Set("b", L"B");
    const struct {
        const wchar_t* label;
        const wchar_t* shown;
    } cases[] = {
        {L"Money: %money%", L"Money: 120"},
        {L"%unset%x", L"x"},
        {L"Score 50%", L"Score 50"},
        {L"a%%b", L"ab"},
        {L"a%b%c%d", L"aBc"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.label)));
        KCText text(nullptr);
        text.SetVisible(true);
        text.SetLabel(c.label);
        text.Update();
        EXPECT_EQ(text.GetDisplayedText(), c.shown);
    }
}

TEST_F(TextWidgetTest, ChangedVariablesReexpandWhileVisible) {
    TestSupport::RecordingTable table;
    mTextVars.SetInt("money", 5);
    KCText& text = MakeText(L"$%money%");
    text.SetEffect(MakeEffect(kChangeEffect));
    text.Update();
    // Two Updates but only one recorded call: onchange fires only when the expanded text actually
    // changes.
    text.Update();
    EXPECT_EQ(text.GetDisplayedText(), L"$5");
    EXPECT_EQ(TestSupport::gRecordedCalls.size(), 1u);

    mTextVars.SetInt("money", 7);
    EXPECT_EQ(Draw(text).back().text, L"$7");
    EXPECT_EQ(TestSupport::gRecordedCalls.size(), 2u);

    // Hiding the root holds back re-expansion; showing it again expands $9 and fires onchange a
    // third time.
    mRoot.SetVisible(false);  // hidden: keeps the old text until shown again
    mTextVars.SetInt("money", 9);
    text.Update();
    EXPECT_EQ(text.GetDisplayedText(), L"$7");
    mRoot.SetVisible(true);
    text.Update();
    EXPECT_EQ(text.GetDisplayedText(), L"$9");
    EXPECT_EQ(TestSupport::gRecordedCalls.size(), 3u);
}

// A text emptied while hidden (a shop built once, its description cleared on show) shows
// nothing once visible; a single space is a text like any other.
TEST_F(TextWidgetTest, AnEmptiedLabelDrawsNothing) {
    KCText& text = MakeText(L"A lamp for the bar");
    EXPECT_FALSE(Draw(text).empty());
    mRoot.SetVisible(false);
    // The label is emptied while hidden; once shown, nothing is drawn and the visible length is 0.
    text.SetLabel(L"");
    mRoot.SetVisible(true);
    EXPECT_TRUE(Draw(text).empty());
    EXPECT_EQ(text.GetDisplayedText(), L"");
    EXPECT_EQ(text.GetVisibleLength(), 0);
    text.SetLabel(L" ");
    ASSERT_EQ(Draw(text).size(), 1u);
    EXPECT_EQ(text.GetDisplayedText(), L" ");
}

TEST_F(TextWidgetTest, VerticalAlignmentPlacesTheTextRectangle) {
    KCText& text = MakeText(L"ab");
    text.mHOffset = 5;
    text.mWOffset = 3;
    Zest::Graphics measure(&mTarget);
    measure.SetFont(&mFont);
    const int height = measure.GetWordWrappedHeight(100, L"ab");
    const int top = mFont.GetAscent() - mFont.GetAscentPadding();
    const struct {
        int valign;
        int x;
        int y;
    } cases[] = {
        {-1, 3, 5 + top},
        {0, 3, 5 + (40 - height) / 2 + top},
        {1, 3, 5 + 40 - height + top},
        {2, 0, top},  // an empty rectangle at the origin
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.valign);
        text.mVAlign = c.valign;
        // Setting the layer again makes each draw repaint instead of being served from the cache.
        text.SetTextAttr(2, &mFont, Zest::Color::White, Zest::Color::White);
        const auto drawn = Draw(text);
        ASSERT_FALSE(drawn.empty());
        // Centring and bottom alignment measure the text first; an empty rectangle puts every
        // character on a line of its own.
        const auto& first = c.valign == 0 || c.valign == 1 ? drawn.back() : drawn.front();
        EXPECT_EQ(first.x, c.x);
        EXPECT_EQ(first.y, c.y);
    }
}

TEST_F(TextWidgetTest, VisibleLengthIsClampedAndResetByUpdate) {
    KCText& text = MakeText(L"abcdef");
    text.Update();
    // -3 clamps to 0, so nothing is drawn. 100 clamps to the label's 6 characters, 2 draws "ab",
    // and Update restores the full length of 6.
    text.SetVisibleLength(-3);  // a type-in effect before its start
    EXPECT_EQ(text.GetVisibleLength(), 0);
    Zest::Graphics graphics(&mTarget);
    text.Draw(graphics);
    EXPECT_TRUE(mFont.mDrawn.empty());
    text.SetVisibleLength(100);
    EXPECT_EQ(text.GetVisibleLength(), 6);
    text.SetVisibleLength(2);
    text.Draw(graphics);
    ASSERT_EQ(mFont.mDrawn.size(), 1u);
    EXPECT_EQ(mFont.mDrawn[0].text, L"ab");
    text.Update();
    EXPECT_EQ(text.GetVisibleLength(), 6);
}

TEST_F(TextWidgetTest, SizesTheCacheCannotHoldDrawNothing) {
    KCText& text = MakeText(L"abc");
    // Negative, zero, 40000 and 16384 sizes: the cache creates no image for any of them and
    // nothing is drawn.
    for (const Zest::Rect& size :
         {Zest::Rect(0, 0, -5, 10), Zest::Rect(0, 0, 0, 10), Zest::Rect(0, 0, 40000, 40000),
          Zest::Rect(0, 0, 1 << 14, 1 << 14)}) {
        text.Resize(size.mX, size.mY, size.mWidth, size.mHeight);
        EXPECT_TRUE(Draw(text).empty());
        EXPECT_EQ(text.GetCache().GetImage(), nullptr);
    }
    text.Resize(0, 0, 100, 40);
    EXPECT_FALSE(Draw(text).empty());
    // Deactivate releases the cache image that the 100 x 40 draw created.
    text.Deactivate();
    EXPECT_EQ(text.GetCache().GetImage(), nullptr);
}

TEST_F(TextWidgetTest, LoadsLayersLabelAndDisabledLook) {
    AddPicture("back", 4, 4, 0xFF000000);
    AddPicture("grey", 4, 4, 0xFF808080);
    XmlDocument loc;
    const std::string locXml = R"(<root><loc id="hello" text="Hello"/></root>)";
    ASSERT_TRUE(XmlLoadBuffer(locXml.data(), locXml.size(), loc));
    mLocTable.LoadFromDocument(loc);
    gFontLookup = [](const std::string& name) -> Zest::Font* {
        return name == "fixed" ? &gLookupFont : nullptr;
    };
    gLookupFont.mDrawn.clear();
    KCText text(nullptr);
    // The label is looked up in the loc table, so "hello" becomes "Hello". Colours are AARRGGBB:
    // 80FF0000 is red at alpha 128, and 11223344 is rgb 22,33,44 at alpha 0x11.
    text.LoadFromXml(Parse(R"(<element type="kctext" label="hello" width="60" height="20"
        justify="1" valign="0" line_spacing="3" hoffset="2" woffset="4">
      <textattr id="normal" font="fixed"/>
      <textattr id="shadow" color="80FF0000" dcolor="11223344" font="fixed"/>
      <textattr id="stroke" color="nothex" font="missing"/>
      <texture id="normal" texture="back"/>
      <texture id="disabled" texture="grey"/>
    </element>)"));
    EXPECT_EQ(text.GetLabel(), L"Hello");
    EXPECT_EQ(text.mJustify, 1);
    EXPECT_EQ(text.mVAlign, 0);
    EXPECT_EQ(text.mLineSpacing, 3);
    ASSERT_NE(text.GetTextureAt(1, 0), nullptr);

    // A layer without colour is opaque white; one without a known font is skipped.
    text.mVAlign = -1;  // centring would measure with the font first
    text.SetVisible(true);
    text.Update();
    Zest::Graphics graphics(&mTarget);
    text.Draw(graphics);
    std::vector<Zest::Color> colours;
    for (const auto& drawn : gLookupFont.mDrawn) {
        colours.push_back(drawn.color);
    }
    // The shadow draws first and the normal layer, which has no colour, last in opaque white. The
    // stroke's unknown font leaves it out.
    EXPECT_EQ(colours.front(), Zest::Color(255, 0, 0, 128));
    EXPECT_EQ(colours.back(), Zest::Color::White);
    gLookupFont.mDrawn.clear();
    text.SetDisabled(true);
    text.Draw(graphics);
    ASSERT_FALSE(gLookupFont.mDrawn.empty());
    EXPECT_EQ(gLookupFont.mDrawn.front().color, Zest::Color(0x22, 0x33, 0x44, 0x11));

    KCText unknown(nullptr);
    unknown.LoadFromXml(Parse(R"(<element type="kctext" label="nope"/>)"));
    // An id missing from the loc table is shown as "$" plus the id; without a label the text is
    // empty.
    EXPECT_EQ(unknown.GetLabel(), L"$nope");
    KCText bare(nullptr);
    bare.LoadFromXml(Parse(R"(<element type="kctext"/>)"));
    EXPECT_EQ(bare.GetLabel(), L"");
}

TEST_F(TextWidgetTest, LayerColoursFollowTheDisabledState) {
    KCText& text = MakeText(L"ab");
    text.SetTextAttr(0, &mFont, Zest::Color(9, 9, 9), Zest::Color(8, 8, 8));
    // Layer 7 is out of range and changes nothing, so still only two strings are drawn.
    text.SetTextAttr(7, &mFont, Zest::Color(7, 7, 7), Zest::Color(7, 7, 7));  // ignored
    auto drawn = Draw(text);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].color, Zest::Color(9, 9, 9));
    EXPECT_EQ(drawn[1].color, Zest::Color(1, 2, 3));
    text.SetDisabled(true);
    drawn = Draw(text);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].color, Zest::Color(8, 8, 8));
    EXPECT_EQ(drawn[1].color, Zest::Color(4, 5, 6));
    // Nothing changed since the previous draw, so the cache is used and the font draws nothing.
    EXPECT_TRUE(Draw(text).empty());  // cached
}

TEST_F(TextWidgetTest, OverrideImageReplacesEverything) {
    KCText& text = MakeText(L"abc");
    Zest::MemoryImage picture;
    picture.Create(2, 2);
    uint32_t* bits = picture.GetArgbBits();
    std::fill(bits, bits + 4, 0xFF00FF00u);
    picture.BitsChanged();
    text.SetOverrideImage(&picture);
    // With an override image the font draws nothing; the 2 x 2 green picture is stretched over the
    // 100 x 40 rectangle.
    EXPECT_TRUE(Draw(text).empty());
    // Pixel (99, 39) is the rectangle's last one: it must be green and almost opaque green. (100,
    // 40), just outside, stays untouched at 0.
    const uint32_t inside = mTarget.GetArgbBits()[39 * 128 + 99];
    EXPECT_EQ(inside & 0xFFFF00FFu, 0xFF000000u);
    EXPECT_GE(inside >> 8 & 0xFF, 0xF0u);
    EXPECT_EQ(mTarget.GetArgbBits()[40 * 128 + 100], 0u);
    text.SetOverrideImage(nullptr);
    EXPECT_FALSE(Draw(text).empty());
}

TEST_F(TextWidgetTest, GoldenRender) {
    BlockFont font;
    KCText& text = MakeText(L"Hi %name% there");
    mTextVars.Set("name", L"you");
    text.Resize(4, 2, 56, 28);
    text.mJustify = 0;
    text.mVAlign = 0;
    // A half-transparent black shadow (layer 0) under a yellow normal layer, both in block glyphs,
    // with the whole text at alpha 0.75 over a dark blue background, so the blending shows in the
    // golden.
    text.SetTextAttr(0, &font, Zest::Color(0, 0, 0, 128), Zest::Color::White);
    text.SetTextAttr(2, &font, Zest::Color(255, 200, 40), Zest::Color::White);
    text.SetAlpha(0.75f);
    Zest::MemoryImage target;
    target.Create(64, 32);
    Zest::Graphics background(&target);
    background.SetColor(Zest::Color(30, 60, 90));
    background.FillRect(0, 0, 64, 32);
    text.Update();
    Zest::Graphics graphics(&target);
    text.Draw(graphics);
    ExpectGolden(target, "text");
}

}  // namespace
}  // namespace EngineTest

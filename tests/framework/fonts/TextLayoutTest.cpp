#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "framework/graphics/Graphics.h"

namespace Zest {
namespace {

using Testing::FixedFont;

// Ascent 8, padding 1, height 12 (descent 4), line spacing 14; characters 10 wide.
class TextLayout : public ::testing::Test {
protected:
    TextLayout() {
        g.SetFont(&font);
        g.SetColor(Color(10, 20, 30, 200));
    }
    // The texts of the recorded runs in drawing order, so tests can compare whole sequences.
    std::vector<std::wstring> DrawnTexts() const {
        std::vector<std::wstring> texts;
        for (const auto& drawn : font.mDrawn) {
            texts.push_back(drawn.text);
        }
        return texts;
    }

    // A 400 x 300 target that only gives the context its clip; nothing is painted.
    Testing::SizedImage target{400, 300};
    Graphics g{&target};
    FixedFont font;
};

TEST_F(TextLayout, ATagSplitsTheTextIntoRunsOfTheirColour) {
    // Four characters of 10 give 40; the tag takes no width.
    EXPECT_EQ(g.WriteString(L"ab^FF0000^cd", 5, 50), 40);
    ASSERT_EQ(font.mDrawn.size(), 2u);
    EXPECT_EQ(font.mDrawn[0].text, L"ab");
    EXPECT_EQ(font.mDrawn[0].x, 5);
    EXPECT_EQ(font.mDrawn[0].color, Color(10, 20, 30, 200));
    EXPECT_EQ(font.mDrawn[1].text, L"cd");
    // The second run starts after "ab": 5 + 20.
    EXPECT_EQ(font.mDrawn[1].x, 25);
    EXPECT_EQ(font.mDrawn[1].y, 50);
    // The tag sets red, green and blue only; the context's alpha 200 stays.
    EXPECT_EQ(font.mDrawn[1].color, Color(255, 0, 0, 200));
    // The colour a tag set stays set.
    EXPECT_EQ(g.GetColor(), Color(255, 0, 0, 200));
}

TEST_F(TextLayout, CaretsAndTagEdgeCases) {
    struct Case {
        const wchar_t* text;
        int width;
        std::vector<std::wstring> drawn;
        Color color;  // the context's colour afterwards
    };
    const Color start(10, 20, 30, 200);
    // Cases: a doubled caret is one literal caret; a caret without a full tag after it ends the
    // text; tag digits are read without case, and the expected colours show a non-hex character
    // read as 0 and the closing character not checked; "oxxxxx" is read as a colour (black), and
    // only "oldclr" restores the colour the call started with.
    const Case cases[] = {
        {L"a^^b", 30, {L"a^b"}, start},
        {L"ab^12345", 20, {L"ab"}, start},
        {L"ab^", 20, {L"ab"}, start},
        {L"^fFzz10!x", 10, {L"x"}, Color(255, 0, 16, 200)},
        {L"a^oxxxxx^b", 20, {L"a", L"b"}, Color(0, 0, 0, 200)},
        {L"^00FF00^a^oldclr^b", 20, {L"a", L"b"}, start},
    };
    for (const Case& c : cases) {
        g.SetColor(start);
        font.mDrawn.clear();
        EXPECT_EQ(g.WriteString(c.text, 0, 0), c.width) << c.text;
        EXPECT_EQ(DrawnTexts(), c.drawn) << c.text;
        EXPECT_EQ(g.GetColor(), c.color) << c.text;
    }
}

TEST_F(TextLayout, OldColourRestoresTheGivenColour) {
    // After the width, justification, draw flag, offset and length comes the colour "oldclr"
    // restores; its top byte is not used as alpha, which stays 200.
    g.WriteString(L"^00FF00^a^oldclr^b", 0, 0, -1, -1, true, 0, -1, 0x00123456);
    ASSERT_EQ(font.mDrawn.size(), 2u);
    EXPECT_EQ(font.mDrawn[0].color, Color(0, 255, 0, 200));
    EXPECT_EQ(font.mDrawn[1].color, Color(0x12, 0x34, 0x56, 200));
}

TEST_F(TextLayout, WithTagsOffATagIsPlainText) {
    // With tags off, all eight characters are drawn and measured: 80.
    g.mWriteColoredString = false;
    EXPECT_EQ(g.WriteString(L"^FF0000^", 0, 0), 80);
    EXPECT_EQ(DrawnTexts(), std::vector<std::wstring>{L"^FF0000^"});
    EXPECT_EQ(g.GetColor(), Color(10, 20, 30, 200));
}

TEST_F(TextLayout, JustificationMovesTheStart) {
    font.mWidths[L'x'] = 1;
    // 'x' is 1 wide, so "abcdx" is 41 in a width of 100: centred starts 7 + 59 / 2 = 36, right 7 +
    // 59 = 66; -1 and an unknown 5 start at 7.
    const std::pair<int, int> cases[] = {{-1, 7}, {0, 7 + 29}, {1, 7 + 59}, {5, 7}};
    for (const auto& [justification, x] : cases) {
        font.mDrawn.clear();
        EXPECT_EQ(g.WriteString(L"abcdx", 7, 0, 100, justification), 41);
        ASSERT_EQ(font.mDrawn.size(), 1u);
        EXPECT_EQ(font.mDrawn[0].x, x) << justification;
    }
    // Measuring draws nothing.
    font.mDrawn.clear();
    // With the draw flag off the width is still returned.
    EXPECT_EQ(g.WriteString(L"abcdx", 7, 0, 100, 0, false), 41);
    EXPECT_TRUE(font.mDrawn.empty());
}

TEST_F(TextLayout, MeasuringLeavesTheColourAlone) {
    const Color start(10, 20, 30, 200);
    EXPECT_EQ(g.WriteString(L"a^FF0000^b", 0, 0, 100, -1, false), 20);
    EXPECT_EQ(g.GetColor(), start);
    // Centred and right-aligned text is measured first; its first run keeps the colour.
    for (int justification : {0, 1}) {
        g.SetColor(start);
        font.mDrawn.clear();
        // The second run alone takes the tag's red; the measuring pass leaves the first run in the
        // starting colour.
        g.WriteString(L"a^FF0000^b", 0, 0, 100, justification);
        ASSERT_EQ(font.mDrawn.size(), 2u) << justification;
        EXPECT_EQ(font.mDrawn[0].color, start) << justification;
        EXPECT_EQ(font.mDrawn[1].color, Color(255, 0, 0, 200)) << justification;
    }
}

TEST_F(TextLayout, OffsetAndLengthPickTheCharacters) {
    // Offset 2, length 3 is "cde"; a length past the end stops at the end, and -1 means the rest.
    EXPECT_EQ(g.WriteString(L"abcdef", 0, 0, -1, -1, true, 2, 3), 30);
    EXPECT_EQ(g.WriteString(L"abcdef", 0, 0, -1, -1, true, 4, 99), 20);
    EXPECT_EQ(g.WriteString(L"abcdef", 0, 0, -1, -1, true, 1, -1), 50);
    EXPECT_EQ(DrawnTexts(), (std::vector<std::wstring>{L"cde", L"ef", L"bcdef"}));
}

TEST_F(TextLayout, WordsWrapAtSpacesWithoutTheSpace) {
    int widest = -1;
    int last = -1;
    // 50 holds "abc", the space and one more letter.
    const int height =
        g.WriteWordWrapped(Rect(3, 20, 50, 0), L"abc def", -1, -1, &widest, -1, &last);
    // "abc d" is exactly 50 and fits, but the line breaks at the space; the space is drawn on
    // neither line.
    EXPECT_EQ(DrawnTexts(), (std::vector<std::wstring>{L"abc", L"def"}));
    EXPECT_EQ(font.mDrawn[0].y, 20 + 7);
    EXPECT_EQ(font.mDrawn[1].y, 20 + 7 + 14);
    EXPECT_EQ(font.mDrawn[1].x, 3);
    // Two lines: 7 + 14 + 4 = 25.
    EXPECT_EQ(height, 7 + 14 + 4);
    // The widest line is measured without its break space: 30.
    EXPECT_EQ(widest, 30);
    EXPECT_EQ(last, 30);
}

TEST_F(TextLayout, ALongWordBreaksBetweenCharacters) {
    g.WriteWordWrapped(Rect(0, 0, 25, 0), L"abcde");
    EXPECT_EQ(DrawnTexts(), (std::vector<std::wstring>{L"ab", L"cd", L"e"}));
    font.mDrawn.clear();
    // A width of 5 fits no character, yet each line takes one, so three lines: 7 + 28 + 4.
    EXPECT_EQ(g.WriteWordWrapped(Rect(0, 0, 5, 0), L"abc"), 7 + 2 * 14 + 4);
    EXPECT_EQ(DrawnTexts(), (std::vector<std::wstring>{L"a", L"b", L"c"}));
}

TEST_F(TextLayout, LineFeedsForceBreaksAndKeepLeadingSpaces) {
    int last = -1;
    g.WriteWordWrapped(Rect(0, 0, 200, 0), L"ab\n  cd   ef\n\nx", -1, 1, nullptr, -1, &last);
    EXPECT_EQ(DrawnTexts(), (std::vector<std::wstring>{L"ab", L"  cd   ef", L"x"}));
    // The two line feeds leave the third line empty and undrawn, so "x" sits on the fourth
    // baseline.
    EXPECT_EQ(font.mDrawn[2].y, 7 + 3 * 14);
    // Right-justified in 200.
    EXPECT_EQ(font.mDrawn[0].x, 180);
    // The last line, "x", is 10 wide.
    EXPECT_EQ(last, 10);
}

TEST_F(TextLayout, SpacesAfterAWrapAreSkipped) {
    // The line ends at the last space that fitted; the spaces after it start no line.
    g.WriteWordWrapped(Rect(0, 0, 45, 0), L"abc    def");
    EXPECT_EQ(DrawnTexts(), (std::vector<std::wstring>{L"abc ", L"def"}));
}

TEST_F(TextLayout, HeightsOfOneLineAndOfATrailingLineFeed) {
    // One line is 7 + 4; a trailing line feed adds a line of 14, or of the given spacing 20.
    EXPECT_EQ(g.GetWordWrappedHeight(100, L"abc"), 7 + 4);
    EXPECT_EQ(g.GetWordWrappedHeight(100, L"abc\n"), 7 + 14 + 4);
    EXPECT_EQ(g.GetWordWrappedHeight(100, L"abc\n", 20), 7 + 20 + 4);
    int widest = 0;
    // In 35, "ab a" (40) and "abc a" (50) do not fit, giving "ab", "abc", "a": three lines, widest
    // 30.
    EXPECT_EQ(g.GetWordWrappedHeight(35, L"ab abc a", -1, &widest), 7 + 2 * 14 + 4);
    EXPECT_EQ(widest, 30);
}

TEST_F(TextLayout, LinesOutsideTheClipAreCountedButNotDrawn) {
    // Baselines at 7, 21, 35, 49, 63; the clip lets through 20 up to 20 + 10 + 14.
    g.SetClipRect(0, 20, 400, 10);
    const int height = g.WriteWordWrapped(Rect(0, 0, 30, 0), L"aa bb cc dd ee");
    EXPECT_EQ(DrawnTexts(), (std::vector<std::wstring>{L"bb", L"cc", L"ee"}));
    // All five lines count toward the height even though only some are drawn.
    EXPECT_EQ(height, 7 + 4 * 14 + 4);
}

TEST_F(TextLayout, TheClipTestUsesTheTranslatedBaseline) {
    g.Translate(0, 30);
    g.SetClipRect(0, 0, 400, 10);  // target rows 30 to 40
    g.WriteWordWrapped(Rect(0, 0, 30, 0), L"aa bb cc");
    EXPECT_EQ(DrawnTexts(), (std::vector<std::wstring>{L"aa", L"bb", L"cc"}));
    font.mDrawn.clear();
    // Translations add up: this leaves a net offset of -30, so the same lines sit 60 rows higher
    // on the target than in the first call.
    g.Translate(0, -60);
    g.WriteWordWrapped(Rect(0, 0, 30, 0), L"aa bb cc");
    EXPECT_EQ(DrawnTexts(), std::vector<std::wstring>{L"cc"});
}

TEST_F(TextLayout, TagsTakeNoWidthAndTheColourIsRestored) {
    g.WriteWordWrapped(Rect(0, 0, 50, 0), L"^FF0000^abc ^00FF00^def");
    ASSERT_EQ(DrawnTexts(), (std::vector<std::wstring>{L"abc", L"def"}));
    EXPECT_EQ(font.mDrawn[0].color, Color(255, 0, 0, 200));
    EXPECT_EQ(font.mDrawn[1].color, Color(0, 255, 0, 200));
    // Unlike WriteString, the wrapped call leaves the context in its starting colour.
    EXPECT_EQ(g.GetColor(), Color(10, 20, 30, 200));
}

TEST_F(TextLayout, ACentredWrappedLineStartsInTheColourBeforeItsTag) {
    g.WriteWordWrapped(Rect(0, 0, 50, 0), L"ab^FF0000^c def", -1, 0);
    ASSERT_EQ(DrawnTexts(), (std::vector<std::wstring>{L"ab", L"c", L"def"}));
    // "ab" is drawn before the tag in the starting colour; the red carries on to the next line.
    EXPECT_EQ(font.mDrawn[0].color, Color(10, 20, 30, 200));
    EXPECT_EQ(font.mDrawn[1].color, Color(255, 0, 0, 200));
    EXPECT_EQ(font.mDrawn[2].color, Color(255, 0, 0, 200));
}

TEST_F(TextLayout, ATagOnAClippedLineDoesNotRecolourLaterLines) {
    // Baselines at 7 and 21; only the second line lies inside the clip.
    g.SetClipRect(0, 20, 400, 10);
    g.WriteWordWrapped(Rect(0, 0, 30, 0), L"^FF0000^aa bb");
    EXPECT_EQ(DrawnTexts(), std::vector<std::wstring>{L"bb"});
    // The red tag sat on the undrawn first line, so it does not colour "bb".
    EXPECT_EQ(font.mDrawn[0].color, Color(10, 20, 30, 200));
}

TEST_F(TextLayout, OldColourInWrappedTextIsTheStartingColour) {
    g.SetColor(Color(255, 255, 255, 255));
    g.WriteWordWrapped(Rect(0, 0, 200, 0), L"^FF0000^a^oldclr^b");
    ASSERT_EQ(font.mDrawn.size(), 2u);
    // In wrapped text "oldclr" gives the colour the call started with, here white.
    EXPECT_EQ(font.mDrawn[1].color, Color(255, 255, 255, 255));
}

TEST_F(TextLayout, TheCharacterLimitCutsTheText) {
    // The limit counts from the start of the whole text: with offset 2 it leaves two characters,
    // "cd" (20).
    EXPECT_EQ(g.WriteWordWrappedLine(L"abcdef", 2, 3, 0, 0, 100, -1, -1, 4), 20);
    // Offset 4 with a limit of 4 leaves nothing: -1 and nothing drawn.
    EXPECT_EQ(g.WriteWordWrappedLine(L"abcdef", 4, 2, 0, 0, 100, -1, -1, 4), -1);
    EXPECT_EQ(DrawnTexts(), std::vector<std::wstring>{L"cd"});

    font.mDrawn.clear();
    // Lines broken at spaces count toward the height even when the limit cut them; the last
    // line counts only when the limit leaves something of it.
    EXPECT_EQ(g.WriteWordWrapped(Rect(0, 0, 30, 0), L"ab cd ef", -1, -1, nullptr, 4), 7 + 14 + 4);
    // Limit 4 keeps "ab", the space and "c"; the first two lines count: 7 + 14 + 4.
    EXPECT_EQ(DrawnTexts(), (std::vector<std::wstring>{L"ab", L"c"}));
    font.mDrawn.clear();
    EXPECT_EQ(g.WriteWordWrapped(Rect(0, 0, 30, 0), L"ab cd ef", -1, -1, nullptr, 1), 7 + 14 + 4);
    EXPECT_EQ(DrawnTexts(), (std::vector<std::wstring>{L"a"}));

    font.mDrawn.clear();
    // Broken inside a word, the walk stops where the limit leaves nothing.
    EXPECT_EQ(g.WriteWordWrapped(Rect(0, 0, 20, 0), L"abcdef", -1, -1, nullptr, 3), 7 + 14 + 4);
    EXPECT_EQ(DrawnTexts(), (std::vector<std::wstring>{L"ab", L"c"}));
}

TEST_F(TextLayout, DrawStringWordWrappedPutsTheFirstBaselineAtY) {
    // Unlike WriteWordWrapped, this puts the first baseline at the y given, 40, then 54 for the
    // next line; the height is still 25.
    const int height = g.DrawStringWordWrapped(L"abc def", 10, 40, 45);
    ASSERT_EQ(font.mDrawn.size(), 2u);
    EXPECT_EQ(font.mDrawn[0].y, 40);
    EXPECT_EQ(font.mDrawn[1].y, 54);
    EXPECT_EQ(height, 7 + 14 + 4);
}

TEST_F(TextLayout, WithoutAFontNothingHappens) {
    g.SetFont(nullptr);
    // With no font, both writes return 0 and record nothing.
    EXPECT_EQ(g.WriteString(L"abc", 0, 0), 0);
    EXPECT_EQ(g.WriteWordWrapped(Rect(0, 0, 10, 0), L"abc"), 0);
}

}  // namespace
}  // namespace Zest

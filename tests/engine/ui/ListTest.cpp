/*
 * Exercises the list widget as loaded from XML descriptions. Each test builds a shown 1024 x 768
 * dialog screen holding one list, adds it to the manager, then drives the list and its scroll bar
 * through Update, mouse presses, SetSelected and Draw, and checks the scroll range, layout,
 * selection, drawn strings and pixels. Fonts reach the descriptions through gFontLookup, which
 * maps the name "fixed" to the file-level sListFont pointer; a test may point it at another font,
 * as the golden test does with a BlockFont. The screens are owned by mScreens, so the list
 * references that Load returns stay valid until TearDown clears them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/List.h"
#include "engine/ui/ScrollBar.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "tests/engine/ui/GoldenBackdrop.h"
#include "tests/engine/ui/GoldenImage.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/framework/fonts/FontTestSupport.h"

namespace EngineTest {
namespace {

using Zest::Testing::FixedFont;

// The font every "fixed" text attribute names while a test runs.
Zest::Font* sListFont = nullptr;

// SetUp must run before any Load, because the XML's font="fixed" is resolved through the lookup it
// installs.
class ListTest : public UiFixture {
protected:
    void SetUp() override {
        sListFont = &mFont;
        // The lambda has no captures, so it reaches the fixture's font only through the file-level
        // pointer. Any other name yields nullptr, which LayersWithoutAFontAreSkipped relies on for
        // the "missing" font.
        gFontLookup = [](const std::string& name) -> Zest::Font* {
            return name == "fixed" ? sListFont : nullptr;
        };
    }
    void TearDown() override {
        // The screens and their lists are destroyed here, while the fixture's font member still
        // exists.
        mScreens.clear();
        sListFont = nullptr;
    }

    // The list element (with the attributes and children given) loaded into a new shown
    // screen.
    KCList& Load(const std::string& attributes, const std::string& children) {
        // emplace_back returns the new unique_ptr, which stays in the vector, so the list found
        // below outlives this call.
        auto& screen = *mScreens.emplace_back(std::make_unique<KCDialog>(nullptr));
        screen.Resize(0, 0, 1024, 768);
        screen.SetVisible(true);
        mManager.AddWidget(&screen);
        // The attributes are spliced verbatim into the list's opening tag and the children go
        // inside it, so callers pass ready-quoted attribute text and XML fragments.
        screen.LoadFromXml(Parse(R"(<element type="kcdialog" width="1024" height="768">
          <element type="kclist" name="list" visible="1" )" +
                                 attributes + ">" + children + "</element></element>"));
        auto* list = dynamic_cast<KCList*>(screen.FindChild("list"));
        EXPECT_NE(list, nullptr);
        return *list;
    }

    // A list 120 x height with lines 20 high and a complete scroll bar 20 wide, holding lines.
    KCList& LoadScrolled(int height, int lines) {
        // The list is 120 wide and the scroll bar takes the rightmost 20 of it, which leaves a
        // selection 100 wide.
        KCList& list = Load("width=\"120\" height=\"" + std::to_string(height) +
                                "\" line_spacing=\"20\" sel_color=\"FF0000FF\"",
                            kScroll);
        // Lines are added after loading, so the scroll bar's maximum is recomputed by each
        // AddLine.
        for (int i = 0; i < lines; ++i) {
            list.AddLine(L"line " + std::to_wstring(i));
        }
        return list;
    }

    // The up and down buttons are 15 high and the slider 10, all 20 wide. The track numbers in the
    // layout test derive from these sizes. The normal layer is opaque white in the "fixed" font.
    static constexpr const char* kScroll = R"(
      <element name="scroll" width="20" visible="1">
        <element name="up" width="20" height="15" visible="1"/>
        <element name="down" width="20" height="15" visible="1"/>
        <element name="slider" width="20" height="10" visible="1"/>
      </element>
      <textattr id="normal" color="FFFFFFFF" font="fixed"/>)";

    std::vector<std::unique_ptr<KCDialog>> mScreens;
    FixedFont mFont;
};

TEST_F(ListTest, ScrollRangeAndDownButtonPresses) {
    KCList& list = LoadScrolled(100, 10);
    KCScrollBar* bar = list.GetScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(list.GetVisibleCount(), 6);
    EXPECT_EQ(bar->mMax, 5);  // 10 + 1 - 6
    // Seven presses exceed the five-step range, so the position must stop at the maximum rather
    // than reach 7.
    for (int press = 0; press < 7; ++press) {
        bar->GetDownButton()->MouseButtonDown(1, 1, 0, 1);
        list.Update();
        bar->Update();
    }
    EXPECT_EQ(bar->mPosition, 5);
    // The list takes the bar's position as its first line only on Update, so the first line is
    // read after one more Update.
    list.Update();
    EXPECT_EQ(list.GetFirstLine(), 5);
    // The up button changes the position at once, with no Update, taking 5 to 4.
    bar->GetUpButton()->MouseButtonDown(1, 1, 0, 1);
    EXPECT_EQ(bar->mPosition, 4);
}

TEST_F(ListTest, ScrollBarIsLaidOutAlongTheRightEdge) {
    KCList& list = LoadScrolled(100, 10);
    KCScrollBar* bar = list.GetScrollBar();
    EXPECT_EQ(bar->GetRect(), Zest::Rect(100, 0, 20, 100));
    EXPECT_EQ(bar->GetUpButton()->GetRect(), Zest::Rect(0, 0, 20, 15));
    // The down button sits at the bar's bottom: 100 - 15 = 85.
    EXPECT_EQ(bar->GetDownButton()->GetRect(), Zest::Rect(0, 85, 20, 15));
    EXPECT_EQ(bar->mTrackStartY, 15);
    EXPECT_EQ(bar->mTrackEndY, 75);  // 100 - 15 - 10
    EXPECT_EQ(list.GetSelectionWidth(), 100);
    // The slider travels the track with the position.
    bar->mPosition = 2;
    bar->Update();
    // Position 2 of maximum 5 moves the slider 2/5 of the 60-pixel track (15 to 75) below its
    // start: 15 + 2 * 60 / 5 = 39.
    EXPECT_EQ(bar->GetSliderButton()->GetRect(), Zest::Rect(0, 15 + 24, 20, 10));
}

TEST_F(ListTest, AddLineWhileScrolledGoesBackToTheTop) {
    KCList& list = LoadScrolled(100, 10);
    list.GetScrollBar()->mPosition = 3;
    list.Update();
    ASSERT_EQ(list.GetFirstLine(), 3);
    list.AddLine(L"more");
    // Adding a line returns the position to 0 and raises the maximum by one, to 11 + 1 - 6 = 6.
    EXPECT_EQ(list.GetScrollBar()->mPosition, 0);
    EXPECT_EQ(list.GetScrollBar()->mMax, 6);
    list.Update();
    EXPECT_EQ(list.GetFirstLine(), 0);
}

TEST_F(ListTest, PressesSelectVisibleLines) {
    const struct {
        int height;
        int lines;
        int y;
        int selected;
        int firstLine;
    } cases[] = {
        {100, 10, 45, 2, 0},  // third row
        {90, 10, 85, 4, 1},   // the partly shown last row scrolls by one line
        {100, 3, 70, 0, 0},   // below the last line: nothing selected
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        KCList& list = LoadScrolled(c.height, c.lines);
        list.Update();
        Zest::MemoryImage target;
        target.Create(128, 128);
        Zest::Graphics graphics(&target);
        list.Draw(graphics);
        // The draw fills the list's cache; the press must invalidate it so the new selection is
        // repainted.
        ASSERT_TRUE(list.GetCache().IsValid());
        list.MouseButtonDown(10, c.y, 1, 1);
        EXPECT_EQ(list.GetSelected(), c.selected);
        EXPECT_EQ(list.GetFirstLine(), c.firstLine);
        // The scroll position and the first line already agree after the press, with no Update in
        // between.
        EXPECT_EQ(list.GetScrollBar()->mPosition, c.firstLine);
        EXPECT_FALSE(list.GetCache().IsValid());
    }
}

TEST_F(ListTest, SetSelectedScrollsTheLineIntoView) {
    KCList& list = LoadScrolled(100, 10);
    list.SetSelected(9);
    EXPECT_EQ(list.GetScrollBar()->mPosition, 5);  // the lowest fully shown line
    list.SetSelected(2);
    EXPECT_EQ(list.GetScrollBar()->mPosition, 2);
    list.SetSelected(3);
    EXPECT_EQ(list.GetScrollBar()->mPosition, 2);
}

TEST_F(ListTest, SetSelectedOutsideTheLinesKeepsTheScrollInRange) {
    KCList& list = LoadScrolled(100, 10);
    Zest::MemoryImage target;
    target.Create(128, 128);
    // Both -3 and 40 lie outside the ten lines. The position must stay within 0 to 5, and the
    // first string drawn must be the line at that position.
    for (int index : {-3, 40}) {
        SCOPED_TRACE(index);
        list.SetSelected(index);
        const int position = list.GetScrollBar()->mPosition;
        EXPECT_GE(position, 0);
        EXPECT_LE(position, 5);
        list.Update();
        EXPECT_EQ(list.GetFirstLine(), position);
        Zest::Graphics graphics(&target);
        // The recorded draws are cleared for each index, so mDrawn[0] is this draw's first line.
        mFont.mDrawn.clear();
        list.Draw(graphics);
        ASSERT_FALSE(mFont.mDrawn.empty());
        EXPECT_EQ(mFont.mDrawn[0].text, L"line " + std::to_wstring(position));
    }
}

TEST_F(ListTest, LineHeightBelowOneCountsAsOne) {
    // No attribute, zero and a negative spacing all give a line height of 1. A list 10 high then
    // counts 11 visible lines, and a press at y 1 selects the second line.
    for (const char* spacing : {"", "line_spacing=\"0\"", "line_spacing=\"-7\""}) {
        SCOPED_TRACE(spacing);
        KCList& list = Load(std::string("width=\"50\" height=\"10\" ") + spacing, kScroll);
        EXPECT_EQ(list.GetLineHeight(), 1);
        EXPECT_EQ(list.GetVisibleCount(), 11);
        list.AddLine(L"a");
        list.AddLine(L"b");
        list.MouseButtonDown(0, 1, 1, 1);
        EXPECT_EQ(list.GetSelected(), 1);
    }
}

// A scroll element without child buttons: the maximum still follows the lines, and Update pulls
// position 9 back to 5. A down press at the maximum stays at 5, and SetMax(0) must cope with
// buttons that are absent.
TEST_F(ListTest, ScrollBarWithoutButtonsStillWorks) {
    KCList& list = Load(R"(width="120" height="100" line_spacing="20")",
                        R"(<element name="scroll" width="20"/>)");
    KCScrollBar* bar = list.GetScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetUpButton(), nullptr);
    EXPECT_EQ(bar->GetSliderButton(), nullptr);
    for (int i = 0; i < 10; ++i) {
        list.AddLine(L"x");
    }
    EXPECT_EQ(bar->mMax, 5);
    bar->mPosition = 9;
    bar->Update();
    EXPECT_EQ(bar->mPosition, 5);
    bar->ButtonPressed(KCScrollBar::kDown);
    EXPECT_EQ(bar->mPosition, 5);
    bar->SetMax(0);
}

TEST_F(ListTest, LayersWithoutAFontAreSkipped) {
    // The shadow layer has no font and the stroke's font "missing" is not found by the lookup, so
    // only the normal layer draws, starting at x 7 from left="7".
    KCList& list = Load(R"(width="100" height="40" line_spacing="20" left="7")", R"(
      <textattr id="shadow" color="FF000000"/>
      <textattr id="stroke" color="FF111111" font="missing"/>
      <textattr id="normal" color="FF00FF00" dcolor="FF0000FF" font="fixed"/>)");
    list.AddLine(L"one");
    list.AddLine(L"two");
    list.AddLine(L"three");
    Zest::MemoryImage target;
    target.Create(128, 64);
    Zest::Graphics graphics(&target);
    list.Draw(graphics);
    // Three lines of 20 in a list 40 high: only the first two are drawn.
    ASSERT_EQ(mFont.mDrawn.size(), 2u);  // up to the line that reaches the height
    // Lines 20 high, the font 12 high with ascent 8: baselines at 4 + 8 and 24 + 8.
    EXPECT_EQ(mFont.mDrawn[0].x, 7);
    EXPECT_EQ(mFont.mDrawn[0].y, 12);
    EXPECT_EQ(mFont.mDrawn[1].y, 32);
    EXPECT_EQ(mFont.mDrawn[0].color, Zest::Color(0, 255, 0));
    list.SetDisabled(true);
    list.SetCheckedLine(0);  // no check mark loaded: nothing drawn for it
    list.MouseButtonDown(0, 0, 1, 1);
    mFont.mDrawn.clear();
    list.Draw(graphics);
    ASSERT_FALSE(mFont.mDrawn.empty());
    EXPECT_EQ(mFont.mDrawn[0].color, Zest::Color(0, 0, 255));
}

TEST_F(ListTest, ClearKeepsTheSelectionAndCheckedLine) {
    KCList& list = LoadScrolled(100, 10);
    list.SetSelected(4);
    list.SetCheckedLine(3);
    // Clear empties the lines and sets the maximum to 0, but keeps the selected and checked
    // indices, though they now point past the empty list.
    list.Clear();
    EXPECT_TRUE(list.GetLines().empty());
    EXPECT_EQ(list.GetSelected(), 4);
    EXPECT_EQ(list.GetCheckedLine(), 3);
    EXPECT_EQ(list.GetScrollBar()->mMax, 0);
}

TEST_F(ListTest, CheckMarkIsCutFromItsImageAndLockedWithTheList) {
    AddPicture("marks", 16, 8, 0xFF00FF00);
    KCList& list = Load(R"(width="100" height="40" line_spacing="10")",
                        R"(<texture id="check" texture="marks" u="4"/>)");
    // u="4" cuts from x 4 to the right edge of the 16 x 8 picture, which gives a source rectangle
    // 12 wide.
    EXPECT_EQ(list.GetCheckMark().GetSourceRect(), Zest::Rect(4, 0, 12, 8));
    // LiveImages counts images the host holds. Hiding the list releases the check mark's image and
    // showing it again loads it back.
    EXPECT_EQ(mHost.LiveImages(), 1);
    list.SetVisible(false);
    EXPECT_EQ(mHost.LiveImages(), 0);
    list.SetVisible(true);
    EXPECT_EQ(mHost.LiveImages(), 1);
}

TEST_F(ListTest, GoldenRenderWithSelectionAndCheckMark) {
    AddPicture("check", 4, 4, 0xFF20E020);
    BlockFont font;
    // The local BlockFont is served for "fixed", so both layers draw filled blocks and the golden
    // does not depend on a font file.
    sListFont = &font;
    KCList& list = Load(R"(x="2" y="2" width="60" height="36" line_spacing="10" left="6"
        sel_color="C04060FF")",
                        R"(<textattr id="shadow" color="80000000" font="fixed"/>
        <textattr id="normal" color="FFFFE080" font="fixed"/>
        <texture id="check" texture="check"/>)");
    for (const wchar_t* line : {L"alpha", L"be ta", L"gamma", L"delta"}) {
        list.AddLine(line);
    }
    list.SetSelected(1);
    list.SetCheckedLine(2);
    list.Update();
    Zest::MemoryImage target;
    RenderOnBackdrop(target, 64, 40, list);
    ExpectGolden(target, "list");
}

// Each description puts values at the ends of the int range into sizes, spacing, margin, the check
// mark's u, and the scroll bar's distances and slider height. There are no expectations: the test
// passes when loading, selecting, pressing, scrolling and drawing all finish without an overflow
// abort.
TEST_F(ListTest, ExtremeDescriptionValuesStayInRange) {
    const char* const lists[] = {
        R"(width="2147483647" height="2147483647" line_spacing="2147483647" left="2147483647")",
        R"(x="-2147483648" width="60" height="2147483647" line_spacing="1")",
        R"(width="60" height="40" line_spacing="3" left="-2147483648")",
        R"(width="60" height="-2147483648" line_spacing="1")",
    };
    for (const char* attributes : lists) {
        SCOPED_TRACE(attributes);
        KCList& list = Load(attributes, R"(<texture id="check" texture="none" u="-2147483648"/>
          <element name="scroll" width="20" distx1="-2147483648" distx2="2147483647"
                   disty1="2147483647" disty2="-2147483648">
            <element name="slider" height="2147483647"/></element>)");
        for (int i = 0; i < 4; ++i) {
            list.AddLine(L"x");
        }
        list.SetCheckedLine(1);
        // The selection and a press at INT_MAX push the index and row arithmetic to the top of the
        // range.
        list.SetSelected(2147483647);
        list.MouseButtonDown(0, 2147483647, 1, 1);
        list.Update();
        // The position is set directly, then the maximum and an Update, so the slider is placed
        // using the extreme slider height.
        list.GetScrollBar()->mPosition = 1;
        list.GetScrollBar()->SetMax(3);
        list.GetScrollBar()->Update();
        Zest::MemoryImage target;
        target.Create(64, 64);
        Zest::Graphics graphics(&target);
        list.Draw(graphics);
    }
}

// A scroll bar loaded on its own under a plain root.
TEST(ScrollBarTest, MaximumZeroDisablesTheButtonsAndHidesTheSlider) {
    KCCandyWidget root(nullptr);
    root.SetVisible(true);
    auto* bar = new KCScrollBar(&root);
    root.AddChild("bar", bar);
    XmlDocument document;
    const std::string xml = R"(<element visible="1" distx1="0" disty1="10" distx2="40" disty2="90">
      <element name="up" visible="1"/><element name="down" visible="1"/>
      <element name="slider" visible="1"/></element>)";
    ASSERT_TRUE(XmlLoadBuffer(xml.data(), xml.size(), document));
    bar->LoadFromXml(document.document_element());
    // With maximum 0 the buttons are disabled and the slider is hidden, while the bar itself stays
    // enabled, and a down press leaves the position at 0.
    bar->SetMax(0);
    EXPECT_TRUE(bar->GetUpButton()->mDisabled);
    EXPECT_TRUE(bar->GetDownButton()->mDisabled);
    EXPECT_FALSE(bar->GetSliderButton()->mVisible);
    EXPECT_FALSE(bar->mDisabled);
    bar->ButtonPressed(KCScrollBar::kDown);
    bar->Update();
    EXPECT_EQ(bar->mPosition, 0);

    bar->SetMax(4);
    EXPECT_FALSE(bar->GetUpButton()->mDisabled);
    EXPECT_TRUE(bar->GetSliderButton()->mVisible);
    // After SetMax(4) the down press moves the position to 1, and the slider press alongside it
    // must not move it further.
    bar->ButtonPressed(KCScrollBar::kDown);
    bar->ButtonPressed(KCScrollBar::kSlider);
    bar->Update();
    EXPECT_EQ(bar->mPosition, 1);
    EXPECT_EQ(bar->GetSliderButton()->GetRect().mX, 10);  // a quarter of the track
    EXPECT_EQ(bar->GetSliderButton()->GetRect().mY, 30);
}

}  // namespace
}  // namespace EngineTest

/*
 * Tests how KCEditWidget handles key editing, undo, the clipboard, length limits, keys passed to
 * the screen, mouse selection, scrolling, the blinking caret, XML loading and one golden render.
 * The fixture builds a screen, a panel and a focused field inside mManager, all measured with a
 * fixed font 10 pixels per character wide. Run replays Step lists through the manager, so focus
 * and key routing are exercised rather than bypassed. Table cases reset the text and cursor before
 * each run so that results do not leak between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Clipboard.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/EditWidget.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/Keys.h"
#include "tests/engine/ui/GoldenBackdrop.h"
#include "tests/engine/ui/GoldenImage.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/framework/fonts/FontTestSupport.h"

namespace EngineTest {
namespace {

namespace Key = Plat::Key;
using Zest::Testing::FixedFont;

// Keeps the clipboard text in memory, so tests can seed what a paste reads and check what a copy
// or cut wrote.
class FakeClipboard : public KCClipboard {
public:
    void SetText(const std::string& latin1) override { mText = latin1; }
    std::string GetText() override { return mText; }
    std::string mText;
};

// A screen that records the keys reaching it.
class KeyScreen : public KCDialog {
public:
    KeyScreen() : KCDialog(nullptr) {}
    // Only keys the field passes on reach here, so mKeys shows what the field did not use.
    void KeyDown(int vk) override { mKeys.push_back(vk); }
    std::vector<int> mKeys;
};

// One input event: 'd' key down, 'u' key up, 'c' character, 't' a text typed as characters,
// 's' a text set with the cursor at its end.
struct Step {
    // One of 'd', 'u', 'c', 't' or 's', which selects the branch in Run; code is used by the first
    // three and text by the last two.
    char kind;
    int code = 0;
    const wchar_t* text = nullptr;
};

// Helpers that build a Step; the key and character helpers leave text null, and the text helpers
// leave code 0.
Step Down(int vk) {
    return {'d', vk};
}
Step Up(int vk) {
    return {'u', vk};
}
Step Char(int c) {
    return {'c', c};
}
Step Typed(const wchar_t* text) {
    return {'t', 0, text};
}
Step Set(const wchar_t* text) {
    return {'s', 0, text};
}

// The font lookup lambda captures nothing, so it reaches the fixture's font through this pointer;
// TearDown clears it.
Zest::Font* sFieldFont = nullptr;

// A focused field 200 x 20 (room for its 15 characters) in a panel in a screen, in the widget
// manager, measuring with a font 10 pixels per character ('#' has no width).
class EditFieldTest : public UiFixture {
protected:
    void SetUp() override {
        // A zero width for '#' lets tests check that characters the font cannot measure are
        // refused.
        mFont.mWidths[L'#'] = 0;
        sFieldFont = &mFont;
        gFontLookup = [](const std::string& name) -> Zest::Font* {
            return name == "fixed" ? sFieldFont : nullptr;
        };
        mScreen.Resize(0, 0, 1024, 768);
        mScreen.SetVisible(true);
        mManager.AddWidget(&mScreen);
        mPanel = new KCDialog(&mScreen);
        mPanel->Resize(100, 100, 400, 100);
        mPanel->SetVisible(true);
        mScreen.AddChild("panel", mPanel);
        mField = new KCEditWidget(mPanel);
        mField->Resize(10, 10, 200, 20);
        mField->SetVisible(true);
        // Slot 2 is the font the field needs before it accepts typing (see
        // WithoutANormalFontNothingIsTyped, which sets only slot 0).
        mField->SetTextAttr(2, &mFont, Zest::Color::White, Zest::Color::Black);
        mField->SetClipboard(&mClipboard);
        mPanel->AddChild("field", mField);
        // Without focus, the manager's key and character events would not reach the field.
        mManager.SetFocus(mField);
    }
    void TearDown() override {
        mManager.RemoveWidget(&mScreen);
        sFieldFont = nullptr;
    }

    void Run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            switch (step.kind) {
                case 'd':
                    mManager.KeyDown(step.code);
                    break;
                case 'u':
                    mManager.KeyUp(step.code);
                    break;
                case 'c':
                    mManager.KeyChar(static_cast<wchar_t>(step.code));
                    break;
                case 's':
                    // SetText with true selects the whole text (see ScrollsToKeepTheCursorInView),
                    // so End is needed to collapse the selection and leave the cursor at the end.
                    mField->SetText(step.text, true);
                    mField->ProcessKey(Key::End, 0);
                    break;
                case 't':
                    // Each character goes through the manager's KeyChar with no key down or key
                    // up, as text input would.
                    for (const wchar_t* c = step.text; *c != 0; ++c) {
                        mManager.KeyChar(*c);
                    }
                    break;
            }
        }
    }

    KeyScreen mScreen;
    KCDialog* mPanel = nullptr;
    KCEditWidget* mField = nullptr;
    FixedFont mFont;
    FakeClipboard mClipboard;
};

// Shift+Home, Shift+End and the Control presses as steps.
const Step kShiftHome[] = {Down(Key::Shift), Down(Key::Home), Up(Key::Shift)};

// Joins step lists in order, so a shared list such as kSelectAll can sit between case-specific
// steps.
std::vector<Step> Script(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> steps;
    for (const auto& part : parts) {
        steps.insert(steps.end(), part.begin(), part.end());
    }
    return steps;
}

// Shift+Home from a cursor at the end selects the whole text, which is why it serves as select-all
// in these scripts.
const std::vector<Step> kSelectAll(std::begin(kShiftHome), std::end(kShiftHome));

// An anchor of -1 means no selection. Char(26), Char(3), Char(24) and Char(22) are the control
// codes of Ctrl+Z, Ctrl+C, Ctrl+X and Ctrl+V, which the field takes as undo, copy, cut and paste.
TEST_F(EditFieldTest, KeyScripts) {
    const struct {
        const char* name;
        std::vector<Step> steps;
        const wchar_t* text;
        int cursor;
        int anchor;
    } cases[] = {
        {"letters arrive as characters only",
         {Down('A'), Char('a'), Up('A'), Down('B'), Char('b'), Up('B')},
         L"ab",
         2,
         -1},
        {"shift+home then typing replaces the selection",
         Script({{Typed(L"ab")}, kSelectAll, {Typed(L"x")}}), L"x", 1, -1},
        {"undo brings back the selected text",
         Script({{Typed(L"ab")}, kSelectAll, {Typed(L"x"), Char(26)}}), L"ab", 0, 2},
        {"a second undo restores",
         Script({{Typed(L"ab")}, kSelectAll, {Typed(L"x"), Char(26), Char(26)}}), L"x", 1, -1},
        {"three backspaces are one undo step",
         {Typed(L"hello"), Down(Key::Left), Down(Key::Backspace), Down(Key::Backspace),
          Down(Key::Backspace), Char(26)},
         L"hello",
         4,
         -1},
        {"typing after moving the cursor starts a new step",
         {Typed(L"abc"), Down(Key::Left), Typed(L"x"), Char(26)},
         L"abc",
         2,
         -1},
        {"delete removes at the cursor",
         {Typed(L"abc"), Down(Key::Home), Down(Key::Delete), Down(Key::Delete)},
         L"c",
         0,
         -1},
        {"space, tab and a character without width are not typed",
         {Typed(L"ab"), Char(' '), Char('\t'), Char('#')},
         L"ab",
         2,
         -1},
        {"the field holds 15 characters",
         {Typed(L"abcdefghijklmnopq")},
         L"abcdefghijklmno",
         15,
         -1},
        {"control+left moves to word starts",
         {Set(L"ab cd_e fg"), Down(Key::Control), Down(Key::Left), Down(Key::Left),
          Up(Key::Control)},
         L"ab cd_e fg",
         3,
         -1},
        {"control+right moves past the next word",
         {Set(L"ab cd_e fg"), Down(Key::Home), Down(Key::Control), Down(Key::Right),
          Down(Key::Right), Up(Key::Control)},
         L"ab cd_e fg",
         8,
         -1},
        {"shift+left extends, left collapses to the start",
         {Typed(L"abcd"), Down(Key::Shift), Down(Key::Left), Down(Key::Left), Up(Key::Shift)},
         L"abcd",
         2,
         4},
        {"left on a selection goes to its start",
         {Typed(L"abcd"), Down(Key::Shift), Down(Key::Left), Down(Key::Left), Up(Key::Shift),
          Down(Key::Left)},
         L"abcd",
         2,
         -1},
        {"right on a selection goes to its end",
         {Typed(L"abcd"), Down(Key::Home), Down(Key::Shift), Down(Key::Right), Up(Key::Shift),
          Down(Key::Right)},
         L"abcd",
         1,
         -1},
        {"backspace removes the selection",
         Script({{Typed(L"abc")}, kSelectAll, {Down(Key::Backspace)}}), L"", 0, -1},
        {"backspace at the start does nothing",
         {Typed(L"abc"), Down(Key::Home), Down(Key::Backspace)},
         L"abc",
         0,
         -1},
    };
    // Trace of "three backspaces": "hello" with Left puts the cursor at 4, and the backspaces
    // remove 'l', 'l' and 'e', leaving "ho". One undo restores "hello" with the cursor at 4. In
    // the Control cases, "cd_e" counts as one word, so the cursor moves 10 to 8 to 3, or 0 to 3 to
    // 8.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mField->SetText(L"", true);
        mField->ProcessKey(Key::End, 0);  // no selection
        Run(c.steps);
        EXPECT_EQ(mField->GetText(), c.text);
        EXPECT_EQ(mField->GetCursor(), c.cursor);
        EXPECT_EQ(mField->GetAnchor(), c.anchor);
        // Keys pressed without a release, such as Left or Control, stay marked as down in the
        // manager; clearing them stops one case's modifiers from changing the next.
        mManager.mKeyDown.fill(false);
    }
}

TEST_F(EditFieldTest, ClipboardCopyCutAndPaste) {
    // Select-all followed by Ctrl+C copies "hello" as Latin-1 text.
    Run(Script({{Typed(L"hello")}, kSelectAll, {Char(3)}}));
    EXPECT_EQ(mClipboard.mText, "hello");
    EXPECT_EQ(mField->GetSelectedText(), L"hello");  // copying keeps the selection
    // Cut empties the field, and the undo after it must bring the cut text back.
    Run({Char(24)});
    EXPECT_EQ(mField->GetText(), L"");
    EXPECT_EQ(mClipboard.mText, "hello");
    Run({Char(26)});
    EXPECT_EQ(mField->GetText(), L"hello");

    const struct {
        const char* clipboard;
        std::vector<Step> before;
        const wchar_t* text;
        int cursor;
    } pastes[] = {
        // 5 + 10 > 14: nothing inserted, the cursor moves within the text.
        {"0123456789", {Down(Key::Home)}, L"hello", 5},
        {"0123456789", {Down(Key::Home), Down(Key::Right)}, L"hello", 5},
        {"xy#z\r\nmore", {Down(Key::Home)}, L"xyzhello", 3},
        {"XY", {Down(Key::Shift), Down(Key::Left), Down(Key::Left), Up(Key::Shift)}, L"helXY", 5},
        // Over a selection the paste has no limit; the text is cut to 15 and the cursor with it.
        {"0123456789abcdef",
         {Down(Key::Shift), Down(Key::Left), Down(Key::Left), Up(Key::Shift)},
         L"hel0123456789ab",
         15},
        {"", {}, L"hello", 5},
    };
    // Trace of "xy#z\r\nmore": '#' has no width and is dropped, and the line break ends the paste,
    // so "xyz" is inserted at 0 with the cursor after it. "XY" replaces the selected "lo" and
    // gives "helXY".
    for (const auto& c : pastes) {
        SCOPED_TRACE(c.clipboard);
        mField->SetText(L"hello", true);
        mField->ProcessKey(Key::End, 0);
        mClipboard.mText = c.clipboard;
        Run(c.before);
        Run({Char(22)});
        EXPECT_EQ(mField->GetText(), c.text);
        EXPECT_EQ(mField->GetCursor(), c.cursor);
    }
}

TEST_F(EditFieldTest, MaximumLengthCutsTheEnd) {
    // Lowers the field's own 15-character limit to 12 for this test.
    mField->mMaxLength = 12;
    Run({Typed(L"abcdefghijklm")});
    EXPECT_EQ(mField->GetText(), L"abcdefghijkl");
    // Inserting 'Z' at 3 into the full "abcdefghijkl" gives 13 characters; the last one, 'l', is
    // cut to keep 12, and the cursor stays after 'Z'.
    Run({Down(Key::Home), Down(Key::Right), Down(Key::Right), Down(Key::Right), Char('Z')});
    EXPECT_EQ(mField->GetText(), L"abcZdefghijk");
    EXPECT_EQ(mField->GetCursor(), 4);
}

TEST_F(EditFieldTest, EnterAndEscapeReachTheScreen) {
    // Return and Escape go on from the field through the panel to the screen, Tab reaches neither,
    // and none of the three changes the text.
    Run({Typed(L"ab"), Down(Key::Return), Down(Key::Escape), Down(Key::Tab)});
    EXPECT_EQ(mScreen.mKeys, (std::vector<int>{Key::Return, Key::Escape}));
    EXPECT_EQ(mField->GetText(), L"ab");
}

TEST_F(EditFieldTest, EnterWithoutAGrandparentGoesNowhere) {
    // With no parent, or with the screen as a direct parent, the field has no grandparent, so
    // Return and Escape must go nowhere.
    for (KCCandyWidget* parent :
         {static_cast<KCCandyWidget*>(nullptr), static_cast<KCCandyWidget*>(&mScreen)}) {
        KCEditWidget field(parent);
        field.SetTextAttr(2, &mFont, Zest::Color::White, Zest::Color::Black);
        field.KeyChar(L'a');
        field.KeyDown(Key::Return);
        field.KeyDown(Key::Escape);
        EXPECT_EQ(field.GetText(), L"a");
    }
    EXPECT_TRUE(mScreen.mKeys.empty());
}

TEST_F(EditFieldTest, WithoutANormalFontNothingIsTyped) {
    // Only slot 0 gets a font, so typing and pasting (code 22) must insert nothing. SetText, a
    // click, a backspace and a draw must still work on the field.
    KCEditWidget field(mPanel);
    field.Resize(0, 0, 100, 20);
    field.SetClipboard(&mClipboard);
    field.SetTextAttr(0, &mFont, Zest::Color::White, Zest::Color::Black);
    mClipboard.mText = "pasted";
    for (const wchar_t c : {L'a', L'b', wchar_t{22}}) {
        field.KeyChar(c);
    }
    EXPECT_EQ(field.GetText(), L"");
    field.SetText(L"given", false);
    field.MouseButtonDown(30, 5, 0, 1);
    field.KeyDown(Key::Backspace);
    Zest::MemoryImage target;
    target.Create(100, 20);
    Zest::Graphics graphics(&target);
    field.Draw(graphics);
    EXPECT_TRUE(field.GetCache().IsValid());
}

TEST_F(EditFieldTest, MouseSelections) {
    const struct {
        const char* name;
        int downX;
        int dragX;  // 0: no drag
        int clicks;
        const wchar_t* selected;
    } cases[] = {
        // Characters 10 wide from x 4; a position is taken past a character's middle + 1.
        {"double click on a word", 36, 0, 2, L"cd"},
        {"double click on the left half of a space", 25, 0, 2, L"ab cd"},
        {"drag", 15, 45, 1, L"b c"},
        {"click", 15, 0, 1, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mField->SetText(L"ab cd", true);
        // Trace of "drag": characters are 10 pixels wide from x 4, so 'b' spans 14..24 and its
        // middle is 19. x 15 is below 20 and gives position 1, while x 45 in 'd' (44..54) gives
        // position 4, so "b c" is selected.
        mField->MouseButtonDown(c.downX, 5, 0, c.clicks);
        int upX = c.downX;
        if (c.dragX != 0) {
            mField->MouseDrag(c.dragX, 5);
            upX = c.dragX;
        }
        mField->MouseButtonUp(upX, 5, 0, c.clicks);
        EXPECT_EQ(mField->GetSelectedText(), c.selected);
    }
}

TEST_F(EditFieldTest, ScrollsToKeepTheCursorInView) {
    // With 50 pixels of text, five characters fit, so typing ten forces scrolling.
    mField->Resize(10, 10, 58, 20);  // 50 pixels of text
    Run({Typed(L"abcdefghij")});
    EXPECT_EQ(mField->GetScroll(), 6);
    EXPECT_EQ(mField->PositionFromPoint(4, 0), 0);
    // Trace: with scroll 6, character 6 spans 4..14, and x 14 is past 9 + 1, which gives position
    // 7.
    EXPECT_EQ(mField->PositionFromPoint(14, 0), 7);  // from the first character shown
    Run({Down(Key::Home)});
    EXPECT_EQ(mField->GetScroll(), 0);
    mField->SetText(L"abcdefghij", false);
    EXPECT_EQ(mField->GetScroll(), 9);  // ten at a time, up to the last character
    mField->SetText(L"abc", true);
    EXPECT_EQ(mField->GetScroll(), 0);
    // SetText with true resets the scroll to 0 and selects the new text.
    EXPECT_EQ(mField->GetSelectedText(), L"abc");
}

TEST_F(EditFieldTest, CaretBlinksWhileFocused) {
    EXPECT_TRUE(mField->IsCaretShown());
    // The caret stays shown for kBlinkPeriod updates and hides on the next one.
    for (int update = 0; update < KCEditWidget::kBlinkPeriod; ++update) {
        mField->Update();
    }
    EXPECT_TRUE(mField->IsCaretShown());
    mField->Update();
    EXPECT_FALSE(mField->IsCaretShown());
    Run({Typed(L"a")});  // a moved cursor shows the caret again
    EXPECT_TRUE(mField->IsCaretShown());
    // Losing focus hides the caret, and further updates do not blink it back on.
    mManager.SetFocus(nullptr);
    EXPECT_FALSE(mField->IsCaretShown());
    for (int update = 0; update < 100; ++update) {
        mField->Update();
    }
    EXPECT_FALSE(mField->IsCaretShown());
}

TEST_F(EditFieldTest, LoadsFromTheDescription) {
    AddPicture("box", 4, 4, 0xFF102030);
    mScreen.LoadFromXml(Parse(R"(<element type="kcdialog">
      <element type="kcedit" name="name" x="5" y="6" width="120" height="24" visible="1"
               hilite_color="80FF0000">
        <textattr id="normal" color="FFFFFFFF" hcolor="FF000000" font="fixed"/>
        <textattr id="shadow" color="FF000000" font="fixed"/>
        <texture id="normal" texture="box"/>
      </element></element>)"));
    auto* field = dynamic_cast<KCEditWidget*>(mScreen.FindChild("name"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetRect(), Zest::Rect(5, 6, 120, 24));
    // The first byte of hilite_color is taken as alpha, so "80FF0000" is expected to give red at
    // alpha 128.
    EXPECT_EQ(field->mHighlightColor, Zest::Color(255, 0, 0, 128));
    // An edit field loaded from XML is expected to accept focus.
    EXPECT_TRUE(field->WantsFocus());
    mFont.mDrawn.clear();
    field->SetText(L"ab", true);
    Zest::MemoryImage target;
    target.Create(128, 32);
    Zest::Graphics graphics(&target);
    field->Draw(graphics);
    // Two layers in pass 0, two more inside the caret and selection band.
    ASSERT_EQ(mFont.mDrawn.size(), 4u);
    EXPECT_EQ(mFont.mDrawn[0].x, 4);
    EXPECT_EQ(mFont.mDrawn[0].y, 14);  // (24 - 12) / 2 + 8
    EXPECT_EQ(mFont.mDrawn[1].color, Zest::Color::White);
    EXPECT_EQ(mFont.mDrawn[3].color, Zest::Color::White);  // no focus: plain colours
    // The background image is held only while the field is visible, and hiding the field releases
    // it.
    EXPECT_EQ(mHost.LiveImages(), 1);                      // the background, held while shown
    field->SetVisible(false);
    EXPECT_EQ(mHost.LiveImages(), 0);

    // Both cursor modes must be registered so that entering the field can switch to "text" and
    // leaving can switch back to "normal".
    ASSERT_TRUE(mCursors.LoadEntry(Parse(R"(<cursors mode="text" image="box"/>)"), mTextures));
    ASSERT_TRUE(mCursors.LoadEntry(Parse(R"(<cursors mode="normal" image="box"/>)"), mTextures));
    field->MouseEnter();
    EXPECT_EQ(mCursors.GetMode(), "text");
    field->MouseLeave();
    EXPECT_EQ(mCursors.GetMode(), "normal");
}

TEST_F(EditFieldTest, GoldenRenderWithSelection) {
    BlockFont font;
    mField->Resize(0, 0, 80, 16);
    mField->SetTextAttr(0, &font, Zest::Color(0, 0, 0, 160), Zest::Color(0, 0, 0, 160));
    mField->SetTextAttr(2, &font, Zest::Color(240, 240, 200), Zest::Color(20, 20, 60));
    mField->mHighlightColor = Zest::Color(120, 180, 255);
    mField->SetText(L"name sel", true);
    // End followed by three Shift+Left selects "sel", the last three characters.
    Run({Down(Key::End), Down(Key::Shift), Down(Key::Left), Down(Key::Left), Down(Key::Left),
         Up(Key::Shift)});
    ASSERT_EQ(mField->GetSelectedText(), L"sel");
    Zest::MemoryImage target;
    RenderOnBackdrop(target, 80, 16, *mField);
    // The render is compared against the stored "edit" image, so any change in layout, colours or
    // the selection band shows up as a mismatch.
    ExpectGolden(target, "edit");
}

}  // namespace
}  // namespace EngineTest

// The pause menu and the help screen: the board's pause held once per show whatever hides the
// menu, the buttons' effects through the host (restart and quit asked first, the level stopped
// before the menus show, the options and help opened from it closed with it), help paging, and
// help closed from the pause menu handing the keys back to the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/ui/Slider.h"
#include "game/screens/EscapeMenu.h"
#include "game/screens/Help.h"
#include "game/screens/Options.h"
#include "game/screens/ProfileStore.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

using ScreenTest::PageTurn;
using Calls = std::vector<std::string>;

// The escape menu's spread "escape_dlg" holds the two pages with the five buttons on the right
// page. The options hold one slider. The help has a "pages" text and three pages, while
// "help_without_pages" has only the paging and close buttons.
constexpr const char* kUi = R"(<root>
  <element type="kcdialog" name="escape_menu" x="0" y="0" width="1024" height="768">
    <element type="kcdialog" name="escape_dlg" x="37" y="20" width="950" height="727" visible="1">
      <element type="kcdialog" name="left_page" x="0" y="0" width="475" height="727" visible="1"/>
      <element type="kcdialog" name="right_page" x="475" y="0" width="475" height="727" visible="1">
        <element type="kcbutton" name="resume" x="100" y="100" width="200" height="40" visible="1"/>
        <element type="kcbutton" name="restart" x="100" y="160" width="200" height="40" visible="1"/>
        <element type="kcbutton" name="settings" x="100" y="220" width="200" height="40" visible="1"/>
        <element type="kcbutton" name="help" x="100" y="280" width="200" height="40" visible="1"/>
        <element type="kcbutton" name="quit" x="100" y="340" width="200" height="40" visible="1"/>
      </element>
    </element>
  </element>
  <element type="kcdialog" name="options" x="262" y="184" width="500" height="400">
    <element type="kcslider" name="sndvol_slider" x="150" y="100" width="300" height="32"
             mz_width="300" mz_height="32" visible="1"/>
  </element>
  <element type="kcdialog" name="help" x="0" y="0" width="1024" height="768">
    <element type="kctext" name="pages" x="0" y="0" width="10" height="10" visible="1"/>
    <element type="kcdialog" name="page_1" x="37" y="20" width="950" height="600" visible="1"/>
    <element type="kcdialog" name="page_2" x="37" y="20" width="950" height="600" visible="1"/>
    <element type="kcdialog" name="page_3" x="37" y="20" width="950" height="600" visible="1"/>
    <element type="kcbutton" name="prev_btn" x="120" y="690" width="140" height="40" visible="1"/>
    <element type="kcbutton" name="close" x="442" y="690" width="140" height="40" visible="1"/>
    <element type="kcbutton" name="next_btn" x="764" y="690" width="140" height="40" visible="1"/>
  </element>
  <element type="kcdialog" name="help_without_pages" x="0" y="0" width="1024" height="768">
    <element type="kcbutton" name="prev_btn" x="120" y="690" width="140" height="40" visible="1"/>
    <element type="kcbutton" name="close" x="442" y="690" width="140" height="40" visible="1"/>
    <element type="kcbutton" name="next_btn" x="764" y="690" width="140" height="40" visible="1"/>
  </element>
</root>)";

// The three screens are loaded and registered on the host, so the menu's buttons open the options
// and help through it.
class Screens : public ScreenTest::ScreenFixture {
protected:
    Screens() {
        mMenu = Load<KCBoard_EscapeMenu>(kUi, "escape_menu");
        mOptions = Load<KCBoard_Options>(kUi, "options");
        mHelp = Load<KCBoard_Help>(kUi, "help");
        for (KCScreen* screen : {static_cast<KCScreen*>(mMenu), static_cast<KCScreen*>(mOptions),
                                 static_cast<KCScreen*>(mHelp)}) {
            // Hiding the screens makes each test's Show a first showing.
            screen->SetVisible(false);
        }
        mHost.mOptions = mOptions;
        mHost.mHelp = mHelp;
        mHost.mEscapeMenu = mMenu;
    }

    KCButton* MenuButton(const char* name) {
        // The button is found from the menu through "escape_dlg" and "right_page", and the result
        // is nullptr when it is missing.
        return KCScreen::FindPathAs<KCButton>(mMenu, {"escape_dlg", "right_page", name});
    }
    KCButton* HelpButton(const char* name) {
        return dynamic_cast<KCButton*>(mHelp->FindChild(name));
    }

    // Shows the pause menu over a running level and forgets what that recorded.
    void OpenMenu() {
        // The level is set running before Show so the menu pauses it.
        mHost.mLevelRunning = true;
        mMenu->Show();
        mHost.mCalls.clear();
    }

    KCBoard_EscapeMenu* mMenu = nullptr;
    KCBoard_Options* mOptions = nullptr;
    KCBoard_Help* mHelp = nullptr;
};

using PauseMenu = Screens;
using HelpScreen = Screens;

TEST_F(PauseMenu, EscAndResumeCloseItWithThePauseCountBack) {
    // Each case is one way to close, and all cases are held to the same expectations.
    struct Case {
        const char* name;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Esc", [this] { PressKey(KCBoard_EscapeMenu::kVkEscape); }},
        {"resume", [this] { Click(MenuButton("resume")); }},
    };
    for (const Case& c : cases) {
        // Show pauses once and takes the key focus.
        mMenu->Show();
        EXPECT_TRUE(mMenu->mVisible) << c.name;
        EXPECT_EQ(mHost.mPauseCount, 1) << c.name;
        EXPECT_EQ(mManager.mFocusWidget, mMenu) << c.name;
        c.close();
        EXPECT_FALSE(mMenu->mVisible) << c.name;
        EXPECT_EQ(mHost.mPauseCount, 0) << c.name;
        // The order is the pause at the show, then on hiding the focus back to the board, then the
        // resume.
        EXPECT_EQ(mHost.mCalls, (Calls{"pause", "focus board", "resume"})) << c.name;
        mHost.mCalls.clear();
    }
    // Each show plays "window_open" once, once for each of the two cases.
    EXPECT_EQ(Played("window_open"), 2);

    // Shown twice and hidden three times: one pause, one resume.
    mMenu->Show();
    // A second Show of the visible menu does not pause again. The three Hides bring the count to 0
    // and no lower.
    mMenu->Show();
    EXPECT_EQ(mHost.mPauseCount, 1);
    for (int i = 0; i < 3; ++i) {
        mMenu->Hide();
    }
    EXPECT_EQ(mHost.mPauseCount, 0);

    // Without a board to pause nothing is resumed.
    mHost.mHasBoard = false;
    mMenu->Show();
    mMenu->Hide();
    EXPECT_EQ(std::count(mHost.mCalls.begin(), mHost.mCalls.end(), "resume"), 1);
    EXPECT_EQ(mHost.mPauseCount, 0);
}

TEST_F(PauseMenu, RestartAndQuitAskFirstAndStopTheLevelBeforeTheMenus) {
    struct Case {
        const char* button;
        int answer;
        Calls calls;
    };
    // Answer 0 declines, and only the question is recorded. Answer 1 abandons the level and
    // resumes it before the restart, or before the board, shop and level go and the main menu
    // shows.
    const Case cases[] = {
        {"restart", 0, {"ask restlvl"}},
        {"restart", 1, {"ask restlvl", "abandon", "focus board", "resume", "restart", "hide shop"}},
        {"quit", 0, {"ask exitmenu"}},
        {"quit",
         1,
         {"ask exitmenu", "abandon", "focus board", "resume", "hide board", "hide shop",
          "stop level", "show main menu"}},
    };
    for (const Case& c : cases) {
        OpenMenu();
        mHost.mAnswer = c.answer;
        Click(MenuButton(c.button));
        EXPECT_EQ(mHost.mCalls, c.calls) << c.button << " " << c.answer;
        // A declined question leaves the menu open and the level still paused.
        EXPECT_EQ(mMenu->mVisible, c.answer == 0) << c.button << " " << c.answer;
        EXPECT_EQ(mHost.mPauseCount, c.answer == 0 ? 1 : 0) << c.button << " " << c.answer;
        // Hiding here closes the menu left open by a declined case, bringing the pause back to 0
        // for the next case.
        mMenu->Hide();
    }
}

TEST_F(PauseMenu, SettingsAndHelpOpenTheirScreensOverTheMenu) {
    OpenMenu();
    Click(MenuButton("settings"));
    EXPECT_TRUE(mOptions->mVisible);
    EXPECT_TRUE(mMenu->mVisible);
    // The options take the focus, and hiding them hands it back to the menu.
    EXPECT_EQ(mManager.mFocusWidget, mOptions);
    mOptions->Hide();
    EXPECT_EQ(mManager.mFocusWidget, mMenu);  // Esc still reaches the menu

    Click(MenuButton("help"));
    EXPECT_TRUE(mHelp->mVisible);
    EXPECT_EQ(mManager.mFocusWidget, mHelp);
    // Showing help records a single page turn, to "page_1".
    ASSERT_EQ(mHost.mTurns.size(), 1u);
    EXPECT_EQ(mHost.mTurns[0].page, mHelp->FindChild("page_1"));
    // Opening boxes over the menu keeps the level paused once.
    EXPECT_EQ(mHost.mPauseCount, 1);
}

// The options and the help opened from the pause menu leave with it, whichever way it closes:
// the options as "cancel" (the volume goes back to what they opened with), the help with the
// book's page turn ended, so that neither stays over the level, its restart or the main menu.
TEST_F(PauseMenu, EveryWayOutClosesTheBoxesOpenedFromIt) {
    struct Way {
        const char* name;
        std::function<void()> leave;
    };
    // The fixture's boxes lie over the menu's buttons: the clicks go to the menu itself.
    const auto button = [this](const char* name) {
        // The lambda calls OnButtonClick with the button's id, because a Click at the button's
        // place would land on a box shown over it.
        return [this, name] { mMenu->OnButtonClick(MenuButton(name)->GetId()); };
    };
    const Way ways[] = {
        {"Esc", [this] { mMenu->KeyUp(KCBoard_EscapeMenu::kVkEscape); }},
        {"resume", button("resume")},
        {"restart", button("restart")},
        {"quit", button("quit")},
    };
    auto* sound = dynamic_cast<KCSlider*>(mOptions->FindChild("sndvol_slider"));
    ASSERT_NE(sound, nullptr);
    for (const Way& way : ways) {
        for (const char* opener : {"settings", "help"}) {
            SCOPED_TRACE(std::string(way.name) + " after " + opener);
            // The sound is set to 80 each round so that the cancel-like restore can be checked.
            gProfileStore.GetHeader().soundVolume = 80;
            OpenMenu();
            Click(MenuButton(opener));
            if (std::string(opener) == "settings") {
                ASSERT_TRUE(mOptions->mVisible);
                sound->SetValue(20);
                // ApplyLive pushes the slider into the header at once, without a frame.
                mOptions->ApplyLive();
                ASSERT_EQ(gProfileStore.GetHeader().soundVolume, 20);
            } else {
                ASSERT_TRUE(mHelp->mVisible);
            }
            // Answer 1 confirms the restart and quit questions; Esc and resume ask nothing.
            mHost.mAnswer = 1;
            way.leave();
            EXPECT_FALSE(mMenu->mVisible);
            EXPECT_FALSE(mOptions->mVisible);
            EXPECT_FALSE(mHelp->mVisible);
            EXPECT_EQ(gProfileStore.GetHeader().soundVolume, 80);
            EXPECT_EQ(mHost.mPauseCount, 0);
            // A "finish turn" is recorded only when help was open.
            const bool turnEnded = std::find(mHost.mCalls.begin(), mHost.mCalls.end(),
                                             "finish turn") != mHost.mCalls.end();
            EXPECT_EQ(turnEnded, std::string(opener) == "help");
        }
    }
    // A hide of the hidden menu leaves the boxes of the main menu open.
    mHost.mLevelRunning = false;
    mOptions->Show();
    mMenu->Hide();
    EXPECT_TRUE(mOptions->mVisible);
    // The global store's header was changed here and is reset for later tests.
    gProfileStore.Reset();
}

TEST_F(HelpScreen, PagesTurnAndThePagingButtonsFollow) {
    // HidePages hides all three pages and leaves no current page, which reads as -1.
    mHelp->HidePages();
    for (const char* page : {"page_1", "page_2", "page_3"}) {
        EXPECT_FALSE(mHelp->FindChild(page)->mVisible) << page;
    }
    EXPECT_EQ(mHelp->GetPageCount(), 3);
    EXPECT_EQ(mHelp->GetPage(), -1);

    struct Step {
        const char* action;
        int page;
        bool backward;
        bool prevEnabled;
        bool nextEnabled;
    };
    // Each step gives the action, the expected page, the turn's direction and whether prev and
    // next are enabled. For example, the second "next_btn" reaches page 2, the last of 3, so next
    // is disabled.
    const Step steps[] = {
        {"show", 0, false, false, true},     {"next_btn", 1, false, true, true},
        {"next_btn", 2, false, true, false}, {"prev_btn", 1, true, true, true},
        {"show", 0, false, false, true},  // every show starts again at the first page
    };
    for (const Step& s : steps) {
        mHost.mTurns.clear();
        if (std::string(s.action) == "show") {
            // Hiding first makes Show a new showing, which starts again at page 0.
            mHelp->SetVisible(false);
            mHelp->Show();
        } else {
            Click(HelpButton(s.action));
        }
        EXPECT_EQ(mHelp->GetPage(), s.page) << s.action;
        ASSERT_EQ(mHost.mTurns.size(), 1u) << s.action;
        const PageTurn& turn = mHost.mTurns[0];
        // Page indices count from 0 and widget names from 1, so page 1 is "page_2".
        EXPECT_EQ(turn.page, mHelp->FindChild("page_" + std::to_string(s.page + 1))) << s.action;
        EXPECT_EQ(turn.backward, s.backward) << s.action;
        EXPECT_EQ(turn.target, KCBookTarget::kHelp) << s.action;
        EXPECT_EQ(!HelpButton("prev_btn")->mDisabled, s.prevEnabled) << s.action;
        EXPECT_EQ(!HelpButton("next_btn")->mDisabled, s.nextEnabled) << s.action;
    }
    // The two "show" steps play "window_open" twice.
    EXPECT_EQ(Played("window_open"), 2);

    // A page outside the book turns nothing and leaves no way to page on.
    for (int page : {-1, 3, 7}) {
        mHost.mTurns.clear();
        mHelp->ShowPage(page);
        EXPECT_TRUE(mHost.mTurns.empty()) << page;
        EXPECT_TRUE(HelpButton("prev_btn")->mDisabled) << page;
        EXPECT_TRUE(HelpButton("next_btn")->mDisabled) << page;
    }

    // From the main menu, close turns back to it.
    mHelp->ShowPage(0);
    mHost.mTurns.clear();
    Click(HelpButton("close"));
    ASSERT_EQ(mHost.mTurns.size(), 1u);
    // Closing from the main menu turns backward with no page, and the target is the main menu.
    EXPECT_EQ(mHost.mTurns[0].page, nullptr);
    EXPECT_TRUE(mHost.mTurns[0].backward);
    EXPECT_EQ(mHost.mTurns[0].target, KCBookTarget::kMainMenu);
}

TEST_F(HelpScreen, WithoutPagesOnlyCloseIsOffered) {
    auto* help = Load<KCBoard_Help>(kUi, "help_without_pages");
    help->SetVisible(false);
    help->Show();
    EXPECT_EQ(help->GetPageCount(), 0);
    // With no pages, Show turns nothing and hides the prev and next buttons.
    EXPECT_TRUE(mHost.mTurns.empty());
    EXPECT_FALSE(help->FindChild("prev_btn")->mVisible);
    EXPECT_FALSE(help->FindChild("next_btn")->mVisible);
    Click(help->FindChild("close"));
    ASSERT_EQ(mHost.mTurns.size(), 1u);
    EXPECT_EQ(mHost.mTurns[0].target, KCBookTarget::kMainMenu);
}

TEST_F(HelpScreen, ClosedFromThePauseMenuGivesTheKeysBackToTheMenu) {
    OpenMenu();
    Click(MenuButton("help"));
    ASSERT_TRUE(mHelp->mVisible);
    mHost.mTurns.clear();

    Click(HelpButton("close"));
    ASSERT_EQ(mHost.mTurns.size(), 1u);
    // The turn goes back to the menu's spread with target kNone, so no other screen follows it.
    EXPECT_EQ(mHost.mTurns[0].page, mMenu->GetSpread());
    EXPECT_TRUE(mHost.mTurns[0].backward);
    EXPECT_EQ(mHost.mTurns[0].target, KCBookTarget::kNone);
    // The end of the turn hides the book screens without their hide hooks.
    mHelp->SetVisible(false);

    // The focus is back on the menu, so Esc closes it and the pause count returns to 0.
    EXPECT_EQ(mManager.mFocusWidget, mMenu);
    PressKey(KCBoard_EscapeMenu::kVkEscape);
    EXPECT_FALSE(mMenu->mVisible);
    EXPECT_EQ(mHost.mPauseCount, 0);
}

}  // namespace

// The briefing and the two debriefings: pictures, texts and text variables of career days and
// survival runs, the award reveal on the update clock, the award descriptions under the mouse,
// and where each button leads (next day, replay, the finishing strip, the main menu).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Texture.h"
#include "engine/fx/EffectFile.h"
#include "engine/ui/Text.h"
#include "game/screens/Briefing.h"
#include "game/screens/Debriefing.h"
#include "game/screens/ProfileStore.h"
#include "platform/Log.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

using Calls = std::vector<std::string>;

// The briefing layout: the picture starts on briefing_00, and that picture's width of 10 is what
// the career cases below expect wherever no picture of their own was added.
constexpr const char* kBriefingUi = R"(<root>
  <element type="kcdialog" name="briefing_dialog" x="212" y="134" width="600" height="500">
    <element type="kcbutton" name="start" x="230" y="430" width="140" height="40" visible="1"/>
    <element type="kctext" name="picture" x="20" y="60" width="240" height="180" visible="1">
      <texture id="normal" texture="briefing_00"/>
    </element>
    <element type="kctext" name="goal_text" width="200" height="30" visible="1"/>
    <element type="kctext" name="expert_text" width="200" height="30" visible="1"/>
    <element type="kctext" name="settings_text" width="200" height="30" visible="1"/>
  </element>
</root>)";

// A debriefing with every award widget, except those named in `missing`.
std::string DebriefingUi(const char* name, const std::string& missing = "") {
    // Builds the debriefing dialog under the dialog's own node name, so LoadByName finds it
    // whether the screen is the won or the failed one.
    std::string xml = std::string("<root><element type=\"kcdialog\" name=\"") + name +
                      "\" x=\"212\" y=\"104\" width=\"600\" height=\"560\">";
    // Buttons sit side by side on y = 500: start at x = 40, replay at 190, menu at 340, so a click
    // on one never lands on another.
    int buttonX = 40;
    for (const char* button : {"start", "replay", "menu"}) {
        xml += std::string("<element type=\"kcbutton\" name=\"") + button + "\" x=\"" +
               std::to_string(buttonX) + "\" y=\"500\" width=\"100\" height=\"40\" visible=\"1\"/>";
        buttonX += 150;
    }
    xml +=
        "<element type=\"kctext\" name=\"level_outro_text\" width=\"500\" height=\"40\" "
        "label=\"outro\" visible=\"1\"/>";
    xml +=
        "<element type=\"kctext\" name=\"label_achiev\" y=\"400\" width=\"500\" height=\"30\" "
        "visible=\"1\"/><element type=\"kctext\" name=\"label_achiev_about\" y=\"440\" "
        "width=\"500\" height=\"30\" visible=\"1\"/>";
    int x = 20;
    // Each award gets its inactive, active and ghost widgets stacked at one x, 100 pixels apart
    // per award (20, 120, 220, ...), so the mouse over one award never reaches the next.
    for (const char* award : KCBoard_Debriefing::kAwardNames) {
        for (const char* kind : {"_inactive", "_active", "_active_ghost"}) {
            const std::string widget = std::string("achiev_") + award + kind;
            // Exactly one widget is left out when `missing` names it; an empty `missing` matches
            // no name and keeps them all.
            if (widget != missing) {
                xml += "<element type=\"kctext\" name=\"" + widget + "\" x=\"" + std::to_string(x) +
                       "\" y=\"200\" width=\"60\" height=\"60\"/>";
            }
        }
        x += 100;
    }
    return xml + "</element></root>";
}

// Shared fixture for both dialogs: loads the strings and pictures they resolve, and keeps the
// screens it creates alive in mScreens while the widget manager holds them.
class LevelDialogs : public ScreenTest::ScreenFixture {
protected:
    LevelDialogs() {
        // The profile store is global; resetting it here and in the destructor keeps a highest
        // level set by one test out of the next.
        gProfileStore.Reset();
        ResetEffectConstants();
        // Strings "1" to "3" stand in as cafe and day texts; ids with no entry here come back as
        // "$" plus the id, which the tests expect.
        mLocTable.LoadFromDocument(Parse(R"(<root>
            <loc id="1" text="one"/><loc id="2" text="two"/><loc id="3" text="three"/>
            <loc id="mn04_goal" text="goal"/><loc id="mn04_endless_goal" text="endless goal"/>
            <loc id="breif_text_l17" text="day 17"/><loc id="ebreif_text_l01" text="endless 1"/>
            <loc id="breif_l3" text="won day 3"/>
            <loc id="mn00_debrief_fail_vip" text="vip"/>
            <loc id="mn00_debrief_fail_goal" text="goal missed"/></root>)")
                                       .parent());
        // The three pictures differ in width (10, 17, 21), so the width of the shown frame tells
        // which picture the dialog picked.
        AddPicture("briefing_00", 10, 10, 0xFF000000);
        AddPicture("briefing_17", 17, 17, 0xFF000000);
        AddPicture("ebriefing_01", 21, 21, 0xFF000000);
    }
    ~LevelDialogs() override { gProfileStore.Reset(); }

    // Ownership moves to mScreens after the manager gets the raw pointer, so the dialog lives
    // until the fixture ends.
    KCBoard_Debriefing* LoadDebriefing(bool fail, const std::string& missing = "") {
        auto screen = std::make_unique<KCBoard_Debriefing>(nullptr, fail);
        screen->SetHost(&mHost);
        screen->LoadByName(Parse(DebriefingUi(screen->GetNodeName(), missing)),
                           screen->GetNodeName());
        mManager.AddWidget(screen.get());
        KCBoard_Debriefing* raw = screen.get();
        mScreens.push_back(std::move(screen));
        return raw;
    }

    // Returns "?" when the child is not a text widget, so a wrong widget fails the comparison
    // instead of reading a label.
    std::wstring Label(KCCandyWidget* dialog, const char* name) {
        KCText* text = dialog->FindChild(name)->AsText();
        return text != nullptr ? text->GetLabel() : L"?";
    }
};

using Briefing = LevelDialogs;
using Debriefing = LevelDialogs;

// Level 3 and 36 have no picture and no briefing string of their own: they fall back to
// briefing_00 (width 10) and to the raw "$breif_text_l03" id, while day 17 and survival day 1 get
// theirs.
TEST_F(Briefing, CareerAndSurvivalShowTheirPictureTextsAndNumbers) {
    auto* briefing = Load<KCBoard_Briefing>(kBriefingUi, KCBoard_Briefing::kNodeName);
    struct Case {
        int level;
        bool survival;
        const char* picture;
        int pictureWidth;
        const wchar_t* briefingText;
        const wchar_t* goal;
        const wchar_t* cafe;
        const wchar_t* day;
    };
    const Case cases[] = {
        {17, false, "briefing_17", 17, L"day 17", L"goal", L"two", L"two"},
        {3, false, "briefing_03", 10, L"$breif_text_l03", L"goal", L"one", L"three"},
        {36, false, "briefing_36", 10, L"$breif_text_l36", L"goal", L"three", L"one"},
        {1, true, "ebriefing_01", 21, L"endless 1", L"endless goal", L"one", L"one"},
    };
    for (const Case& c : cases) {
        mHost.mLevel = c.level;
        mHost.mSurvival = c.survival;
        // Each case hides the dialog before Show, so every case starts from the hidden state on
        // the same dialog.
        briefing->SetVisible(false);
        briefing->Show();
        EXPECT_EQ(briefing->GetPictureName(), c.picture) << c.level;
        const auto& frames = briefing->FindChild("picture")->GetTexture()->GetFrames();
        ASSERT_FALSE(frames.empty());
        KCImageHandle shown = frames[0];
        ASSERT_NE(shown.GetImage(), nullptr) << c.level;
        EXPECT_EQ(shown.GetImage()->GetWidth(), c.pictureWidth) << c.level;
        EXPECT_EQ(mTextVars.Get("level_briefing"), c.briefingText) << c.level;
        EXPECT_EQ(Label(briefing, "goal_text"), c.goal) << c.level;
        for (const char* name : {"cafe", "currentcafe"}) {
            EXPECT_EQ(mTextVars.Get(name), c.cafe) << c.level << " " << name;
        }
        for (const char* name : {"day", "currentday"}) {
            EXPECT_EQ(mTextVars.Get(name), c.day) << c.level << " " << name;
        }
        // Show takes the focus and pauses the game once; the start click hides it, resumes, and
        // leaves no modal layer.
        EXPECT_EQ(mManager.mFocusWidget, briefing);
        EXPECT_EQ(mHost.mPauseCount, 1);
        Click(briefing->FindChild("start"));
        EXPECT_FALSE(briefing->mVisible);
        EXPECT_EQ(mHost.mPauseCount, 0);
        EXPECT_TRUE(mManager.mModalLayers.empty());
    }
}

// Earned awards show up one at a time, the first after 200 updates and each next one 100 updates
// later; 0x0A (awards 1 and 3) reveals at 200 and 300, and none earned reveals nothing.
TEST_F(Debriefing, EarnedAwardsAppearOneBySecondAfterTwo) {
    struct Case {
        int earned;  // bit n: award n
        std::vector<int> revealedAt;
    };
    const Case cases[] = {
        {0x1F, {200, 300, 400, 500, 600}},
        {0x0A, {200, 300}},
        {0, {}},
    };
    auto* debriefing = LoadDebriefing(false);
    for (const Case& c : cases) {
        mHost.mEarnedAwards = c.earned;
        mSounds.mPlayed.clear();
        debriefing->SetVisible(false);
        debriefing->Show();
        EXPECT_EQ(Played("good_debriefing_show"), 1);
        std::vector<int> revealedAt;
        // 700 updates reach past the last reveal of five awards at 600, so a sixth reveal or a
        // late one would show up here.
        for (int step = 1; step <= 700; ++step) {
            const int before = debriefing->GetRevealedCount();
            mManager.UpdateFrame();
            if (debriefing->GetRevealedCount() != before) {
                revealedAt.push_back(step);
            }
        }
        ASSERT_EQ(revealedAt.size(), c.revealedAt.size()) << c.earned;
        for (size_t i = 0; i < revealedAt.size(); ++i) {
            EXPECT_EQ(revealedAt[i], c.revealedAt[i]) << c.earned << " award " << i;
        }
        // One reveal sound per revealed award, none when nothing is earned.
        EXPECT_EQ(Played("debriefing_awards"), static_cast<int>(c.revealedAt.size()));
        // Active widgets follow the earned bits, while every inactive one stays shown underneath.
        for (int i = 0; i < KCBoard_Debriefing::kAwards; ++i) {
            const std::string base = std::string("achiev_") + KCBoard_Debriefing::kAwardNames[i];
            const bool earned = (c.earned >> i & 1) != 0;
            EXPECT_EQ(debriefing->FindChild(base + "_active")->mVisible, earned) << base;
            EXPECT_TRUE(debriefing->FindChild(base + "_inactive")->mVisible) << base;
        }
        debriefing->Hide();
    }
    EXPECT_EQ(mHost.mPauseCount, 0);
}

// Without an inactive widget the dialog logs a warning at load and reveals nothing, even with all
// five awards earned.
TEST_F(Debriefing, AMissingAwardWidgetIsLoggedAndStopsTheReveal) {
    Plat::LogCapture log;
    auto* debriefing = LoadDebriefing(false, "achiev_match_inactive");
    EXPECT_TRUE(
        log.Contains("WARNING: Can not find element 'achiev_match_inactive' in "
                     "debriefing dialog"));
    EXPECT_FALSE(debriefing->AreAllAwardsFound());
    mHost.mEarnedAwards = 0x1F;
    debriefing->Show();
    for (int step = 0; step < 700; ++step) {
        mManager.UpdateFrame();
    }
    EXPECT_EQ(debriefing->GetRevealedCount(), 0);
    EXPECT_EQ(Played("debriefing_awards"), 0);

    // A missing ghost only goes without its flash.
    const size_t lines = log.Lines().size();
    // A missing ghost widget neither fails the award check nor adds a log line.
    EXPECT_TRUE(LoadDebriefing(false, "achiev_mega_active_ghost")->AreAllAwardsFound());
    EXPECT_EQ(log.Lines().size(), lines);
}

TEST_F(Debriefing, TheMouseOverAnAwardDescribesIt) {
    auto* debriefing = LoadDebriefing(true);
    debriefing->Show();
    // Shown by hand, so the mouse over the expert award hits its active widget and gets the active
    // description.
    debriefing->FindChild("achiev_expert_active")->SetVisible(true);
    struct Step {
        const char* widget;
        const wchar_t* title;
        const wchar_t* description;
    };
    // The last step moves off the awards onto the title label itself, which blanks both labels to
    // a single space.
    const Step steps[] = {
        {"achiev_match_inactive", L"$mn00_achiev_mach", L"$mn00_achiev_mach_inactive"},
        {"achiev_expert_active", L"$mn00_achiev_expert", L"$mn00_achiev_expert_active"},
        {"label_achiev", L" ", L" "},
    };
    for (const Step& s : steps) {
        const Zest::Rect rect = debriefing->FindChild(s.widget)->GetAbsRect();
        // Five pixels into the widget's absolute rect puts the mouse inside it without touching
        // its border.
        mManager.MouseMove(rect.mX + 5, rect.mY + 5);
        EXPECT_EQ(Label(debriefing, "label_achiev"), s.title) << s.widget;
        EXPECT_EQ(Label(debriefing, "label_achiev_about"), s.description) << s.widget;
    }
}

TEST_F(Debriefing, OutroAndBriefingTextTellTheDay) {
    struct Case {
        bool fail;
        bool vip;
        bool survival;
        int level;
        const wchar_t* outro;
        const wchar_t* briefing;
    };
    // A failed day picks its outro by the VIP flag; a won day keeps the "outro" label from its
    // layout, unresolved. The briefing variable comes from breif_l3 on career day 3 and from
    // ebreif_text_l01 on survival day 1.
    const Case cases[] = {
        {true, true, false, 3, L"vip", L"won day 3"},
        {true, false, false, 3, L"goal missed", L"won day 3"},
        {false, false, false, 3, L"$outro", L"won day 3"},  // a won day keeps its own text
        {true, false, true, 1, L"goal missed", L"endless 1"},
    };
    for (const Case& c : cases) {
        auto* debriefing = LoadDebriefing(c.fail);
        mHost.mVipFailed = c.vip;
        mHost.mSurvival = c.survival;
        mHost.mLevel = c.level;
        debriefing->Show();
        EXPECT_EQ(Label(debriefing, "level_outro_text"), c.outro) << c.fail << c.vip;
        EXPECT_EQ(mTextVars.Get("level_briefing"), c.briefing) << c.fail << c.vip;
        EXPECT_EQ(Played(c.fail ? "bad_debriefing_show" : "good_debriefing_show") > 0, true);
        debriefing->Hide();
    }
}

// Start on a won day plays the next day, and on day 59 ends the career instead; a pending
// finishing strip plays first. On a failed day start plays the highest day reached; replay always
// replays the current day.
TEST_F(Debriefing, ButtonsLeadToTheRightDay) {
    const Calls toMenu = {"hide board", "stop level", "show main menu"};
    struct Case {
        const char* name;
        bool fail;
        const char* button;
        int level;
        int highest;
        bool comix;
        Calls calls;
    };
    const Case cases[] = {
        {"replay 15", false, "replay", 15, 16, false, {"play 15"}},
        {"start 15", false, "start", 15, 16, false, {"play 16"}},
        {"start 59",
         false,
         "start",
         59,
         60,
         false,
         {"clear day", "hide board", "stop level", "show main menu"}},
        {"start with strip", false, "start", 2, 3, true, {"finish comix"}},
        {"replay with strip", false, "replay", 2, 3, true, {"play 2"}},
        {"menu", false, "menu", 15, 16, false, toMenu},
        {"fail start newest", true, "start", 15, 15, false, {"play 15"}},
        {"fail start reached", true, "start", 15, 16, true, {"play 16"}},
        {"fail replay", true, "replay", 15, 16, false, {"play 15"}},
        {"fail menu with strip", true, "menu", 15, 15, true, toMenu},
    };
    for (const Case& c : cases) {
        auto* debriefing = LoadDebriefing(c.fail);
        mHost.mLevel = c.level;
        mHost.mFinishComix = c.comix;
        // The highest level is what a failed day's start button uses: 15 replays day 15, 16 plays
        // day 16.
        gProfileStore.GetProfile().highestLevel = c.highest;
        debriefing->Show();
        // Cleared after Show so only the click's calls are compared.
        mHost.mCalls.clear();
        Click(debriefing->FindChild(c.button));
        // Every button first resumes and refocuses the board, before its own calls.
        Calls expected = {"resume", "focus board"};  // the dialog goes first
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(mHost.mCalls, expected) << c.name;
        EXPECT_FALSE(debriefing->mVisible) << c.name;
        EXPECT_EQ(mHost.mPauseCount, 0) << c.name;
    }

    // On a won day with a finishing strip the menu waits for the strip.
    auto* won = LoadDebriefing(false);
    // While the finishing strip is pending the menu button is disabled; the same dialog shown
    // again without it has the button enabled.
    mHost.mFinishComix = true;
    won->Show();
    EXPECT_TRUE(won->FindChild("menu")->mDisabled);
    mHost.mFinishComix = false;
    won->SetVisible(false);
    won->Show();
    EXPECT_FALSE(won->FindChild("menu")->mDisabled);
}

}  // namespace

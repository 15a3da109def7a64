// The career map on the sample's "career_menu": where it opens for a highest level, how a day's
// result is recorded, the day page and tabs, the page turn between cafes and the picture
// fallback.
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/ImageRegistry.h"
#include "engine/core/TextVars.h"
#include "engine/ui/Text.h"
#include "framework/app/Strings.h"
#include "tests/game/screens/GameAppFixture.h"

namespace GameAppTest {
namespace {

// Fixture for the career map. Each test starts on a fresh profile named Ann, whose defaults the
// tests rely on: highest level 1 and zero best scores. Left and Right walk spread, then left_page
// or right_page, then the named child, using each FindChild result directly. So every name a test
// passes must exist in the loaded UI.
class CareerMap : public GameAppFixture {
protected:
    // The profile's name is what later shows up in the record table rows checked by
    // RecordLevelResult.
    void SetUp() override { StartWithProfile(L"Ann"); }
    KCBoard_Career& Map() { return *mApp->mCareer; }
    KCPlayerProfile& Profile() { return gProfileStore.GetProfile(); }
    // The spread defaults to "career_dlg"; "career_dlg_fake" is the second spread that holds the
    // outgoing page while a page turn runs.
    KCCandyWidget* Left(const char* name, const char* spread = "career_dlg") {
        return Map().FindChild(spread)->FindChild("left_page")->FindChild(name);
    }
    KCCandyWidget* Right(const char* name, const char* spread = "career_dlg") {
        return Map().FindChild(spread)->FindChild("right_page")->FindChild(name);
    }
    // Clicks the main menu's career button by its id, then runs 80 updates so the opening
    // transition has settled before any assertion reads widget state.
    void Open() {
        mApp->mMainMenu->OnButtonClick(mApp->mMainMenu->mCareerButton->GetId());
        Updates(80);
    }
};

// Cafe 1 holds days 1-15, cafe 2 days 16-35 and cafe 3 days 36-59, so the day on a page is the
// level minus the days of earlier cafes. For example, 35 gives page 2, day 35 - 15 = 20, and 59
// gives page 3, day 59 - 35 = 24.
TEST_F(CareerMap, CurrentLocationFollowsTheHighestLevel) {
    struct Case {
        int highest, page, day;
    };
    // Highest 60 means day 59 is won and there is no day 60, so the map stays on the last day of
    // cafe 3 (page 3, day 24).
    const Case cases[] = {{1, 1, 1},  {15, 1, 15}, {16, 2, 1}, {35, 2, 20},
                          {36, 3, 1}, {59, 3, 24}, {60, 3, 24}};
    for (const Case& c : cases) {
        // The profile is changed directly and ShowCurrentLocation is called without opening the
        // map; the page, selected day and last open day all follow from the highest level alone.
        Profile().highestLevel = c.highest;
        Map().ShowCurrentLocation();
        EXPECT_EQ(Map().GetPage(), c.page) << c.highest;
        EXPECT_EQ(Map().GetSelectedDay(), c.day) << c.highest;
        EXPECT_EQ(Map().GetLastOpenDay(), c.day) << c.highest;
    }
}

TEST_F(CareerMap, ANewProfileOpensOnDayOneWithOnlyCafeOne) {
    Open();
    EXPECT_TRUE(Map().mVisible);
    EXPECT_EQ(Map().GetPage(), 1);
    EXPECT_EQ(Map().GetSelectedDay(), 1);
    // Only days up to the highest level are enabled, so with level 1 the second button is already
    // disabled.
    EXPECT_FALSE(Left("day_button_01")->mDisabled);
    EXPECT_TRUE(Left("day_button_02")->mDisabled);
    // Page 1 shows exactly cafe 1's 15 day buttons; the 16th exists but is hidden.
    EXPECT_TRUE(Left("day_button_15")->mVisible);
    EXPECT_FALSE(Left("day_button_16")->mVisible);
    // With highest level 1 the briefing uses the "breif_qq" text and the "briefing_qq" picture
    // rather than a per-day entry such as "breif_l15".
    EXPECT_EQ(GetTextVars()->Get("brief_debrief"), GetLocTable()->GetText("breif_qq"));
    EXPECT_EQ(Map().GetBriefingPicture(), "briefing_qq");
    // Locked cafes keep disabled buttons, and the current cafe shows its big caption in place of
    // its button.
    EXPECT_TRUE(Map().FindChild("cafe2_button")->mDisabled);
    EXPECT_TRUE(Map().FindChild("cafe3_button")->mDisabled);
    EXPECT_TRUE(Map().FindChild("cafe1_text_big")->mVisible);
    EXPECT_FALSE(Map().FindChild("cafe1_button")->mVisible);
}

// RecordLevelResult takes the score, a result code and the day. Codes 2 and 3 store nothing. Code
// 1 is a win. Code 0 also sets the day's expert flag.
TEST_F(CareerMap, RecordLevelResult) {
    int earned = -1;  // the award the achievement test passes
    // mAwardTest decides, per award index, whether that award is earned; with earned at -1 no
    // award passes.
    Map().mAwardTest = [&](int award) { return award == earned; };

    Map().RecordLevelResult(300, 2, 1);  // goal missed: nothing
    EXPECT_EQ(Profile().highestLevel, 1);
    EXPECT_EQ(Profile().bestScores[1], 0);
    Map().RecordLevelResult(300, 3, 1);  // failed: nothing
    EXPECT_EQ(Profile().bestScores[1], 0);

    earned = 1;
    Map().RecordLevelResult(300, 1, 1);  // the newest day won
    EXPECT_EQ(Profile().highestLevel, 2);
    EXPECT_EQ(Profile().bestScores[1], 300);
    EXPECT_EQ(Profile().awards[1][1], 1);
    EXPECT_EQ(Profile().expert[1], 0);
    // Record table 0 is ordered by score, so Ann's total of 300 lands in the third row, below the
    // existing 500 and 400.
    EXPECT_EQ(gProfileStore.GetRecordTable(0)[2].name, L"Ann");  // 300 below 500 and 400
    EXPECT_EQ(GetTextVars()->Get("debrief_money"), L"300");

    earned = -1;
    Map().RecordLevelResult(200, 0, 1);  // a lower replay: the expert flag only
    EXPECT_EQ(Profile().highestLevel, 2);
    EXPECT_EQ(Profile().bestScores[1], 300);
    EXPECT_EQ(Profile().awards[1][1], 1);
    EXPECT_EQ(Profile().expert[1], 1);

    // Winning the newest day, day 2, with 250 moves the highest level on to 3.
    Map().RecordLevelResult(250, 1, 2);
    EXPECT_EQ(Profile().highestLevel, 3);
    // Only a higher replay replaces a best score. The record total is the sum of best scores: 450
    // + 250 = 700, which now tops the table.
    Map().RecordLevelResult(450, 1, 1);  // a higher replay raises the score and the total
    EXPECT_EQ(Profile().bestScores[1], 450);
    EXPECT_EQ(gProfileStore.GetRecordTable(0)[0].name, L"Ann");
    EXPECT_EQ(gProfileStore.GetRecordTable(0)[0].score, 700);

    // After day 59 the highest level is 60 and the total sums days 1-59 only.
    Profile().highestLevel = 59;
    // The best scores are 450, 250 and 1000 with zeros between, giving 1700. The highest level
    // moves to 60, one past the last day.
    Map().RecordLevelResult(1000, 1, 59);
    EXPECT_EQ(Profile().highestLevel, 60);
    EXPECT_EQ(gProfileStore.GetRecordTable(0)[0].score, 1700);
}

// The awards' row comes from the effects' constants: its places stop at the ends of the int range.
TEST_F(CareerMap, ExtremeNumbersStopAtTheEndsOfTheIntRange) {
    // Marking every award of day 1 as earned makes all four award widgets visible, so the i-th
    // widget takes the i-th slot.
    for (int i = 0; i < KCBoard_Career::kAwardCount; ++i) {
        Profile().awards[1][i] = 1;
    }
    struct Case {
        const char* what;
        float x, y, step;
        int placedX[4];
        int placedY;
    };
    // Each slot sits at the start x plus i steps, kept within int. The start is clamped first:
    // -3e9 gives INT_MIN, then INT_MIN + 66 and so on. Each sum is then clamped again, so 60 +
    // 2^31 stops at INT_MAX. In the other direction 60 - 2^31 is INT_MIN + 60, and 60 - 2 * 2^31
    // stops at INT_MIN. The y value is clamped the same way.
    const Case cases[] = {
        {"a row far right", 3e9f, 353.0f, 66.0f, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, 353},
        {"a row far left",
         -3e9f,
         -3e9f,
         66.0f,
         {INT_MIN, INT_MIN + 66, INT_MIN + 132, INT_MIN + 198},
         INT_MIN},
        {"the widest step", 60.0f, 353.0f, 2147483648.0f, {60, INT_MAX, INT_MAX, INT_MAX}, 353},
        {"the widest step to the left",
         60.0f,
         353.0f,
         -2147483648.0f,
         {60, INT_MIN + 60, INT_MIN, INT_MIN},
         353},
    };
    // The widget names follow the award indices 0-3 that the slot order uses.
    const char* placed[] = {"achiev_flash_active", "achiev_clean_active", "achiev_expert_active",
                            "achiev_match_active"};
    for (const Case& c : cases) {
        // ShowAwards reads these globals for the row's start x, its y and the step between slots;
        // other tests in this file see them at 60, 353 and 66.
        gCareerAchievX = c.x;
        gCareerAchievY = c.y;
        gCareerAchievW = c.step;
        Map().ShowAwards(1, false);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Right(placed[i])->mX, c.placedX[i]) << c.what << i;
            EXPECT_EQ(Right(placed[i])->mY, c.placedY) << c.what << i;
        }
    }

    // The day's mark is centred on its button, both of the description's sizes.
    Open();
    // Centring puts the mark at the button's corner plus half the difference of the sizes. For x
    // that goes far past INT_MAX, and for y far below INT_MIN. The expected values show the result
    // stops at the ends of int rather than wrapping.
    KCCandyWidget* button = Left("day_button_01");
    KCCandyWidget* mark = Left("day_mark");
    button->mX = INT_MAX;
    button->mWidth = INT_MAX;
    button->mY = INT_MIN;
    button->mHeight = 0;
    mark->mWidth = 0;
    mark->mHeight = INT_MAX;
    Map().UpdateDayPage(false, false);
    EXPECT_EQ(mark->mX, INT_MAX);
    EXPECT_EQ(mark->mY, INT_MIN);
}

// Days 1-14 already have scores and the newest day, 15, is won here. This unlocks cafe 2, but the
// map stays on page 1 with day 15 selected.
TEST_F(CareerMap, DayPageAndTabsAfterCafeOneIsWon) {
    Profile().highestLevel = 15;
    for (int day = 1; day <= 14; ++day) {
        Profile().bestScores[day] = 100;
    }
    Profile().expert[3] = 1;
    Open();
    Map().RecordLevelResult(500, 1, 15);
    Updates(80);
    EXPECT_EQ(Profile().highestLevel, 16);
    EXPECT_EQ(Map().GetPage(), 1);
    EXPECT_EQ(Map().GetSelectedDay(), 15);
    EXPECT_EQ(Map().GetLastOpenDay(), 15);
    EXPECT_FALSE(Left("day_button_15")->mDisabled);
    // A day with a score shows its goal mark, but a day with the expert flag shows the expert mark
    // in place of the goal mark.
    EXPECT_TRUE(Left("goal_15")->mVisible);
    EXPECT_TRUE(Left("expert_03")->mVisible);
    EXPECT_FALSE(Left("goal_03")->mVisible);
    EXPECT_FALSE(Map().FindChild("cafe2_button")->mDisabled);
    EXPECT_TRUE(Map().FindChild("cafe3_button")->mDisabled);
    EXPECT_EQ(GetTextVars()->Get("brief_debrief"), GetLocTable()->GetText("breif_l15"));
    // "level_score" shows the selected day's best score, here the 500 just recorded for day 15.
    EXPECT_EQ(GetTextVars()->Get("level_score"), L"500");
}

// The cafe number passed to TurnToCafe equals the page it turns to. With highest level 20 the map
// opens on page 2, so turning to cafe 1 and waiting 80 updates brings page 1 up fully.
TEST_F(CareerMap, TurningToAnotherCafeFillsTheSpareSpread) {
    Profile().highestLevel = 20;
    Profile().bestScores[2] = 100;
    Profile().awards[2][0] = 1;
    Profile().awards[2][3] = 1;
    Open();
    Map().TurnToCafe(1);
    Updates(80);
    // Clicking a day button by its id selects that day and refills the right page with the day's
    // awards.
    Map().OnButtonClick(dynamic_cast<KCButton*>(Left("day_button_02"))->GetId());
    EXPECT_TRUE(Right("achiev_match_active")->mVisible);
    // Day 2 has awards 0 and 3, and only earned awards take slots. So the match award (index 3)
    // takes the second slot: start 60 plus one step of 66.
    EXPECT_EQ(Right("achiev_match_active")->mX, 60 + 66);  // second of the visible awards

    // While the turn runs, the fake spread shows the outgoing page: day 2, score 100 and cafe 1's
    // day texts. The real spread already holds page 2 with its last open day, 20 - 15 = 5,
    // selected.
    Map().TurnToCafe(2);
    EXPECT_TRUE(Map().FindChild("career_dlg_fake")->mVisible);
    EXPECT_EQ(GetTextVars()->Get("selectedday"), L"2");
    EXPECT_EQ(GetTextVars()->Get("level_score_fake"), L"100");
    EXPECT_TRUE(Left("goal_02", "career_dlg_fake")->mVisible);
    EXPECT_TRUE(Left("day_text_15", "career_dlg_fake")->mVisible);
    EXPECT_TRUE(Left("day_text_03", "career_dlg_fake")->mVisible);
    EXPECT_TRUE(Right("achiev_flash_active", "career_dlg_fake")->mVisible);
    EXPECT_EQ(Map().GetPage(), 2);
    EXPECT_EQ(Map().GetSelectedDay(), 5);
    // Once the turn has finished, the fake spread is hidden and cafe 1's button is enabled again,
    // because it is no longer the current cafe.
    Updates(80);
    EXPECT_FALSE(Map().FindChild("career_dlg_fake")->mVisible);
    EXPECT_FALSE(Map().FindChild("cafe1_button")->mDisabled);
    EXPECT_TRUE(Map().FindChild("cafe2_text_big")->mVisible);
}

// A won day's next day started from the debriefing: the map follows it to its cafe, with that
// cafe's days open up to the highest level, whether the won day was the newest or replayed.
TEST_F(CareerMap, TheNextDayStartedInAnotherCafeOpensThatCafesDays) {
    struct Case {
        int highest, won, page, lastOpen;
    };
    // The fields are the highest level, the won day, and the expected page and last open day.
    // Winning 15 at highest 15 raises the highest level to 16, so day 16 opens page 2 with only
    // day 1. Replaying 15 at highest 40 keeps 40, so all 20 days of cafe 2 are open. Winning day 3
    // at 40 leads to day 4 on page 1, where all 15 days are open.
    const Case cases[] = {{15, 15, 2, 1}, {35, 35, 3, 1}, {40, 15, 2, 20}, {40, 3, 1, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.won);
        // The cases share one profile, so each one sets its own highest level before recording.
        Profile().highestLevel = c.highest;
        Map().RecordLevelResult(500, 1, c.won);
        Map().PlayLevel(c.won + 1);
        EXPECT_EQ(Map().GetPage(), c.page);
        EXPECT_EQ(Map().GetLastOpenDay(), c.lastOpen);
        Map().UpdateDayPage(false, false);
        const std::string open = Zest::FormatString("day_button_%02d", c.lastOpen);
        const std::string shut = Zest::FormatString("day_button_%02d", c.lastOpen + 1);
        EXPECT_FALSE(Left(open.c_str())->mDisabled);
        // When every day of the cafe is open there is no further button on the page to check.
        if (c.lastOpen < Map().GetDayCount()) {
            EXPECT_TRUE(Left(shut.c_str())->mDisabled);
        }
    }
}

// The sample has a picture for every day: this copy of its game folder lacks the one of day 5
// (the other folders are links to the staged ones).
class CareerMapWithoutAPicture : public CareerMap {
protected:
    // Replaces CareerMap's SetUp, so the app starts only once, on a temporary game folder. Every
    // staged subfolder except cfg is linked. cfg is copied so ui.xml can be edited without
    // touching the staged data. The exact briefing_05 texture line is then removed; if ui.xml
    // spells it any other way, the ASSERT stops the setup.
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path staged = TestSupport::GameDir();
        ASSERT_TRUE(fs::is_directory(staged)) << staged;
        for (const fs::directory_entry& entry : fs::directory_iterator(staged)) {
            const fs::path name = entry.path().filename();
            if (entry.is_directory() && name != "cfg") {
                fs::create_directory_symlink(entry.path(), fs::path(mGame.Path()) / name);
            }
        }
        fs::copy(staged / "cfg", fs::path(mGame.Path()) / "cfg");
        const fs::path ui = fs::path(mGame.Path()) / "cfg" / "ui.xml";
        std::ifstream in(ui);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string line = "<texture id=\"briefing_05\" file=\"gfx\\briefing_05.png\"/>";
        const size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos);
        text.erase(at, line.size());
        std::ofstream(ui, std::ios::trunc) << text;
        StartWithProfile(L"Ann", mGame.Path());
    }

    // A member so the temporary folder exists before SetUp runs and outlives the whole test.
    TestSupport::TempFolder mGame;
};

TEST_F(CareerMapWithoutAPicture, FallsBackToTheFirst) {
    // Highest level 6 keeps day 5 enabled so its button can be clicked.
    Profile().highestLevel = 6;
    Open();
    Map().OnButtonClick(dynamic_cast<KCButton*>(Left("day_button_05"))->GetId());
    // The day still names its own picture id even though the registry has no handle for it.
    EXPECT_EQ(Map().GetBriefingPicture(), "briefing_05");
    ASSERT_TRUE(GetImageRegistry()->GetHandle("briefing_05").IsEmpty());
    auto* photo = dynamic_cast<KCText*>(Right("photo_briefing"));
    ASSERT_NE(photo, nullptr);
    // The photo widget's texture is the first briefing picture, "briefing_00", so the right page
    // is not left without a picture.
    ASSERT_FALSE(photo->GetTexture()->GetFrames().empty());
    EXPECT_EQ(photo->GetTexture()->GetFrames()[0].GetDesc(),
              GetImageRegistry()->GetHandle("briefing_00").GetDesc());
    EXPECT_EQ(GetTextVars()->Get("brief_debrief"), GetLocTable()->GetText("breif_l5"));
}

TEST_F(CareerMap, EveryDayHasItsBriefingPicture) {
    // Days are numbered 1-59, matching the "%02d" ids the map builds.
    for (int day = 1; day <= 59; ++day) {
        const std::string id = Zest::FormatString("briefing_%02d", day);
        EXPECT_FALSE(GetImageRegistry()->GetHandle(id).IsEmpty()) << id;
    }
    for (const char* id :
         {"briefing_00", "briefing_qq", "ebriefing_01", "ebriefing_02", "ebriefing_03"}) {
        EXPECT_FALSE(GetImageRegistry()->GetHandle(id).IsEmpty()) << id;
    }
}

TEST_F(CareerMap, TodayTurnsToTheNewestCafeAndResetAsksFirst) {
    Profile().highestLevel = 18;
    Open();
    Map().TurnToCafe(1);
    Updates(80);
    ASSERT_EQ(Map().GetPage(), 1);
    // "current_day" turns to the page of the highest level: 18 is page 2, day 18 - 15 = 3. It
    // starts the main menu's page turn, which is given 80 updates to finish.
    Map().OnButtonClick(dynamic_cast<KCButton*>(Map().FindChild("current_day"))->GetId());
    EXPECT_EQ(Map().GetPage(), 2);
    EXPECT_EQ(Map().GetSelectedDay(), 3);
    EXPECT_TRUE(mApp->mMainMenu->IsTurning());
    Updates(80);

    const auto reset = dynamic_cast<KCButton*>(Map().FindChild("reset_button"))->GetId();
    // mAnswers queues the answer to the confirmation the reset asks for. Answer 0 declines and
    // leaves the profile as it was; answer 1 resets it to level 1 on page 1, day 1.
    mAnswers.mAnswers = {0};
    Map().OnButtonClick(reset);
    EXPECT_EQ(Profile().highestLevel, 18);
    mAnswers.mAnswers = {1};
    Map().OnButtonClick(reset);
    EXPECT_EQ(Profile().highestLevel, 1);
    EXPECT_EQ(Map().GetPage(), 1);
    EXPECT_EQ(Map().GetSelectedDay(), 1);
    EXPECT_TRUE(Left("day_button_02")->mDisabled);
}

}  // namespace
}  // namespace GameAppTest

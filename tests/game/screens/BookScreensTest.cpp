// The hi-score table and the survival choice: the rows of both tables with the player's own
// rows enabled and empty rows without score, and the survival cafes opened by the profile's
// highest career level with the fallback to cafe 1, a locked cafe saying when it opens; each
// opens and closes with a page turn. The sample's survival page describes every open cafe.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Text.h"
#include "framework/app/Strings.h"
#include "game/screens/HiScores.h"
#include "game/screens/ProfileStore.h"
#include "game/screens/Survival.h"
#include "tests/game/screens/GameAppFixture.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

// A page with fourteen rows "lineDR" and "scoreDR".
std::string ScorePage(const char* name, int digit) {
    // The digit keeps the two pages' names apart: digit 1, row 12 gives "line112" and "score112",
    // while digit 0, row 3 gives "line03".
    std::string xml = std::string("<element type=\"kcdialog\" name=\"") + name +
                      "\" x=\"0\" y=\"0\" width=\"475\" height=\"727\" visible=\"1\">";
    for (int r = 0; r < 14; ++r) {
        const std::string row = std::to_string(digit) + std::to_string(r);
        xml += "<element type=\"kctext\" name=\"line" + row + "\" width=\"200\" height=\"30\"/>";
        xml += "<element type=\"kctext\" name=\"score" + row + "\" width=\"100\" height=\"30\"/>";
    }
    return xml + "</element>";
}

// The left page uses digit 0 and the right page digit 1. The close button sits beside the dialog,
// not inside it.
std::string HiScoresUi() {
    return "<root><element type=\"kcdialog\" name=\"hiscores\" width=\"1024\" height=\"768\">"
           "<element type=\"kcdialog\" name=\"hiscores_dlg\" width=\"950\" height=\"727\" "
           "visible=\"1\">" +
           ScorePage("left_page", 0) + ScorePage("right_page", 1) +
           "</element><element type=\"kcbutton\" name=\"close\" x=\"842\" y=\"690\" "
           "width=\"140\" height=\"40\" visible=\"1\"/></element></root>";
}

// Per cafe, the left page holds a button, a text, a small photo and a lock text, all on the row y
// = 40 + 100k (cafe 1 at 140, cafe 3 at 340). The right page holds the photo, head and
// description. Only the lock texts start visible.
std::string SurvivalUi() {
    std::string left, right;
    for (int k = 1; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        const std::string y = std::to_string(40 + 100 * k);
        left += "<element type=\"kcbutton\" name=\"cafe" + n + "_button\" x=\"60\" y=\"" + y +
                "\" width=\"120\" height=\"40\"/>";
        left += "<element type=\"kctext\" name=\"cafe" + n + "_text\" x=\"60\" y=\"" + y +
                "\" width=\"120\" height=\"40\"/>";
        left += "<element type=\"kcbutton\" name=\"cafe" + n + "_small_photo\" x=\"250\" y=\"" + y +
                "\" width=\"120\" height=\"80\"/>";
        left += "<element type=\"kctext\" name=\"cafe" + n + "_locked\" x=\"200\" y=\"" + y +
                "\" width=\"235\" height=\"80\" visible=\"1\"/>";
        for (const char* part : {"photo", "head", "desc"}) {
            right += "<element type=\"kctext\" name=\"cafe" + n + "_" + part +
                     "\" width=\"300\" height=\"40\"/>";
        }
    }
    return "<root><element type=\"kcdialog\" name=\"survival_menu\" width=\"1024\" "
           "height=\"768\"><element type=\"kcdialog\" name=\"survival_dlg\" x=\"37\" y=\"20\" "
           "width=\"950\" height=\"727\" visible=\"1\">"
           "<element type=\"kcdialog\" name=\"left_page\" width=\"475\" height=\"727\" "
           "visible=\"1\">" +
           left +
           "</element><element type=\"kcdialog\" name=\"right_page\" x=\"475\" width=\"475\" "
           "height=\"727\" visible=\"1\">" +
           right +
           "<element type=\"kcbutton\" name=\"play_button\" x=\"118\" y=\"580\" width=\"240\" "
           "height=\"52\" visible=\"1\"/><element type=\"kcbutton\" name=\"cancel_button\" "
           "x=\"168\" y=\"660\" width=\"140\" height=\"40\" visible=\"1\"/>"
           "</element></element></element></root>";
}

class BookScreens : public ScreenTest::ScreenFixture {
protected:
    // The profile store is global, so it is emptied before and after each test to keep names,
    // tables and levels from leaking between tests.
    BookScreens() { gProfileStore.Reset(); }
    ~BookScreens() override { gProfileStore.Reset(); }
};

using HiScores = BookScreens;
using SurvivalChoice = BookScreens;

TEST_F(HiScores, RowsShowTheTablesWithThePlayersOwnRowsEnabled) {
    auto* screen = Load<KCBoard_HiScores>(HiScoresUi(), "hiscores");
    // The screen starts hidden. Each Show below then opens it and plays "window_open", which gives
    // the count of two checked further down.
    screen->SetVisible(false);
    gProfileStore.GetProfile().name = L"Bea";
    // Table 1 feeds the survival page and table 0 the career page, as the row checks below show.
    KCHiScoreTable& survival = gProfileStore.GetRecordTable(1);
    KCHiScoreTable& career = gProfileStore.GetRecordTable(0);
    // The tables are cleared so that only the rows set here hold entries.
    survival = {};
    career = {};
    survival[0] = {L"Ann", 500};
    survival[1] = {L"Bea", 400};
    survival[13] = {L"Bea", 7};
    career[0] = {L"bea", 900};  // names compare exactly
    // A score of zero still shows "0"; only rows without an entry show nothing.
    career[1] = {L"Bea", 0};

    screen->Show();
    struct Row {
        const KCBoard_HiScores::Page& page;
        int row;
        const wchar_t* name;
        const wchar_t* score;
        bool enabled;
    };
    const Row rows[] = {
        {screen->GetSurvivalPage(), 0, L"Ann", L"500", false},
        {screen->GetSurvivalPage(), 1, L"Bea", L"400", true},
        {screen->GetSurvivalPage(), 2, L"", L"", false},
        {screen->GetSurvivalPage(), 13, L"Bea", L"7", true},
        {screen->GetCareerPage(), 0, L"bea", L"900", false},
        {screen->GetCareerPage(), 1, L"Bea", L"0", true},
        {screen->GetCareerPage(), 5, L"", L"", false},
    };
    for (const Row& r : rows) {
        const KCBoard_HiScores::Row& row = r.page[r.row];
        ASSERT_NE(row.name, nullptr) << r.row;
        ASSERT_NE(row.score, nullptr) << r.row;
        EXPECT_EQ(row.name->GetLabel(), r.name) << r.row;
        EXPECT_EQ(row.score->GetLabel(), r.score) << r.row;
        // A row is enabled only when its name equals the player's exactly: "Bea" rows are enabled,
        // while "bea" and "Ann" are not.
        EXPECT_EQ(!row.name->mDisabled, r.enabled) << r.row;
    }
    // An empty row is nobody's, even for a player without a name.
    gProfileStore.GetProfile().name.clear();
    // A second Show with an empty player name checks that an empty row is not matched to it.
    screen->Show();
    EXPECT_TRUE(screen->GetSurvivalPage()[2].name->mDisabled);

    // The first turn, from the first Show, moves forward onto the dialog toward the hi-scores.
    ASSERT_FALSE(mHost.mTurns.empty());
    EXPECT_EQ(mHost.mTurns[0].page, screen->FindChild("hiscores_dlg"));
    EXPECT_FALSE(mHost.mTurns[0].backward);
    EXPECT_EQ(mHost.mTurns[0].target, KCBookTarget::kHiScores);
    EXPECT_EQ(mManager.mFocusWidget, screen);
    EXPECT_EQ(Played("window_open"), 2);

    mHost.mTurns.clear();
    // Closing turns backward to the main menu, without a page.
    Click(screen->FindChild("close"));
    ASSERT_EQ(mHost.mTurns.size(), 1u);
    EXPECT_EQ(mHost.mTurns[0].page, nullptr);
    EXPECT_TRUE(mHost.mTurns[0].backward);
    EXPECT_EQ(mHost.mTurns[0].target, KCBookTarget::kMainMenu);
}

TEST_F(SurvivalChoice, CafesOpenWithTheHighestCareerLevel) {
    auto* screen = Load<KCBoard_Survival>(SurvivalUi(), "survival_menu");
    struct Case {
        int highest;
        bool cafe2;
        bool cafe3;
    };
    // Cafe 2 opens at a highest level of 16 and cafe 3 at 36; 15 and 35 are one short.
    const Case cases[] = {{1, false, false}, {15, false, false}, {16, true, false},
                          {35, true, false}, {36, true, true},   {60, true, true}};
    for (const Case& c : cases) {
        gProfileStore.GetProfile().highestLevel = c.highest;
        // UpdateCafeButtons applies a new level without Show, so one screen serves every case.
        screen->UpdateCafeButtons();
        const bool open[] = {true, c.cafe2, c.cafe3};
        for (int k = 1; k <= 3; ++k) {
            const KCBoard_Survival::Cafe& cafe = screen->GetCafe(k);
            ASSERT_NE(cafe.button, nullptr);
            // A locked cafe has its button disabled, its small photo hidden and disabled, and its
            // lock text shown; an open cafe is the reverse.
            EXPECT_EQ(!cafe.button->mDisabled, open[k - 1]) << c.highest << " cafe " << k;
            EXPECT_EQ(cafe.smallPhoto->mVisible, open[k - 1]) << c.highest << " cafe " << k;
            EXPECT_EQ(!cafe.smallPhoto->mDisabled, open[k - 1]) << c.highest << " cafe " << k;
            ASSERT_NE(cafe.locked, nullptr);
            EXPECT_EQ(cafe.locked->mVisible, !open[k - 1]) << c.highest << " cafe " << k;
            // Cafe 1 is selected: its text stands in for its button, its photo shows.
            EXPECT_EQ(cafe.button->mVisible, k != 1) << c.highest << " cafe " << k;
            EXPECT_EQ(cafe.text->mVisible, k == 1) << c.highest << " cafe " << k;
            EXPECT_EQ(cafe.photo->mVisible, k == 1) << c.highest << " cafe " << k;
            EXPECT_EQ(cafe.head->mVisible, k == 1) << c.highest << " cafe " << k;
            EXPECT_EQ(cafe.desc->mVisible, k == 1) << c.highest << " cafe " << k;
        }
    }
}

TEST_F(SurvivalChoice, SelectionStartsItsRunAndFallsBackWhenLocked) {
    auto* screen = Load<KCBoard_Survival>(SurvivalUi(), "survival_menu");
    gProfileStore.GetProfile().highestLevel = 36;
    // Showing plays "briefing_show" once and turns forward once onto the survival dialog.
    screen->Show();
    EXPECT_EQ(Played("briefing_show"), 1);
    ASSERT_EQ(mHost.mTurns.size(), 1u);
    EXPECT_EQ(mHost.mTurns[0].page, screen->FindChild("survival_dlg"));
    EXPECT_EQ(mHost.mTurns[0].target, KCBookTarget::kSurvival);

    // Clicking the small photo selects the cafe just as its button does: its text, photo and head
    // replace its button.
    Click(screen->GetCafe(3).smallPhoto);
    EXPECT_EQ(screen->GetSelectedCafe(), 3);
    EXPECT_TRUE(screen->GetCafe(3).photo->mVisible);
    EXPECT_FALSE(screen->GetCafe(1).photo->mVisible);
    EXPECT_TRUE(screen->GetCafe(3).text->mVisible);
    EXPECT_FALSE(screen->GetCafe(3).button->mVisible);
    Click(screen->GetCafe(2).button);
    EXPECT_EQ(screen->GetSelectedCafe(), 2);

    // A profile that has not opened the selected cafe falls back to cafe 1.
    gProfileStore.GetProfile().highestLevel = 16;
    screen->UpdateCafeButtons();
    // At 16, cafe 2 is still open, so the selection stays.
    EXPECT_EQ(screen->GetSelectedCafe(), 2);
    Click(screen->GetCafe(3).smallPhoto);  // locked: hidden, the click goes nowhere
    EXPECT_EQ(screen->GetSelectedCafe(), 2);
    gProfileStore.GetProfile().highestLevel = 15;
    screen->UpdateCafeButtons();
    // At 15, cafe 2 is locked again and the selection falls back to cafe 1.
    EXPECT_EQ(screen->GetSelectedCafe(), 1);

    gProfileStore.GetProfile().highestLevel = 36;
    screen->UpdateCafeButtons();
    Click(screen->GetCafe(3).button);
    // Play hides the screen and asks the host for a survival run of the selected cafe, recorded as
    // "survival 3".
    Click(KCScreen::FindPath(screen, {"survival_dlg", "right_page", "play_button"}));
    EXPECT_FALSE(screen->mVisible);
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"survival 3"}));

    // The screen is shown again directly, so Cancel can be clicked without another page turn being
    // recorded first.
    screen->SetVisible(true);
    mHost.mTurns.clear();
    Click(KCScreen::FindPath(screen, {"survival_dlg", "right_page", "cancel_button"}));
    ASSERT_EQ(mHost.mTurns.size(), 1u);
    EXPECT_EQ(mHost.mTurns[0].page, nullptr);
    EXPECT_TRUE(mHost.mTurns[0].backward);
    EXPECT_EQ(mHost.mTurns[0].target, KCBookTarget::kMainMenu);
}

}  // namespace

namespace GameAppTest {
namespace {

using SurvivalChoiceSample = GameAppFixture;

// The texts the survival page shows, in the order of the widgets.
std::wstring ShownTexts(const KCBoard_Survival& screen) {
    // Collects the visible head, description and lock texts, cafe by cafe, each followed by a
    // newline. Widgets that are not KCText are skipped.
    std::wstring shown;
    for (int k = 1; k <= KCBoard_Survival::kCafes; ++k) {
        const KCBoard_Survival::Cafe& cafe = screen.GetCafe(k);
        for (const KCCandyWidget* widget : {cafe.head, cafe.desc, cafe.locked}) {
            const auto* text = dynamic_cast<const KCText*>(widget);
            if (text != nullptr && text->mVisible) {
                shown += text->GetLabel() + L"\n";
            }
        }
    }
    return shown;
}

// Every cafe the player may pick is described on the right page; a locked cafe says on the left
// page which career day opens it.
TEST_F(SurvivalChoiceSample, OpenCafesAreDescribedAndLockedOnesSayWhenTheyOpen) {
    // Start builds the whole application over the sample data, so the texts come from the game's
    // own strings.
    Start();
    KCBoard_Survival& screen = *mApp->mSurvival;
    struct Case {
        int highest;
        int cafe;
        const wchar_t* lockLines;
    };
    // The lock lines name career days 15 and 35, one below the highest levels 16 and 36 at which
    // the earlier test opens cafes 2 and 3.
    const Case cases[] = {
        {1, 1, L"Opens when career day 15 is won.\nOpens when career day 35 is won.\n"},
        {16, 1, L"Opens when career day 35 is won.\n"},
        {16, 2, L"Opens when career day 35 is won.\n"},
        {36, 2, L""},
        {36, 3, L""},
    };
    for (const Case& c : cases) {
        gProfileStore.GetProfile().highestLevel = c.highest;
        // Clicking the button selects the cafe. Every selected cafe here is open at its level, so
        // the selection must take.
        Click(screen.GetCafe(c.cafe).button);
        ASSERT_EQ(screen.GetSelectedCafe(), c.cafe) << c.highest;
        const KCBoard_Survival::Cafe& cafe = screen.GetCafe(c.cafe);
        const auto* desc = dynamic_cast<const KCText*>(cafe.desc);
        ASSERT_NE(desc, nullptr);
        // On failure, the trace prints everything the page shows.
        SCOPED_TRACE(Zest::ToNarrowString(ShownTexts(screen)));
        EXPECT_TRUE(desc->mVisible);
        EXPECT_FALSE(desc->GetLabel().empty());
        const std::wstring shown = ShownTexts(screen);
        // Only the part from the first lock line onward is compared. In each case the selected
        // cafe's head and description come before it, and only lock texts follow.
        const size_t locks = shown.find(L"Opens when");
        EXPECT_EQ(locks == std::wstring::npos ? L"" : shown.substr(locks), c.lockLines);
    }
}

}  // namespace
}  // namespace GameAppTest

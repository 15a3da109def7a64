// The rules board on the sample: cafe and day of a level number, goals and splashes along a money
// sequence, the day's result and end splash, the level-over tests of both modes, what finishing
// a day opens, Esc over the board's dialogs, the client image preload and the survival stages
// that earn upgrades.
#include <algorithm>

#include "framework/widgets/WidgetManager.h"
#include "game/screens/ConfirmBoxes.h"
#include "platform/Log.h"
#include "tests/game/world/RulesBoardFixture.h"

namespace {

using RulesTest::RulesFixture;

using RulesBoardCafe = RulesFixture;

// Career levels 1-15 are cafe 1. Levels 16-35 are cafe 2 with day = level - 15, so 35 gives day
// 20. Levels 36-59 are cafe 3 with day = level - 35, so 59 gives day 24. Levels 100, 200 and 300
// give cafes 1, 2 and 3 with day 1 and only a day warning. Levels 60 and 0 log both warnings. A
// survival level takes its day from the stage: level 2 at stage 3 is cafe 2, day 3.
TEST_F(RulesBoardCafe, LevelNumbersGiveCafeAndDay) {
    struct Case {
        int level;
        bool survival;
        int stage;
        int cafe;
        int day;
        bool cafeWarning;
        bool dayWarning;
    };
    const Case cases[] = {
        {1, false, 1, 1, 1, false, false},  {15, false, 1, 1, 15, false, false},
        {16, false, 1, 2, 1, false, false}, {35, false, 1, 2, 20, false, false},
        {36, false, 1, 3, 1, false, false}, {59, false, 1, 3, 24, false, false},
        {60, false, 1, 3, 1, true, true},   {100, false, 1, 1, 1, false, true},
        {200, false, 1, 2, 1, false, true}, {300, false, 1, 3, 1, false, true},
        {0, false, 1, 1, 1, true, true},    {2, true, 3, 2, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.survival ? " survival" : " career"));
        mBoard->SetLoaded(c.level, c.survival);
        mBoard->SetStage(c.stage);
        // Each case gets its own capture, declared just before the two lookups whose warnings it
        // is checked for.
        Plat::LogCapture log;
        EXPECT_EQ(mBoard->GetCafe(), c.cafe);
        EXPECT_EQ(mBoard->GetDay(), c.day);
        const std::string number = std::to_string(c.level);
        EXPECT_EQ(log.Contains("WARNING: Cafe Detection FAILED for level " + number),
                  c.cafeWarning);
        EXPECT_EQ(log.Contains("WARNING: Day Detection FAILED for level " + number), c.dayWarning);
    }
}

using RulesBoardGoals = RulesFixture;

TEST_F(RulesBoardGoals, OneSplashPerMoneyChangeGoalFirst) {
    mBoard->SetLoaded(2, false);
    SetGoals(100, 180);
    Begin();
    EXPECT_EQ(Var("normal"), L"100");
    EXPECT_EQ(Var("expert"), L"180");
    // 99 is one short of the 100 goal, so no splash shows.
    mBoard->AddMoney(99);
    EXPECT_FALSE(TakeSplash("goal_splash"));
    // One payment past both goals shows the goal splash alone.
    mBoard->AddMoney(101);
    EXPECT_TRUE(mBoard->IsGoalShown());
    EXPECT_FALSE(mBoard->IsExpertShown());
    EXPECT_TRUE(TakeSplash("goal_splash"));
    EXPECT_FALSE(TakeSplash("expert_splash"));
    EXPECT_EQ(mSounds.mPlayed, std::vector<std::string>{"goal"});
    // The display has turned to the expert goal.
    EXPECT_TRUE(IsShown("expert_text"));
    EXPECT_FALSE(IsShown("goal_text"));
    // A payment of zero still runs the goal check. With 200 already past 180, the expert splash
    // that was held back now shows, with its sound.
    mBoard->AddMoney(0);
    EXPECT_TRUE(TakeSplash("expert_splash"));
    EXPECT_EQ(mSounds.mPlayed, (std::vector<std::string>{"goal", "expert"}));
    // Both splashes have been shown, so more money brings neither of them back.
    mBoard->AddMoney(10);
    EXPECT_FALSE(TakeSplash("goal_splash"));
    EXPECT_FALSE(TakeSplash("expert_splash"));
}

// 190 shows the goal splash and the zero payment shows the expert splash. The -100 penalty drops
// money to 90, under the goal, so the goal counts as not shown. Adding 20 reaches 110 and shows
// the goal splash a second time.
TEST_F(RulesBoardGoals, APenaltyBelowTheGoalBringsTheGoalSplashBack) {
    mBoard->SetLoaded(2, false);
    SetGoals(100, 180);
    Begin();
    mBoard->AddMoney(190);
    EXPECT_TRUE(TakeSplash("goal_splash"));
    mBoard->AddMoney(0);
    EXPECT_TRUE(TakeSplash("expert_splash"));
    mBoard->AddMoney(-100);
    // The switch back to the goal text is read after a display update.
    Hud().Update();
    EXPECT_TRUE(IsShown("goal_text"));
    EXPECT_FALSE(IsShown("expert_text"));
    EXPECT_FALSE(mBoard->IsGoalShown());
    mBoard->AddMoney(20);
    EXPECT_TRUE(TakeSplash("goal_splash"));
    // The expert splash comes once per level.
    mBoard->AddMoney(100);
    EXPECT_FALSE(TakeSplash("expert_splash"));
}

// 100 meets the goal exactly, and 80 more makes exactly 180, the expert goal, giving kDayExpert.
TEST_F(RulesBoardGoals, MoneyExactlyAtAGoalCounts) {
    mBoard->SetLoaded(2, false);
    SetGoals(100, 180);
    Begin();
    mBoard->AddMoney(100);
    EXPECT_TRUE(TakeSplash("goal_splash"));
    mBoard->AddMoney(80);
    EXPECT_TRUE(TakeSplash("expert_splash"));
    EXPECT_EQ(mBoard->GetDayResult(), kDayExpert);
}

using RulesBoardResult = RulesFixture;

// These cases test the boundaries for goals 100/180: 180 is expert, 179 and 100 are goal, and 99
// is missed. A VIP failure at 500 still fails the day. Only failures set "fail_cause", which is
// cleared before each case so a cause left by an earlier case cannot pass.
TEST_F(RulesBoardResult, ResultSplashAndFailCause) {
    struct Case {
        int money;
        bool vip;
        int result;
        const char* splash;
        const wchar_t* cause;
    };
    const Case cases[] = {
        {180, false, kDayExpert, "success_splash", L""},
        {179, false, kDayGoal, "success_splash", L""},
        {100, false, kDayGoal, "success_splash", L""},
        {99, false, kDayMissed, "fail_splash", L"The goal was not reached."},
        {500, true, kDayVipFailed, "fail_splash", L"A VIP guest left unhappy."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        mBoard->SetLoaded(2, false);
        SetGoals(100, 180);
        Begin();
        mVars.Set("fail_cause", L"");
        mBoard->AddMoney(c.money);
        if (c.vip) {
            Rules().SetVipFailed();
        }
        EXPECT_EQ(mBoard->GetDayResult(), c.result);
        mBoard->OnLevelOver();
        EXPECT_EQ(EndSplashes(), c.splash);
        EXPECT_EQ(Var("fail_cause"), c.cause);
        // Each case ends the level before the next case begins it again.
        mBoard->StopLevel();
    }
}

using RulesBoardLevelOver = RulesFixture;

// No level file is loaded and no money is added. The first game update ends the day, and with 0
// money under the 100 goal it shows the fail splash.
TEST_F(RulesBoardLevelOver, EmptyPlanEndsAtTheFirstUpdate) {
    mBoard->SetLoaded(2, false);
    SetGoals(100, 180);
    Begin();
    ASSERT_TRUE(mBoard->IsRunning());
    mBoard->UpdateGame();
    EXPECT_EQ(EndSplashes(), "fail_splash");
}

TEST_F(RulesBoardLevelOver, VipFailureEndsTheDay) {
    mBoard->SetLoaded(2, false);
    // Loads the sample's level 2 file. The day is not over until the VIP failure, which ends it at
    // once.
    mBoard->LoadLevelFile(2, false);
    Begin();
    EXPECT_FALSE(mBoard->IsLevelOver());
    Rules().SetVipFailed();
    EXPECT_TRUE(mBoard->IsLevelOver());
}

// The display starts at 3 lives. Three losses show 2, 1 and 0 without ending the run. The fourth
// loss keeps the display at 0 but ends the level with the survival end splash.
TEST_F(RulesBoardLevelOver, SurvivalEndsAfterTheFourthLostLife) {
    mBoard->SetLoaded(1, true);
    Begin();
    EXPECT_TRUE(IsShown("survival_life"));
    EXPECT_EQ(Hud().GetShownLife(), 3);
    EXPECT_TRUE(IsShown("life_3"));
    for (int shown : {2, 1, 0}) {
        Rules().LoseLife();
        EXPECT_EQ(Hud().GetShownLife(), shown);
        EXPECT_TRUE(IsShown("life_" + std::to_string(shown)));
        EXPECT_FALSE(IsShown("life_" + std::to_string(shown + 1)));
        EXPECT_FALSE(mBoard->IsLevelOver());
    }
    Rules().LoseLife();
    EXPECT_EQ(Hud().GetShownLife(), 0);
    EXPECT_TRUE(IsShown("life_0"));
    EXPECT_TRUE(mBoard->IsLevelOver());
    mBoard->OnLevelOver();
    EXPECT_EQ(EndSplashes(), "surv_end_splash");

    // A score of 0 is not entered: the survival choice follows, not the hi-scores.
    const KCHiScoreTable before = gProfileStore.GetRecordTable(1);
    mBoard->FinishLevel();
    EXPECT_EQ(mScreens.mOpened, (std::vector<std::string>{"menu", "survival"}));
    EXPECT_FALSE(mBoard->mVisible);
    const KCHiScoreTable& after = gProfileStore.GetRecordTable(1);
    EXPECT_TRUE(std::equal(
        std::begin(before), std::end(before), std::begin(after),
        [](const auto& a, const auto& b) { return a.name == b.name && a.score == b.score; }));
}

TEST_F(RulesBoardLevelOver, CareerDayLosesNoLife) {
    mBoard->SetLoaded(2, false);
    Begin();
    const int lives = mBoard->GetLives();
    Rules().LoseLife();
    EXPECT_EQ(mBoard->GetLives(), lives);
}

using RulesBoardFinish = RulesFixture;

// Level 3 is played with 250 or 150 money, and the profile's highest level is set to 3 (the newest
// day) or 4 (a replayed day). Only a won newest day opens the shop, and its result is recorded
// only when the shop closes. The other cases record money, result code and level at once, and show
// either the fail debriefing or the normal one. Every case ends with the pause count back at 0.
TEST_F(RulesBoardFinish, OnlyTheNewestWonDayOffersTheShop) {
    struct Case {
        const char* name;
        int highestLevel;
        int money;
        bool vipFailed;
        bool shop;
        const char* record;
        bool failDebriefing;
    };
    const Case cases[] = {
        {"newest day won", 3, 250, false, true, nullptr, false},
        {"replayed day", 4, 250, false, false, "record 250 1 3", false},
        {"goal missed", 3, 150, false, false, "record 150 2 3", true},
        {"money enough, the VIP left unhappy", 3, 250, true, false, "record 250 3 3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mBoard->LoadLevelFile(3, false));
        gProfileStore.GetProfile().highestLevel = c.highestLevel;
        Begin();
        // Cleared after Begin so only what FinishLevel opens is compared.
        mScreens.mOpened.clear();
        mBoard->AddMoney(c.money);
        if (c.vipFailed) {
            Rules().SetVipFailed();
        }
        mBoard->FinishLevel();
        // The shop appears through widget updates, so its visibility is read after 40 of them.
        SettleShop();
        EXPECT_EQ(Shop().mVisible, c.shop);
        if (c.record != nullptr) {
            EXPECT_EQ(mScreens.mOpened, std::vector<std::string>{c.record});
        } else {
            EXPECT_TRUE(mScreens.mOpened.empty());
        }
        EXPECT_EQ(mBoard->GetFailDebriefing()->mVisible, c.failDebriefing);
        EXPECT_EQ(mBoard->GetDebriefing()->mVisible, !c.shop && !c.failDebriefing);
        if (c.shop) {
            // Closing the shop records the won day and then shows the debriefing.
            ClickClose();
            SettleShop();
            EXPECT_EQ(mScreens.mOpened, std::vector<std::string>{"record 250 1 3"});
            EXPECT_TRUE(mBoard->GetDebriefing()->mVisible);
        }
        mBoard->GetDebriefing()->Hide();
        if (mBoard->GetFailDebriefing()->mVisible) {
            mBoard->GetFailDebriefing()->Hide();
        }
        EXPECT_EQ(mBoard->GetPauseCount(), 0);
    }
}

using RulesBoardEsc = RulesFixture;

// One Esc opens the pause menu and adds a pause; a second Esc closes it and restores the count.
// Neither touches the briefing or the debriefings. While the shop is up, Esc is ignored and the
// pause count stays at 1.
TEST_F(RulesBoardEsc, EscOpensClosesOrWaits) {
    mBoard->SetLoaded(2, false);
    Begin();
    auto* pause = mBoard->GetPauseMenu();
    // Nothing up: the pause menu opens.
    mBoard->KeyUp(KCBoard_Game3::kKeyEscape);
    EXPECT_TRUE(pause->mVisible);
    EXPECT_EQ(mBoard->GetPauseCount(), 1);
    // Up: it closes, and the pause count is back where it was.
    mBoard->KeyUp(KCBoard_Game3::kKeyEscape);
    EXPECT_FALSE(pause->mVisible);
    EXPECT_EQ(mBoard->GetPauseCount(), 0);
    EXPECT_FALSE(mBoard->GetBriefing()->mVisible);
    EXPECT_FALSE(mBoard->GetDebriefing()->mVisible);
    EXPECT_FALSE(mBoard->GetFailDebriefing()->mVisible);
    // Other keys do nothing.
    mBoard->KeyUp(13);
    EXPECT_FALSE(pause->mVisible);
    // The shop up: Esc does nothing.
    mBoard->ShowUpgradeShop();
    SettleShop();
    mBoard->KeyUp(KCBoard_Game3::kKeyEscape);
    EXPECT_FALSE(pause->mVisible);
    EXPECT_TRUE(Shop().mVisible);
    EXPECT_EQ(mBoard->GetPauseCount(), 1);
}

// Without the Hide that Begin does, the briefing is up and holds one pause. Esc closes the
// briefing instead of opening the pause menu, bringing the count to 0.
TEST_F(RulesBoardEsc, EscHidesTheBriefing) {
    mBoard->SetLoaded(2, false);
    mBoard->BeginLevel();
    EXPECT_TRUE(mBoard->GetBriefing()->mVisible);
    EXPECT_EQ(mBoard->GetPauseCount(), 1);
    mBoard->KeyUp(KCBoard_Game3::kKeyEscape);
    EXPECT_FALSE(mBoard->GetBriefing()->mVisible);
    EXPECT_FALSE(mBoard->GetPauseMenu()->mVisible);
    EXPECT_EQ(mBoard->GetPauseCount(), 0);
}

using RulesBoardPreload = RulesFixture;

// A client with a person gives 28 image references, and a family gives 40 per person, so three
// people give 120. Events with no person, or of another type, give none. References are not
// merged: the same person twice gives 56.
TEST_F(RulesBoardPreload, ImagesPerClientAndFamilyPerson) {
    struct Case {
        const char* name;
        const char* events;
        std::size_t images;
    };
    const Case cases[] = {
        {"client", R"(<time_point type="client" person1="girl"/>)", 28},
        {"client without person", R"(<time_point type="client"/>)", 0},
        {"family of three",
         R"(<time_point type="family" person1="boy" person2="girl" person4="granny"/>)", 120},
        {"other type", R"(<time_point type="dog" person1="boy"/>)", 0},
        {"repeated person",
         R"(<time_point type="client" person1="boy"/><time_point type="client" person1="boy"/>)",
         56},
    };
    mBoard->SetLoaded(2, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The references are dropped and the load counts cleared for each case, so the checks
        // after the loop see only the repeated-person case.
        mBoard->OnLevelUnloaded();
        mImages.mLoads.clear();
        mBoard->PreloadClientTextures(
            Parse(std::string("<level><events_queue>") + c.events + "</events_queue></level>"));
        EXPECT_EQ(mBoard->GetClientImageRefs().size(), c.images);
    }
    // The repeated boy loads each of his textures twice, once per event.
    EXPECT_EQ(mImages.mLoads["tex\\client_stand_downboytldirect_green"], 2);
    EXPECT_EQ(mImages.mLoads["tex\\client_stand_headboytlidle_yellow02"], 2);

    // In survival mode the same client event preloads nothing.
    mBoard->SetLoaded(1, true);
    mBoard->OnLevelUnloaded();
    mBoard->PreloadClientTextures(
        Parse(R"(<level><events_queue><time_point type="client" person1="girl"/>
                 </events_queue></level>)"));
    EXPECT_TRUE(mBoard->GetClientImageRefs().empty());
}

TEST_F(RulesBoardPreload, SampleDayKeepsItsImagesUntilUnloaded) {
    ASSERT_TRUE(mBoard->LoadLevelFile(1, false));
    // Day 1: five standing clients and families of two and three.
    EXPECT_EQ(mBoard->GetClientImageRefs().size(), 5u * 28u + 5u * 40u);
    EXPECT_GT(mImages.mLoads["tex\\client_sitting_upgrannytlscandal"], 0);
    mBoard->UnloadLevel();
    EXPECT_TRUE(mBoard->GetClientImageRefs().empty());
}

using RulesBoardSurvival = RulesFixture;

// Two loads of the same survival file are made, and each must offer its one stage upgrade again.
// Reaching the stage target moves to stage 2, queues a visual upgrade, shows the upgrade button
// and sets "day" to 2.
TEST_F(RulesBoardSurvival, EachLoadOffersAtItsOwnStages) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(mBoard->LoadLevelFile(1, true));
        ASSERT_EQ(mBoard->GetStageUpgrades().size(), 1u);
        Begin();
        mBoard->AddMoney(mBoard->GetStageTarget());
        EXPECT_EQ(mBoard->GetSurvivalStage(), 2);
        EXPECT_EQ(mBoard->GetPendingUpgradeKinds(), std::deque<int>{kUpgradeVisual});
        EXPECT_TRUE(IsUpgradeButtonShown());
        EXPECT_EQ(Var("day"), L"2");
    }
}

using RulesBoardClicks = RulesFixture;

// Two clicks without a boss should leave exactly one matching line; the lines holding the message
// are counted over everything captured.
TEST_F(RulesBoardClicks, ClickWithoutBossIsDroppedWithOneLine) {
    mBoard->SetLoaded(2, false);
    Plat::LogCapture log;
    mBoard->OnItemClicked(nullptr);
    mBoard->OnItemClicked(nullptr);
    const auto lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("without a boss") != std::string::npos;
                            }),
              1);
}

TEST_F(RulesBoardClicks, ArrivalsGoToFreeClientsOnly) {
    // No client of either kind is free in an empty scene: the event stays due.
    auto event = std::make_shared<KCClientEvent>();
    for (const char* type : {"client", "family", "other"}) {
        event->type = type;
        EXPECT_FALSE(mBoard->SpawnClient(event)) << type;
    }
}

// Runs without the fixture, on a board built from an empty root. The pause menu registers with the
// services' widget manager. While the board lives, it is the global rules board, chain host and
// bonus chain, and it takes the VIP flag set through Rules(). Showing the board gives it focus,
// and hiding it clears focus.
TEST(RulesBoardDialogs, PauseMenuGoesToTheManagerAndTheShownBoardTakesTheKeys) {
    Zest::WidgetManager manager{nullptr};
    KCUiServices services;
    services.mWidgetManager = &manager;
    gUiServices = &services;
    const XmlDocumentPtr ui = XmlCreateDocument();
    const std::string text = "<root/>";
    XmlLoadBuffer(text.data(), text.size(), *ui);
    KCDialog* menu = nullptr;
    {
        KCBoard_Game3 board(ui->document_element());
        menu = board.GetPauseMenu();
        EXPECT_EQ(menu->mManager, &manager);
        EXPECT_EQ(gRulesBoard, &board);
        EXPECT_EQ(&ChainHost(), &board);
        EXPECT_EQ(KCBonusChain::GetBonusChain(), &board.GetBonusChain());
        Rules().SetVipFailed();
        EXPECT_TRUE(board.IsVipFailed());
        manager.AddWidget(&board);
        board.Show();
        EXPECT_EQ(manager.mFocusWidget, &board);
        board.Hide();
        EXPECT_EQ(manager.mFocusWidget, nullptr);
        manager.RemoveWidget(&board);
    }
    // Once the board is destroyed, the globals it filled are empty again.
    EXPECT_EQ(gRulesBoard, nullptr);
    EXPECT_EQ(ChainHost().GetHud(), nullptr);
    EXPECT_EQ(KCBonusChain::GetBonusChain(), nullptr);
    EXPECT_FALSE(Rules().HasUpgrade("boss", "speed"));
    // The menu outlives the board, so the test removes it from the manager and deletes it. It then
    // resets engine globals, since no fixture does that here.
    manager.RemoveWidget(menu);
    delete menu;
    ResetEngineGlobals();
}

}  // namespace

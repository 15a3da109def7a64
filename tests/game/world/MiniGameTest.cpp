// The mini-game on the sample's "minigame" dialog with a seeded standard generator: the weighted
// draw and its exclusions, pushing, waiting and refilling, sliding and runs, flying groups and
// the clicks the tray takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <thread>

#include "engine/core/EngineUtil.h"
#include "engine/ui/Button.h"
#include "framework/app/CrtRandom.h"
#include "framework/app/Log.h"
#include "tests/game/world/ChainFixture.h"

namespace {

// The seed whose first draw is exactly 0.
constexpr unsigned int kSeedDrawingZero = 2708534849u;

// Fixture for the mini-game tests, built over the chain fixture's board widget and sample UI. Each
// test gets a fresh game, and the helpers below load part parameters, read the tray's kinds and
// step the tray.
class MiniGameFixture : public ChainTest::ChainFixture {
protected:
    // The generator is seeded before the game is built, so every test starts from the same draw
    // sequence unless it reseeds.
    MiniGameFixture() {
        Zest::CrtSrand(7);
        mGame = std::make_unique<KCMiniGame>(&mBoardWidget, SampleUi());
    }

    // Wraps the attributes in a partparams element of a level before loading. For example,
    // bonus_coin="1" becomes <level><partparams bonus_coin="1"/></level>.
    void Params(const std::string& attributes) {
        mGame->LoadParams(Parse("<level><partparams " + attributes + "/></level>"));
    }
    // Kinds in tray order, front first, so back() is the most recently pushed item.
    std::vector<int> Kinds() const {
        std::vector<int> kinds;
        for (const KCTrayItem& item : mGame->GetTrayItems()) {
            kinds.push_back(item.kind);
        }
        return kinds;
    }
    // Each Update is one tray step; tests count steps with this helper to reach exact moments such
    // as the hundred-and-first update.
    void Updates(int count) {
        for (int i = 0; i < count; ++i) {
            mGame->Update();
        }
    }
    // Pushes the kinds at the right and lets them come to rest (a fast tray, two updates).
    void PushAndSettle(const std::vector<int>& kinds) {
        for (int kind : kinds) {
            // The second argument is true here. TutorialEnablesItemsAndHoldsTheTray pushes with
            // false and gets disabled buttons.
            mGame->PushKind(kind, true, false);
        }
        Updates(2);
    }

    std::unique_ptr<KCMiniGame> mGame;
};

// A tutorial whose current rule blocks one event key.
class BlockingTutorial : public KCTutorialHook {
public:
    // Allows every event key except mBlocked. Tests install it through gTutorialHook and set the
    // hook back to nullptr before checking results.
    explicit BlockingTutorial(int blocked) : mBlocked(blocked) {}
    bool IsEventAllowed(int eventKey) override { return eventKey != mBlocked; }
    int mBlocked;
};

using MiniGameDraw = MiniGameFixture;
using MiniGameTray = MiniGameFixture;
using MiniGameFly = MiniGameFixture;

// After each draw the drawn item is removed with kRemoveHide, so the tray returns to the case's
// contents and all 300 draws see the same right end. Two equal kinds at the right, or a single
// item, exclude that kind; two different kinds exclude nothing.
TEST_F(MiniGameDraw, TheRightEndExcludesItsKind) {
    Params(R"(bonus_coin="1" bonus_happy="1" bonus_clean="1" speed="200")");
    struct Case {
        const char* name;
        std::vector<int> tray;
        int excluded;
    };
    const Case cases[] = {
        {"coin coin", {kBonusCoin, kBonusCoin}, kBonusCoin},
        {"coin happy", {kBonusCoin, kBonusHappy}, -1},
        {"one item", {kBonusClean}, kBonusClean},
    };
    for (const Case& c : cases) {
        mGame->Reset();
        for (int kind : c.tray) {
            mGame->PushKind(kind, true, false);
        }
        std::set<int> drawn;
        for (int i = 0; i < 300; ++i) {
            const int kind = mGame->SpawnItem();
            drawn.insert(kind);
            EXPECT_EQ(Kinds().back(), kind);
            mGame->RemoveItem(mGame->GetTrayItems().back().button, KCMiniGame::kRemoveHide, false);
        }
        const std::set<int> weighted = {kBonusCoin, kBonusHappy, kBonusClean};
        std::set<int> expected = weighted;
        // For the coin-happy case excluded is -1, which erases nothing, so all three weighted
        // kinds must appear.
        expected.erase(c.excluded);
        EXPECT_EQ(drawn, expected) << c.name;
    }
}

// Coin has no weight here, yet a draw of exactly 0 still returns it. After one coin is pushed,
// coin is excluded, so the same zero draw falls on happy, the next kind. Reseeding before each
// draw gives both draws the same value.
TEST_F(MiniGameDraw, ADrawOfZeroTakesTheFirstKindNotExcludedEvenWithoutWeight) {
    Params(R"(bonus_happy="1" bonus_clean="1")");
    Zest::CrtSrand(kSeedDrawingZero);
    EXPECT_EQ(mGame->SpawnItem(), kBonusCoin);
    mGame->Reset();
    mGame->PushKind(kBonusCoin, true, false);
    Zest::CrtSrand(kSeedDrawingZero);
    EXPECT_EQ(mGame->SpawnItem(), kBonusHappy);
}

// The last case has two weights of 0.004 each; they count as no candidates, and the draw returns
// -1.
TEST_F(MiniGameDraw, WeightsNormaliseAndOddWeightsEnd) {
    struct Case {
        const char* attributes;
        int candidates;
        int drawnAfterCoinCoin;
    };
    const Case cases[] = {
        // Read as 0: only coin is left, and the only candidate is never excluded.
        {R"(bonus_coin="1" bonus_happy="-1")", 1, kBonusCoin},
        // A tiny weight would take about 100000 laps over the kinds.
        {R"(bonus_coin="1" bonus_happy="0.00001")", 2, kBonusHappy},
        {R"(bonus_coin="0.004" bonus_happy="0.004")", 0, -1},
    };
    for (const Case& c : cases) {
        Params(c.attributes);
        int only = -1;
        EXPECT_EQ(mGame->CountCandidates(only), c.candidates) << c.attributes;
        mGame->Reset();
        mGame->PushKind(kBonusCoin, true, false);
        mGame->PushKind(kBonusCoin, true, false);
        EXPECT_EQ(mGame->SpawnItem(), c.drawnAfterCoinCoin) << c.attributes;
    }
    // Weights are divided by their sum: 3/(3+1) gives 0.75 for coin and 1/4 gives 0.25 for ice. A
    // negative speed is read as 0.
    Params(R"(bonus_coin="3" bonus_ice="1" speed="-5")");
    EXPECT_FLOAT_EQ(mGame->GetWeights()[kBonusCoin], 0.75f);
    EXPECT_FLOAT_EQ(mGame->GetWeights()[kBonusIce], 0.25f);
    EXPECT_EQ(mGame->GetTraySpeed(), 0.0f);
}

// A level without partparams logs exactly one warning and resets every weight to 0.2. It keeps the
// earlier speed of 300 and the coin already in the tray.
TEST_F(MiniGameDraw, ALevelWithoutParamsDrawsEquallyAndKeepsTheTray) {
    Params(R"(bonus_coin="1" speed="300")");
    mGame->PushKind(kBonusCoin, true, false);
    Zest::LogCapture log;
    mGame->LoadParams(Parse("<level/>"));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("WARNING:"), std::string::npos);
    for (float weight : mGame->GetWeights()) {
        EXPECT_FLOAT_EQ(weight, 0.2f);
    }
    EXPECT_EQ(mGame->GetTraySpeed(), 300.0f);
    EXPECT_EQ(mGame->GetTrayItems().size(), 1u);
}

// Parameters are loaded 200 times on a second thread while the tray updates. With speed 0 the
// settled pair must come through unchanged, and the last load's speed of 120 must be in place.
TEST_F(MiniGameDraw, ALevelLoadsWhileTheTrayUpdates) {
    Params(R"(bonus_coin="1" speed="0")");
    PushAndSettle({kBonusCoin, kBonusHappy});
    const XmlNode level = Parse(R"(<level><partparams bonus_ice="1" speed="120"/></level>)");
    std::thread loader([&] {
        for (int i = 0; i < 200; ++i) {
            mGame->LoadParams(level);
        }
    });
    Updates(200);
    loader.join();
    EXPECT_EQ(Kinds(), (std::vector<int>{kBonusCoin, kBonusHappy}));
    EXPECT_EQ(mGame->GetTraySpeed(), 120.0f);
}

// At speed 99 an update leaves the entering item at x 1024. At 100 it moves one step, to 1023. In
// both cases y stays kTrayY.
TEST_F(MiniGameTray, SpeedBelowOneHundredMovesNothing) {
    for (const auto& [speed, x] : {std::pair{"99", 1024}, std::pair{"100", 1023}}) {
        Params(std::string("bonus_coin=\"1\" speed=\"") + speed + "\"");
        mGame->Reset();
        mGame->PushKind(kBonusCoin, true, false);
        mGame->Update();
        EXPECT_EQ(mGame->GetTrayItems().front().button->mX, x) << speed;
        EXPECT_EQ(mGame->GetTrayItems().front().button->mY, KCMiniGame::kTrayY);
    }
}

// The tray's width comes from the description: an item entering at the right of the widest tray
// stands at the end of the int range, and the next rest place after it stays there.
TEST_F(MiniGameTray, TheWidestTrayKeepsItsItemsAtTheEndOfTheIntRange) {
    // Speed 99 moves nothing, so any change of x after the update would come only from the
    // rest-place arithmetic.
    Params(R"(bonus_coin="1" speed="99")");
    mGame->Reset();
    mGame->mWidth = INT_MAX;
    mGame->PushKind(kBonusCoin, true, false);
    mGame->PushKind(kBonusCoin, true, false);
    EXPECT_EQ(mGame->GetTrayItems().front().button->mX, INT_MAX);
    mGame->Update();
    for (const KCTrayItem& item : mGame->GetTrayItems()) {
        EXPECT_EQ(item.button->mX, INT_MAX);
    }
}

// After two updates the three coins rest with the front at kFirstRestX, yet nothing has paid. On
// the next update the resting three pay one coin bonus. The fourth coin, pushed just before and
// still sliding, stays in the tray and a coin animation is shown.
TEST_F(MiniGameTray, ARunFormsOnlyAtRestAndLeavesASlidingFourthOut) {
    Params(R"(bonus_coin="1" speed="100000")");
    mGame->PushKind(kBonusCoin, true, false);
    mGame->PushKind(kBonusCoin, true, false);
    mGame->PushKind(kBonusCoin, true, false);
    Updates(2);
    EXPECT_TRUE(mBoard.bonuses.empty());
    EXPECT_EQ(mGame->GetTrayItems().front().button->mX, KCMiniGame::kFirstRestX);
    mGame->PushKind(kBonusCoin, true, false);
    mGame->Update();
    EXPECT_EQ(mBoard.bonuses, (std::vector<std::pair<int, int>>{{kBonusCoin, 1}}));
    EXPECT_EQ(Kinds(), std::vector<int>{kBonusCoin});
    EXPECT_TRUE(mGame->GetCoinAnims().back()->mVisible);
}

// Seven settled items hold a happy run and an ice run, but one update pays only the happy run. The
// ice run follows within three more updates. Afterwards the tray is empty and both pools are back
// to 18, the tray's full size.
TEST_F(MiniGameTray, OneRunPerUpdate) {
    Params(R"(bonus_coin="1" speed="100000")");
    PushAndSettle(
        {kBonusHappy, kBonusHappy, kBonusHappy, kBonusIce, kBonusIce, kBonusIce, kBonusIce});
    EXPECT_EQ(mBoard.bonuses, (std::vector<std::pair<int, int>>{}));
    mGame->Update();
    EXPECT_EQ(mBoard.bonuses, (std::vector<std::pair<int, int>>{{kBonusHappy, 1}}));
    Updates(3);
    EXPECT_EQ(mBoard.bonuses, (std::vector<std::pair<int, int>>{{kBonusHappy, 1}, {kBonusIce, 2}}));
    EXPECT_TRUE(mGame->GetTrayItems().empty());
    EXPECT_EQ(mGame->GetFreeButtons(), 18u);
    EXPECT_EQ(mGame->GetFreeEffects(), 18u);
}

// Coin is pushed first, so it sits at the front. The ice push then drives that coin out, and the
// speed push drives out the happy behind it, giving waiting {coin, happy}. Two clicks free two
// places. Refill brings the waiting kinds back at the left in reverse, happy then coin, ahead of
// the old front coin, with the front at x 0.
TEST_F(MiniGameTray, PushedOutKindsWaitAndComeBackAtTheLeftInReverse) {
    Params(R"(bonus_coin="1" speed="0")");
    for (int i = 0; i < KCMiniGame::kMaxItems; ++i) {
        mGame->PushKind(i % 2 == 0 ? kBonusCoin : kBonusHappy, true, false);
    }
    mGame->PushKind(kBonusIce, true, false);
    mGame->PushKind(kBonusSpeed, true, false);
    EXPECT_EQ(mGame->GetTrayItems().size(), 18u);
    EXPECT_EQ(mGame->GetWaitingKinds(), (std::deque<int>{kBonusCoin, kBonusHappy}));
    EXPECT_EQ(Kinds().back(), kBonusSpeed);
    mGame->RemoveItem(mGame->GetTrayItems().back().button, KCMiniGame::kRemoveClick, false);
    mGame->RemoveItem(mGame->GetTrayItems().back().button, KCMiniGame::kRemoveClick, false);
    mGame->Refill();
    const std::vector<int> kinds = Kinds();
    EXPECT_EQ(std::vector<int>(kinds.begin(), kinds.begin() + 3),
              (std::vector<int>{kBonusHappy, kBonusCoin, kBonusCoin}));
    EXPECT_TRUE(mGame->GetWaitingKinds().empty());
    EXPECT_EQ(mGame->GetTrayItems().front().button->mX, 0);
}

// The click id is the button's address. Clicks made under the pause menu or a tutorial blocking
// kTutorialEventTrayClick neither remove the item nor play a sound. An id matching no tray button
// does nothing; the real id removes the item and plays minigame_hit once.
TEST_F(MiniGameTray, ClicksAreIgnoredUnderThePauseMenuOrABlockedTutorial) {
    Params(R"(bonus_coin="1" speed="0")");
    mGame->PushKind(kBonusCoin, true, false);
    const auto id = reinterpret_cast<std::intptr_t>(mGame->GetTrayItems().front().button);
    mBoard.pauseMenuVisible = true;
    mGame->OnButtonClick(id);
    mBoard.pauseMenuVisible = false;
    BlockingTutorial tutorial(kTutorialEventTrayClick);
    gTutorialHook = &tutorial;
    mGame->OnButtonClick(id);
    gTutorialHook = nullptr;
    EXPECT_EQ(mGame->GetTrayItems().size(), 1u);
    EXPECT_TRUE(mSounds.mPlayed.empty());
    mGame->OnButtonClick(id + 1);
    mGame->OnButtonClick(id);
    EXPECT_TRUE(mGame->GetTrayItems().empty());
    EXPECT_EQ(mSounds.mPlayed, std::vector<std::string>{"minigame_hit"});
}

// Items are numbered from 1: EnableItem(2) enables the middle of three items, and EnableItem(4)
// changes none. While the tutorial blocks kTutorialEventBonus, five fast updates leave the front
// item at its entry x of 1024.
TEST_F(MiniGameTray, TutorialEnablesItemsAndHoldsTheTray) {
    Params(R"(bonus_coin="1" speed="100000")");
    mGame->PushKind(kBonusCoin, false, false);
    mGame->PushKind(kBonusCoin, false, false);
    mGame->PushKind(kBonusCoin, false, false);
    mGame->EnableItem(2);
    mGame->EnableItem(4);
    std::vector<bool> disabled;
    for (const KCTrayItem& item : mGame->GetTrayItems()) {
        disabled.push_back(item.button->mDisabled);
    }
    EXPECT_EQ(disabled, (std::vector<bool>{true, false, true}));
    BlockingTutorial tutorial(kTutorialEventBonus);
    gTutorialHook = &tutorial;
    Updates(5);
    gTutorialHook = nullptr;
    EXPECT_EQ(mGame->GetTrayItems().front().button->mX, 1024);
    mGame->EnableAll();
    EXPECT_FALSE(mGame->GetTrayItems().front().button->mDisabled);
}

// Coin's task remains, so the run flies as a group and holds three of the 18 buttons until it
// lands. With gGameStep at 0 the group still lands on the hundred-and-first update, lowering the
// coin task to 0. gGameStep is restored before the next run, which pays a second bonus but does
// not fly because the task is done.
TEST_F(MiniGameFly, AGroupLandsInUpdate101EvenWhilePaused) {
    SetTasks(R"(coin="1" happy="0" clean="0" speed="0" ice="0")");
    Params(R"(bonus_coin="1" speed="100000")");
    PushAndSettle({kBonusCoin, kBonusCoin, kBonusCoin});
    mGame->Update();
    ASSERT_EQ(mGame->GetFlyGroups().size(), 1u);
    EXPECT_EQ(mGame->GetFreeButtons(), 15u);
    // 100 float steps of 0.01 leave 0.99999934, short of the fly time.
    gGameStep = 0.0f;
    Updates(100);
    EXPECT_EQ(mGame->GetFlyGroups().size(), 1u);
    EXPECT_EQ(gAchTasks.GetRemainingCount(kBonusCoin), 1);
    mGame->Update();
    EXPECT_TRUE(mGame->GetFlyGroups().empty());
    EXPECT_EQ(gAchTasks.GetRemainingCount(kBonusCoin), 0);
    EXPECT_EQ(mGame->GetFreeButtons(), 18u);
    // The task is done: the next run pays but does not fly.
    gGameStep = KCCandyWidget::kUpdateSeconds;
    PushAndSettle({kBonusCoin, kBonusCoin, kBonusCoin});
    mGame->Update();
    EXPECT_EQ(mBoard.bonuses.size(), 2u);
    EXPECT_TRUE(mGame->GetFlyGroups().empty());
}

// With the fly time at 0 the group exists after the paying update and lands on the next one,
// lowering the ice task from 2 to 1.
TEST_F(MiniGameFly, WithoutAPositiveFlyTimeAGroupLandsAtOnce) {
    SetTasks(R"(coin="0" happy="0" clean="0" speed="0" ice="2")");
    gMatch3EffectFlyTime = 0.0f;
    Params(R"(bonus_coin="1" speed="100000")");
    PushAndSettle({kBonusIce, kBonusIce, kBonusIce});
    mGame->Update();
    EXPECT_EQ(mGame->GetFlyGroups().size(), 1u);
    mGame->Update();
    EXPECT_TRUE(mGame->GetFlyGroups().empty());
    EXPECT_EQ(gAchTasks.GetRemainingCount(kBonusIce), 1);
}

// Eighteen items minus the three flying, plus four pushes, leave 19 kinds between tray and queue.
// None of the tray's buttons may be a flying widget or appear twice. After 110 updates the group
// has landed; 18 kinds fill the tray and one still waits.
TEST_F(MiniGameFly, AFullTrayAFlyingRunAndPushesKeepEveryItemInTheTray) {
    SetTasks(R"(coin="1" happy="0" clean="0" speed="0" ice="0")");
    Params(R"(bonus_coin="1" speed="100000")");
    std::vector<int> kinds = {kBonusCoin, kBonusCoin, kBonusCoin};
    for (int i = 3; i < KCMiniGame::kMaxItems; ++i) {
        kinds.push_back(i % 2 == 0 ? kBonusHappy : kBonusClean);
    }
    PushAndSettle(kinds);
    mGame->Update();
    ASSERT_EQ(mGame->GetFlyGroups().size(), 1u);
    for (int i = 0; i < 4; ++i) {
        mGame->PushKind(i % 2 == 0 ? kBonusSpeed : kBonusIce, true, false);
    }
    std::set<KCCandyWidget*> flying;
    for (const KCFlyEntry& entry : mGame->GetFlyGroups().front().entries) {
        flying.insert(entry.widget);
    }
    std::set<KCButton*> inTray;
    for (const KCTrayItem& item : mGame->GetTrayItems()) {
        EXPECT_EQ(flying.count(item.button), 0u);
        inTray.insert(item.button);
    }
    EXPECT_EQ(inTray.size(), mGame->GetTrayItems().size());
    EXPECT_EQ(mGame->GetTrayItems().size() + mGame->GetWaitingKinds().size(), 19u);
    Updates(110);
    EXPECT_EQ(mGame->GetTrayItems().size(), 18u);
    EXPECT_EQ(mGame->GetWaitingKinds().size(), 1u);
}

}  // namespace

// The rules board with its head-up display, bonus chain, mini-game and the day's counters on the
// sample: what each bonus pays and reaches, the links that drop items and the tutorial's say over
// them, the display's buttons and panels, and a day's counters from the level file to a run that
// flies to its task, and what a survival run loaded next keeps of them.
#include <algorithm>

#include "engine/ui/Button.h"
#include "game/world/ActiveClients.h"
#include "game/world/Client.h"
#include "game/world/Worker.h"
#include "tests/game/world/RulesBoardFixture.h"

namespace {

using RulesTest::RulesFixture;

// A tutorial whose current rule blocks one event key.
class BlockingTutorial : public KCTutorialHook {
public:
    explicit BlockingTutorial(int blocked) : mBlocked(blocked) {}
    bool IsEventAllowed(int eventKey) override { return eventKey != mBlocked; }
    int mBlocked;
};

class RulesChainFixture : public RulesFixture {
protected:
    // A career day of the sample begun without its file: goals set, nobody in the scene.
    void BeginBareDay() {
        mBoard->SetLoaded(2, false);
        SetGoals(1000, 2000);
        Begin();
    }
    void OnlyCoins() {
        MiniGame().LoadParams(Parse(R"(<level><partparams bonus_coin="1" speed="200"/></level>)"));
    }
    std::vector<int> TrayKinds() {
        std::vector<int> kinds;
        for (const KCTrayItem& item : MiniGame().GetTrayItems()) {
            kinds.push_back(item.kind);
        }
        return kinds;
    }
    std::string LastSound() { return mSounds.mPlayed.empty() ? "" : mSounds.mPlayed.back(); }
    int Count(const std::vector<int>& values, int value) {
        return static_cast<int>(std::count(values.begin(), values.end(), value));
    }
    void Click(KCDialog* parent, KCCandyWidget* button) {
        ASSERT_NE(button, nullptr);
        parent->OnButtonClick(reinterpret_cast<std::intptr_t>(dynamic_cast<KCButton*>(button)));
    }
    // Widget updates of the mini-game at the running board's step until the tray is empty and no
    // run flies; false when that never happens.
    bool PlayOutTray() {
        gGameStep = KCCandyWidget::kUpdateSeconds;
        for (int i = 0; i < 5000; ++i) {
            if (MiniGame().GetTrayItems().empty() && MiniGame().GetFlyGroups().empty()) {
                return true;
            }
            MiniGame().Update();
        }
        return false;
    }
};

using RulesBoardBonus = RulesChainFixture;

TEST_F(RulesBoardBonus, CoinRunsPayByLengthAndUpgrade) {
    BeginBareDay();
    mBoard->ReapplyUpgrades();
    struct Case {
        int strength;
        bool upgrade;
        int pay;
    };
    const Case cases[] = {
        {1, false, 20}, {2, false, 40}, {3, false, 40}, {1, true, 30}, {2, true, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.strength) + (c.upgrade ? " upgraded" : ""));
        ProfileFlags()[13] = c.upgrade ? 1 : 0;
        const int before = mBoard->GetMoney();
        mBoard->ApplyBonus(kBonusCoin, c.strength);
        EXPECT_EQ(mBoard->GetMoney() - before, c.pay);
        EXPECT_EQ(LastSound(), "minigame_coin");
    }
    EXPECT_EQ(Count(mBoard->mTutorialEvents, kTutorialEventBonus), 5);
}

TEST_F(RulesBoardBonus, EachKindReachesItsTargetsAndPicture) {
    // A player who has had every bonus explained: no explanation holds the day.
    gProfileStore.GetProfile().bonusHints.fill(1);
    ASSERT_TRUE(mBoard->LoadLevelFile(2, false));
    Begin();
    auto event = std::make_shared<KCClientEvent>();
    event->type = "client";
    event->persons[0] = "girl";
    event->products = {"0400"};
    ASSERT_TRUE(mBoard->SpawnClient(event));
    const std::vector<KIActiveClient*> present = ActiveClients().Snapshot();
    ASSERT_EQ(present.size(), 1u);
    auto* client = dynamic_cast<KCClient*>(present.front());
    ASSERT_NE(client, nullptr);
    KCWorker* worker = FindWorker("worker01");
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(worker->IsActive());
    ASSERT_NE(gBoss, nullptr);

    // Happy: 2 x 25 patience for every present client, and the smiles.
    client->SetPatience(40.0f);
    mBoard->ApplyBonus(kBonusHappy, 2);
    EXPECT_FLOAT_EQ(client->GetPatience(), 90.0f);
    EXPECT_EQ(LastSound(), "minigame_happy");
    EXPECT_TRUE(IsShown("smile01") && IsShown("smile02") && IsShown("smile03"));

    // Clean: 30 tidiness for every active worker, and its picture.
    worker->ChangeTidiness(-80.0f);
    const float tidiness = worker->GetTidiness();
    mBoard->ApplyBonus(kBonusClean, 1);
    EXPECT_FLOAT_EQ(worker->GetTidiness(), tidiness + 30.0f);
    EXPECT_EQ(LastSound(), "minigame_clean");
    EXPECT_TRUE(IsShown("globalclean"));

    // Speed: the boss's bonus time of a run of 3, then of a longer run.
    mBoard->ApplyBonus(kBonusSpeed, 1);
    EXPECT_TRUE(gBoss->IsSpeedBonusActive());
    EXPECT_FLOAT_EQ(gBoss->GetSpeedBonusLeft(), 5.0f);
    EXPECT_EQ(LastSound(), "minigame_momentready");
    mBoard->ApplyBonus(kBonusSpeed, 2);
    EXPECT_FLOAT_EQ(gBoss->GetSpeedBonusLeft(), 8.0f);

    // Ice: a run of 5 freezes for 3 x 4 seconds, and the picture shows for as long.
    mBoard->ApplyBonus(kBonusIce, 3);
    EXPECT_FLOAT_EQ(mBoard->GetFreezeTimer().Remaining(), 12.0f);
    EXPECT_EQ(LastSound(), "minigame_ice");
    EXPECT_TRUE(Rules().IsFreezeRunning());
    EXPECT_TRUE(IsShown("freeze"));

    // Nothing for a kind that does not exist.
    const std::size_t events = mBoard->mTutorialEvents.size();
    mBoard->ApplyBonus(5, 1);
    mBoard->ApplyBonus(-1, 1);
    EXPECT_EQ(mBoard->mTutorialEvents.size(), events);
}

TEST_F(RulesBoardBonus, HintsOncePerProfileInACareerOnly) {
    // Nobody in the scene: the bonuses reach nobody, and the speed bonus without a boss does
    // nothing.
    BeginBareDay();
    mBoard->ApplyBonus(kBonusSpeed, 1);
    EXPECT_NE(LastSound(), "minigame_momentready");
    for (int pass = 0; pass < 2; ++pass) {
        for (int kind = 0; kind < kBonusKindCount; ++kind) {
            mBoard->ApplyBonus(kind, 1);
        }
    }
    // The clean bonus has no script of its own, but its byte is set all the same.
    EXPECT_EQ(mBoard->mBonusScripts, (std::vector<int>{3, 0, 1, 2, 4}));
    for (std::uint8_t hint : gProfileStore.GetProfile().bonusHints) {
        EXPECT_EQ(hint, 1);
    }

    gProfileStore.GetProfile().bonusHints.fill(0);
    mBoard->mBonusScripts.clear();
    mBoard->SetLoaded(1, true);
    Begin();
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
        mBoard->ApplyBonus(kind, 1);
    }
    EXPECT_TRUE(mBoard->mBonusScripts.empty());
    for (std::uint8_t hint : gProfileStore.GetProfile().bonusHints) {
        EXPECT_EQ(hint, 0);
    }
}

using RulesBoardChain = RulesChainFixture;

TEST_F(RulesBoardChain, LinksDropItemsFromTheStartCountUntilTheChainBreaks) {
    BeginBareDay();
    OnlyCoins();
    EXPECT_EQ(mBoard->GetBonusChain().GetStartCount(), 3);
    // The boss reaches the chain through the rules hooks.
    Rules().AddBonusLink();
    Rules().AddBonusLink();
    EXPECT_TRUE(TrayKinds().empty());
    Rules().AddBonusLink();
    EXPECT_EQ(TrayKinds(), std::vector<int>{kBonusCoin});
    Rules().AddBonusLink();
    EXPECT_EQ(TrayKinds().size(), 2u);
    Rules().ResetBonusChain();
    Rules().AddBonusLink();
    EXPECT_EQ(TrayKinds().size(), 2u);

    // The rules' update moves the chain's timer on; 8 seconds break it.
    gGameStep = 4.0f;
    mBoard->UpdateRules();
    EXPECT_EQ(mBoard->GetBonusChain().GetCount(), 1);
    mBoard->UpdateRules();
    EXPECT_EQ(mBoard->GetBonusChain().GetCount(), 0);

    // A new level starts with an empty tray and a new chain.
    Rules().AddBonusLink();
    mBoard->StopLevel();
    Begin();
    EXPECT_TRUE(TrayKinds().empty());
    EXPECT_EQ(mBoard->GetBonusChain().GetCount(), 0);
    EXPECT_GE(Count(mBoard->mTutorialEvents, kTutorialEventChainBroken), 3);
}

TEST_F(RulesBoardChain, TheTutorialGatesAndScriptsTheDrop) {
    struct Case {
        const char* name;
        int blocked;
        std::vector<int> scripted;
        std::vector<int> tray;
        bool clickable;
    };
    const Case cases[] = {
        {"no script", -1, {}, {kBonusCoin}, true},
        {"bonus event blocked", kTutorialEventBonus, {kBonusIce}, {}, false},
        {"scripted ice", -1, {kBonusIce}, {kBonusIce}, false},
    };
    BeginBareDay();
    OnlyCoins();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniGame().Reset();
        BlockingTutorial tutorial(c.blocked);
        gTutorialHook = &tutorial;
        mBoard->mScriptedKinds = c.scripted;
        mBoard->SpawnBonusItem();
        gTutorialHook = nullptr;
        EXPECT_EQ(TrayKinds(), c.tray);
        if (!c.tray.empty()) {
            EXPECT_EQ(!MiniGame().GetTrayItems().front().button->mDisabled, c.clickable);
        }
    }
}

using RulesBoardHud = RulesChainFixture;

TEST_F(RulesBoardHud, StartAndStopLayTheDisplayOut) {
    BeginBareDay();
    EXPECT_TRUE(Hud().mVisible);
    EXPECT_FALSE(Hud().IsSurvivalMode());
    EXPECT_TRUE(IsShown("left_part"));
    EXPECT_TRUE(IsShown("right_part"));
    EXPECT_TRUE(IsShown("goal_text"));
    EXPECT_EQ(Hud().FindChild("minigame"), &MiniGame());
    EXPECT_EQ(MiniGame().GetParentWidget(), mBoard.get());
    mBoard->StopLevel();
    EXPECT_FALSE(Hud().mVisible);
    EXPECT_FALSE(IsShown("left_part"));
    EXPECT_FALSE(IsShown("right_part"));

    mBoard->SetLoaded(1, true);
    Begin();
    EXPECT_TRUE(Hud().IsSurvivalMode());
    EXPECT_TRUE(IsShown("left_survival_part"));
    EXPECT_TRUE(IsShown("survival_life"));
    EXPECT_FALSE(IsShown("skip_tutorial_dlg"));
}

TEST_F(RulesBoardHud, TheMenuButtonOpensThePauseMenu) {
    BeginBareDay();
    OnlyCoins();
    MiniGame().PushKind(kBonusCoin, true, false);
    // The menu button works while a splash is up, and a second click pauses no further.
    Hud().ShowGoalReached();
    Click(&Hud(), Hud().GetPart("menu_btn"));
    EXPECT_TRUE(mBoard->GetPauseMenu()->mVisible);
    EXPECT_EQ(mBoard->GetPauseCount(), 1);
    Click(&Hud(), Hud().GetPart("menu_btn"));
    EXPECT_EQ(mBoard->GetPauseCount(), 1);
    // The tray takes no click under the pause menu.
    Click(&MiniGame(), MiniGame().GetTrayItems().front().button);
    EXPECT_EQ(TrayKinds().size(), 1u);
    mBoard->KeyUp(KCBoard_Game3::kKeyEscape);
    Click(&MiniGame(), MiniGame().GetTrayItems().front().button);
    EXPECT_TRUE(TrayKinds().empty());
}

TEST_F(RulesBoardHud, AnEarnedUpgradeWaitsForTheShop) {
    ASSERT_TRUE(mBoard->LoadLevelFile(1, true));
    Begin();
    EXPECT_FALSE(ChainHost().HasPendingUpgrades());
    EXPECT_FALSE(IsUpgradeButtonShown());
    mBoard->AddMoney(mBoard->GetStageTarget());
    // The stage clock gives way to the upgrade button until the shop takes the kind.
    EXPECT_TRUE(ChainHost().HasPendingUpgrades());
    EXPECT_TRUE(IsUpgradeButtonShown());
    Click(&Hud(), Hud().GetPart("upgrade_btn"));
    SettleShop();
    EXPECT_TRUE(Shop().mVisible);
    EXPECT_FALSE(ChainHost().HasPendingUpgrades());
    EXPECT_FALSE(IsUpgradeButtonShown());
}

using RulesBoardTasks = RulesChainFixture;

TEST_F(RulesBoardTasks, ADayCountsFromItsFileAndASurvivalRunKeepsWhatItLeftOpen) {
    gProfileStore.GetProfile().bonusHints.fill(1);
    ASSERT_TRUE(mBoard->LoadLevelFile(2, false));
    // The sample's day 2 asks one coin run and one happy run.
    EXPECT_EQ(gAchTasks.GetInitialCount(kBonusCoin), 1);
    EXPECT_EQ(gAchTasks.GetInitialCount(kBonusHappy), 1);
    EXPECT_EQ(MiniGame().GetWeights()[kBonusSpeed], 0.0f);
    EXPECT_GT(MiniGame().GetTraySpeed(), 0.0f);
    Rules().ClearNoClientLost();
    Begin();
    EXPECT_TRUE(gAchTasks.IsGoalReached(KCAchTasks::kFlash));
    Rules().ClearNoClientLost();
    Rules().ClearNoWorkerBroke();
    EXPECT_FALSE(gAchTasks.IsNoClientLost());
    EXPECT_FALSE(gAchTasks.IsNoWorkerBroke());
    EXPECT_TRUE(Hud().GetSlotWidget(kBonusCoin)->mVisible);
    EXPECT_FALSE(Hud().GetSlotWidget(kBonusIce)->mVisible);

    // Three coins rest side by side, pay, and fly to the coin task.
    for (int i = 0; i < 3; ++i) {
        MiniGame().PushKind(kBonusCoin, true, false);
    }
    const int before = mBoard->GetMoney();
    ASSERT_TRUE(PlayOutTray());
    EXPECT_EQ(mBoard->GetMoney() - before, 20);
    EXPECT_EQ(gAchTasks.GetRemainingCount(kBonusCoin), 0);
    EXPECT_FALSE(gAchTasks.IsGoalReached(KCAchTasks::kMatch));
    EXPECT_FALSE(gAchTasks.IsGoalReached(KCAchTasks::kExpert));
    mBoard->AddMoney(mBoard->GetLevelParams().expertGoal);
    EXPECT_TRUE(gAchTasks.IsGoalReached(KCAchTasks::kExpert));

    // A happy run still in flight when the next load starts counts nothing.
    const std::size_t freeButtons = MiniGame().GetFreeButtons();
    for (int i = 0; i < 3; ++i) {
        MiniGame().PushKind(kBonusHappy, true, false);
    }
    for (int i = 0; i < 5000 && MiniGame().GetFlyGroups().empty(); ++i) {
        MiniGame().Update();
    }
    ASSERT_FALSE(MiniGame().GetFlyGroups().empty());
    mBoard->SetLoading(true);
    ASSERT_TRUE(PlayOutTray());
    mBoard->SetLoading(false);
    EXPECT_EQ(gAchTasks.GetRemainingCount(kBonusHappy), 1);
    EXPECT_EQ(MiniGame().GetFreeButtons(), freeButtons);

    // A survival run reads no tasks: it keeps what the day left open, starts with both flags,
    // and its happy run still flies to the hidden panel and lowers the count.
    ASSERT_TRUE(mBoard->LoadLevelFile(1, true));
    Begin();
    EXPECT_EQ(gAchTasks.GetInitialCount(kBonusHappy), 1);
    EXPECT_EQ(gAchTasks.GetRemainingCount(kBonusHappy), 1);
    EXPECT_EQ(gAchTasks.GetRemainingCount(kBonusCoin), 0);
    EXPECT_TRUE(gAchTasks.IsNoClientLost());
    EXPECT_TRUE(gAchTasks.IsNoWorkerBroke());
    for (int i = 0; i < 3; ++i) {
        MiniGame().PushKind(kBonusHappy, true, false);
    }
    bool flew = false;
    gGameStep = KCCandyWidget::kUpdateSeconds;
    for (int i = 0; i < 5000 && !MiniGame().GetTrayItems().empty(); ++i) {
        MiniGame().Update();
        flew = flew || !MiniGame().GetFlyGroups().empty();
    }
    EXPECT_TRUE(flew);
    ASSERT_TRUE(PlayOutTray());
    EXPECT_EQ(gAchTasks.GetRemainingCount(kBonusHappy), 0);
}

}  // namespace

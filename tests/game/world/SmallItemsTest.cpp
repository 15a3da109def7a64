/*
 * Checks small scene items that deal with a boss: places report their owners, a tray and a trash
 * bin take part in exchanges, and a period item cycles between absent and offering on the game
 * clock. The fixture installs a CountingTutorial as the rules hooks so tutorial events raised by
 * items are recorded, and removes it before the base teardown. Interact takes the acting item and
 * a flag. As the tray and period tests show by checking state before and after, true only asks
 * whether the exchange would be accepted, and false carries it out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/fx/GameClock.h"
#include "game/world/Boss.h"
#include "game/world/PeriodItem.h"
#include "game/world/PeriodItemParams.h"
#include "game/world/RulesHooks.h"
#include "game/world/SmallItems.h"
#include "platform/Log.h"
#include "tests/game/world/SceneFixture.h"

using SceneTest::Sequence;

namespace {

// Records every tutorial event in the order raised, so tests can compare the whole sequence.
class CountingTutorial : public RulesHooks {
public:
    void OnTutorialEvent(int event) override { mEvents.push_back(event); }
    std::vector<int> mEvents;
};

class SmallItems : public SceneTest::SceneTestBase {
protected:
    void SetUp() override {
        SceneTest::SceneTestBase::SetUp();
        InstallRulesHooks(&mRules);
    }
    void TearDown() override {
        InstallRulesHooks(nullptr);
        SceneTest::SceneTestBase::TearDown();
    }
    CountingTutorial mRules;
};

// Every object here is a plain item, so no place finds an owner; a null place also yields null.
TEST_F(SmallItems, PlacesFindTheirOwners) {
    // Tables and their workers: Workers.TablesBelongToActiveWorkersOfTheMap; real clients:
    // SeatedStanding.
    CreateScene(R"(<object class="item" name="client01"/><object class="item" name="client_sit02"/>
        <object class="item" name="client_place01"/>
        <object class="item" name="client_sit_place02"/><object class="item" name="client_place02"/>
        <object class="item" name="wash_stand"/><object class="item" name="worker01x"/>)");
    struct Case {
        const char* place;
        const char* owner;  // null: none
    };
    const Case cases[] = {
        {"client_place01", nullptr},  // plain items are not clients
        {"client_sit_place02", nullptr}, {"client_place02", nullptr},
        {"wash_stand", nullptr},         {"worker01x", nullptr},
    };
    for (const Case& c : cases) {
        // A null owner means the place must report none.
        KCItem* expected = c.owner != nullptr ? FindItem(c.owner) : nullptr;
        EXPECT_EQ(FindPlaceOwner(FindItem(c.place)), expected) << c.place;
    }
    EXPECT_EQ(FindPlaceOwner(nullptr), nullptr);
    // A place forwards the exchange to its owner, which as a plain item refuses it.
    EXPECT_FALSE(FindItem("client_place01")->Interact(FindItem("client01"), true));
}

TEST_F(SmallItems, TrayServesOnlyTheBossAndKeepsItsThing) {
    KCTray tray;
    tray.LoadFromXml(Parse(R"(<object name="tray01" thing="0400"/>)"));
    EXPECT_EQ(tray.productCode, "0400");
    KCBoss boss;
    boss.LoadFromXml(Parse(R"(<object name="boss"/>)"));
    KCItem other;
    EXPECT_FALSE(tray.Interact(&boss, true));  // not bound as the level's boss
    // The tray serves the boss only once it is bound as gBoss; other items and null are refused
    // either way.
    gBoss = &boss;
    EXPECT_FALSE(tray.Interact(&other, true));
    EXPECT_FALSE(tray.Interact(nullptr, true));
    EXPECT_TRUE(tray.Interact(&boss, true));
    // Asking leaves the tray idle. Carrying out the exchange moves it to state 1 and raises
    // tutorial event 5.
    EXPECT_EQ(tray.GetState(), 0);
    EXPECT_TRUE(tray.Interact(&boss, false));
    EXPECT_EQ(tray.GetState(), 1);
    EXPECT_EQ(mRules.mEvents, std::vector<int>{5});
    // The end of the "activation" animation returns the tray to idle.
    tray.OnAnimationFinished(nullptr, "activation");
    EXPECT_EQ(tray.GetState(), 0);
    // Unbound before the local boss goes out of scope.
    gBoss = nullptr;
}

TEST_F(SmallItems, TrashTakesFromABossWithSomethingInAHand) {
    KCTrash trash;
    trash.LoadFromXml(Parse(R"(<object name="trash_bin"/>)"));
    KCBoss boss;
    boss.LoadFromXml(Parse(R"(<object name="boss"/>)"));
    KCBoss stranger;
    stranger.LoadFromXml(Parse(R"(<object name="boss2"/>)"));
    // A product code outside the hands is not enough: with both hands empty the stranger is
    // refused.
    stranger.productCode = "0300";
    EXPECT_FALSE(trash.Interact(&boss, true));  // both hands empty
    EXPECT_FALSE(trash.Interact(&stranger, true));
    EXPECT_FALSE(trash.Interact(nullptr, true));
    // Something in either hand is enough.
    for (const Hands& hands : {Hands{"0300", ""}, Hands{"", "0300"}}) {
        boss.SetHands(hands);
        EXPECT_TRUE(trash.Interact(&boss, true));
    }
    EXPECT_TRUE(trash.Interact(&boss, false));
    EXPECT_EQ(trash.GetState(), 1);
    trash.OnAnimationFinished(nullptr, "activation");
    EXPECT_EQ(trash.GetState(), 0);
}

// A praline box with its four animations and a boss to take from it, on the game clock.
class SmallItemsPeriod : public SmallItems {
protected:
    void SetUp() override {
        SmallItems::SetUp();
        // Sequence names join the part name and the animation the period item switches between.
        WriteAnm("praline_box", {Sequence("praline_boxidle", 2, 10, kAnmLoop),
                                 Sequence("praline_boxactivation", 2, 10, kAnmOnce),
                                 Sequence("praline_boxready", 2, 10, kAnmLoop),
                                 Sequence("praline_boxdeactivation", 2, 10, kAnmOnce)});
        mBoss.LoadFromXml(Parse(R"(<object name="boss"/>)"));
        KCGameClock::Reset();
    }
    void TearDown() override {
        // The item is destroyed before its parameters are cleared.
        mItem.reset();
        ClearPeriodItemParams();
        SmallItems::TearDown();
    }
    // The parameters for material01 are loaded before the item of that name is created, then the
    // item is made active and activated.
    KCPeriodItem& Start(const std::string& timeouts) {
        LoadPeriodItemParams(Parse("<game><period_items><period_item name=\"material01\" " +
                                   timeouts + "/></period_items></game>"));
        mItem = std::make_unique<KCPeriodItem>();
        mItem->LoadFromXml(Parse(R"(<object name="material01" thing="0500">
            <part name="praline_box"/></object>)"));
        mItem->SetActive(true);
        mItem->Activate(true);
        return *mItem;
    }
    // Steps the clock and the item until the item is in the state; the game time it took.
    double RunUntil(int state, const char* animation) {
        const double start = KCGameClock::GetTime();
        for (int i = 0; i < 5000; ++i) {
            KCGameClock::Advance();
            mItem->Update();
            if (mItem->GetState() == state && mItem->GetCurrentAnimation() == animation) {
                break;
            }
        }
        return KCGameClock::GetTime() - start;
    }
    KCBoss mBoss;
    std::unique_ptr<KCPeriodItem> mItem;
};

// Activation, ready, taken, deactivation, idle and back, each absence within [min, max].
TEST_F(SmallItemsPeriod, OffersWithdrawsAndReturnsWithinItsTimeouts) {
    KCPeriodItem& item = Start(R"(timeout_min="2" timeout_max="3")");
    EXPECT_EQ(item.productCode, "0500");
    EXPECT_EQ(item.GetState(), KCPeriodItem::kAbsent);
    EXPECT_EQ(item.GetCurrentAnimation(), "idle");
    EXPECT_FALSE(item.Interact(&mBoss, true));  // not offering yet
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const double absence = RunUntil(KCPeriodItem::kOffering, "activation");
        EXPECT_GE(absence, 2.0);
        // The slack above 3.0 covers the step on which the switch is noticed.
        EXPECT_LE(absence, 3.0 + 0.011);
        RunUntil(KCPeriodItem::kOffering, "ready");
        EXPECT_EQ(item.GetCurrentAnimation(), "ready");
        mBoss.SetHands({"0100", "0200"});
        // Both hands full leaves no place for the item.
        EXPECT_FALSE(item.Interact(&mBoss, true));  // no free hand
        mBoss.SetHands({"0100", ""});
        ASSERT_TRUE(item.Interact(&mBoss, true));
        EXPECT_EQ(item.GetState(), KCPeriodItem::kOffering);  // a test changes nothing
        ASSERT_TRUE(item.Interact(&mBoss, false));
        EXPECT_EQ(item.GetState(), KCPeriodItem::kAbsent);
        EXPECT_EQ(item.GetCurrentAnimation(), "deactivation");
        RunUntil(KCPeriodItem::kAbsent, "idle");
        EXPECT_EQ(item.GetCurrentAnimation(), "idle");
    }
}

// Equal timeouts give that absence exactly, whatever the generator draws; a name without its
// record logs once and returns at the next update.
TEST_F(SmallItemsPeriod, EqualTimeoutsAreExactAndAMissingRecordIsZero) {
    // Each restart draws again, yet min equal to max always gives 1.5.
    for (int draw = 0; draw < 5; ++draw) {
        KCPeriodItem& item = Start(R"(timeout_min="1.5" timeout_max="1.5")");
        EXPECT_EQ(item.GetReturnTimeLeft(), 1.5f);
        KCGameClock::Reset();
    }
    Plat::LogCapture log;
    // Parameters without a material01 record: each activation returns after a single step, and the
    // error is logged only once across both.
    LoadPeriodItemParams(Parse("<game/>"));
    for (int activation = 0; activation < 2; ++activation) {
        mItem->Activate(true);
        EXPECT_NEAR(RunUntil(KCPeriodItem::kOffering, "activation"), gGameStep, 1e-6);
    }
    const auto lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line == "ERROR: Undefined period item name: 'material01'";
                            }),
              1);
}

// Only the level's boss by name takes from it.
TEST_F(SmallItemsPeriod, OnlyTheBossTakes) {
    // Zero timeouts make the item offer on the first step.
    KCPeriodItem& item = Start(R"(timeout_min="0" timeout_max="0")");
    RunUntil(KCPeriodItem::kOffering, "activation");
    KCBoss stranger;
    stranger.LoadFromXml(Parse(R"(<object name="boss2"/>)"));
    KCItem plain;
    // Only the boss loaded with the name "boss" is accepted; another boss, a plain item or null is
    // refused.
    EXPECT_FALSE(item.Interact(&stranger, true));
    EXPECT_FALSE(item.Interact(&plain, true));
    EXPECT_FALSE(item.Interact(nullptr, true));
    EXPECT_TRUE(item.Interact(&mBoss, true));
}

}  // namespace

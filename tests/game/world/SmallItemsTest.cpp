#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/world/Boss.h"
#include "game/world/RulesHooks.h"
#include "game/world/SmallItems.h"
#include "tests/game/world/SceneFixture.h"

namespace {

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
    gBoss = &boss;
    EXPECT_FALSE(tray.Interact(&other, true));
    EXPECT_FALSE(tray.Interact(nullptr, true));
    EXPECT_TRUE(tray.Interact(&boss, true));
    EXPECT_EQ(tray.GetState(), 0);
    EXPECT_TRUE(tray.Interact(&boss, false));
    EXPECT_EQ(tray.GetState(), 1);
    EXPECT_EQ(mRules.mEvents, std::vector<int>{5});
    tray.OnAnimationFinished(nullptr, "activation");
    EXPECT_EQ(tray.GetState(), 0);
    gBoss = nullptr;
}

TEST_F(SmallItems, TrashTakesFromABossWithSomethingInAHand) {
    KCTrash trash;
    trash.LoadFromXml(Parse(R"(<object name="trash_bin"/>)"));
    KCBoss boss;
    boss.LoadFromXml(Parse(R"(<object name="boss"/>)"));
    KCBoss stranger;
    stranger.LoadFromXml(Parse(R"(<object name="boss2"/>)"));
    stranger.productCode = "0300";
    EXPECT_FALSE(trash.Interact(&boss, true));  // both hands empty
    EXPECT_FALSE(trash.Interact(&stranger, true));
    EXPECT_FALSE(trash.Interact(nullptr, true));
    for (const Hands& hands : {Hands{"0300", ""}, Hands{"", "0300"}}) {
        boss.SetHands(hands);
        EXPECT_TRUE(trash.Interact(&boss, true));
    }
    EXPECT_TRUE(trash.Interact(&boss, false));
    EXPECT_EQ(trash.GetState(), 1);
    trash.OnAnimationFinished(nullptr, "activation");
    EXPECT_EQ(trash.GetState(), 0);
}

}  // namespace

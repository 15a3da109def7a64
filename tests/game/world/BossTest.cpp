/*
 * Tests how KCBoss trades items with the places around her, picks her body and hand animations
 * from what her hands hold, adds speed upgrades and bonuses, binds her parts, and is bound as the
 * single boss. The Boss fixture writes animation files and parameter records, then builds a fresh
 * boss with Start for each case. Exchange repeats the mover's two calls: Interact with true to
 * ask, then Interact with false to act. RecordingRules counts the links, resets and tutorial
 * events that each exchange reports. BossAtPlaces adds a worker and a visible client, so tables
 * and client places have someone behind them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/fx/AnmFile.h"
#include "game/world/ActiveClients.h"
#include "game/world/Board.h"
#include "game/world/Boss.h"
#include "game/world/ItemPart.h"
#include "game/world/PickItem.h"
#include "game/world/RulesHooks.h"
#include "game/world/Worker.h"
#include "platform/Log.h"
#include "tests/game/world/ClientFixture.h"
#include "tests/game/world/SceneFixture.h"

using SceneTest::Sequence;

namespace {

// Records what the boss tells the rules.
class RecordingRules : public RulesHooks {
public:
    // Each event value is appended, so a test can compare the whole sequence with the one it
    // expects.
    void OnTutorialEvent(int event) override { mEvents.push_back(event); }
    void AddBonusLink() override { ++mLinks; }
    void ResetBonusChain() override { ++mResets; }
    // Reports an upgrade only for object "boss" and name "speed", and only after a test sets
    // mSpeedUpgrade; GetSpeed then adds speed_add_upgrade.
    bool HasUpgrade(const std::string& object, const std::string& name) const override {
        return mSpeedUpgrade && object == "boss" && name == "speed";
    }
    std::vector<int> mEvents;
    int mLinks = 0;
    int mResets = 0;
    bool mSpeedUpgrade = false;
};

// These nine names are written once into the body file and four times into the hand file, once for
// each hand layer code.
constexpr const char* kBossAnimations[] = {
    "boss_idle_empty1", "boss_idle_empty2",      "boss_idle_full",
    "boss_idle_second", "boss_idle_full_second", "boss_move_empty",
    "boss_move_full",   "boss_move_second",      "boss_move_full_second"};

// One body part and four held_items layers, which bind as two hands of a base layer and a product
// layer each, Hand(0) to Hand(3).
constexpr const char* kFullBoss = R"(<object name="boss" start_point="A">
    <part name="boss"/><part name="held_items"/><part name="held_items"/>
    <part name="held_items"/><part name="held_items"/></object>)";

// The fixture is also the mover host, so the boss's z-order requests are counted in mDirty and
// route lookups find nothing.
class Boss : public SceneTest::SceneTestBase, public KCMoverHost {
protected:
    void SetUp() override {
        SceneTest::SceneTestBase::SetUp();
        // Installed before any boss exists so SetZOrderDirty reaches this fixture; TearDown
        // removes it only after the boss is gone.
        SetMoverHost(this);
        InstallRulesHooks(&mRules);
        gZOrder = &mZOrder;
        std::vector<KCAnmSequence> body;
        std::vector<KCAnmSequence> hands;
        for (const char* animation : kBossAnimations) {
            // A body sequence name joins the prefix "bossb" and the animation, e.g.
            // "bossbboss_idle_full".
            body.push_back(Sequence(std::string("bossb") + animation, 2, 10, 0));
            for (const char* code : {"0000", "0300", "0305", "wash"}) {
                // A hand sequence joins prefix, layer code and animation, e.g.
                // "held_itemsb0000boss_move_full"; the base layer plays the "0000" form and the
                // product layer plays its own code.
                hands.push_back(Sequence(std::string("held_itemsb") + code + animation, 2, 10, 0));
            }
        }
        WriteAnm("boss", body);
        WriteAnm("held_items", hands);
        // move_speed 100 is the speed GetSpeed returns with no upgrade and no bonus.
        LoadMoveParams(
            Parse(R"(<game><perses><pers name="boss" move_speed="100"/></perses></game>)"));
        // wash_time 2 keeps the boss busy over two 1 s updates, and the two speed additions give
        // the 130 and 180 checked below.
        LoadPersParams(Parse(R"(<game><perses><pers name="boss" wash_time="2" speed_add_upgrade="30"
            speed_add_bonus="50" idle_stop_frame="1"/></perses></game>)"));
    }
    void TearDown() override {
        // The boss is destroyed first, while the hooks and host she may call are still installed;
        // the rest undoes SetUp in reverse.
        mBoss.reset();
        mTargets.clear();
        ClearPersParams();
        FreeMoveParams();
        InstallRulesHooks(nullptr);
        SetMoverHost(nullptr);
        SceneTest::SceneTestBase::TearDown();
    }
    KCRouteSet* FindRouteSet(const std::string&) override { return nullptr; }
    void SetZOrderDirty() override { ++mDirty; }

    // Each call replaces the previous boss, so every case in a loop starts from the same freshly
    // loaded state.
    KCBoss& Start(const std::string& object = kFullBoss) {
        mBoss = std::make_unique<KCBoss>();
        mBoss->LoadFromXml(Parse(object));
        mBoss->SetActive(true);
        mBoss->Activate(true);
        return *mBoss;
    }
    // The productCode is what the place offers; mTargets owns the item, so the returned reference
    // stays valid until TearDown.
    KCItem& Target(const std::string& name, const std::string& product = "") {
        auto item = std::make_unique<KCPickItem>();
        item->LoadFromXml(Parse("<object name=\"" + name + "\"/>"));
        item->productCode = product;
        mTargets.push_back(std::move(item));
        return *mTargets.back();
    }
    // The mover's exchange, as far as the boss takes part: her test, then her perform call.
    bool Exchange(KCItem& target) {
        // A refused ask returns at once and never reaches the acting call, so a refusal cannot
        // change the hands.
        if (!mBoss->Interact(&target, true)) {
            return false;
        }
        mBoss->Interact(&target, false);
        return true;
    }
    // Hand parts are ordered base then product for each hand: 0 and 1 belong to the first hand, 2
    // and 3 to the second; an entry is null when its part is missing.
    KCItemPart* Hand(int i) { return mBoss->GetHandParts()[i]; }

    RecordingRules mRules;
    KCZOrder mZOrder;
    int mDirty = 0;
    std::unique_ptr<KCBoss> mBoss;
    std::vector<std::unique_ptr<KCItem>> mTargets;
};

// Covers every place except tables and client places. Each case sets the hands, makes one
// exchange, then checks the hands, the link and reset counts, and the tutorial events.
TEST_F(Boss, ExchangesWithDispensersStandTrashAndOtherPlaces) {
    struct Case {
        const char* target;
        const char* product;
        Hands before;
        bool agreed;
        Hands after;
        int links;
        int resets;
        const char* sound;
    };
    // Dispensers fill the first free hand; the wash stand hands out "wash" with two resets; trash
    // empties the second hand before the first. A refusal at a full-handed dispenser or wash stand
    // costs one reset, and a place that trades nothing costs none.
    const Case cases[] = {
        {"coffeemachine", "0300", {"", ""}, true, {"0300", ""}, 1, 0, "coffe_mashine"},
        {"material01", "0100", {"0300", ""}, true, {"0300", "0100"}, 1, 0, "boss_take_item"},
        {"super_material", "super", {"", "0500"}, true, {"super", "0500"}, 1, 0, ""},
        {"colamachine", "0200", {"0300", "0500"}, false, {"0300", "0500"}, 0, 1, ""},
        {"wash_stand", "wash", {"0300", ""}, true, {"0300", "wash"}, 0, 2, "take_brush"},
        {"wash_stand", "wash", {"0300", "0500"}, false, {"0300", "0500"}, 0, 1, ""},
        {"trash_bin", "", {"0300", "0500"}, true, {"0300", ""}, 0, 1, "make_trash"},
        {"trash_bin01", "", {"0300", ""}, true, {"", ""}, 0, 1, ""},
        {"trash_bin", "", {"", ""}, false, {"", ""}, 0, 0, ""},
        {"tray01", "0300", {"", ""}, false, {"", ""}, 0, 0, ""},
        {"plant", "0300", {"", ""}, false, {"", ""}, 0, 0, ""},
        {"table01", "", {"", ""}, false, {"", ""}, 0, 0, ""},
        {"client_place01", "", {"", ""}, false, {"", ""}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        KCBoss& boss = Start();
        // Counts are zeroed after Start, so only the exchange below is recorded.
        mRules = RecordingRules();
        boss.SetHands(c.before);
        EXPECT_EQ(Exchange(Target(c.target, c.product)), c.agreed);
        EXPECT_EQ(boss.GetHands().first, c.after.first);
        EXPECT_EQ(boss.GetHands().second, c.after.second);
        EXPECT_EQ(mRules.mLinks, c.links);
        EXPECT_EQ(mRules.mResets, c.resets);
        // One event 10 when the boss agreed and none otherwise.
        EXPECT_EQ(mRules.mEvents, std::vector<int>(c.agreed ? 1 : 0, 10));
    }
}

// Each agreed visit empties one hand, second before first, and the trash refuses once both hands
// are empty.
TEST_F(Boss, TrashEmptiesOneHandPerVisit) {
    KCBoss& boss = Start();
    boss.SetHands({"0300", "0500"});
    KCItem& trash = Target("trash_bin");
    ASSERT_TRUE(Exchange(trash));
    EXPECT_EQ(boss.GetHands().second, "");
    ASSERT_TRUE(Exchange(trash));
    EXPECT_EQ(boss.GetHands().first, "");
    EXPECT_FALSE(Exchange(trash));
}

// The body animation depends on the mode and on which hands hold a code. A hand's base and product
// layers show only while it holds something; the first hand plays the "full" form and the second
// the "second" form.
TEST_F(Boss, AnimationFollowsTheHands) {
    struct Case {
        Hands hands;
        int mode;
        const char* animation;
        const char* firstHand;
        const char* secondHand;
    };
    const Case cases[] = {
        {{"", "0300"}, 0, "boss_idle_second", "", "boss_idle_second"},
        {{"0300", ""}, 0, "boss_idle_full", "boss_idle_full", ""},
        {{"0503", "0300"}, 0, "boss_idle_full_second", "boss_idle_full", "boss_idle_second"},
        {{"", ""}, 1, "boss_move_empty", "", ""},
        {{"", "0300"}, 1, "boss_move_second", "", "boss_move_second"},
        {{"0300", ""}, 1, "boss_move_full", "boss_move_full", ""},
        {{"0300", "0503"}, 1, "boss_move_full_second", "boss_move_full", "boss_move_second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation);
        KCBoss& boss = Start();
        boss.SetHands(c.hands);
        boss.SetAnimMode(c.mode);
        boss.UpdateAnimation();
        EXPECT_EQ(boss.GetAnimMode(), c.mode);
        EXPECT_EQ(boss.GetCurrentAnimation(), c.animation);
        // Laid out as arrays so the loop below can index hand 0 and hand 1.
        const std::string expected[] = {c.firstHand, c.secondHand};
        const ProductCode codes[] = {c.hands.first, c.hands.second};
        for (int hand = 0; hand < 2; ++hand) {
            KCItemPart* base = Hand(2 * hand);
            KCItemPart* product = Hand(2 * hand + 1);
            EXPECT_EQ(base->IsVisible(), !codes[hand].empty()) << hand;
            EXPECT_EQ(product->IsVisible(), !codes[hand].empty()) << hand;
            if (!codes[hand].empty()) {
                EXPECT_EQ(base->GetCurrentAnimation(), "0000" + expected[hand]);
                // Combined products show in ascending form.
                const std::string shown = codes[hand] == "0503" ? "0305" : codes[hand];
                EXPECT_EQ(product->GetCurrentAnimation(), shown + expected[hand]);
            }
        }
    }
}

// A new boss with empty hands is in mode 0 and plays one of the two empty idle animations; the
// idle list holds five entries, as many as the idle names above.
TEST_F(Boss, EmptyHandsIdleInOneOfTwoAnimationsAndTheBrushHidesItsBase) {
    KCBoss& boss = Start();
    EXPECT_EQ(boss.GetAnimMode(), 0);
    EXPECT_TRUE(boss.GetCurrentAnimation() == "boss_idle_empty1" ||
                boss.GetCurrentAnimation() == "boss_idle_empty2");
    EXPECT_EQ(boss.GetIdleAnimations().size(), 5u);
    boss.SetHands({"wash", ""});
    boss.SetAnimMode(0);
    boss.UpdateAnimation();
    // The brush code "wash" hides the base layer and shows only the product layer.
    EXPECT_FALSE(Hand(0)->IsVisible());
    EXPECT_TRUE(Hand(1)->IsVisible());
    // The product layer plays the code followed by the first hand's idle animation: "wash" plus
    // "boss_idle_full".
    EXPECT_EQ(Hand(1)->GetCurrentAnimation(), "washboss_idle_full");
}

// The speed is 100, plus 30 while the upgrade is reported, plus 50 while a bonus runs: 100, 130,
// 180.
TEST_F(Boss, SpeedAddsUpgradeAndBonus) {
    KCBoss& boss = Start();
    EXPECT_EQ(boss.GetSpeed(), 100.0f);
    mRules.mSpeedUpgrade = true;
    EXPECT_EQ(boss.GetSpeed(), 130.0f);
    boss.StartSpeedBonus(8.0f);
    EXPECT_EQ(boss.GetSpeed(), 180.0f);
    boss.StartSpeedBonus(5.0f);  // a shorter bonus keeps what is left
    // The new 5 s is shorter than the 8 s left, so 8 s remain.
    EXPECT_EQ(boss.GetSpeedBonusLeft(), 8.0f);
    // One update of 4 s leaves 8 - 4 = 4 s, so the bonus is still active.
    gGameStep = 4.0f;
    boss.Update();
    EXPECT_TRUE(boss.IsSpeedBonusActive());
    boss.StartSpeedBonus(5.0f);  // now longer than the 4 seconds left
    // 5 s is more than the 4 s left, so the bonus restarts at 5 s.
    EXPECT_EQ(boss.GetSpeedBonusLeft(), 5.0f);
    // A 5 s step uses all of it; the bonus ends and the speed falls back to 130 because the
    // upgrade stays on.
    gGameStep = 5.0f;
    boss.Update();
    EXPECT_FALSE(boss.IsSpeedBonusActive());
    EXPECT_EQ(boss.GetSpeed(), 130.0f);
}

// Parts bind in list order: [1] is the body; the held_items at [0], [2] and [3] become Hand(0) to
// Hand(2); the layer at [5] replaces the one at [4] as Hand(3).
TEST_F(Boss, PartsAreBoundInListOrderAndAFifthHandLayerReplacesTheLast) {
    KCBoss& boss = Start(R"(<object name="boss"><part name="held_items"/><part name="boss"/>
        <part name="held_items"/><part name="held_items"/><part name="held_items"/>
        <part name="held_items"/></object>)");
    const auto& parts = boss.GetParts();
    EXPECT_EQ(boss.GetBossPart(), parts[1].get());
    EXPECT_EQ(Hand(0), parts[0].get());
    EXPECT_EQ(Hand(1), parts[2].get());
    EXPECT_EQ(Hand(2), parts[3].get());
    EXPECT_EQ(Hand(3), parts[5].get());
    // Zeroed after Start, so the check counts only this update, which requests a z-order refresh
    // once.
    mDirty = 0;
    boss.UpdateAnimation();  // empty hands show no layer
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Hand(i)->IsVisible());
    }
    EXPECT_EQ(mDirty, 1);
}

TEST_F(Boss, MissingPartsAndRecordAreSurvived) {
    // Cleared before Start, so loading finds no record for "boss" and logs the error checked
    // below.
    ClearPersParams();
    Plat::LogCapture log;
    // No "boss" part and only one hand layer: nothing to draw after, nothing is dereferenced.
    KCBoss& boss = Start(R"(<object name="boss"><part name="held_items"/></object>)");
    EXPECT_TRUE(log.Contains("ERROR: Undefined pers name: 'boss'"));
    EXPECT_EQ(boss.GetBossPart(), nullptr);
    // Only one hand layer exists, so Hand(1) is null while Hand(0) still shows the first hand's
    // code.
    EXPECT_EQ(Hand(1), nullptr);
    boss.SetHands({"0300", "0500"});
    mDirty = 0;
    boss.UpdateAnimation();
    // With no body part the update makes no z-order request, where a full boss makes one.
    EXPECT_EQ(mDirty, 0);
    EXPECT_TRUE(Hand(0)->IsVisible());
    mRules.mSpeedUpgrade = true;
    boss.StartSpeedBonus(1.0f);
    EXPECT_EQ(boss.GetSpeed(), 100.0f);  // zero additions
    // Without the record the wash time is 0 as well.
    EXPECT_EQ(boss.GetPersParams().wash_time, 0.0f);
}

// BindBoss accepts only a KCBoss. A plain item is refused with a log naming 'boss', and once a
// boss is bound, a later plain item leaves her in place.
TEST_F(Boss, SingletonBindsOnlyABoss) {
    Plat::LogCapture log;
    KCItem other;
    BindBoss(&other);
    EXPECT_EQ(gBoss, nullptr);
    EXPECT_TRUE(log.Contains("'boss'"));
    KCBoss& boss = Start();
    BindBoss(&boss);
    EXPECT_EQ(gBoss, &boss);
    BindBoss(&other);
    EXPECT_EQ(gBoss, &boss);
    mBoss.reset();
    EXPECT_EQ(gBoss, nullptr);  // a deleted boss is forgotten
}

}  // namespace

namespace {

// A client as the boss sees it at its place: it wants its productCode.
using TestClient = ClientTest::FixtureClient;

// The worker types are named after their products, so a worker's skin decides what it makes.
class BossAtPlaces : public Boss {
protected:
    void SetUp() override {
        Boss::SetUp();
        // Worker types named after the product they make.
        LoadWorkerParams(Parse(R"(<game><workers><worker name="0300" product="0300"/>
            <worker name="0500" product="0500"/><worker name="0100" product="0100"/>
            </workers></game>)"));
        mWorker.LoadFromXml(Parse(R"(<object name="worker01"/>)"));
        // Every test starts with an idle, empty-handed, active worker that makes "0300".
        SetWorker(0, "", "0300", true);
        // FindPlace takes the name after its sixth character, so "client01" maps to
        // "client_place01", the place the tests visit.
        mClient.LoadFromXml(Parse(R"(<object name="client01"/>)"));
        mClient.SetVisible(true);
    }
    void TearDown() override {
        // Items registered by name during the test are dropped, so the next test starts with an
        // empty map.
        gItemMap.clear();
        mWorker.Unload();
        ClearWorkerParams();
        Boss::TearDown();
    }
    // The worker at table01: its state (from idle), what it holds and makes, and whether it is
    // in play.
    void SetWorker(int state, const char* holds, const char* makes, bool active) {
        // The skin names one of the worker types loaded above, and that type decides the product
        // the worker makes.
        mWorker.LoadState(Parse(std::string("<object skin=\"") + makes + "\"/>"));
        mWorker.Activate(true);
        mWorker.SetState(state);
        mWorker.productCode = holds;
        mWorker.SetActive(active);
    }
    KCWorker mWorker;
    TestClient mClient;
};

TEST_F(BossAtPlaces, TablesGiveProductsTakeStartsAndBrushes) {
    struct Case {
        const char* label;
        Hands before;
        int workerState;
        const char* workerHolds;
        const char* workerMakes;
        bool active;
        bool agreed;
        Hands after;
        const char* workerAfter;
        int links;
        int resets;
        bool busy;
    };
    // The brush is always taken at a cost of one reset, and it leaves the boss busy only at a
    // broken worker. A held product fills an empty first hand or joins the first hand's product
    // ("0300" with "0500" gives "0503"), and with no room it stays with the worker. An
    // empty-handed boss leaves "0000" with a worker holding something other than its own product,
    // and an inactive worker refuses.
    const Case cases[] = {
        {"brush at a broken worker",
         {"0300", "wash"},
         1,
         "",
         "0300",
         true,
         true,
         {"0300", ""},
         "",
         0,
         1,
         true},
        {"brush at a working one",
         {"wash", ""},
         0,
         "",
         "0300",
         true,
         true,
         {"", ""},
         "",
         0,
         1,
         false},
        {"takes the product",
         {"", ""},
         0,
         "0300",
         "0300",
         true,
         true,
         {"0300", ""},
         "",
         1,
         0,
         false},
        {"joins into the first",
         {"0300", "0700"},
         0,
         "0500",
         "0500",
         true,
         true,
         {"0503", "0700"},
         "",
         1,
         0,
         false},
        {"no hand for it",
         {"0503", "0705"},
         0,
         "0100",
         "0100",
         true,
         true,
         {"0503", "0705"},
         "0100",
         0,
         1,
         false},
        {"leaves a start", {"", ""}, 0, "0500", "0300", true, true, {"", ""}, "0000", 1, 0, false},
        {"inactive worker",
         {"", ""},
         0,
         "0300",
         "0300",
         false,
         false,
         {"", ""},
         "0300",
         0,
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        KCBoss& boss = Start();
        mRules = RecordingRules();
        boss.SetHands(c.before);
        SetWorker(c.workerState, c.workerHolds, c.workerMakes, c.active);
        EXPECT_EQ(Exchange(Target("table01")), c.agreed);
        EXPECT_EQ(boss.GetHands().first, c.after.first);
        EXPECT_EQ(boss.GetHands().second, c.after.second);
        EXPECT_EQ(mWorker.productCode, c.workerAfter);
        EXPECT_EQ(mRules.mLinks, c.links);
        EXPECT_EQ(mRules.mResets, c.resets);
        // Busy only in the broken-worker case, where washing has begun.
        EXPECT_EQ(boss.IsBusy(), c.busy);
    }
}

// Washing a broken worker records kWorkerBroken as the wash state and keeps the boss busy for
// wash_time 2 s: still busy after one 1 s update, free after the second.
TEST_F(BossAtPlaces, WashingKeepsTheBossBusyForTheWashTime) {
    KCBoss& boss = Start();
    boss.SetHands({"0300", "wash"});
    SetWorker(KCBoss::kWorkerBroken, "", "0300", true);
    ASSERT_TRUE(Exchange(Target("table01")));
    EXPECT_EQ(boss.GetWashState(), KCBoss::kWorkerBroken);
    gGameStep = 1.0f;
    boss.Update();
    EXPECT_TRUE(boss.IsBusy());
    boss.Update();
    EXPECT_FALSE(boss.IsBusy());
}

// A guest in play as the product rules see it: waiting or not, with one wish.
class WaitingGuest : public KIActiveClient {
public:
    // Either hand may match, so hands ("0503", "") satisfy the wish "0503".
    bool WantsProduct(const ProductCode& first, const ProductCode& second) const override {
        return first == mWish || second == mWish;
    }
    bool IsWaiting() const override { return mWaiting; }
    ProductCode mWish;
    bool mWaiting = true;
};

// A cake from the worker and a coffee from the machine, taken in either order, join in one hand
// when a waiting guest wants them together, and the boss can serve them at the guest's place;
// also when the brush, used from the first hand, left it free beside the first product (the
// second product from the worker or from another machine). Nobody wanting the join, the second
// product takes the free hand; with no free hand the machine gives nothing.
TEST_F(BossAtPlaces, AWorkersAndAMachinesProductsJoinForAWaitingGuestInEitherOrder) {
    // A place the boss visits and what it offers (the worker at table01 makes "0500").
    struct Visit {
        const char* place;
        const char* product;
    };
    // table01 offers nothing itself; its product comes from the worker, who makes "0500".
    const Visit cake{"table01", ""};
    const Visit coffee{"coffeemachine", "0300"};
    const Visit pralines{"material01", "0500"};
    const Visit brush{"wash_stand", "wash"};
    const Visit brushUsed{"table01", ""};
    struct Case {
        const char* label;
        bool waiting;
        std::vector<Visit> visits;
        Hands after;
        bool serves;
    };
    // While the guest waits, the two products join into "0503" in either order. On the brush path
    // the join lands in the second hand, because using the brush emptied the first.
    const Case cases[] = {
        {"cake then coffee", true, {cake, coffee}, {"0503", ""}, true},
        {"coffee then cake", true, {coffee, cake}, {"0503", ""}, true},
        {"nobody waits for it", false, {cake, coffee}, {"0500", "0300"}, false},
        {"brush, coffee, brush used, then cake",
         true,
         {brush, coffee, brushUsed, cake},
         {"", "0503"},
         true},
        {"brush, pralines, brush used, then coffee",
         true,
         {brush, pralines, brushUsed, coffee},
         {"", "0503"},
         true},
        {"brush path and nobody waits for it",
         false,
         {brush, pralines, brushUsed, coffee},
         {"0300", "0500"},
         false},
    };
    WaitingGuest guest;
    guest.mWish = "0503";
    // The guest is in play only during this loop; the check after it runs with no guest.
    const ActiveClientSet::Entry entry = ActiveClients().Join(&guest);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        KCBoss& boss = Start();
        guest.mWaiting = c.waiting;
        // client01 wants the guest's wish, so client_place01 agrees to serve once a hand holds
        // "0503".
        mClient.productCode = guest.mWish;
        // Each case gives the worker a fresh "0500" to hand over.
        SetWorker(0, "0500", "0500", true);
        for (const Visit& visit : c.visits) {
            EXPECT_TRUE(Exchange(Target(visit.place, visit.product))) << visit.place;
        }
        EXPECT_EQ(boss.GetHands().first, c.after.first);
        EXPECT_EQ(boss.GetHands().second, c.after.second);
        EXPECT_EQ(Exchange(Target("client_place01")), c.serves);
    }
    ActiveClients().Leave(entry);

    // With both hands full and no guest to join for, the machine refuses and records one reset.
    KCBoss& boss = Start();
    mRules = RecordingRules();
    boss.SetHands({"0100", "0500"});
    EXPECT_FALSE(Exchange(Target("coffeemachine", "0300")));
    EXPECT_EQ(boss.GetHands().first, "0100");
    EXPECT_EQ(boss.GetHands().second, "0500");
    EXPECT_EQ(mRules.mResets, 1);
}

TEST_F(BossAtPlaces, ClientPlacesAgreeOnAWishOrAnOrderToTake) {
    KCBoss& boss = Start();
    KCItem& place = Target("client_place01");
    mClient.productCode = "";  // not ordered yet
    // A client with no productCode yet gives an order to take; agreeing links the bonus chain
    // once.
    EXPECT_TRUE(Exchange(place));
    EXPECT_EQ(mRules.mLinks, 1);

    mClient.productCode = "0503";
    boss.SetHands({"0300", "0503"});
    // A hand holding the wish starts serving and adds a second link.
    EXPECT_TRUE(Exchange(place));
    EXPECT_TRUE(boss.IsServingWish());
    EXPECT_EQ(mRules.mLinks, 2);

    // Nothing wanted any more: the serving streak ends with a link, and the test fails.
    boss.SetHands({"0300", ""});
    // The first refusal after serving ends the streak with a third link; the next refusal below
    // adds none.
    EXPECT_FALSE(Exchange(place));
    EXPECT_FALSE(boss.IsServingWish());
    EXPECT_EQ(mRules.mLinks, 3);
    EXPECT_FALSE(Exchange(place));
    EXPECT_EQ(mRules.mLinks, 3);

    mClient.SetVisible(false);
    // An invisible client makes the place refuse with one reset.
    EXPECT_FALSE(Exchange(place));
    EXPECT_EQ(mRules.mResets, 1);
    EXPECT_FALSE(Exchange(Target("client_place02")));  // nobody's place
}

}  // namespace

namespace {

// Items are created by class. The plain item named "boss" is listed but refused with a log, while
// the boss-class item at index 1 becomes gBoss. Tray and trash classes give KCTray and KCTrash,
// and deleting all items unbinds gBoss.
TEST_F(Boss, SceneCreatesAndBindsTheBossByClassAndName) {
    Plat::LogCapture log;
    CreateItemsFromXml(Parse(R"(<root><objects><object class="item" name="boss"/>
        <object class="boss" name="boss"/><object class="tray" name="tray01" thing="0200"/>
        <object class="trash_bin" name="trash_bin"/></objects></root>)"),
                       ItemFactory, ItemSingletons);
    ASSERT_EQ(gItemList.size(), 4u);
    EXPECT_TRUE(log.Contains("'boss'"));  // the plain item of that name is refused
    EXPECT_EQ(gBoss, gItemList[1].get());
    EXPECT_NE(dynamic_cast<KCTray*>(FindItem("tray01")), nullptr);
    EXPECT_NE(dynamic_cast<KCTrash*>(FindItem("trash_bin")), nullptr);
    DeleteAllItems();
    EXPECT_EQ(gBoss, nullptr);
}

}  // namespace

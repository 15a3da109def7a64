/*
 * Exercises the worker item through a scene built from XML: its states and what each change plays,
 * sounds and reports, its tidiness and breakdowns, cleaning, upgrades, the boss's exchange at its
 * table, hovering, status answers and the records kept while workers are loaded. The Workers
 * fixture is also the rules hook and the tutorial hook, so a test steers upgrades, the freeze and
 * blocked tutorial events just by filling member fields. Sound is opt-in: WithSounds must come
 * before Start, and a fake sound layer records library calls that TakeSounds turns into sound
 * names. Loops end each case with ResetSceneGlobals so the next Start builds a fresh scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundSystem.h"
#include "engine/core/Engine.h"
#include "engine/fx/GameClock.h"
#include "game/world/Board.h"
#include "game/world/Boss.h"
#include "game/world/ItemPart.h"
#include "game/world/RulesHooks.h"
#include "game/world/Worker.h"
#include "platform/Log.h"
#include "tests/engine/audio/FakeSoundLayer.h"
#include "tests/game/world/SceneFixture.h"

using SceneTest::Sequence;

namespace {

// The engine only for its sound manager; the process and the desktop stay out of it.
class SoundOnlyEngine : public KCEngine {
public:
    SoundOnlyEngine() : KCEngine(nullptr) {}

protected:
    // Fixed answers replace the platform calls: exiting does nothing, the full screen reports 1024
    // by 768 and the screen saver state is a default-built value.
    void ExitProcess(int) override {}
    Plat::Size FullScreenSize() override { return {1024, 768}; }
    Plat::ScreenSaverInfo ScreenSaverState() override { return {}; }
};

// The sound table loaded by WithSounds; TakeSounds looks up exactly these four names, and
// work_cook is the only looping one.
constexpr const char* kSounds = R"(<root><sounds>
    <sound name="worker_broke" path="sfx\broke.wav"/>
    <sound name="worker_finish" path="sfx\finish.wav"/>
    <sound name="worker_clean" path="sfx\clean.wav"/>
    <sound name="work_cook" path="sfx\cook.wav" loop="true"/>
</sounds></root>)";

// Three worker types: a cook, one without work time and one whose speed factor is missing.
constexpr const char* kWorkers = R"(<game><workers tidiness_r_level="30" tidiness_y_level="50"
    tidiness_g_level="70">
  <worker name="cook" work_time="2" tidiness_up="10" tidiness_down="10" idle_stop_frame="1"
      direct_character_break_frame="2" upgrade_tidiness_down="0.5" upgrade_work_speed="0.5"
      snd_worker_begin="work_cook" product="0300" product_type="coffee"/>
  <worker name="instant" work_time="0" product="0500"/>
  <worker name="nospeed" work_time="3" product="0700"/>
</workers></game>)";

// Animation names of the worker part. SetUp joins part name, skin and each name into one sequence
// name, so "worker_up", "cook" and "idle_green" give "worker_upcookidle_green", while the tests
// compare GetCurrentAnimation with the bare name.
constexpr const char* kAnimations[] = {
    "idle_green",      "idle_red",           "idle_broken_workplace", "ready_green_begin",
    "ready_green_end", "ready_green_action", "switch_work",           "switch_idle",
    "cooking_idle",    "cooking_process_01", "cooking_process_02",    "cooking_process_03",
    "direct_character"};

// A table with its dirt and cleaning parts, the worker at it, and a second worker that sits out.
constexpr const char* kScene = R"(<root><objects>
  <object class="pickable" name="table01" rgn="0 0 10 0 10 10 0 10">
    <part name="soiling_table01"/><part name="soiling_floor02"/><part name="cleaning_small"/>
  </object>
  <object class="worker" name="worker01"><part name="worker_up"/>
    <part name="worker_upgrade_1"/><part name="worker_upgrade_2"/></object>
  <object class="pickable" name="table02" rgn="0 0 10 0 10 10 0 10"/>
  <object class="worker" name="worker02"><part name="worker_up"/></object>
  <object class="pickable" name="table03" rgn="0 0 10 0 10 10 0 10"/>
  <object class="item" name="worker04"/><object class="pickable" name="table04"/>
  <object class="boss" name="boss"/>
</objects></root>)";

// The fixture is at once the scene base, the rules hooks and the tutorial hook; SetUp installs it
// as both hooks and TearDown removes it.
class Workers : public SceneTest::SceneTestBase, public RulesHooks, public KCTutorialHook {
protected:
    // The hooks go in before anything loads. Then one animation file for the worker part holds 3
    // skins times 13 names, 39 sequences; one holds the cleaning part's sequence; the worker
    // records are loaded and the game clock is reset.
    void SetUp() override {
        SceneTest::SceneTestBase::SetUp();
        InstallRulesHooks(this);
        gTutorialHook = this;
        std::vector<KCAnmSequence> worker;
        for (const char* skin : {"cook", "instant", "nospeed"}) {
            for (const char* animation : kAnimations) {
                worker.push_back(Sequence(std::string("worker_up") + skin + animation, 4, 10, 0));
            }
        }
        WriteAnm("worker_up", worker);
        WriteAnm("cleaning_small", {Sequence("cleaning_smallactivation", 4, 10, 0)});
        LoadWorkerParams(Parse(kWorkers));
        KCGameClock::Reset();
    }
    // Undoes SetUp and WithSounds: the scene goes first, then the engine, and only after that the
    // sound flag, the records and the hooks.
    void TearDown() override {
        ResetSceneGlobals();  // the work sounds go before the engine's sounds
        mEngine.reset();
        gSoundReady = false;
        ClearWorkerParams();
        InstallRulesHooks(nullptr);
        gTutorialHook = nullptr;
        SceneTest::SceneTestBase::TearDown();
    }

    // RulesHooks.
    void OnTutorialEvent(int event) override { mEvents.push_back(event); }
    // Upgrades are looked up as "object:name" strings; the tests key them by skin, as in
    // "cook:speed".
    bool HasUpgrade(const std::string& object, const std::string& name) const override {
        return mUpgrades.contains(object + ":" + name);
    }
    bool IsFreezeRunning() const override { return mFreeze; }
    // Counted so a test can check that a breakdown reports exactly once.
    void ClearNoWorkerBroke() override { ++mBreakdowns; }
    // KCTutorialHook.
    bool IsEventAllowed(int eventKey) override { return !mBlocked.contains(eventKey); }

    // Sounds through a recording library; call before Start.
    void WithSounds() {
        // The ready flag and the engine's sound table must exist before Start so the loaded worker
        // finds its work sound; without this call the worker reports none.
        gSoundReady = true;
        mEngine = std::make_unique<SoundOnlyEngine>();
        mEngine->GetSoundManager()->LoadSounds(Parse(kSounds));
    }
    // What the sound library was asked since the last look: sound names played and the work
    // channel's "pause" and "resume".
    std::vector<std::string> TakeSounds() {
        std::vector<std::string> sounds;
        for (const std::string& call : mLayer.TakeCalls()) {
            // A ChannelPause whose last argument is 1 reads as "pause" and any other as "resume".
            if (call.starts_with("ChannelPause(")) {
                sounds.push_back(call.ends_with(", 1)") ? "pause" : "resume");
                continue;
            }
            for (const char* name :
                 {"worker_broke", "worker_finish", "worker_clean", "work_cook"}) {
                const int sample = mEngine->GetSoundManager()->FindSound(name)->GetSample();
                // A play call is named by matching its first argument against each sound's sample
                // number; the comma after the number keeps sample 4 from matching a call on sample
                // 42. Other recorded calls are dropped, and mEngine must be set.
                if (call.starts_with("SamplePlay(" + std::to_string(sample) + ",")) {
                    sounds.push_back(name);
                }
            }
        }
        return sounds;
    }

    // The scene with worker01 of the skin, activated.
    KCWorker& Start(const std::string& skin = "cook") {
        // Builds the scene, then gives each object its level state: worker02 is stopped, worker01
        // gets the skin asked for. Only after that are the items activated.
        CreateItemsFromXml(Parse(kScene), ItemFactory, ItemSingletons);
        LoadItemStates(Parse(R"(<level><objects><object name="table01"/><object name="table02"/>
            <object name="table03"/><object name="table04"/><object name="worker04"/>
            <object name="boss"/><object name="worker02" skin="cook" stop="true"/>
            <object name="worker01" skin=")" +
                             skin + R"("/></objects></level>)"));
        ActivateItems();
        KCWorker& worker = *FindWorker("worker01");
        // Events and sound calls from loading are dropped so a test sees only what follows.
        mEvents.clear();
        if (mEngine != nullptr) {
            mLayer.TakeCalls();
        }
        return worker;
    }
    // Brings a fresh worker from idle into the state.
    static void Enter(KCWorker& worker, int state) {
        // Broken is only reached from working here, so a fresh idle worker passes through kWorking
        // first.
        if (state == KCWorker::kBroken) {
            worker.SetState(KCWorker::kWorking);
        }
        worker.SetState(state);
    }
    // One board update: the clock, then the worker.
    static void Step(KCWorker& worker, int updates = 1) {
        // The clock advances before the update so each update sees new time. The expectations take
        // one step as 0.01 seconds: 31 steps take 0.31 off the cook's work time of 2.
        for (int i = 0; i < updates; ++i) {
            KCGameClock::Advance();
            worker.Update();
        }
    }
    // The first part of that name on table01, the cook's table.
    KCItemPart* TablePart(const char* name) { return FindItem("table01")->FindPart(name, 0); }

    // Declared before mInstalled, so it is built before the scoped layer that takes it and
    // destroyed after it.
    TestSupport::FakeSoundLayer mLayer;
    KCScopedSoundLayer mInstalled{mLayer};
    // Null until WithSounds; Start and TakeSounds depend on it.
    std::unique_ptr<SoundOnlyEngine> mEngine;
    std::vector<int> mEvents;
    std::set<std::string> mUpgrades;
    std::set<int> mBlocked;
    bool mFreeze = false;
    int mBreakdowns = 0;
};

using Strings = std::vector<std::string>;

TEST_F(Workers, StateChangesPlayTheirAnimationsSoundsAndEvents) {
    WithSounds();
    struct Case {
        int from;
        int to;
        const char* animation;  // null: the animation before stays
        Strings sounds;
        std::vector<int> events;
        const char* product;
    };
    // Rows are raw state numbers; a null animation means the change must leave the current one
    // alone. The product column also shows whether a change keeps, sets or clears productCode.
    const Case cases[] = {
        {0, 0, "idle_green", {}, {}, ""},
        {3, 0, "idle_green", {}, {}, ""},
        {2, 0, "ready_green_end", {}, {}, "0300"},
        {1, 0, nullptr, {}, {}, ""},
        {3, 1, "switch_idle", {"worker_broke", "pause"}, {}, ""},
        {1, 1, "idle_broken_workplace", {}, {}, ""},
        {0, 1, nullptr, {}, {}, ""},
        {2, 1, nullptr, {}, {}, "0300"},
        {0, 2, nullptr, {"worker_finish"}, {}, "0300"},
        {2, 2, "ready_green_action", {}, {}, "0300"},
        {3, 2, "switch_idle", {"worker_finish"}, {8}, "0300"},
        {1, 2, nullptr, {}, {}, ""},
        {0, 3, "switch_work", {"work_cook"}, {7}, ""},
        {1, 3, "switch_work", {"resume"}, {}, ""},
        {2, 3, "ready_green_end", {}, {}, "0300"},
    };
    // Every row gets its own scene, so no transition sees what an earlier row left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        KCWorker& worker = Start();
        Enter(worker, c.from);
        // A product is preset only when starting from ready, so any other row ending with "0300"
        // must have set it itself.
        worker.productCode = c.from == KCWorker::kReady ? "0300" : "";
        const std::string before = worker.GetCurrentAnimation();
        // What Enter caused is dropped so only the change to c.to is checked.
        mEvents.clear();
        TakeSounds();
        worker.SetState(c.to);
        EXPECT_EQ(worker.GetState(), c.to);
        EXPECT_EQ(worker.GetCurrentAnimation(), c.animation != nullptr ? c.animation : before);
        EXPECT_EQ(TakeSounds(), c.sounds);
        EXPECT_EQ(mEvents, c.events);
        EXPECT_EQ(worker.productCode, c.product);
        ResetSceneGlobals();
    }
}

TEST_F(Workers, WorkingOnPicksACookingAnimationAndStartingSetsTheWorkTime) {
    KCWorker& worker = Start();
    worker.SetState(KCWorker::kWorking);
    // Starting from idle loads the cook's whole work_time; progress starts at 1 and falls toward 0
    // as time runs.
    EXPECT_FLOAT_EQ(worker.GetWorkTimeLeft(), 2.0f);
    EXPECT_FLOAT_EQ(worker.GetWorkProgress(), 1.0f);
    const std::set<std::string> cooking = {"cooking_idle", "cooking_process_01",
                                           "cooking_process_02", "cooking_process_03"};
    std::set<std::string> seen;
    // Re-entering work while working picks one of the four cooking animations each time; 40 tries
    // must show all of them.
    for (int i = 0; i < 40; ++i) {
        worker.SetState(KCWorker::kWorking);
        seen.insert(worker.GetCurrentAnimation());
    }
    EXPECT_EQ(seen, cooking);
    // From ready, the end of "ready_green_end" switches to work.
    Step(worker, 201);
    ASSERT_EQ(worker.GetState(), KCWorker::kReady);
    worker.SetState(KCWorker::kWorking);
    EXPECT_FLOAT_EQ(worker.GetWorkTimeLeft(), 2.0f);
    worker.SetState(KCWorker::kWorking);
    EXPECT_EQ(worker.GetCurrentAnimation(), "switch_work");
    // The end of a chained animation of the "worker_up" part plays the next one.
    worker.OnAnimationFinished(worker.FindPart("worker_up", 0), "switch_work");
    EXPECT_TRUE(cooking.contains(worker.GetCurrentAnimation()));
    // Only the ends of the "worker_up" part count.
    worker.SetState(KCWorker::kIdle);
    worker.SetState(KCWorker::kReady);
    // The same name finishing on an upgrade part changes nothing.
    worker.OnAnimationFinished(worker.FindPart("worker_upgrade_1", 0), "switch_idle");
    EXPECT_EQ(worker.GetCurrentAnimation(), "idle_green");
    worker.OnAnimationFinished(worker.FindPart("worker_up", 0), "switch_idle");
    EXPECT_EQ(worker.GetCurrentAnimation(), "ready_green_action");
}

TEST_F(Workers, BreaksInTheUpdateItsTidinessRunsOutAndKeepsItsWorkTime) {
    WithSounds();
    KCWorker& worker = Start();
    // From full 100 down to 3.
    worker.ChangeTidiness(-97.0f);
    ASSERT_EQ(worker.GetTidiness(), 3.0f);
    worker.SetState(KCWorker::kWorking);
    // tidiness_down of 10 per second costs 0.1 a step, so 30 steps leave only a float remainder of
    // the 3 points.
    Step(worker, 30);
    // Thirty float steps of 0.1 leave a little above 0.
    EXPECT_GT(worker.GetTidiness(), 0.0f);
    EXPECT_EQ(worker.GetState(), KCWorker::kWorking);
    EXPECT_EQ(mBreakdowns, 0);
    // The 31st step empties it: the worker breaks and reports once.
    Step(worker);
    EXPECT_EQ(worker.GetState(), KCWorker::kBroken);
    EXPECT_EQ(mBreakdowns, 1);
    const float left = worker.GetWorkTimeLeft();
    // 31 steps of 0.01 were worked before the break.
    EXPECT_NEAR(left, 2.0f - 0.31f, 1e-4);
    // A broken worker keeps its time however long it stands.
    Step(worker, 500);
    EXPECT_NEAR(worker.GetWorkTimeLeft(), left, 1e-4);
    mBlocked = {KCTutorialHook::kEventAll};  // the clock holds the timer by itself then
    Step(worker, 100);
    EXPECT_NEAR(worker.GetWorkTimeLeft(), left, 1e-4);
    mBlocked.clear();
    EXPECT_EQ(worker.GetTidiness(), 0.0f);  // no gain while broken

    // The brush: clean and back at work, the channel resumed, the rest of the work runs on.
    TakeSounds();
    KCBoss& boss = *gBoss;
    // The wash in the first hand is what cleans.
    boss.SetHands({"wash", ""});
    KCItem& table = *FindItem("table01");
    // Interact with true asks whether the exchange can happen, with false performs it; performing
    // returns false here.
    ASSERT_TRUE(table.Interact(&boss, true));
    EXPECT_FALSE(table.Interact(&boss, false));
    EXPECT_EQ(worker.GetState(), KCWorker::kWorking);
    EXPECT_EQ(worker.GetTidiness(), 100.0f);
    // The work channel resumes before the cleaning sound plays.
    EXPECT_EQ(TakeSounds(), (Strings{"resume", "worker_clean"}));
    Step(worker, 100);
    // 100 steps are one second of work.
    EXPECT_NEAR(worker.GetWorkTimeLeft(), left - 1.0f, 1e-3);
}

TEST_F(Workers, CleaningAWorkerThatIsNotBrokenKeepsItsState) {
    for (int state : {KCWorker::kIdle, KCWorker::kReady, KCWorker::kWorking}) {
        SCOPED_TRACE(state);
        KCWorker& worker = Start();
        Enter(worker, state);
        worker.ChangeTidiness(-60.0f);
        KCBoss& boss = *gBoss;
        // A product in the first hand does not stop the wash in the second from cleaning.
        boss.SetHands({"0500", "wash"});
        KCItem& table = *FindItem("table01");
        ASSERT_TRUE(table.Interact(&boss, true));
        table.Interact(&boss, false);
        EXPECT_EQ(worker.GetState(), state);
        EXPECT_EQ(worker.GetTidiness(), 100.0f);
        KCItemPart* cleaning = TablePart("cleaning_small");
        EXPECT_TRUE(cleaning->IsVisible());
        // The cleaning part's only sequence, "cleaning_smallactivation", seen without its part
        // prefix.
        EXPECT_EQ(cleaning->GetCurrentAnimation(), "activation");
        ResetSceneGlobals();
    }
}

// A hint that holds the game blocks every event; the boss may still reach a table she was sent to
// before it came up and start the worker there. The job gets its whole work time and keeps it
// until the hold ends: pushed back once per update by the clock, never twice.
TEST_F(Workers, AJobStartedWhileTheGameIsHeldKeepsItsWholeTime) {
    KCWorker& worker = Start();
    // Events 2, 3 and 4 blocked as well as the whole game.
    mBlocked = {KCTutorialHook::kEventAll, 2, 3, 4};
    KCItem& table = *FindItem("table01");
    ASSERT_TRUE(table.Interact(gBoss, true));
    table.Interact(gBoss, false);
    ASSERT_EQ(worker.GetState(), KCWorker::kWorking);
    Step(worker, 300);
    EXPECT_EQ(worker.GetState(), KCWorker::kWorking);
    // 300 held steps took nothing off the work time or the tidiness.
    EXPECT_NEAR(worker.GetWorkTimeLeft(), 2.0f, 1e-4);
    EXPECT_EQ(worker.GetTidiness(), 100.0f);
    mBlocked.clear();
    Step(worker, 150);
    // 150 steps after the hold take 1.5 off the whole 2.
    EXPECT_NEAR(worker.GetWorkTimeLeft(), 0.5f, 1e-3);
    EXPECT_LT(worker.GetTidiness(), 100.0f);
}

TEST_F(Workers, TheFreezeAndTheTutorialHoldTheTidinessWhileWorkGoesOn) {
    KCWorker& worker = Start();
    worker.SetState(KCWorker::kWorking);
    mFreeze = true;
    EXPECT_TRUE(worker.IsFrozen());
    // The freeze holds the tidiness only; 150 steps take 1.5 off the 2 seconds of work.
    Step(worker, 150);
    EXPECT_EQ(worker.GetTidiness(), 100.0f);
    EXPECT_NEAR(worker.GetWorkTimeLeft(), 0.5f, 1e-3);
    mFreeze = false;

    // Tutorial event 3 blocked: no loss either. Event 4 blocked: the work waits.
    mBlocked = {3};
    // Work still runs here, so the time left is read just before event 4 is blocked.
    Step(worker, 10);
    EXPECT_EQ(worker.GetTidiness(), 100.0f);
    mBlocked = {4};
    const float left = worker.GetWorkTimeLeft();
    Step(worker, 10);
    EXPECT_NEAR(worker.GetWorkTimeLeft(), left, 1e-4);
    // With the work held, tidiness still falls.
    EXPECT_LT(worker.GetTidiness(), 100.0f);
    mBlocked.clear();
    Step(worker, 100);
    // The rest of the work finishes within these 100 steps and the cook's product is set.
    EXPECT_EQ(worker.GetState(), KCWorker::kReady);
    EXPECT_EQ(worker.productCode, "0300");

    // Idle and ready regain tidiness; event 2 blocked holds it.
    const float held = worker.ChangeTidiness(-10.0f);
    mBlocked = {2};
    Step(worker, 10);
    EXPECT_EQ(worker.GetTidiness(), held);
    mBlocked.clear();
    // 200 steps regain up to 20 at tidiness_up 10 per second, and the tidiness stops at 100.
    Step(worker, 200);
    EXPECT_EQ(worker.GetTidiness(), 100.0f);
}

TEST_F(Workers, RegainingPastAColourLevelOrToFullRefreshesTheAnimation) {
    struct Case {
        float tidiness;  // before one update of +0.1 (levels 30, 50 and 70)
        bool refreshed;
    };
    // With +0.1 per step: 40 to 40.1 passes no level; 29.95, 49.95 and 69.95 cross 30, 50 and 70;
    // starting exactly on 50 counts as crossing it while 50.05 does not; 99.95 reaches full; 100
    // cannot rise.
    const Case cases[] = {{40.0f, false},  {29.95f, true}, {49.95f, true}, {50.0f, true},
                          {50.05f, false}, {69.95f, true}, {99.95f, true}, {100.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tidiness);
        KCWorker& worker = Start();
        worker.SetState(KCWorker::kReady);  // keeps "idle_green"
        worker.ChangeTidiness(c.tidiness - 100.0f);
        Step(worker);
        EXPECT_EQ(worker.GetCurrentAnimation(), c.refreshed ? "ready_green_action" : "idle_green");
        ResetSceneGlobals();
    }
}

TEST_F(Workers, UpgradesChangeWorkTimeTidinessLossAndParts) {
    mUpgrades = {"cook:speed", "cook:tidiness"};
    KCWorker& worker = Start();
    EXPECT_TRUE(worker.HasSpeedUpgrade());
    EXPECT_TRUE(worker.HasTidinessUpgrade());
    EXPECT_TRUE(worker.FindPart("worker_upgrade_1", 0)->IsVisible());
    EXPECT_TRUE(worker.FindPart("worker_upgrade_2", 0)->IsVisible());
    // upgrade_work_speed 0.5 halves the cook's 2 seconds.
    EXPECT_FLOAT_EQ(worker.GetWorkTime(), 1.0f);
    worker.SetState(KCWorker::kWorking);
    Step(worker, 50);
    EXPECT_NEAR(worker.GetTidiness(), 100.0f - 50 * 0.05f, 1e-3);  // half of tidiness_down
    // 50 steps are half of the 1-second work.
    EXPECT_NEAR(worker.GetWorkProgress(), 0.5f, 1e-3);
    // 101 steps, 1.01 seconds in all, pass the halved time.
    Step(worker, 51);
    EXPECT_EQ(worker.GetState(), KCWorker::kReady);

    mUpgrades = {"cook:tidiness"};
    // The upgrades are read again whatever the argument: without speed the first upgrade part
    // hides and the work time is back to 2, while the skin stays.
    worker.ApplyUpgradeSkin("ignored");
    EXPECT_FALSE(worker.FindPart("worker_upgrade_1", 0)->IsVisible());
    EXPECT_TRUE(worker.FindPart("worker_upgrade_2", 0)->IsVisible());
    EXPECT_EQ(worker.GetSkin(), "cook");
    EXPECT_FLOAT_EQ(worker.GetWorkTime(), 2.0f);
}

TEST_F(Workers, AWorkTimeThatIsNotPositiveIsDoneAtTheNextUpdate) {
    WithSounds();
    struct Case {
        const char* skin;
        const char* upgrade;
    };
    // Both skins come to a work time of 0: instant from its record, nospeed because its record
    // lacks upgrade_work_speed while the speed upgrade is on.
    for (const Case& c : {Case{"instant", ""}, Case{"nospeed", "nospeed:speed"}}) {
        SCOPED_TRACE(c.skin);
        mUpgrades = {c.upgrade};
        KCWorker& worker = Start(c.skin);
        EXPECT_EQ(worker.GetWorkSound(), nullptr);  // the type names no sound
        worker.SetState(KCWorker::kWorking);
        EXPECT_EQ(worker.GetWorkTime(), 0.0f);
        EXPECT_EQ(worker.GetWorkProgress(), 0.0f);
        Step(worker);
        EXPECT_EQ(worker.GetState(), KCWorker::kReady);
        // Progress reads 0 while working on no time and -1 once ready.
        EXPECT_EQ(worker.GetWorkProgress(), -1.0f);
        ResetSceneGlobals();
    }
}

TEST_F(Workers, DirtFollowsTheTidiness) {
    KCWorker& worker = Start();
    struct Case {
        float delta;
        std::uint32_t alpha;
    };
    // Deltas add up: 100 gives alpha 1, 50 gives 128, 0 gives 255, -1 stays at 0 and still 255,
    // and +250 stops at 100 and gives 1 again. The colour bits stay white.
    for (const Case& c :
         {Case{0.0f, 1}, Case{-50.0f, 128}, Case{-50.0f, 255}, Case{-1.0f, 255}, Case{250.0f, 1}}) {
        worker.ChangeTidiness(c.delta);
        SCOPED_TRACE(worker.GetTidiness());
        for (const char* part : {"soiling_table01", "soiling_floor02"}) {
            EXPECT_EQ(TablePart(part)->GetTint(), (c.alpha << 24) | 0xFFFFFFu) << part;
        }
    }
    // The cleaning part gets no tint at all.
    EXPECT_EQ(TablePart("cleaning_small")->GetTint(), 0u);
}

TEST_F(Workers, TheBossExchangesAtTheTable) {
    KCWorker& worker = Start();
    KCBoss& boss = *gBoss;
    KCItem& table = *FindItem("table01");
    KCItem other;
    // An item that is not the boss is refused, and so is a null partner.
    EXPECT_FALSE(table.Interact(&other, true));
    EXPECT_FALSE(worker.Interact(nullptr, true));

    // Idle: the boss starts the work.
    ASSERT_TRUE(table.Interact(&boss, true));
    EXPECT_FALSE(table.Interact(&boss, false));
    EXPECT_EQ(worker.GetState(), KCWorker::kWorking);
    EXPECT_FALSE(table.Interact(&boss, true));  // working
    Step(worker, 201);
    ASSERT_EQ(worker.GetState(), KCWorker::kReady);

    // Ready with both hands full of what does not join: the product stays.
    boss.SetHands({"0503", "0705"});
    // Neither hand joins the product, so the table refuses.
    EXPECT_FALSE(table.Interact(&boss, true));
    // The && skips the table's ask whenever the boss refuses; either way the pair fails.
    EXPECT_FALSE(boss.Interact(&table, true) && table.Interact(&boss, true));
    EXPECT_EQ(worker.GetState(), KCWorker::kReady);
    EXPECT_EQ(worker.productCode, "0300");
    EXPECT_EQ(boss.GetHands().first, "0503");

    // With a hand that takes it, the mover's exchange: target then boss, test then perform.
    boss.SetHands({"0500", ""});
    // Both sides are asked before either performs, the table first each time.
    ASSERT_TRUE(table.Interact(&boss, true) && boss.Interact(&table, true));
    table.Interact(&boss, false);
    boss.Interact(&table, false);
    EXPECT_EQ(worker.GetState(), KCWorker::kIdle);
    EXPECT_EQ(worker.GetCurrentAnimation(), "ready_green_end");
    EXPECT_EQ(worker.productCode, "");
    EXPECT_EQ(boss.GetHands().first, "0500");
    // The product went into the empty second hand; the first keeps what it held.
    EXPECT_EQ(boss.GetHands().second, "0300");
    EXPECT_TRUE(worker.HasNoJoinableProduct());
    worker.productCode = "0100";
    EXPECT_FALSE(worker.HasNoJoinableProduct());
}

TEST_F(Workers, HoverOnTheTableHoldsTheIdleWorker) {
    KCWorker& worker = Start();
    auto& table = *FindPickItem("table01");
    KCItemPart* up = worker.FindPart("worker_up", 0);

    // Hovered: the held greeting; left before it ended: the hold is kept, then the end idles.
    table.SetHighlight({}, true);
    EXPECT_TRUE(worker.IsHighlighted());
    EXPECT_EQ(worker.GetCurrentAnimation(), "direct_character");
    // No hold is taken while the greeting still plays.
    EXPECT_FALSE(worker.IsHoverHold());
    table.SetHighlight({}, false);
    EXPECT_FALSE(worker.IsHighlighted());
    EXPECT_TRUE(worker.IsHoverHold());
    worker.OnAnimationFinished(up, "direct_character");
    EXPECT_EQ(worker.GetCurrentAnimation(), "idle_green");

    // The greeting ends while hovered: the hold is taken; leaving resumes the parts.
    table.SetHighlight({}, true);
    worker.OnAnimationFinished(up, "direct_character");
    EXPECT_TRUE(worker.IsHoverHold());
    EXPECT_EQ(worker.GetCurrentAnimation(), "direct_character");
    table.SetHighlight({}, false);
    // Leaving after the hold was taken does not replace the greeting.
    EXPECT_EQ(worker.GetCurrentAnimation(), "direct_character");

    // Hovering a ready worker shows its product off.
    Enter(worker, KCWorker::kReady);
    table.SetHighlight({}, true);
    EXPECT_EQ(worker.GetCurrentAnimation(), "ready_green_action");
}

TEST_F(Workers, StatusAnswersFollowTheState) {
    KCWorker& worker = Start();
    struct Case {
        int state;
        bool present;
        bool busy;
        const char* text;  // null: none
        const char* style;
    };
    // Idle is not present and leaves the style untouched, yet GetBubbleStyle still answers true;
    // ready shows product_type as its text.
    const Case cases[] = {
        {KCWorker::kIdle, false, false, nullptr, "unchanged"},
        {KCWorker::kBroken, true, true, "broken", "broken"},
        {KCWorker::kReady, true, false, "coffee", "worker"},
        {KCWorker::kWorking, true, true, "working", "worker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Enter(worker, c.state);
        const KIStatSrc& source = worker;
        EXPECT_EQ(source.IsPresent(), c.present);
        EXPECT_EQ(source.IsBusy(), c.busy);
        EXPECT_FALSE(source.IsFlagged());
        std::string text;
        EXPECT_EQ(source.GetBubbleText(text), c.text != nullptr);
        EXPECT_EQ(text, c.text != nullptr ? c.text : "");
        std::string style = "unchanged";
        EXPECT_TRUE(source.GetBubbleStyle(style));
        EXPECT_EQ(style, c.style);
        std::string product;
        EXPECT_TRUE(source.GetProductCode(product));
        // The record's product comes back in every state, idle included, though productCode itself
        // may be empty.
        EXPECT_EQ(product, "0300");
        float gauge = -1.0f;
        EXPECT_TRUE(source.GetGauge(gauge));
        EXPECT_EQ(gauge, worker.GetTidiness());
        // Back to idle so Enter starts the next case from there.
        worker.SetState(KCWorker::kIdle);
    }
    float gauge = -1.0f;
    // worker02 was stopped at load and gives no gauge.
    EXPECT_FALSE(static_cast<const KIStatSrc&>(*FindWorker("worker02")).GetGauge(gauge));
}

TEST_F(Workers, TablesBelongToActiveWorkersOfTheMap) {
    Start();
    struct Case {
        const char* place;
        const char* owner;  // null: none
    };
    const Case cases[] = {
        {"table01", "worker01"},
        {"table02", nullptr},  // the worker sits out
        {"table03", nullptr},  // no worker
        {"table04", nullptr},  // an item of the name, but no worker
    };
    for (const Case& c : cases) {
        // A table with no owner must give null, not some other item.
        KCItem* expected = c.owner != nullptr ? FindItem(c.owner) : nullptr;
        EXPECT_EQ(FindPlaceOwner(FindItem(c.place)), expected) << c.place;
    }
}

TEST_F(Workers, TheMapAndTheRecordsForgetUnloadedWorkers) {
    KCWorker& worker = Start();
    EXPECT_EQ(FindWorkerParams("cook")->worker, FindWorker("worker02"));  // the last one loaded
    EXPECT_EQ(worker.GetTable(), FindItem("table01"));
    EXPECT_NE(worker.GetCleaningPart(), nullptr);
    EXPECT_EQ(worker.GetWorkSound(), nullptr);  // no sound manager
    ResetSceneGlobals();
    EXPECT_EQ(FindWorker("worker01"), nullptr);
    // Unloading also clears the record's link to its last worker.
    EXPECT_EQ(FindWorkerParams("cook")->worker, nullptr);
}

TEST_F(Workers, ASkinWithoutRecordWorksWithZerosAndIsLoggedOnce) {
    Plat::LogCapture log;
    KCWorker& worker = Start("unknown");
    const Strings lines = log.Lines();
    // A skin missing from the records is logged once, not once per use.
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), "ERROR: Undefined worker skin name: 'unknown'"), 1);
    EXPECT_EQ(worker.GetWorkProduct(), "");
    worker.SetState(KCWorker::kWorking);
    // With a zero work time one update is enough to be ready.
    Step(worker);
    EXPECT_EQ(worker.GetState(), KCWorker::kReady);
}

TEST_F(Workers, TheCleaningBonusReachesEveryActiveWorker) {
    KCWorker& worker = Start();
    KCWorker& resting = *FindWorker("worker02");
    Enter(worker, KCWorker::kBroken);
    worker.ChangeTidiness(-100.0f);
    // A first argument of 2 leaves this worker untouched, 1 adds the 30; the bonus also mends the
    // broken worker, sends it back to work and shows the cleaning part.
    ApplyTidinessToWorkers(2, 30.0f);
    EXPECT_EQ(worker.GetTidiness(), 0.0f);
    ApplyTidinessToWorkers(1, 30.0f);
    EXPECT_EQ(worker.GetTidiness(), 30.0f);
    EXPECT_EQ(worker.GetState(), KCWorker::kWorking);
    EXPECT_TRUE(TablePart("cleaning_small")->IsVisible());
    EXPECT_EQ(resting.GetTidiness(), 0.0f);  // never activated, and not touched
}

}  // namespace

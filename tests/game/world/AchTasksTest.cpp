// The day's achievement counters and the bonus chain: reading `achparams` with its warnings,
// collecting runs, the award answers, and the chain's links and breaks on game time.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/app/Log.h"
#include "game/world/BonusChain.h"
#include "tests/game/world/ChainFixture.h"

namespace {

using AchTasksLoad = ChainTest::ChainFixture;
using AchTasksGoal = ChainTest::ChainFixture;
using BonusChainLinks = ChainTest::ChainFixture;

// Records the tutorial events the chain raises.
class TutorialEvents : public RulesHooks {
public:
    // Events are appended in the order raised, so the tests compare whole vectors and a second
    // raise of the same event would show as a duplicate entry.
    void OnTutorialEvent(int event) override { events.push_back(event); }
    std::vector<int> events;
};

// Counts are indexed by kind in the order coin, happy, clean, speed, ice: in the second case speed
// is missing, so index 3 reads 0 while ice lands at index 4 as 3.
TEST_F(AchTasksLoad, WarnsForMissingElementAndAttributesAndReadsNegativeAsZero) {
    struct Case {
        const char* level;
        std::vector<const char*> warnings;
        std::array<int, 5> counts;
    };
    const Case cases[] = {
        {"<level/>", {"WARNING: no 'achparams'  in level."}, {0, 0, 0, 0, 0}},
        {R"(<level><achparams coin="2" happy="1" clean="0" ice="3"/></level>)",
         {"WARNING: no attribute 'speed' in 'achparams'."},
         {2, 1, 0, 0, 3}},
        {R"(<level><achparams coin="-2" happy="1" clean="0" speed="0" ice="0"/></level>)",
         {},
         {0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Each case starts from five of every kind, so a missing attribute reading 0 (speed in the
        // second case) shows that loading replaces the old count rather than keeping it.
        SetTasks(R"(coin="5" happy="5" clean="5" speed="5" ice="5")");
        Zest::LogCapture log;
        gAchTasks.LoadAchParams(Parse(c.level));
        std::vector<std::string> lines = log.Lines();
        // The log must hold exactly one line per expected warning; a line need only contain the
        // warning text, so any prefix the log adds still matches.
        ASSERT_EQ(lines.size(), c.warnings.size()) << c.level;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NE(lines[i].find(c.warnings[i]), std::string::npos) << lines[i];
        }
        for (int kind = 0; kind < kBonusKindCount; ++kind) {
            EXPECT_EQ(gAchTasks.GetInitialCount(kind), c.counts[kind]) << c.level << kind;
            EXPECT_EQ(gAchTasks.GetRemainingCount(kind), c.counts[kind]) << c.level << kind;
        }
    }
    // With every count zero there are no tasks left, and the match goal counts as reached.
    gAchTasks.LoadAchParams(Parse("<level/>"));
    EXPECT_TRUE(gAchTasks.IsGoalReached(KCAchTasks::kMatch));
}

// Coin needs two runs: the first leaves one remaining, the second reaches 0 and plays the sound.
// The third coin run, the happy run with a zero count, and the kinds -1 and 5 must change nothing
// and play no further sound.
TEST_F(AchTasksLoad, TwoCoinRunsCompleteTheTaskWithOneSound) {
    SetTasks(R"(coin="2" happy="0" clean="0" speed="0" ice="0")");
    gAchTasks.CompleteTask(kBonusCoin);
    EXPECT_FALSE(gAchTasks.AllTasksDone());
    gAchTasks.CompleteTask(kBonusCoin);
    gAchTasks.CompleteTask(kBonusCoin);
    gAchTasks.CompleteTask(kBonusHappy);
    gAchTasks.CompleteTask(-1);
    gAchTasks.CompleteTask(5);
    EXPECT_EQ(gAchTasks.GetRemainingCount(kBonusCoin), 0);
    EXPECT_EQ(std::count(mSounds.mPlayed.begin(), mSounds.mPlayed.end(), "task_complete"), 1);
    EXPECT_TRUE(gAchTasks.IsGoalReached(KCAchTasks::kMatch));
}

// From the table: goal 0 fails on a lost client, goal 1 on a broken worker, goal 2 below 200 money
// (200 reaches it, 199 does not), and goal 3 on an open task. Goal 4 fails whenever any of these
// does, and goal 5 is never reached.
TEST_F(AchTasksGoal, AwardsFollowTheFlagsTasksAndMoneyAtTheTimeOfAsking) {
    struct Case {
        const char* name;
        bool clientLost;
        bool workerBroke;
        int money;
        bool tasksOpen;
        std::array<bool, 5> reached;
    };
    const Case cases[] = {
        {"all", false, false, 200, false, {true, true, true, true, true}},
        {"client lost", true, false, 250, false, {false, true, true, true, false}},
        {"worker broke", false, true, 250, false, {true, false, true, true, false}},
        {"below expert", false, false, 199, false, {true, true, false, true, false}},
        {"task open", false, false, 300, true, {true, true, true, false, false}},
    };
    for (const Case& c : cases) {
        // Reset restores the flags cleared by the previous case; without it, "worker broke" would
        // still carry the lost client.
        gAchTasks.Reset();
        SetTasks(c.tasksOpen ? R"(coin="1" happy="0" clean="0" speed="0" ice="0")"
                             : R"(coin="0" happy="0" clean="0" speed="0" ice="0")");
        if (c.clientLost) {
            gAchTasks.ClearNoClientLost();
        }
        if (c.workerBroke) {
            gAchTasks.ClearNoWorkerBroke();
        }
        mBoard.money = c.money;
        for (int type = 0; type < 5; ++type) {
            EXPECT_EQ(gAchTasks.IsGoalReached(type), c.reached[type]) << c.name << type;
        }
        EXPECT_FALSE(gAchTasks.IsGoalReached(5));
    }
    // The money asked after the day: the final money counts.
    mBoard.money = 150;
    // The loop ends on the "task open" case. Money is read when the goal is asked, so dropping it
    // to 150 fails the goal and raising it to 400 passes it.
    EXPECT_FALSE(gAchTasks.IsGoalReached(KCAchTasks::kExpert));
    mBoard.money = 400;
    EXPECT_TRUE(gAchTasks.IsGoalReached(KCAchTasks::kExpert));
}

TEST_F(AchTasksGoal, RulesHooksReachTheCountersAndTheChain) {
    KCBonusChain chain;
    // With start_count 1 the very first link already drops an item, so spawned is 1 after one
    // link.
    chain.Load(Parse(R"(<root><bonus_config rush_timeout="8" start_count="1"/></root>)"));
    TutorialEvents next;
    InstallChainRulesHooks(&chain, &next);
    EXPECT_EQ(KCBonusChain::GetBonusChain(), &chain);
    Rules().AddBonusLink();
    EXPECT_EQ(chain.GetCount(), 1);
    EXPECT_EQ(mBoard.spawned, 1);
    Rules().ResetBonusChain();
    EXPECT_EQ(chain.GetCount(), 0);
    EXPECT_EQ(next.events, std::vector<int>{kTutorialEventChainBroken});
    Rules().ClearNoClientLost();
    Rules().ClearNoWorkerBroke();
    EXPECT_FALSE(gAchTasks.IsNoClientLost());
    EXPECT_FALSE(gAchTasks.IsNoWorkerBroke());
    // The chain lives on the stack, so the hooks must be uninstalled before it is destroyed;
    // otherwise the global would keep pointing at it.
    InstallChainRulesHooks(nullptr, nullptr);
    EXPECT_EQ(KCBonusChain::GetBonusChain(), nullptr);
}

TEST_F(BonusChainLinks, FromTheStartCountEveryLinkDropsAnItem) {
    KCBonusChain chain;
    chain.Load(Parse(R"(<root><bonus_config rush_timeout="8" start_count="3"/></root>)"));
    // With start_count 3, links 1 and 2 drop nothing and every later link drops one item, giving
    // 0, 0, 1, 2, 3. After Reset the first link again drops nothing, so spawned stays at 3.
    const int expected[] = {0, 0, 1, 2, 3};
    for (int spawned : expected) {
        chain.AddLink();
        EXPECT_EQ(mBoard.spawned, spawned);
    }
    chain.Reset();
    chain.AddLink();
    EXPECT_EQ(mBoard.spawned, 3);
}

TEST_F(BonusChainLinks, BreaksAtExactlyTheRushTimeoutOfGameTimeOnly) {
    KCBonusChain chain;
    chain.Load(Parse(R"(<root><bonus_config rush_timeout="0.5" start_count="3"/></root>)"));
    TutorialEvents events;
    InstallRulesHooks(&events);
    chain.AddLink();
    chain.AddLink();
    // Two steps of 0.25 bring the timer exactly to the 0.5 timeout. The thousand zero-step updates
    // in between add nothing, and the chain breaks at the second step, once, dropping its two
    // links to 0.
    gGameStep = 0.25f;
    chain.Update();
    EXPECT_EQ(chain.GetCount(), 2);
    // A paused board has no game step.
    gGameStep = 0.0f;
    for (int i = 0; i < 1000; ++i) {
        chain.Update();
    }
    EXPECT_EQ(chain.GetCount(), 2);
    EXPECT_TRUE(events.events.empty());
    gGameStep = 0.25f;
    chain.Update();
    EXPECT_EQ(chain.GetCount(), 0);
    EXPECT_EQ(events.events, std::vector<int>{kTutorialEventChainBroken});
    InstallRulesHooks(nullptr);
}

TEST_F(BonusChainLinks, AbsentSettingsKeepTheOldValues) {
    KCBonusChain chain;
    chain.Load(Parse(R"(<root><bonus_config rush_timeout="8" start_count="3"/></root>)"));
    // A load that names only start_count updates that setting and leaves the rush timeout at 8.
    chain.Load(Parse(R"(<root><bonus_config start_count="4"/></root>)"));
    EXPECT_EQ(chain.GetRushTimeout(), 8.0f);
    EXPECT_EQ(chain.GetStartCount(), 4);
    Zest::LogCapture log;
    // A root with no bonus_config logs one line and keeps both settings as they were.
    chain.Load(Parse("<root/>"));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(chain.GetRushTimeout(), 8.0f);
    EXPECT_EQ(chain.GetStartCount(), 4);
}

}  // namespace

// Day 3 of the sample played by the simulator's script of timed clicks, through the click queue
// and through the mouse: the boss reaches each clicked place in turn and her hands hold what the
// script means them to hold at its checkpoints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/fx/EffectFile.h"
#include "framework/files/DataPath.h"
#include "game/world/Boss.h"
#include "game/world/SceneGlobals.h"
#include "platform/Log.h"
#include "tests/game/world/SampleGameFixture.h"
#include "tests/support/TestPaths.h"
#include "tools/level-sim/SimBoard.h"
#include "tools/level-sim/SimPlayer.h"

namespace {

std::string ReadScript() {
    const std::string path = TestSupport::TestDataDir() + "/../../tools/level-sim/scripts/day3.txt";
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LevelScript : public SceneTest::SampleGameTest,
                    public testing::WithParamInterface<SimClickMode> {
protected:
    void SetUp() override {
        SceneTest::SampleGameTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        mBoard->LoadGameConfig();
        mBoard->GetPlan().SetSeedSource([] { return 7u; });
    }
    void TearDown() override {
        if (mBoard != nullptr) {
            mBoard->Shutdown();
        }
        SceneTest::SampleGameTest::TearDown();
    }
};

TEST_P(LevelScript, Day3ReachesEachPlaceAndFillsTheHands) {
    Plat::LogCapture log;
    std::vector<ScriptClick> clicks;
    std::string error;
    ASSERT_TRUE(ParseScript(ReadScript(), clicks, error)) << error;
    std::unique_ptr<SimPlayer> player = MakeScriptPlayer(clicks, GetParam());
    ASSERT_TRUE(mBoard->LoadLevelFile(3, false));
    mBoard->SetVisible(true);
    mBoard->BeginLevel();
    ASSERT_NE(gBoss, nullptr);
    // The workers' part of the script (a cake, a tea and a croissant made and joined) only
    // plays out where the tables have workers to answer the boss.
    const bool workers = dynamic_cast<KCIWorkerPlace*>(FindItem("worker01")) != nullptr;

    struct Checkpoint {
        double time;
        Hands hands;
    };
    // Without workers the table visits change nothing, and the brush is what the trash bin
    // takes first.
    std::vector<Checkpoint> checkpoints = {
        {2.0, {"wash", ""}}, {13.6, {"", ""}}, {16.6, {"0500", ""}}, {24.0, {"0400", ""}}};
    if (workers) {
        checkpoints = {{2.0, {"wash", ""}},
                       {11.6, {"0302", "0100"}},  // tea and croissant joined, the cake beside
                       {13.6, {"0302", ""}},      // the cake thrown away
                       {16.6, {"0302", "0500"}},
                       {24.0, {"0302", "0400"}}};
    }
    std::vector<std::string> points;
    std::size_t next = 0;
    // The day ends once its plan has placed its last guest (at 70 s): this board seats nobody.
    while (!mBoard->IsFinished() && mBoard->GetGameTime() < 80.0) {
        player->BeforeUpdate(*mBoard, mBoard->GetGameTime());
        mBoard->UpdateGame();
        if (points.empty() || points.back() != gBoss->GetCurrentPoint()) {
            points.push_back(gBoss->GetCurrentPoint());
        }
        if (next < checkpoints.size() && mBoard->GetGameTime() >= checkpoints[next].time) {
            const Hands hands = gBoss->GetHands();
            EXPECT_EQ(hands.first, checkpoints[next].hands.first) << checkpoints[next].time;
            EXPECT_EQ(hands.second, checkpoints[next].hands.second) << checkpoints[next].time;
            ++next;
        }
    }
    EXPECT_TRUE(mBoard->IsFinished());
    EXPECT_EQ(next, checkpoints.size());
    const std::vector<std::string> expected = {
        "start",   "wash_stand", "table01",   "table02",    "table03",   "table02",
        "table01", "table03",    "trash_bin", "material01", "trash_bin", "coffeemachine"};
    EXPECT_EQ(points, expected);
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(ClickModes, LevelScript,
                         testing::Values(SimClickMode::Queue, SimClickMode::Mouse),
                         [](const testing::TestParamInfo<SimClickMode>& info) {
                             return info.param == SimClickMode::Queue ? "Queue" : "Mouse";
                         });

// Scripts are read line by line; the first line that is not "TIME ITEM" is named.
TEST(LevelScriptParse, ReadsTimedClicksAndNamesTheBadLine) {
    std::vector<ScriptClick> clicks;
    std::string error;
    ASSERT_TRUE(ParseScript("# comment\n\n1.5 wash_stand  # brush\r\n0 table01\n", clicks, error));
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].time, 1.5);
    EXPECT_EQ(clicks[0].item, "wash_stand");
    EXPECT_EQ(clicks[1].item, "table01");
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"1 a\nwash_stand\n", "line 2: no time"},
        {"1\n", "line 1: not \"TIME ITEM\""},
        {"1 a b\n", "line 1: not \"TIME ITEM\""},
        {"-1 a\n", "line 1: the time is not a game time"},
    };
    for (const Case& c : cases) {
        clicks = {{9.0, "kept"}};
        EXPECT_FALSE(ParseScript(c.text, clicks, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(clicks.size(), 1u) << "changed on failure: " << c.text;
    }
}

}  // namespace

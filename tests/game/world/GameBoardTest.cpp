/*
 * Tests the game board's level lifecycle, input, pausing and money rules through RecordingBoard.
 * RecordingBoard overrides the rule hooks to append a word to mCalls, so tests check which hooks
 * the base calls and in what order. The GameBoard fixture makes a fresh board per test, which
 * becomes gBoard, and StartWithItems gives a running level with two overlapping pick items.
 * LevelLoad adds a data folder with one scene, one career level and one survival level. It drives
 * both the synchronous LoadLevelFile and the threaded StartLoadThread, IsLoadDone and
 * OnLoadFinished path, whose hand-over runs on the test's own thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/world/Board.h"
#include "game/world/PickItem.h"
#include "platform/Log.h"
#include "tests/framework/widgets/RecordingWidget.h"
#include "tests/game/world/SceneFixture.h"

namespace {

// A board that records the calls the base makes into the rules.
class RecordingBoard : public KCBoard_Game {
public:
    // Returns a flag the test sets, so each test decides when the level counts as over.
    bool IsLevelOver() override { return mLevelOver; }
    void OnLevelOver() override { mCalls.push_back("over"); }
    void StartLevel() override { mCalls.push_back("start"); }
    void OnLevelFinished() override { mCalls.push_back("finished"); }
    void OnLevelStopped() override {
        mCalls.push_back("stopped");
        // The thread is recorded so that a test can check the stop ran on the main thread rather
        // than on the loader.
        mStoppedOn = std::this_thread::get_id();
    }
    void OnItemClicked(KCPickItem* item) override { mCalls.push_back("click " + item->Name()); }
    void UpdateRules() override { mCalls.push_back("rules"); }
    void CheckGoals() override { mCalls.push_back("goals"); }
    void OnSurvivalStage() override { mCalls.push_back("stage"); }
    // Reports success without making any client.
    bool SpawnClient(const std::shared_ptr<KCClientEvent>&) override { return true; }
    void OnPause() override { mCalls.push_back("pause"); }
    void OnResume() override { mCalls.push_back("resume"); }
    void LoadLevelParams(XmlNode, XmlNode) override { mCalls.push_back("params"); }
    void OnLevelUnloaded() override { mCalls.push_back("unloaded"); }
    void OnLevelLoadFailed() override { mCalls.push_back("failed"); }
    void LoadConfig(XmlNode) override { mCalls.push_back("config"); }
    void FreeConfig() override { mCalls.push_back("free"); }
    void SetSurvival(bool survival) { mSurvival = survival; }

    bool mLevelOver = false;
    // The hook words in call order; tests clear it to see only their own calls.
    std::vector<std::string> mCalls;
    std::thread::id mStoppedOn;
};

class GameBoard : public SceneTest::SceneTestBase {
protected:
    void SetUp() override {
        SceneTest::SceneTestBase::SetUp();
        mBoard = std::make_unique<RecordingBoard>();
        mBoard->SetVisible(true);  // the screens show the board when a level is played
    }
    void TearDown() override {
        mBoard.reset();
        SceneTest::SceneTestBase::TearDown();
    }
    // A running level with two overlapping pick items, "a" (0..100) and "b" (50..150).
    void StartWithItems() {
        static constexpr ItemFactoryEntry kFactory[] = {kPickItemFactoryRow};
        CreateItemsFromXml(Parse(R"(<root><objects>
            <object class="pickable" name="a" rgn="0 0 100 0 100 100 0 100"/>
            <object class="pickable" name="b" rgn="50 0 150 0 150 100 50 100"/>
            </objects></root>)"),
                           kFactory);
        // Both objects are listed in the level, so both are active once the level begins.
        LoadItemStates(Parse(R"(<level><objects><object name="a"/><object name="b"/>
            </objects></level>)"));
        mBoard->BeginLevel();
        // Cleared so that the test sees only the calls it causes.
        mBoard->mCalls.clear();
    }
    RecordingBoard& Board() { return *mBoard; }

    std::unique_ptr<RecordingBoard> mBoard;
};

// The board takes the keyboard focus when shown, so that the keys reach the rules, and leaves it
// with nobody when hidden; without a widget manager both do nothing.
TEST_F(GameBoard, ShowingTakesTheKeyboardFocusAndHidingDropsIt) {
    // Without a widget manager, hiding and showing touch no focus.
    Board().Hide();
    Board().Show();
    Zest::testing::FakeHost host;
    Zest::WidgetManager manager(&host);
    manager.AddWidget(mBoard.get());
    Board().Hide();
    EXPECT_EQ(manager.mFocusWidget, nullptr);
    Board().Show();
    EXPECT_EQ(manager.mFocusWidget, mBoard.get());
    Board().Hide();
    EXPECT_EQ(manager.mFocusWidget, nullptr);
    manager.RemoveWidget(mBoard.get());
}

TEST_F(GameBoard, BeginLevelPublishesMoneyThenStartsAndRuns) {
    EXPECT_EQ(gBoard, mBoard.get());
    EXPECT_FALSE(Board().IsRunning());
    Board().BeginLevel();
    // BeginLevel checks the goals before starting the level.
    EXPECT_EQ(Board().mCalls, (std::vector<std::string>{"goals", "start"}));
    EXPECT_TRUE(Board().IsRunning());
    // The board has a route set named "boss" but none named "client".
    EXPECT_NE(Board().FindRouteSet("boss"), nullptr);
    EXPECT_EQ(Board().FindRouteSet("client"), nullptr);
}

TEST_F(GameBoard, UpdateRunsRulesThenEveryQueuedClickInOrder) {
    StartWithItems();
    KCPickItem* a = FindPickItem("a");
    KCPickItem* b = FindPickItem("b");
    Board().QueueClick(a);
    Board().QueueClick(b);
    Board().QueueClick(a);
    // Pending clicks are counted per item: "a" is queued twice.
    EXPECT_EQ(a->GetPendingClicks(), 2);
    Board().UpdateGame();
    // The rules update first, then the queued clicks run in queue order and the queue is emptied.
    EXPECT_EQ(Board().mCalls, (std::vector<std::string>{"rules", "click a", "click b", "click a"}));
    EXPECT_TRUE(Board().GetClickQueue().empty());
    // Each running update advances the game by a fixed 0.01 s.
    EXPECT_FLOAT_EQ(gGameStep, 0.01f);
}

TEST_F(GameBoard, GameStepIsZeroWhileNotRunning) {
    Board().UpdateGame();
    EXPECT_EQ(gGameStep, 0.0f);  // no level
    Board().BeginLevel();
    Board().Pause();
    Board().UpdateGame();
    EXPECT_EQ(gGameStep, 0.0f);  // paused
    Board().Resume();
    Board().SetVisible(false);
    Board().UpdateGame();
    EXPECT_EQ(gGameStep, 0.0f);  // hidden
    Board().SetVisible(true);
    Board().UpdateGame();
    EXPECT_FLOAT_EQ(gGameStep, 0.01f);
}

TEST_F(GameBoard, HoverHighlightsTheFirstClickableInDescendingNameOrder) {
    StartWithItems();
    KCPickItem* a = FindPickItem("a");
    KCPickItem* b = FindPickItem("b");
    // Both regions hold (75, 50); the walk goes in descending name order, so "b" is met first.
    Board().OnMouseMove(75, 50);  // inside both: "b" comes first
    EXPECT_EQ(Board().GetHoveredItem(), b);
    EXPECT_TRUE(b->IsHighlighted());
    EXPECT_FALSE(a->IsHighlighted());

    // A visible but inactive item is lit without stopping the walk: the next one takes the hover.
    b->SetActive(false);
    Board().OnMouseMove(75, 50);
    EXPECT_EQ(Board().GetHoveredItem(), a);
    EXPECT_TRUE(b->IsHighlighted());
    EXPECT_TRUE(a->IsHighlighted());
    // A point outside both regions clears the hover and every highlight.
    Board().OnMouseMove(500, 500);
    EXPECT_EQ(Board().GetHoveredItem(), nullptr);
    EXPECT_FALSE(a->IsHighlighted());
}

TEST_F(GameBoard, AClickOutsideTheHoveredRegionIsDropped) {
    StartWithItems();
    Board().OnMouseMove(10, 10);
    ASSERT_EQ(Board().GetHoveredItem(), FindPickItem("a"));
    // (120, 10) lies only in "b". A click must fall in the hovered item's region, here "a", so it
    // is dropped.
    Board().OnMouseDown(120, 10);
    EXPECT_TRUE(Board().GetClickQueue().empty());
    Board().MouseButtonDown(10, 10, 1, 1);  // the right button
    EXPECT_TRUE(Board().GetClickQueue().empty());
    // Button 0 inside the hovered region queues one click.
    Board().MouseButtonDown(10, 10, 0, 1);
    EXPECT_EQ(Board().GetClickQueue().size(), 1u);
}

TEST_F(GameBoard, LevelOverFiresOnceAndFinishesTwoSecondsLater) {
    Board().BeginLevel();
    Board().mLevelOver = true;
    int overAt = 0;
    int finishedAt = 0;
    // Capped at 250 updates so that a board that never finishes still ends the test. overAt keeps
    // the first update whose last call was "over". finishedAt stays 0 until an update ends with
    // "finished", which stops the loop.
    for (int update = 1; update <= 250 && finishedAt == 0; ++update) {
        Board().UpdateGame();
        const std::string& last = Board().mCalls.back();
        overAt = overAt == 0 && last == "over" ? update : overAt;
        finishedAt = last == "finished" ? update : 0;
    }
    EXPECT_EQ(overAt, 1);
    // 0.01 s steps summed in float reach 2.0 s at the 200th or 201st update after the test fired.
    EXPECT_TRUE(finishedAt - overAt == 200 || finishedAt - overAt == 201) << finishedAt;
    // OnLevelOver runs once, though IsLevelOver stays true on every later update.
    EXPECT_EQ(std::count(Board().mCalls.begin(), Board().mCalls.end(), "over"), 1);
    EXPECT_FALSE(Board().IsRunning());
}

TEST_F(GameBoard, PauseNestsAndAnUnbalancedResumeIsIgnored) {
    Board().BeginLevel();
    Board().mCalls.clear();
    // Pause returns the count before adding to it, and Resume the count before taking from it. The
    // hooks run only when the count goes from 0 to 1 and from 1 to 0.
    EXPECT_EQ(Board().Pause(), 0);
    EXPECT_EQ(Board().Pause(), 1);
    EXPECT_EQ(Board().Resume(), 2);
    EXPECT_FALSE(Board().IsRunning());
    EXPECT_EQ(Board().Resume(), 1);
    EXPECT_TRUE(Board().IsRunning());
    {
        Plat::LogCapture log;
        // A resume with nothing paused returns 0, logs one line and leaves the count at 0.
        EXPECT_EQ(Board().Resume(), 0);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    EXPECT_EQ(Board().GetPauseCount(), 0);
    Board().Pause();
    EXPECT_FALSE(Board().IsRunning());
    EXPECT_EQ(Board().mCalls, (std::vector<std::string>{"pause", "resume", "pause"}));
}

TEST_F(GameBoard, MoneyStaysWithinZeroAndTheIntRange) {
    Board().BeginLevel();
    EXPECT_EQ(Board().AddMoney(30), 30);
    // 30 - 50 = -20 is floored to 0.
    EXPECT_EQ(Board().AddMoney(-50), 0);  // career: floor at 0
    EXPECT_EQ(Board().AddMoney(INT_MAX), INT_MAX);
    // Adding to INT_MAX stays at INT_MAX instead of wrapping.
    EXPECT_EQ(Board().AddMoney(INT_MAX), INT_MAX);
    // INT_MAX + INT_MIN is -1, which is floored to 0.
    EXPECT_EQ(Board().AddMoney(INT_MIN), 0);
}

TEST_F(GameBoard, StopLevelDeactivatesOnceAndFinishAlwaysReports) {
    StartWithItems();
    Board().OnMouseMove(10, 10);
    Board().StopLevel();
    // The second stop adds no call. The first has already cleared the hover.
    Board().StopLevel();
    EXPECT_EQ(Board().GetHoveredItem(), nullptr);
    // FinishLevel reports even though the level was already stopped.
    Board().FinishLevel();
    EXPECT_EQ(Board().mCalls, (std::vector<std::string>{"stopped", "finished"}));
}

}  // namespace

namespace {

// Of the four objects, "capital" has the class "Item", which no factory knows, so three items are
// built.
constexpr const char* kScene = R"(<root><objects>
    <object class="pickable" name="a" rgn="0 0 100 0 100 100 0 100"/>
    <object class="item" name="deco"/>
    <object class="Item" name="capital"/>
    <object class="item" name="boss"/>
  </objects></root>)";

// A game folder with a scene, career day 5 and survival cafe 2.
class LevelLoad : public GameBoard {
protected:
    void SetUp() override {
        GameBoard::SetUp();
        // Career level 5 is read from cfg/l005.xml and survival level 2 from cfg/e002.xml. Their
        // doc attribute names the scene by a backslash path inside the data folder.
        mFolder.Write("cfg/scene.xml", std::string(kScene));
        mFolder.Write("cfg/l005.xml", R"(<level doc="cfg\scene.xml" onstart_comix="intro">
            <objects><object name="a"/></objects></level>)");
        mFolder.Write("cfg/e002.xml", R"(<level doc="cfg\scene.xml"><objects>
            <object name="a"/><object name="deco" stop="1"/></objects>
            <stages><stage num="3"><object name="deco"/><object name="missing"/></stage></stages>
            <events_queue><stages><stage points="100"/></stages></events_queue></level>)");
    }
};

TEST_F(LevelLoad, CareerAndSurvivalOpenTheirOwnFiles) {
    ASSERT_TRUE(Board().LoadLevelFile(5, false));
    EXPECT_EQ(Board().GetLevel(), 5);
    EXPECT_FALSE(Board().IsSurvival());
    EXPECT_EQ(Board().GetOnStartComix(), "intro");
    ASSERT_TRUE(Board().LoadLevelFile(2, true));
    EXPECT_EQ(Board().GetLevel(), 2);
    EXPECT_TRUE(Board().IsSurvival());
    // Loading a second level unloads the first before reading its parameters.
    EXPECT_EQ(Board().mCalls, (std::vector<std::string>{"params", "unloaded", "params"}));
}

TEST_F(LevelLoad, UnlistedObjectsSitOutAndUnknownClassesAreSkipped) {
    ASSERT_TRUE(Board().LoadLevelFile(5, false));
    ASSERT_NE(FindItem("deco"), nullptr);
    // "deco" is not listed in l005, so it stays inactive and hidden.
    EXPECT_FALSE(FindItem("deco")->IsActive());
    EXPECT_FALSE(FindItem("deco")->IsVisible());
    EXPECT_TRUE(FindItem("a")->IsActive());
    EXPECT_EQ(FindItem("capital"), nullptr);
    // The three items are "a", "deco" and "boss".
    EXPECT_EQ(gItemList.size(), 3u);
}

TEST_F(LevelLoad, AStageRecordSkipsAMissingItemAndActivatesTheRest) {
    Plat::LogCapture log;
    ASSERT_TRUE(Board().LoadLevelFile(2, true));
    EXPECT_TRUE(log.Contains("ERROR: Item 'missing' not found"));
    // The missing item is logged and skipped; its stage record keeps only "deco".
    ASSERT_EQ(Board().GetStageRecords().size(), 1u);
    EXPECT_EQ(Board().GetStageRecords()[0].num, 3);
    EXPECT_EQ(Board().GetStageRecords()[0].items, (std::vector<KCItem*>{FindItem("deco")}));
}

TEST_F(LevelLoad, AFailedLoadLogsAndLeavesNoItem) {
    struct Case {
        const char* what;
        const char* level;  // null: no level file
        const char* scene;  // null: no scene document
    };
    const std::string longDoc = "cfg\\" + std::string(300, 'x') + ".xml";
    // Kept in a named string so that the c_str pointer stored in cases stays valid through the
    // loop.
    const std::string longLevel = "<level doc=\"" + longDoc + "\"/>";
    const Case cases[] = {
        {"no level file", nullptr, kScene},
        {"no scene", R"(<level doc="cfg\scene.xml"/>)", nullptr},
        {"no level element", R"(<other doc="cfg\scene.xml"/>)", kScene},
        {"no root element", R"(<level doc="cfg\scene.xml"/>)", "<other/>"},
        {"no doc", "<level/>", kScene},
        {"doc with ..", R"(<level doc="..\scene.xml"/>)", kScene},
        {"absolute doc", R"(<level doc="/tmp/scene.xml"/>)", kScene},
        {"long doc", longLevel.c_str(), kScene},
    };
    for (const Case& c : cases) {
        // Written and then removed when a case has no level file, so that none remains from an
        // earlier case.
        mFolder.Write("cfg/l001.xml", c.level != nullptr ? c.level : "");
        if (c.level == nullptr) {
            std::remove((mFolder.Path() + "/cfg/l001.xml").c_str());
        }
        // The scene is removed every time and written back only when the case has one.
        std::remove((mFolder.Path() + "/cfg/scene.xml").c_str());
        if (c.scene != nullptr) {
            mFolder.Write("cfg/scene.xml", std::string(c.scene));
        }
        Plat::LogCapture log;
        EXPECT_FALSE(Board().LoadLevelFile(1, false)) << c.what;
        EXPECT_TRUE(log.Contains("ERROR:")) << c.what;
        EXPECT_TRUE(gItemList.empty()) << c.what;
        // A failed load leaves no level number set.
        EXPECT_EQ(Board().GetLevel(), 0) << c.what;
    }
}

TEST_F(LevelLoad, TheThreadHandsOverOnTheMainThread) {
    // Starting a load hides the board.
    Board().StartLoadThread(5, false);
    EXPECT_FALSE(Board().mVisible);
    {
        Plat::LogCapture log;
        // A second start while loading logs one line and starts no further load: the calls below
        // hold one "params".
        Board().StartLoadThread(5, false);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    // Spins until the loading thread reports done.
    while (!Board().IsLoadDone()) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(Board().IsLevelLoadPending());
    Board().SetVisible(true);  // the load screen's hiding shows the board
    Board().OnLoadFinished();
    EXPECT_FALSE(Board().IsLevelLoadPending());
    EXPECT_TRUE(Board().IsRunning());
    // The loader read the parameters; OnLoadFinished then begins the level on this thread.
    EXPECT_EQ(Board().mCalls, (std::vector<std::string>{"params", "goals", "start"}));
}

// A restart loads while the level runs: the level stops on the main thread, which alone may hide
// its dialogs, before the loading thread unloads it.
TEST_F(LevelLoad, ARunningLevelStopsOnTheMainThreadBeforeTheLoad) {
    ASSERT_TRUE(Board().LoadLevelFile(5, false));
    Board().BeginLevel();
    ASSERT_TRUE(Board().IsRunning());
    Board().mCalls.clear();
    Board().StartLoadThread(5, false);
    // The running level is stopped inside StartLoadThread itself, before the loader runs.
    EXPECT_FALSE(Board().IsRunning());
    while (!Board().IsLoadDone()) {
        std::this_thread::yield();
    }
    Board().OnLoadFinished();
    EXPECT_EQ(std::count(Board().mCalls.begin(), Board().mCalls.end(), "stopped"), 1);
    EXPECT_EQ(Board().mStoppedOn, std::this_thread::get_id());
}

TEST_F(LevelLoad, AFailedLoadIsHandedOverWithoutBeginningTheLevel) {
    // No file exists for level 9, so the load fails.
    Board().StartLoadThread(9, false);
    while (!Board().IsLoadDone()) {
        std::this_thread::yield();
    }
    Board().OnLoadFinished();
    EXPECT_FALSE(Board().mVisible);
    EXPECT_FALSE(Board().IsRunning());
    // After a failure the hand-over unloads and reports, and never begins the level.
    EXPECT_EQ(Board().mCalls, (std::vector<std::string>{"unloaded", "failed"}));
}

TEST_F(LevelLoad, SurvivalMoneyAdvancesOneStageAtATimeWithItsRecords) {
    mFolder.Write("cfg/e003.xml", R"(<level doc="cfg\scene.xml"><objects>
        <object name="a"/><object name="deco" stop="1"/></objects>
        <stages><stage num="2"><object name="deco"/></stage><stage num="3"/></stages>
        <events_queue><stages><stage points="100"/><stage points="200"/><stage points="300"/>
          <stage points="400"/><stage points="500"/></stages></events_queue></level>)");
    ASSERT_TRUE(Board().LoadLevelFile(3, true));
    Board().BeginLevel();
    EXPECT_FALSE(FindItem("deco")->IsActive());
    EXPECT_EQ(Board().AddMoney(-10), 0);  // a loss counts as nothing
    EXPECT_EQ(Board().AddMoney(250), 250);
    // 250 passes the targets 100 and 200, but the stage moves only one step per AddMoney call;
    // stage 2's record activates "deco".
    EXPECT_EQ(Board().GetSurvivalStage(), 2);  // past two targets, one stage
    EXPECT_TRUE(FindItem("deco")->IsActive());
    EXPECT_FLOAT_EQ(Board().GetProgress(), 1.5f);  // 250 between 100 and 200, until the next change
    // Adding nothing still re-checks the targets and moves one more stage.
    Board().AddMoney(0);
    EXPECT_EQ(Board().GetSurvivalStage(), 3);
    EXPECT_FLOAT_EQ(Board().GetProgress(), 0.5f);  // 250 between 200 and 300
    // 350 reaches stage 4, which has no record.
    Board().AddMoney(100);
    EXPECT_EQ(Board().GetSurvivalStage(), 4);  // no record for stage 4: the clock stops
    EXPECT_EQ(Board().GetProgress(), 0.0f);
}

// Stage targets at the ends of the int range: the stage's span is wider than an int.
TEST_F(LevelLoad, SurvivalProgressSpansTheWholeIntRange) {
    mFolder.Write("cfg/e003.xml",
                  R"(<level doc="cfg\scene.xml"><objects><object name="a"/></objects>
        <stages><stage num="2"/></stages>
        <events_queue><stages><stage points="-2147483648"/><stage points="2147483647"/>
          </stages></events_queue></level>)");
    ASSERT_TRUE(Board().LoadLevelFile(3, true));
    Board().BeginLevel();
    // 0 is past the first target, -2^31, so the stage becomes 2.
    Board().AddMoney(0);
    EXPECT_EQ(Board().GetSurvivalStage(), 2);
    // (0 + 2^31) / (2^32 - 1) ≈ 0.5. The span between the targets is 2^32 - 1, which no int holds.
    EXPECT_NEAR(Board().GetProgress(), 0.5f, 1e-6f);  // 0 halfway from -2^31 to 2^31 - 1
    Board().AddMoney(1073741824);
    // (2^30 + 2^31) / (2^32 - 1) ≈ 0.75.
    EXPECT_NEAR(Board().GetProgress(), 0.75f, 1e-6f);
}

TEST(LevelLoadPaths, DataRelativePaths) {
    struct Case {
        const char* path;
        bool ok;
    };
    // Paths use backslashes. ".." is allowed while the path stays inside the data folder, as
    // "cfg\..\cfg" does; climbing above it, a leading separator, a drive letter or an empty path
    // are refused.
    const Case cases[] = {
        {"cfg\\scene.xml", true}, {"cfg\\..\\cfg\\scene.xml", true},
        {"..\\scene.xml", false}, {"cfg\\..\\..\\x", false},
        {"/etc/passwd", false},   {"\\x", false},
        {"C:\\x.xml", false},     {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDataRelativePath(c.path), c.ok) << c.path;
    }
}

}  // namespace

/*
 * Checks the tutorial engine held in gTutorial by running small scripts through a host that
 * records every call it receives. The TutorialEngine fixture's Run installs a script. Step and
 * Applied come from the shared fixture: they advance the clock and list the rules applied so far.
 * Host calls are compared as ordered string lists, and Take clears the list between checks. A
 * second fixture builds a small level from XML, with tables, workers, a boss and clients. It
 * covers what CbResetScene, CbSoilTable and the TutorialCheck tests do to real objects, including
 * objects the level lacks.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/fx/GameClock.h"
#include "framework/app/GameStep.h"
#include "game/world/Board.h"
#include "game/world/Boss.h"
#include "game/world/Client.h"
#include "game/world/ClientEvent.h"
#include "game/world/PickItem.h"
#include "game/world/RulesHooks.h"
#include "game/world/Tutorial.h"
#include "game/world/TutorialBoardHost.h"
#include "game/world/TutorialHost.h"
#include "game/world/TutorialScripts.h"
#include "game/world/Worker.h"
#include "game/world/WorkerParams.h"
#include "platform/Log.h"
#include "tests/game/world/SceneFixture.h"
#include "tests/game/world/TutorialFixture.h"

namespace {

using Strings = std::vector<std::string>;
using Rule = KCTutorialRule;

// Writes down every call the tutorial makes of the display, the tray, the chain and the
// clients, one line each.
class RecordingHost : public KCTutorialHost {
public:
    // Logs "show" or "hide" before the name, so the tests can compare the exact order of calls as
    // one list.
    void ShowTutorialWidget(const std::string& name, bool on) override {
        mCalls.push_back((on ? "show " : "hide ") + name);
    }
    void HideTutorialWidgets() override { mCalls.push_back("hide hints"); }
    void ShowHudWidget(const std::string& name, bool on) override {
        mCalls.push_back((on ? "open " : "close ") + name);
    }
    void MarkHudWidgetVisible(const std::string& name, bool visible) override {
        mCalls.push_back((visible ? "mark visible " : "mark invisible ") + name);
    }
    // The line logged for an alpha call leaves out the value, so the value is kept in its own
    // list. The fade tests read its first and last entries.
    void SetHudWidgetAlpha(const std::string& name, float alpha) override {
        mAlphas.push_back(alpha);
        mCalls.push_back("alpha " + name);
    }
    void EnableTrayItem(int position) override {
        mCalls.push_back("tray item " + std::to_string(position));
    }
    void EnableAllTrayItems() override { mCalls.push_back("tray all"); }
    void ResetTray() override { mCalls.push_back("tray reset"); }
    void ResetChainTimer() override { mCalls.push_back("chain timer"); }
    // Answers true only for names the test has put in mClients, so a test chooses which clients
    // exist. The call is logged either way.
    bool ResetClient(const std::string& name) override {
        mCalls.push_back("client " + name);
        return mClients.contains(name);
    }

    // std::exchange hands back the calls and leaves an empty list. Each later check therefore sees
    // only the calls made since the previous Take.
    Strings Take() { return std::exchange(mCalls, {}); }

    Strings mCalls;
    std::vector<float> mAlphas;
    std::set<std::string> mClients;
};

class TutorialEngine : public TutorialTest::Fixture<RecordingHost> {
protected:
    // The script is kept in the fixture's own member and run from there. Each Run replaces the
    // script of the one before.
    void Run(std::vector<Rule> rules, std::vector<int> sequence = {}) {
        mScript = {std::move(rules), std::move(sequence)};
        gTutorial.RunScript(mScript);
    }

    KCTutorialScript mScript;
};

TEST_F(TutorialEngine, GatesHoldOnlyWhileAScriptRuns) {
    // Blocked without a script: nothing is held.
    gTutorial.ApplyRule(Rule(0).SetBlockEvents(1, 7).SetBlockNames("table01"));
    // Every key from 0 to 13 is checked, so a block on 1 or 7 that took effect without a script
    // would show here.
    for (int key = 0; key <= 13; ++key) {
        EXPECT_TRUE(gTutorial.IsEventAllowed(key)) << key;
    }
    EXPECT_TRUE(gTutorial.IsObjectAllowed("table01"));

    // The block list names single events, not a range: 3 and 5 are blocked and 1 stays open. The
    // trailing Rule(11) waits on a hint click, which keeps the script running after rule 0.
    Run({Rule(0).SetBlockEvents(3, 5).SetBlockNames("table01;wash_stand"), Rule(11)});
    EXPECT_FALSE(gTutorial.IsEventAllowed(3));
    EXPECT_FALSE(gTutorial.IsEventAllowed(5));
    EXPECT_TRUE(gTutorial.IsEventAllowed(1));
    EXPECT_FALSE(gTutorial.IsObjectAllowed("table01"));
    EXPECT_FALSE(gTutorial.IsObjectAllowed("wash_stand"));
    EXPECT_TRUE(gTutorial.IsObjectAllowed("table02"));

    // kAll blocks every key in the same 0 to 13 range.
    Run({Rule(0).SetBlockEvents(TutorialEvent::kAll), Rule(11)});
    for (int key = 0; key <= 13; ++key) {
        EXPECT_FALSE(gTutorial.IsEventAllowed(key)) << key;
    }
}

TEST_F(TutorialEngine, InstalledItAnswersTheEngineAndHearsTheWorld) {
    InstallTutorial();
    KCCountdown held(true);
    KCCountdown running(false);
    // Both countdowns start at 1 s. Only the one built with true is the tutorial-pausable kind.
    held.Set(1.0f);
    running.Set(1.0f);
    Run({Rule(0).SetBlockEvents(TutorialEvent::kAll), Rule(TutorialEvent::kProductReady),
         Rule(TutorialEvent::kHintClicked)});
    EXPECT_FALSE(IsTutorialEventAllowed(TutorialEvent::kClientArrived));
    // While every event is blocked the game clock holds the tutorial-pausable countdowns.
    Step(200);
    // 200 steps come to about 2 s, so the free countdown has run out while the held one has not
    // moved.
    EXPECT_TRUE(held.IsRunning());
    EXPECT_FALSE(running.IsRunning());
    // The event moves the script from rule 1 to rule 2, and the hint click applies rule 2, the
    // last one, which ends the script.
    Rules().OnTutorialEvent(TutorialEvent::kProductReady);
    RaiseTutorialHintClick();
    EXPECT_EQ(Applied(), (Strings{"0", "1", "2"}));
    // With the script ended nothing is blocked, so the held countdown now runs. 101 steps pass its
    // 1 s, because 100 steps fall just short.
    Step(101);
    EXPECT_FALSE(held.IsRunning());

    // ResetTutorial removes the hook. The world's event then no longer reaches the tutorial, and
    // the index stays on rule 1.
    ResetTutorial();
    EXPECT_EQ(gTutorialHook, nullptr);
    Run({Rule(0), Rule(TutorialEvent::kProductReady)});
    Rules().OnTutorialEvent(TutorialEvent::kProductReady);
    EXPECT_EQ(gTutorial.GetRuleIndex(), 1);
}

TEST_F(TutorialEngine, DelayedRuleFiresInTheFirstUpdateAfterTheDelay) {
    // A delay of 0.5 s: 50 steps of 0.01f come to 0.49999999 s, so the 51st update fires it.
    Run({Rule(0).SetDelay(0.5f), Rule(0).SetShow("late")});
    // Rule 0 is applied as soon as the script runs. Its delay holds back rule 1.
    EXPECT_EQ(Applied(), (Strings{"0"}));
    Step(50);
    EXPECT_EQ(gTutorial.GetRuleIndex(), 1);
    Step();
    EXPECT_EQ(Applied(), (Strings{"0", "1"}));

    // A delay of 0: the next update.
    Run({Rule(0), Rule(0).SetShow("next"), Rule(4)});
    // Even with no delay, a trigger-0 rule waits for the next Update instead of applying inside
    // Run.
    EXPECT_EQ(gTutorial.GetRuleIndex(), 1);
    Step();
    EXPECT_EQ(gTutorial.GetRuleIndex(), 2);
}

TEST_F(TutorialEngine, EventsThatMatchNothingChangeNothing) {
    Run({Rule(0), Rule(TutorialEvent::kWishShown).SetShow("wish")});
    mHost.Take();
    // None of these keys is rule 1's trigger. The repeated 1 is ignored as well, and five updates
    // do not fire an event rule by time.
    for (int key : {1, 2, 3, 12, 1}) {
        gTutorial.OnEvent(key);
    }
    Step(5);
    EXPECT_EQ(gTutorial.GetRuleIndex(), 1);
    EXPECT_TRUE(mHost.Take().empty());
    gTutorial.OnEvent(TutorialEvent::kWishShown);
    // Rule 1 is the last rule, so its show is followed by the end-of-script calls: the tray is
    // enabled and the skip dialog closed.
    EXPECT_EQ(mHost.Take(), (Strings{"show wish", "tray all", "close skip_tutorial_dlg"}));
}

TEST_F(TutorialEngine, AlternativeWithTrigger0IsATimeOut) {
    const auto script = [] {
        return std::vector<Rule>{
            Rule(0).SetDelay(1.0f),
            Rule(TutorialEvent::kObjectClicked)
                .SetShow("clicked")
                .AddAlternative(Rule(TutorialEvent::kChainBroken).SetShow("broken").SetNext(3))
                .AddAlternative(Rule(0).SetShow("timed out").SetNext(3)),
            Rule(11), Rule(11), Rule(11)};
    };
    // The awaited event within the delay.
    Run(script());
    // 50 steps are well inside the 1 s delay, so the awaited click applies rule 1 itself and moves
    // on to rule 2.
    Step(50);
    gTutorial.OnEvent(TutorialEvent::kObjectClicked);
    EXPECT_EQ(gTutorial.GetRuleIndex(), 2);

    // An alternative's own event.
    Run(script());
    // The chain break matches the first alternative, whose SetNext(3) sends the script to rule 3.
    gTutorial.OnEvent(TutorialEvent::kChainBroken);
    EXPECT_EQ(gTutorial.GetRuleIndex(), 3);

    // Nothing within the delay: the time-out.
    KCGameClock::Reset();
    Run(script());
    mHost.Take();
    // 100 steps fall 6.7e-7 short of 1 s, so the trigger-0 alternative fires as the time-out on
    // the 101st update.
    Step(100);
    EXPECT_EQ(gTutorial.GetRuleIndex(), 1);
    Step();
    EXPECT_EQ(gTutorial.GetRuleIndex(), 3);
    // Only the alternative's own show appears; the main rule's "clicked" is never shown.
    EXPECT_EQ(mHost.Take(), (Strings{"show timed out"}));
    // Applied marks an alternative as "1(alt)". The three runs give a pair of entries each.
    EXPECT_EQ(Applied(), (Strings{"0", "1", "0", "1(alt)", "0", "1(alt)"}));
}

// A check of the test's own: answers as set, and notes the object it was asked about.
bool gCheckHolds = false;
std::string gCheckedObject;
// A free function that captures nothing, so it reads its answer from gCheckHolds. It stores the
// object it was asked about in gCheckedObject for the test to read.
bool TestCheck(const std::string& object) {
    gCheckedObject = object;
    return gCheckHolds;
}

TEST_F(TutorialEngine, ACheckedRuleMovesOnOnlyOnceItsCheckHolds) {
    // Under an event: the event while the check fails changes nothing, and the check holding
    // is not enough without the event.
    gCheckHolds = false;
    Run({Rule(0), Rule(TutorialEvent::kBossInteracted).SetCheck(TestCheck, "wash_stand"),
         Rule(11)});
    gTutorial.OnEvent(TutorialEvent::kBossInteracted);
    EXPECT_EQ(gTutorial.GetRuleIndex(), 1);
    // The check is consulted when the event arrives, even though it fails and the rule stays.
    EXPECT_EQ(gCheckedObject, "wash_stand");
    gCheckHolds = true;
    Step(5);
    EXPECT_EQ(gTutorial.GetRuleIndex(), 1);
    gTutorial.OnEvent(TutorialEvent::kBossInteracted);
    EXPECT_EQ(gTutorial.GetRuleIndex(), 2);

    // Under trigger 0: asked in every update once the delay has passed, it fires in the first
    // update in which it holds.
    gCheckHolds = false;
    Run({Rule(0).SetDelay(0.5f), Rule(0).SetCheck(TestCheck, "table01"), Rule(11)});
    // 200 steps are far past the 0.5 s delay. The failing check alone keeps the script on rule 1.
    Step(200);
    EXPECT_EQ(gTutorial.GetRuleIndex(), 1);
    gCheckHolds = true;
    Step();
    EXPECT_EQ(gTutorial.GetRuleIndex(), 2);
    EXPECT_EQ(gCheckedObject, "table01");
    // Nor does it fire while the delay before it runs.
    Run({Rule(0).SetDelay(0.5f), Rule(0).SetCheck(TestCheck, "table01"), Rule(11)});
    // The check already holds, but 50 steps are still short of the delay. Only the 51st update
    // fires the rule.
    Step(50);
    EXPECT_EQ(gTutorial.GetRuleIndex(), 1);
    Step();
    EXPECT_EQ(gTutorial.GetRuleIndex(), 2);
}

TEST_F(TutorialEngine, ExplicitNextAndTheEndPastTheLastRule) {
    // SetNext(2) skips rule 1 entirely. Rule 2's SetNext(7) points past the end, so applying it
    // ends the script.
    Run({Rule(0).SetNext(2), Rule(0).SetShow("skipped"), Rule(4).SetNext(7)});
    EXPECT_EQ(gTutorial.GetRuleIndex(), 2);
    Step(3);
    EXPECT_TRUE(gTutorial.IsRunning());
    mHost.Take();
    gTutorial.OnEvent(4);
    EXPECT_FALSE(gTutorial.IsRunning());
    EXPECT_EQ(Applied(), (Strings{"0", "2"}));
    // Rule 2 shows nothing, so the only calls are the end-of-script pair.
    EXPECT_EQ(mHost.Take(), (Strings{"tray all", "close skip_tutorial_dlg"}));

    // The last rule applied ends the script as well.
    Run({Rule(0), Rule(11)});
    gTutorial.OnHintClick();
    EXPECT_FALSE(gTutorial.IsRunning());
}

TEST_F(TutorialEngine, ApplyRuleWorksInItsOrderAndUnblockingWins) {
    Run({Rule(0).SetBlockEvents(2, 3).SetBlockNames("a;b;c"), Rule(11)});
    mHost.Take();
    // Blocks are added before unblocks are removed. Events: {2,3} plus {3,4} gives {2,3,4}, and
    // removing {3,2} leaves {4}. Names: {a,b,c} plus {b,d} gives {a,b,c,d}. Removing a and b, with
    // the empty piece skipped, leaves {c,d}.
    gTutorial.ApplyRule(Rule(0)
                            .SetBlockEvents(3, 4)
                            .SetUnblockEvents(3, 2)
                            .SetBlockNames("b;d")
                            .SetUnblockNames("a;;b")
                            .SetShow("x;y")
                            .SetHide("x")
                            .SetTrayItem(4)
                            .SetCallback(&KCTutorial::CbResetChainTimer));
    EXPECT_EQ(gTutorial.GetBlockedEvents(), (std::set<int>{4}));
    EXPECT_EQ(gTutorial.GetBlockedNames(), (std::set<std::string>{"c", "d"}));
    // Show comes before hide, so x is shown and then hidden at once. The tray item and then the
    // callback follow last.
    EXPECT_EQ(mHost.Take(), (Strings{"show x", "show y", "hide x", "tray item 4", "chain timer"}));
}

TEST_F(TutorialEngine, SplitListSkipsEmptyPieces) {
    struct Case {
        const char* text;
        Strings pieces;
    };
    const Case cases[] = {
        {"a;;b;", {"a", "b"}}, {"", {}},
        {";a", {"a"}},         {"a", {"a"}},
        {";;;", {}},           {"tutorial20a;tutorial20a1", {"tutorial20a", "tutorial20a1"}},
    };
    // The output starts with a stale entry to show that SplitList clears it before filling it.
    Strings out{"left over"};
    for (const Case& c : cases) {
        SplitList(c.text, ';', out);
        EXPECT_EQ(out, c.pieces) << c.text;
    }
}

TEST_F(TutorialEngine, FadesRaiseTheirEventsInUpdate101) {
    struct Case {
        KCTutorialRule::Callback fade;
        int event;
        float firstAlpha;
        const char* last;
    };
    const Case cases[] = {
        {&KCTutorial::CbFadeIn, TutorialEvent::kFadedIn, 0.0f, "alpha tutor_reset_widget"},
        {&KCTutorial::CbFadeOut, TutorialEvent::kFadedOut, 1.0f,
         "mark invisible tutor_reset_widget"},
    };
    for (const Case& c : cases) {
        // Rule 1 waits on the event that the fade raises when it finishes.
        Run({Rule(0).SetCallback(c.fade), Rule(c.event).SetShow("faded"), Rule(11)});
        mHost.mAlphas.clear();
        Step();
        // The first update sets the starting alpha: 0 for a fade in, 1 for a fade out.
        EXPECT_EQ(mHost.mAlphas.front(), c.firstAlpha);
        // 1.0f less 100 steps of 0.01f leaves 6.7e-7: still fading.
        Step(99);
        EXPECT_GT(gTutorial.GetFadeTimer(), 0.0f);
        EXPECT_EQ(gTutorial.GetRuleIndex(), 1);
        mHost.Take();
        // The 101st update ends the fade and raises its event, which applies rule 1 and moves to
        // rule 2.
        Step();
        EXPECT_EQ(gTutorial.GetRuleIndex(), 2) << c.event;
        EXPECT_FALSE(gTutorial.IsFadingIn() || gTutorial.IsFadingOut());
        const Strings calls = mHost.Take();
        // A fade in ends on its last alpha call. A fade out ends by marking the layer invisible.
        EXPECT_EQ(calls.back(), c.last);
        // One update later nothing is called: the finished fade no longer touches the layer.
        Step();
        EXPECT_TRUE(mHost.Take().empty());
    }
}

TEST_F(TutorialEngine, FadeInMarksTheLayerVisibleAndEndsOpaque) {
    // CbFadeIn works at once, before any update: it marks the layer visible and sets alpha 0.
    gTutorial.CbFadeIn();
    EXPECT_EQ(mHost.Take(),
              (Strings{"mark visible tutor_reset_widget", "alpha tutor_reset_widget"}));
    EXPECT_EQ(mHost.mAlphas, (std::vector<float>{0.0f}));
    Step(101);
    EXPECT_FALSE(gTutorial.IsFadingIn());
    EXPECT_EQ(mHost.mAlphas.back(), 1.0f);
    // The 100th step leaves the alpha just under 1. The fade's end then sets exactly 1.0.
    EXPECT_NEAR(mHost.mAlphas[mHost.mAlphas.size() - 2], 1.0f, 1e-5f);
}

TEST_F(TutorialEngine, StopAndClearDropTheLayerAndTheFades) {
    Run({Rule(0).SetBlockEvents(7).SetBlockNames("table01").SetCallback(&KCTutorial::CbFadeIn),
         Rule(12)});
    Step(10);
    mHost.Take();
    gTutorial.Stop();
    EXPECT_FALSE(gTutorial.IsRunning());
    EXPECT_FALSE(gTutorial.IsFadingIn());
    // Stop sends the end-of-script pair, then hides the layer and every hint. After that it closes
    // the skip dialog a second time.
    EXPECT_EQ(mHost.Take(),
              (Strings{"tray all", "close skip_tutorial_dlg", "mark invisible tutor_reset_widget",
                       "hide hints", "close skip_tutorial_dlg"}));
    // The sets stay, but hold nothing without a script.
    EXPECT_FALSE(gTutorial.GetBlockedEvents().empty());
    EXPECT_TRUE(gTutorial.IsEventAllowed(1));
    EXPECT_TRUE(gTutorial.IsObjectAllowed("table01"));
    // The fade begun by rule 0 does not go on after Stop: 200 steps produce no calls.
    Step(200);
    EXPECT_TRUE(mHost.Take().empty());

    // The level stops while the layer fades out: nothing fades on into the next level.
    Run({Rule(0).SetBlockEvents(7).SetBlockNames("table01").SetCallback(&KCTutorial::CbFadeOut),
         Rule(13)});
    Step(10);
    mHost.Take();
    // Unlike Stop, Clear also empties both block sets and resets the index to 0. Its only host
    // call hides the layer.
    gTutorial.Clear();
    EXPECT_FALSE(gTutorial.IsRunning());
    EXPECT_FALSE(gTutorial.IsFadingOut());
    EXPECT_EQ(gTutorial.GetRuleIndex(), 0);
    EXPECT_TRUE(gTutorial.GetBlockedEvents().empty());
    EXPECT_TRUE(gTutorial.GetBlockedNames().empty());
    EXPECT_EQ(mHost.Take(), (Strings{"mark invisible tutor_reset_widget"}));
    Step(200);
    EXPECT_TRUE(mHost.Take().empty());
}

TEST_F(TutorialEngine, SequenceValuesComeFromTheRunningScript) {
    // With no script running, the sequence gives -1.
    EXPECT_EQ(gTutorial.NextSequenceValue(), -1);
    gTutorial.Start(1);
    std::vector<int> values;
    for (int i = 0; i < 8; ++i) {
        values.push_back(gTutorial.NextSequenceValue());
    }
    // The main script's sequence holds six values. After the last one, -1 repeats.
    EXPECT_EQ(values, (std::vector<int>{0, 2, 2, 1, 2, 0, -1, -1}));
    Run({Rule(0), Rule(11)});
    // A script run with no sequence gives -1 straight away.
    EXPECT_EQ(gTutorial.NextSequenceValue(), -1);
}

TEST_F(TutorialEngine, StartRunsTheMainScriptOnDay1Only) {
    // On any day but 1 nothing runs, and the only call closes the skip dialog.
    gTutorial.Start(2);
    EXPECT_FALSE(gTutorial.IsRunning());
    EXPECT_EQ(mHost.Take(), (Strings{"close skip_tutorial_dlg"}));

    gTutorial.Start(1);
    EXPECT_EQ(gTutorial.GetScript(), &MainTutorialScript());
    // Index 1 means rule 0 was applied during Start. Its blocks hold the client-left event and the
    // trash bin.
    EXPECT_EQ(gTutorial.GetRuleIndex(), 1);
    EXPECT_EQ(mHost.Take().front(), "open skip_tutorial_dlg");
    EXPECT_FALSE(gTutorial.IsEventAllowed(TutorialEvent::kClientLeft));
    EXPECT_FALSE(gTutorial.IsObjectAllowed("trash_bin"));
}

TEST_F(TutorialEngine, BonusScriptReplacesTheMainOneAndCleanStartsNothing) {
    gTutorial.Start(1);
    gTutorial.NextSequenceValue();
    // Kind 2 starts nothing: the main script and its sequence position stay as they were.
    gTutorial.StartBonusScript(2);
    EXPECT_EQ(gTutorial.GetScript(), &MainTutorialScript());
    EXPECT_EQ(gTutorial.GetSequencePos(), 1);
    // Kinds -1 and 5 start nothing either.
    for (int kind : {-1, 5}) {
        gTutorial.StartBonusScript(kind);
        EXPECT_EQ(gTutorial.GetScript(), &MainTutorialScript());
    }

    mHost.Take();
    // Kind 3 does replace the running main script. It shows its hint and blocks events but no
    // names.
    gTutorial.StartBonusScript(3);
    EXPECT_EQ(gTutorial.GetScript(), &BonusTutorialScripts()[3]);
    EXPECT_EQ(mHost.Take(), (Strings{"show tutorial_bonus_speed"}));
    EXPECT_EQ(gTutorial.GetBlockedNames(), (std::set<std::string>{}));
    EXPECT_FALSE(gTutorial.IsEventAllowed(TutorialEvent::kClientArrived));
    EXPECT_EQ(gTutorial.NextSequenceValue(), -1);
    // The game stands still on the hint, whatever else happens.
    Step(300);
    gTutorial.OnEvent(TutorialEvent::kObjectClicked);
    EXPECT_EQ(gTutorial.GetRuleIndex(), 1);
    gTutorial.OnHintClick();
    EXPECT_FALSE(gTutorial.IsRunning());
    EXPECT_EQ(mHost.Take(),
              (Strings{"hide tutorial_bonus_speed", "tray all", "close skip_tutorial_dlg"}));
    EXPECT_TRUE(gTutorial.IsEventAllowed(TutorialEvent::kClientArrived));
}

// The scene reset of the main script over a level that lacks some of its objects.
class TutorialEngineScene : public SceneTest::SceneTestBase {
protected:
    // Each scene test starts from a cleared tutorial with the recording host. A cook worker type
    // is loaded with product 0300, and the clock is reset.
    void SetUp() override {
        SceneTest::SceneTestBase::SetUp();
        ResetTutorial();
        gTutorial.SetHost(&mHost);
        LoadWorkerParams(Parse(R"(<game><workers><worker name="cook" work_time="2"
            tidiness_up="10" tidiness_down="10" product="0300"/></workers></game>)"));
        KCGameClock::Reset();
    }
    // Undoes SetUp in reverse order, so the next test meets no tutorial state and no worker
    // params.
    void TearDown() override {
        ResetTutorial();
        ClearWorkerParams();
        SceneTest::SceneTestBase::TearDown();
    }
    // The level's objects: the tables, the workers and the boss named.
    void Load(const Strings& workers, bool boss) {
        std::string objects;
        std::string states;
        for (const std::string& worker : workers) {
            const std::string table = "table" + worker.substr(6);
            objects += R"(<object class="pickable" name=")" + table +
                       R"(" rgn="0 0 10 0 10 10 0 10"/><object class="worker" name=")" + worker +
                       R"("/>)";
            states += R"(<object name=")" + table + R"("/><object name=")" + worker +
                      R"(" skin="cook"/>)";
        }
        if (boss) {
            objects += R"(<object class="boss" name="boss"/>)";
            states += R"(<object name="boss"/>)";
        }
        CreateItemsFromXml(Parse("<root><objects>" + objects + "</objects></root>"), ItemFactory,
                           ItemSingletons);
        LoadItemStates(Parse("<level><objects>" + states + "</objects></level>"));
        ActivateItems();
    }

    RecordingHost mHost;
    Plat::LogCapture mLog;
};

TEST_F(TutorialEngineScene, ResetSceneSkipsWhatIsMissing) {
    Load({"worker02"}, false);
    KCWorker& worker = *FindWorker("worker02");
    // The worker is made busy, dirty and holding a product, so the reset has something to undo on
    // each count.
    worker.SetState(KCWorker::kWorking);
    worker.ChangeTidiness(-60.0f);
    worker.productCode = "0300";
    // Only these two clients answer true to ResetClient.
    mHost.mClients = {"client01", "client_sit02"};
    gTutorial.Start(1);
    // Drains the sequence to -1, so that its return to 0 after the reset shows.
    while (gTutorial.NextSequenceValue() != -1) {
    }
    mHost.Take();

    gTutorial.CbResetScene();

    EXPECT_EQ(worker.GetState(), KCWorker::kIdle);
    EXPECT_EQ(worker.GetTidiness(), 100.0f);
    EXPECT_EQ(worker.productCode, "");
    EXPECT_EQ(gTutorial.NextSequenceValue(), 0);
    // The tray is reset first. Then each of the five client names is asked in turn, whether it
    // exists or not.
    EXPECT_EQ(mHost.Take(),
              (Strings{"tray reset", "client client01", "client client02", "client client03",
                       "client client_sit01", "client client_sit02"}));
    // Each missing object is logged, and the reset goes on past it to the rest of the scene.
    for (const char* line :
         {"CbResetScene: no boss", "CbResetScene: no worker worker01",
          "CbResetScene: no worker worker03", "CbResetScene: no client client02",
          "CbResetScene: no client client03", "CbResetScene: no client client_sit01"}) {
        EXPECT_TRUE(mLog.Contains(line)) << line;
    }
    EXPECT_FALSE(mLog.Contains("no worker worker02"));
    EXPECT_FALSE(mLog.Contains("no client client01"));
}

// The cleaning lesson of the main script: once the first guest has paid, the cook's table shows
// its dirt and no table gets cleaner by itself until the cook's table has been cleaned.
TEST_F(TutorialEngineScene, CleaningLessonShowsTheCooksTableSoiledUntilItIsCleaned) {
    Load({"worker01", "worker02"}, false);
    KCWorker& cook = *FindWorker("worker01");
    KCWorker& barista = *FindWorker("worker02");
    // The barista starts at 50, so any recovery made while the lesson runs would show.
    barista.ChangeTidiness(-50.0f);
    auto idle = [&](int updates) {
        for (int i = 0; i < updates; ++i) {
            cook.Update();
            barista.Update();
        }
    };
    const std::vector<Rule>& rules = MainTutorialScript().rules;
    InstallTutorial();
    gTutorial.Start(1);
    gTutorial.ApplyRule(rules[7]);   // production and tidiness start
    gTutorial.ApplyRule(rules[11]);  // the guest paid: the lesson begins
    // Rule 11 soils the cook's table to 25 and leaves the barista's table as it was.
    EXPECT_EQ(cook.GetTidiness(), 25.0f);
    EXPECT_EQ(barista.GetTidiness(), 50.0f);
    // 300 updates change neither table while the lesson runs.
    idle(300);
    EXPECT_EQ(cook.GetTidiness(), 25.0f);
    EXPECT_EQ(barista.GetTidiness(), 50.0f);

    cook.ChangeTidiness(100.0f);     // the brush
    gTutorial.ApplyRule(rules[14]);  // the cook's table was cleaned: the lesson ends
    idle(100);
    EXPECT_EQ(cook.GetTidiness(), 100.0f);
    // Once the lesson has ended the barista's table recovers, and the cleaned cook's table stays
    // at 100.
    EXPECT_GT(barista.GetTidiness(), 50.0f);

    // A table dirtier than the lesson's is left as it is.
    cook.ChangeTidiness(-90.0f);
    gTutorial.CbSoilTable();
    // 100 less 90 leaves 10, which is dirtier than the lesson's 25. CbSoilTable keeps it and logs
    // nothing.
    EXPECT_EQ(cook.GetTidiness(), 10.0f);
    EXPECT_FALSE(mLog.Contains("CbSoilTable"));
}

// What the boss holds and how clean a table is, as the main script's steps ask them; an object
// the level lacks holds nothing up.
TEST_F(TutorialEngineScene, ChecksReadTheHandsTheTablesAndTheGuests) {
    using namespace TutorialCheck;
    Load({"worker01"}, true);
    CreateItemsFromXml(Parse(R"(<root><objects><object class="client" name="client02"/>
        <object class="pickable" name="client_place02" rgn="0 0 10 0 10 10 0 10"/>
        <object class="tray" name="wash_stand" thing="wash" rgn="0 0 10 0 10 10 0 10"/>
        </objects></root>)"),
                       ItemFactory, ItemSingletons);
    KCWorker& cook = *FindWorker("worker01");
    KCClient& guest = *FindClient("client02");
    ASSERT_NE(gBoss, nullptr);
    ASSERT_NE(FindItem("wash_stand"), nullptr);
    // Sets the boss's two hands; an empty string is an empty hand.
    auto hold = [](const char* first, const char* second) { gBoss->SetHands({first, second}); };

    hold("", "");
    EXPECT_FALSE(ProductInHand("worker01"));
    EXPECT_FALSE(ProductInHand("wash_stand"));
    // The cook's product counts in either hand.
    hold("0100", "0300");
    EXPECT_TRUE(ProductInHand("worker01")) << "the cook's product (0300 here) in one hand";
    hold("0302", "");
    EXPECT_FALSE(ProductInHand("worker01")) << "joined, it is no longer the cook's product";
    hold("", "wash");
    // The wash stand's thing is "wash", so holding it counts as the stand's product.
    EXPECT_TRUE(ProductInHand("wash_stand"));

    // A guest with no wish is not served by anything, empty hands least of all.
    hold("", "");
    EXPECT_FALSE(WishInHand("client_place02"));
    auto visit = std::make_shared<KCClientEvent>();
    visit->products = {"0302"};
    // The visit's only wish is 0302. The empty hands still fail to serve it.
    guest.SetVisit(visit, 0);
    guest.NextOrder(false);
    EXPECT_FALSE(WishInHand("client_place02"));
    hold("0200", "0300");
    EXPECT_FALSE(WishInHand("client_place02")) << "tea and croissant not yet joined";
    hold("0100", "0302");
    // 0302 in one hand matches the guest's wish.
    EXPECT_TRUE(WishInHand("client_place02"));

    cook.ChangeTidiness(-40.0f);
    // 100 less 40 leaves 60, which is not clean. Adding 100 makes it clean again.
    EXPECT_FALSE(WorkerClean("worker01"));
    cook.ChangeTidiness(100.0f);
    EXPECT_TRUE(WorkerClean("worker01"));

    // worker09 and client_place09 do not exist, and every check answers true for them.
    for (TutorialCheck::Test check : {ProductReady, ProductInHand, WishInHand, WorkerClean}) {
        EXPECT_TRUE(check("worker09"));
        EXPECT_TRUE(check("client_place09"));
    }
}

TEST_F(TutorialEngineScene, SoilingSkipsAMissingCook) {
    Load({"worker02"}, false);
    gTutorial.CbSoilTable();
    // With no cook, the other worker's table keeps its full 100, and the lack is logged.
    EXPECT_EQ(FindWorker("worker02")->GetTidiness(), 100.0f);
    EXPECT_TRUE(mLog.Contains("CbSoilTable: no worker worker01"));
}

TEST_F(TutorialEngineScene, ResetSceneStopsTheBoss) {
    Load({"worker01", "worker02", "worker03"}, true);
    ASSERT_NE(gBoss, nullptr);
    gBoss->AddTarget(FindPickItem("table01"));
    gBoss->SetAnimMode(1);
    gTutorial.CbResetScene();
    // The reset empties the boss's targets, stops it moving and sets its animation mode back to 0.
    // With every object present, nothing is logged.
    EXPECT_TRUE(gBoss->GetTargets().empty());
    EXPECT_FALSE(gBoss->IsMoving());
    EXPECT_EQ(gBoss->GetAnimMode(), 0);
    EXPECT_FALSE(mLog.Contains("no boss"));
    EXPECT_FALSE(mLog.Contains("no worker"));
}

TEST_F(TutorialEngineScene, BoardHostSendsTheClientsBackToTheirFirstOrder) {
    CreateItemsFromXml(Parse(R"(<root><objects><object class="client" name="client01"/>
        </objects></root>)"),
                       ItemFactory, ItemSingletons);
    KCClient* client = FindClient("client01");
    ASSERT_NE(client, nullptr);
    auto visit = std::make_shared<KCClientEvent>();
    visit->products = {"0100", "0302"};
    // The visit starts at index 1, so the next order is the second product, 0302.
    client->SetVisit(visit, 1);
    client->NextOrder(false);
    ASSERT_EQ(client->productCode, "0302");

    KCTutorialBoardHost host;
    EXPECT_TRUE(host.ResetClient("client01"));
    EXPECT_EQ(client->productCode, "");
    // After the reset the guest's orders begin again at the first product, 0100.
    client->NextOrder(false);
    EXPECT_EQ(client->productCode, "0100");
    // A client the level lacks gives false.
    EXPECT_FALSE(host.ResetClient("client02"));
}

}  // namespace

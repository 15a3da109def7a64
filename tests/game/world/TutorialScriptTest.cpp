#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/fx/GameClock.h"
#include "framework/app/GameStep.h"
#include "game/world/Tutorial.h"
#include "game/world/TutorialHost.h"
#include "game/world/TutorialScripts.h"
#include "platform/Log.h"
#include "tests/game/world/TutorialFixture.h"

namespace {

using Strings = std::vector<std::string>;
using namespace TutorialEvent;

Strings Split(const std::string& text) {
    Strings pieces;
    SplitList(text, ';', pieces);
    return pieces;
}

TEST(TutorialScript, MainScriptShape) {
    const KCTutorialScript& script = MainTutorialScript();
    ASSERT_EQ(script.rules.size(), 50u);
    EXPECT_EQ(script.sequence, (std::vector<int>{0, 2, 2, 1, 2, 0}));
    EXPECT_EQ(&script, &MainTutorialScript());

    std::vector<int> withNext;
    std::vector<int> withAlternatives;
    for (int i = 0; i < 50; ++i) {
        const KCTutorialRule& rule = script.rules[i];
        if (rule.next != -1) {
            withNext.push_back(i);
        }
        if (!rule.alternatives.empty()) {
            withAlternatives.push_back(i);
        }
    }
    EXPECT_EQ(withNext, (std::vector<int>{41, 45}));
    EXPECT_EQ(script.rules[41].next, 46);
    EXPECT_EQ(script.rules[45].next, 34);
    EXPECT_EQ(withAlternatives, (std::vector<int>{35, 36, 37, 38, 39, 40, 41, 46}));
}

TEST(TutorialScript, ChainBreakAlternativesUndoTheirRule) {
    // Each alternative hides the hint its rule would hide and closes the object its rule would
    // close, then goes on at the scene reset.
    for (int i = 35; i <= 41; ++i) {
        const KCTutorialRule& rule = MainTutorialScript().rules[i];
        ASSERT_EQ(rule.alternatives.size(), 1u) << i;
        const KCTutorialRule& alternative = rule.alternatives[0];
        EXPECT_EQ(alternative.trigger, kChainBroken) << i;
        EXPECT_EQ(alternative.next, 42) << i;
        EXPECT_EQ(Split(alternative.hide), Strings{Split(rule.hide).front()}) << i;
        EXPECT_EQ(alternative.blockNames, rule.blockNames) << i;
        EXPECT_TRUE(alternative.show.empty() && alternative.unblockNames.empty()) << i;
    }
}

TEST(TutorialScript, BonusScripts) {
    const char* const hints[] = {"tutorial_bonus_coin", "tutorial_bonus_happy", nullptr,
                                 "tutorial_bonus_speed", "tutorial_bonus_ice"};
    for (int kind = 0; kind < 5; ++kind) {
        const KCTutorialScript& script = BonusTutorialScripts()[kind];
        EXPECT_TRUE(script.sequence.empty());
        if (hints[kind] == nullptr) {
            EXPECT_TRUE(script.rules.empty());
            EXPECT_EQ(BonusTutorialScript(kind), nullptr);
            continue;
        }
        EXPECT_EQ(BonusTutorialScript(kind), &script);
        ASSERT_EQ(script.rules.size(), 2u) << kind;
        const KCTutorialRule& first = script.rules[0];
        const KCTutorialRule& second = script.rules[1];
        EXPECT_EQ(first.trigger, 0);
        EXPECT_EQ(first.show, hints[kind]);
        EXPECT_EQ(first.blockEvents, (KCTutorialRule::Keys{kAll}));
        EXPECT_EQ(second.trigger, kHintClicked);
        EXPECT_EQ(second.hide, hints[kind]);
        EXPECT_EQ(second.unblockEvents, (KCTutorialRule::Keys{kAll}));
    }
}

// The objects of the day-1 level that the script opens and closes.
const Strings kDay1Objects = {"table01",
                              "table02",
                              "table03",
                              "client_place01",
                              "client_place02",
                              "client_place03",
                              "client_sit_place01",
                              "client_sit_place02",
                              "trash_bin",
                              "wash_stand"};

// Keeps the hint widgets shown and the tray calls.
class HintBoard : public KCTutorialHost {
public:
    void ShowTutorialWidget(const std::string& name, bool on) override {
        if (on) {
            mShown.insert(name);
        } else {
            mShown.erase(name);
        }
    }
    void EnableTrayItem(int position) override {
        mCalls.push_back("tray item " + std::to_string(position));
    }
    void EnableAllTrayItems() override { mCalls.push_back("tray all"); }
    void ResetTray() override { mCalls.push_back("tray reset"); }
    void ResetChainTimer() override { mCalls.push_back("chain timer"); }

    std::set<std::string> mShown;
    Strings mCalls;
};

class TutorialScriptCourse : public TutorialTest::Fixture<HintBoard> {
protected:
    // The day-1 objects the script lets the player click.
    static Strings OpenObjects() {
        Strings open;
        for (const std::string& name : kDay1Objects) {
            if (gTutorial.IsObjectAllowed(name)) {
                open.push_back(name);
            }
        }
        return open;
    }
    // Board updates until the current rule changes.
    static void WaitForNextRule() {
        const int rule = gTutorial.GetRuleIndex();
        for (int i = 0; i < 1000 && gTutorial.GetRuleIndex() == rule; ++i) {
            Step();
        }
    }
    // The chain's links hand out every scripted bonus kind.
    static void DropSequence() {
        while (gTutorial.NextSequenceValue() != -1) {
        }
    }
    // Runs the main script to the hint that the chain is done ("tutorial21a"), with the chain's
    // eight clicks made.
    void RunToTheChainsEnd() {
        gTutorial.Start(1);
        while (gTutorial.GetRuleIndex() != 34) {
            const int rule = gTutorial.GetRuleIndex();
            const int trigger = MainTutorialScript().rules[rule].trigger;
            if (trigger == kDelayPassed) {
                WaitForNextRule();
            } else {
                gTutorial.OnEvent(trigger);
            }
            ASSERT_NE(gTutorial.GetRuleIndex(), rule);
        }
        for (int click = 0; click < 8; ++click) {
            gTutorial.OnEvent(kObjectClicked);
        }
        ASSERT_EQ(gTutorial.GetRuleIndex(), 46);
        ASSERT_TRUE(mHost.mShown.contains("tutorial21a"));
    }
};

// The course the main script takes: the events the game raises in order (kWait: the board runs
// until the script moves on; kDrop: the chain's links drop every scripted item into the tray),
// and the objects open after each.
constexpr int kWait = -1;
constexpr int kDrop = -2;
struct CourseStep {
    int event;
    Strings open;
};

TEST_F(TutorialScriptCourse, MainScriptRunsToItsEndWithOneChainBreak) {
    gTutorial.Start(1);
    EXPECT_EQ(OpenObjects(), Strings{});
    EXPECT_FALSE(gTutorial.IsEventAllowed(kClientArrived));
    EXPECT_TRUE(gTutorial.IsEventAllowed(kTrayUsed));

    const CourseStep course[] = {
        // The first client.
        {kClientArrived, {"client_place01"}},
        {kObjectClicked, {}},
        {kWishShown, {}},
        {kWait, {"table01"}},
        {kObjectClicked, {"table02"}},
        {kObjectClicked, {"table03"}},
        {kObjectClicked, {}},
        {kProductReady, {"table01"}},
        {kObjectClicked, {"client_place01"}},
        {kObjectClicked, {}},
        {kClientLeft, {}},
        {kHintClicked, {"wash_stand"}},
        // The brush in hand, then the table clean (a level without them holds nothing up).
        {kWait, {"table01"}},
        {kWait, {}},
        // The second client: the tea in hand, then his order, then served and gone.
        {kClientArrived, {"client_place02"}},
        {kWishShown, {}},
        {kWait, {"table02"}},
        {kWait, {"table03"}},
        {kWait, {"client_place02"}},
        {kClientLeft, {"client_place02"}},
        {kHintClicked, {}},
        {kHintClicked, {}},
        // Five arrivals.
        {kClientArrived, {}},
        {kWait, {}},
        {kClientArrived, {}},
        {kWait, {}},
        {kClientArrived, {}},
        {kWait, {}},
        {kClientArrived, {}},
        {kWait, {}},
        {kClientArrived, {}},
        {kWait, {}},
        // The chain, broken after its second click.
        {kHintClicked, {"table01"}},
        {kObjectClicked, {"table02"}},
        {kObjectClicked, {"table03"}},
        {kChainBroken, {}},
        {kWait, {}},
        {kWait, {}},
        {kHintClicked, {}},
        {kWait, {"table01"}},
        // The chain again, all eight clicks.
        {kObjectClicked, {"table02"}},
        {kObjectClicked, {"table03"}},
        {kObjectClicked, {"client_place01"}},
        {kObjectClicked, {"client_place02"}},
        {kObjectClicked, {"client_place03"}},
        {kObjectClicked, {"client_sit_place02"}},
        {kObjectClicked, {"client_sit_place01"}},
        {kObjectClicked, {}},
        // The tray.
        {kDrop, {}},
        {kWait, {}},
        {kBonusApplied, {}},
        {kHintClicked, {}},
        // The end: everything is open.
        {kHintClicked, kDay1Objects},
    };
    int index = 0;
    for (const CourseStep& step : course) {
        if (step.event == kWait) {
            WaitForNextRule();
        } else if (step.event == kDrop) {
            DropSequence();
        } else {
            gTutorial.OnEvent(step.event);
        }
        EXPECT_EQ(OpenObjects(), step.open) << "step " << index;
        ++index;
    }

    EXPECT_FALSE(gTutorial.IsRunning());
    Strings expected;
    for (int rule = 0; rule <= 35; ++rule) {
        expected.push_back(std::to_string(rule));
    }
    expected.push_back("36(alt)");
    for (int rule : {42, 43, 44, 45, 34, 35, 36, 37, 38, 39, 40, 41, 46, 47, 48, 49}) {
        expected.push_back(std::to_string(rule));
    }
    EXPECT_EQ(Applied(), expected);
    EXPECT_EQ(mHost.mShown, std::set<std::string>{});
    EXPECT_EQ(mHost.mCalls,
              (Strings{"chain timer", "tray reset", "chain timer", "tray item 4", "tray all"}));
}

// The hint that points at the tray's fourth item waits until the chain's links have dropped
// every scripted item, however long after the eighth click that is: with five of the six
// dropped it still waits, and the sixth shows it.
TEST_F(TutorialScriptCourse, TrayHintWaitsForTheScriptedItems) {
    RunToTheChainsEnd();
    const std::size_t scripted = MainTutorialScript().sequence.size();
    for (std::size_t dropped = 1; dropped < scripted; ++dropped) {
        gTutorial.NextSequenceValue();
        Step(1000);
        EXPECT_EQ(gTutorial.GetRuleIndex(), 46) << dropped << " dropped";
        EXPECT_FALSE(mHost.mShown.contains("tutorial22")) << dropped << " dropped";
    }
    EXPECT_NE(gTutorial.NextSequenceValue(), -1);
    EXPECT_EQ(gTutorial.NextSequenceValue(), -1);
    Step();
    EXPECT_EQ(gTutorial.GetRuleIndex(), 47);
    EXPECT_TRUE(mHost.mShown.contains("tutorial22"));
    EXPECT_EQ(mHost.mCalls.back(), "tray item 4");
}

// Clicks the script counted whose links never came (the boss was refused and dropped the
// clicks queued after it) leave the tray short, and the chain breaks: the chain is tried
// again, with the first object open, rather than the hint waiting on an item that cannot come.
TEST_F(TutorialScriptCourse, ChainThatBreaksShortOfItsItemsIsTriedAgain) {
    RunToTheChainsEnd();
    for (int kind : {0, 2, 2}) {
        EXPECT_EQ(gTutorial.NextSequenceValue(), kind);
    }
    Step(500);
    gTutorial.OnEvent(kChainBroken);
    EXPECT_FALSE(mHost.mShown.contains("tutorial21a"));
    EXPECT_FALSE(mHost.mShown.contains("tutorial22"));
    WaitForNextRule();  // the layer starts to fade in
    WaitForNextRule();  // and the scene is reset under it
    EXPECT_EQ(gTutorial.NextSequenceValue(), 0);
    gTutorial.OnEvent(kHintClicked);
    WaitForNextRule();  // the layer fades out
    EXPECT_EQ(gTutorial.GetRuleIndex(), 34);
    EXPECT_EQ(OpenObjects(), Strings{"table01"});
    EXPECT_TRUE(mHost.mShown.contains("tutorial20a1"));
    const Strings applied = Applied();
    EXPECT_EQ(Strings(applied.end() - 5, applied.end()),
              (Strings{"46(alt)", "42", "43", "44", "45"}));
}

}  // namespace

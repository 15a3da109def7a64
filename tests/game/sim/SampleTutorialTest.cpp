// Day 1's tutorial as a player meets it on the sample's first day: the hint that the cake is
// ready comes when the cook's cake is ready, though the barista's tea, started later but made
// faster, is ready first.
#include <gtest/gtest.h>

#include <memory>

#include "game/world/Tutorial.h"
#include "game/world/Worker.h"
#include "tests/support/TestPaths.h"
#include "tools/level-sim/SimPlayer.h"
#include "tools/level-sim/SimSession.h"

namespace {

TEST(SampleTutorial, TheCakeHintWaitsForTheCake) {
    SimOptions options;
    options.level = 1;
    options.seed = 7;
    options.game = TestSupport::GameDir();
    options.seconds = 15.0;
    options.trace = nullptr;
    options.updateWidgets = true;
    SimSession session(options);
    ASSERT_TRUE(session.Load());
    const std::unique_ptr<SimPlayer> player = MakeTutorialPlayer({});
    // Rule 8 shows "The cake is ready!" and opens the cook's table.
    constexpr int kCakeHintRule = 8;
    bool teaFirst = false;
    bool shown = false;
    while (!shown && session.Step(player.get())) {
        const KCWorker* cook = FindWorker("worker01");
        const KCWorker* barista = FindWorker("worker02");
        ASSERT_NE(cook, nullptr);
        ASSERT_NE(barista, nullptr);
        if (barista->GetState() == KCWorker::kReady && cook->GetState() != KCWorker::kReady) {
            teaFirst = true;
        }
        if (gTutorial.GetRuleIndex() > kCakeHintRule) {
            shown = true;
            EXPECT_EQ(cook->GetState(), KCWorker::kReady);
        } else if (gTutorial.GetRuleIndex() == kCakeHintRule) {
            EXPECT_NE(cook->GetState(), KCWorker::kReady);
        }
    }
    EXPECT_TRUE(shown);
    // The day as it stands: the tea is ready before the cake, so the hint had to wait.
    EXPECT_TRUE(teaFirst);
}

}  // namespace

// What the tutorial tests share: gTutorial from its start-up state with a host of the test's
// own, the game step of a running level, board updates, and the rules applied as the log
// names them.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/fx/GameClock.h"
#include "framework/app/GameStep.h"
#include "game/world/Tutorial.h"
#include "platform/Log.h"

namespace TutorialTest {

template <class Host>
class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTutorial();
        KCGameClock::Reset();
        gGameStep = 0.01f;
        gTutorial.SetHost(&mHost);
    }
    void TearDown() override {
        ResetTutorial();
        ResetGameStep();
    }

    // Board updates: the clock, then the tutorial.
    static void Step(int updates = 1) {
        for (int i = 0; i < updates; ++i) {
            KCGameClock::Advance();
            gTutorial.Update();
        }
    }
    // The rule indexes applied so far, "(alt)" marking an alternative.
    std::vector<std::string> Applied() const {
        std::vector<std::string> applied;
        for (const std::string& line : mLog.Lines()) {
            if (line.starts_with("ApplyRule: ")) {
                applied.push_back(line.substr(11));
            }
        }
        return applied;
    }

    Host mHost;
    Plat::LogCapture mLog;
};

}  // namespace TutorialTest

/*
 * Tests KCGameClock, a global time that each Advance call moves forward by gGameStep, and
 * KCCountdown, a deadline measured against that time. The fixture resets the engine globals and
 * the clock around each test and sets a step of 0.01, so 100 Advance calls make one second. A
 * countdown built with true is pausable: while gTutorialHook disallows kEventAll, such countdowns
 * hold still. Reset expires every countdown, and countdowns made and destroyed on two threads must
 * leave the clock's list whole.
 */
#include "engine/fx/GameClock.h"

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/EngineGlobals.h"

namespace {

constexpr float kStep = 0.01f;

class BlockingTutorial : public KCTutorialHook {
public:
    // Blocks only the kEventAll key, and only while mBlocking is set.
    bool IsEventAllowed(int eventKey) override { return !(mBlocking && eventKey == kEventAll); }
    bool mBlocking = true;
};

class GameClock : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineGlobals();
        KCGameClock::Reset();
        gGameStep = kStep;
    }
    void TearDown() override {
        ResetEngineGlobals();
        KCGameClock::Reset();
    }
    static void Run(int updates) {
        for (int i = 0; i < updates; ++i) {
            KCGameClock::Advance();
        }
    }
};

TEST_F(GameClock, CountdownFromTenSecondsRunsTwoMore) {
    Run(1000);
    EXPECT_NEAR(KCGameClock::GetTime(), 10.0, 1e-6);
    KCCountdown countdown;
    EXPECT_FALSE(countdown.IsRunning());
    // Set from time 10 gives a deadline of 12.
    countdown.Set(2.0f);
    EXPECT_TRUE(countdown.IsRunning());
    Run(150);
    // After 150 updates, 1.5 seconds have passed and 0.5 remains.
    EXPECT_NEAR(countdown.Remaining(), 0.5f, 1e-5f);
    // The step 0.01f is a little below 0.01, so the deadline is met on the 201st update.
    Run(50);
    EXPECT_TRUE(countdown.IsRunning());
    Run(1);
    EXPECT_FALSE(countdown.IsRunning());
    // Past its deadline, Remaining goes negative instead of stopping at 0.
    EXPECT_LT(countdown.Remaining(), 0.0f);

    countdown.Add(1.0f);
    EXPECT_TRUE(countdown.IsRunning());
    countdown.Add(-2.0f);
    // About -0.01 was left after 201 updates, so +1 then -2 gives about -1.01.
    EXPECT_NEAR(countdown.Remaining(), -1.01f, 1e-4f);
}

TEST_F(GameClock, PausedBoardMovesNothing) {
    KCCountdown countdown;
    countdown.Set(1.0f);
    // A step of 0 freezes both the clock and every countdown.
    gGameStep = 0.0f;
    Run(500);
    EXPECT_EQ(KCGameClock::GetTime(), 0.0);
    EXPECT_EQ(countdown.Remaining(), 1.0f);
}

TEST_F(GameClock, BlockingTutorialHoldsOnlyPausableCountdowns) {
    BlockingTutorial tutorial;
    gTutorialHook = &tutorial;
    KCCountdown ordinary;
    KCCountdown pausable(true);
    ordinary.Set(1.0f);
    pausable.Set(1.0f);
    // 50 updates make 0.5 seconds. Only the ordinary countdown moves while the tutorial blocks.
    Run(50);
    EXPECT_NEAR(ordinary.Remaining(), 0.5f, 1e-5f);
    EXPECT_NEAR(pausable.Remaining(), 1.0f, 1e-5f);

    tutorial.mBlocking = false;
    Run(50);
    EXPECT_NEAR(ordinary.Remaining(), 0.0f, 1e-5f);
    EXPECT_NEAR(pausable.Remaining(), 0.5f, 1e-5f);
}

TEST_F(GameClock, ResetExpiresEveryCountdown) {
    KCCountdown first;
    KCCountdown second(true);
    Run(10);
    first.Set(5.0f);
    second.Set(0.5f);
    KCGameClock::Reset();
    EXPECT_EQ(KCGameClock::GetTime(), 0.0);
    // Reset sets the time to 0, and every countdown then reports 0 remaining and not running.
    for (const KCCountdown* countdown : {&first, &second}) {
        EXPECT_FALSE(countdown->IsRunning());
        EXPECT_EQ(countdown->Remaining(), 0.0f);
    }
}

TEST_F(GameClock, StepsStayExactDeepIntoALevel) {
    // Nine hours of updates: a float clock would add each step 17 % long by now.
    Run(9 * 360000);
    // About 32,400 seconds have passed at this point.
    const double start = KCGameClock::GetTime();
    Run(100);
    EXPECT_NEAR(KCGameClock::GetTime() - start, 1.0, 1e-6);
    KCCountdown countdown;
    countdown.Set(0.5f);
    // The countdown is still running after 49 updates, and two more pass its 0.5 second deadline.
    Run(49);
    EXPECT_TRUE(countdown.IsRunning());
    Run(2);
    EXPECT_FALSE(countdown.IsRunning());
}

TEST_F(GameClock, CountdownsComeAndGoOnTwoThreads) {
    BlockingTutorial tutorial;
    gTutorialHook = &tutorial;
    constexpr int kRounds = 5000;
    // The loading thread makes countdowns while the main thread makes, drops and advances.
    auto churn = [](bool advance) {
        for (int i = 0; i < kRounds; ++i) {
            auto kept = std::make_unique<KCCountdown>(true);
            // A countdown on the stack, pausable every other round, is made and destroyed in each
            // round.
            KCCountdown brief(i % 2 == 0);
            kept.reset();
            if (advance) {
                KCGameClock::Advance();
            }
        }
    };
    // The loader thread only makes and drops countdowns; the main thread also advances the clock.
    std::thread loader(churn, false);
    churn(true);
    loader.join();

    // The list is whole: every countdown made afterwards is still held by the tutorial.
    std::vector<std::unique_ptr<KCCountdown>> survivors;
    for (int i = 0; i < 10; ++i) {
        survivors.push_back(std::make_unique<KCCountdown>(true));
        survivors.back()->Set(1.0f);
    }
    // The tutorial still blocks, so the pausable survivors keep their full 1.0.
    Run(10);
    for (const auto& countdown : survivors) {
        EXPECT_NEAR(countdown->Remaining(), 1.0f, 1e-5f);
    }
}

}  // namespace

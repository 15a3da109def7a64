// The fixed-step loop under a driven clock: refresh pacing patterns, the catch-up cap, the
// refresh self-check, shutdown requests from other threads, idle pausing, deferred deletion
// across nested loops and the loader hand-over.
#include <gtest/gtest.h>

#include <thread>

#include "framework/app/TestApp.h"

namespace Zest::testing {
namespace {

class MainLoopTest : public ::testing::Test {
protected:
    MainLoopTest() : mScoped(mClock) {
        mScreen.Create(64, 64);
        mApp.mWidgetManager->mScreenImage = &mScreen;
        mApp.mWidgetManager->SetMouseMapping(Rect(0, 0, 64, 64), Rect(0, 0, 64, 64));
        mApp.mWidgetManager->AddWidget(&mBusy);
        mApp.mPresent = [this] { Present(); };
    }
    ~MainLoopTest() override { mApp.mWidgetManager->RemoveWidget(&mBusy); }

    // A presentation that waits for the next vertical blank of the monitor.
    void Present() {
        if (mWaitForBlank) {
            const double frame = 1000.0 / mApp.mRefreshRate;
            const double t = mClock.NowMs() - mBase;
            const double next = (std::floor(t / frame) + 1.0) * frame;
            mClock.Set(mBase + static_cast<std::uint32_t>(std::ceil(next)));
        }
        mClock.Advance(mPresentCost);
        mFrames.push_back(mApp.mUpdateCount - mCountAtLastFrame);
        mCountAtLastFrame = mApp.mUpdateCount;
    }

    void StepUntilFrames(std::size_t frames) {
        for (int guard = 0; guard < 100000 && mFrames.size() < frames; ++guard) {
            ASSERT_TRUE(mApp.StepApp());
        }
        ASSERT_EQ(mFrames.size(), frames);
    }

    Plat::ManualClock mClock{1000};
    Plat::ScopedClock mScoped;
    std::uint32_t mBase = 1000;
    TestApp mApp;
    MemoryImage mScreen;
    BusyWidget mBusy;
    std::vector<int> mFrames;
    int mCountAtLastFrame = 0;
    bool mWaitForBlank = true;
    std::uint32_t mPresentCost = 0;
};

struct RefreshCase {
    int hertz;
    std::vector<int> pattern;
};

class MainLoopRefreshTest : public MainLoopTest,
                            public ::testing::WithParamInterface<RefreshCase> {};

INSTANTIATE_TEST_SUITE_P(Rates, MainLoopRefreshTest,
                         ::testing::Values(RefreshCase{60, {1, 2, 1, 2, 2, 1, 2, 2, 1}},
                                           RefreshCase{75, {1, 1, 2, 1, 1, 2, 1, 1, 2}},
                                           RefreshCase{100, {1, 1, 1, 1, 1, 1, 1, 1, 1}}),
                         [](const auto& info) { return "Hz" + std::to_string(info.param.hertz); });

TEST_P(MainLoopRefreshTest, RefreshLockCarriesFractionalUpdatesPerFrame) {
    const RefreshCase& c = GetParam();
    {
        mApp.mPaceByRefresh = true;
        mApp.mRefreshRate = c.hertz;
        mApp.mWindowCreatedWindowed = false;  // full screen: the lock is in force
        mApp.mUpdateFraction = 0.0;
        mApp.mHandoverDone = true;
        mFrames.clear();
        // The first frame presents before any update.
        StepUntilFrames(3);
        mFrames.clear();
        mApp.mUpdateFraction = 0.0;
        StepUntilFrames(c.pattern.size());
        EXPECT_EQ(mFrames, c.pattern);
        EXPECT_FALSE(mApp.mRefreshLockBroken);
    }
}

TEST_F(MainLoopTest, TimeModeCatchesUpAtMostTwoHundredMilliseconds) {
    mWaitForBlank = false;
    StepUntilFrames(2);
    mClock.Advance(1000);  // a stall of one second
    mFrames.clear();
    StepUntilFrames(1);
    EXPECT_EQ(mFrames[0], 20);
}

TEST_F(MainLoopTest, AfterTheHandOverAFrameIsForcedEveryTenPasses) {
    mWaitForBlank = false;
    mApp.mHandoverDone = true;
    StepUntilFrames(2);
    mClock.Advance(1000);
    mFrames.clear();
    StepUntilFrames(3);
    // Nine updates, then the tenth pass draws; the rest of the 200 ms follow.
    EXPECT_EQ(mFrames, (std::vector<int>{9, 9, 2}));
}

TEST_F(MainLoopTest, FramedWindowNeverUsesTheRefreshLock) {
    mApp.mPaceByRefresh = true;
    mApp.mRefreshRate = 60;
    mApp.mWindowCreatedWindowed = true;
    mWaitForBlank = false;  // presentation does not wait: only time paces the loop
    for (int guard = 0; guard < 100000 && mClock.NowMs() - mBase < 2000; ++guard) {
        mApp.StepApp();
        if (mApp.mStepState == 3) {
            mClock.Advance(1);
        }
    }
    // Sixty frames a second, each paying for 1000 / 600 updates: a hundred updates a second.
    EXPECT_NEAR(mApp.mUpdateCount, 200, 6);
    EXPECT_NEAR(int(mFrames.size()), 120, 6);
    EXPECT_FALSE(mApp.mRefreshLockBroken);
}

TEST_F(MainLoopTest, PresentationWithoutVerticalBlankBreaksTheLockAfterThreeChecks) {
    mApp.mPaceByRefresh = true;
    mApp.mRefreshRate = 60;
    mApp.mWindowCreatedWindowed = false;
    mApp.mHandoverDone = true;
    mWaitForBlank = false;  // frames present after 2 ms instead of a 16 ms refresh
    mPresentCost = 2;
    for (int guard = 0; guard < 100000 && !mApp.mRefreshLockBroken; ++guard) {
        mApp.StepApp();
    }
    EXPECT_TRUE(mApp.mRefreshLockBroken);
    // A check every 100 update passes (each carrying 5/3 updates): the first only starts the
    // count, three fast ones follow.
    EXPECT_NEAR(mApp.mUpdateCount, 4 * 100 * 5 / 3, 5);
}

TEST_F(MainLoopTest, NothingChangedPresentsOncePerSecond) {
    mApp.mWidgetManager->RemoveWidget(&mBusy);
    mWaitForBlank = false;
    mApp.mLastRedrawTime = mClock.NowMs();
    for (int i = 0; i < 2000; ++i) {
        mApp.StepApp();
        if (mApp.mStepState == 3) {
            mClock.Advance(1);
        }
    }
    const std::uint32_t elapsed = mClock.NowMs() - mBase;
    EXPECT_GE(int(mFrames.size()), int(elapsed / 1000) - 1);
    EXPECT_LE(int(mFrames.size()), int(elapsed / 1000) + 2);
    mApp.mWidgetManager->AddWidget(&mBusy);
}

TEST_F(MainLoopTest, ShutdownFromAnotherThreadWaitsForThePacingStep) {
    mApp.mMainThreadId = Plat::CurrentThreadId();
    std::thread worker([this] { mApp.Shutdown(); });
    worker.join();
    EXPECT_TRUE(mApp.mShutdownRequested);
    EXPECT_FALSE(mApp.mShuttingDown);
    bool stepped = true;
    for (int i = 0; i < 10 && stepped; ++i) {
        stepped = mApp.StepApp();
    }
    EXPECT_FALSE(stepped);
    EXPECT_TRUE(mApp.mShuttingDown);
    // A replacement that asks first sees the request once, not on every pass.
    EXPECT_FALSE(mApp.mShutdownRequested);
}

TEST_F(MainLoopTest, ARefusedShutdownRequestIsNotRepeatedEveryPass) {
    mApp.mMainThreadId = Plat::CurrentThreadId();
    mApp.mAskBeforeShutdown = true;
    std::thread worker([this] { mApp.Shutdown(); });
    worker.join();
    const int before = mApp.mShutdownCalls;
    for (int i = 0; i < 100; ++i) {
        mApp.StepApp();
    }
    EXPECT_EQ(mApp.mShutdownCalls - before, 1);
    EXPECT_FALSE(mApp.mShuttingDown);
}

TEST_F(MainLoopTest, AfterShutdownEveryNestedLoopEnds) {
    mApp.Shutdown();
    mApp.Shutdown();
    EXPECT_FALSE(mApp.StepApp());
    EXPECT_FALSE(mApp.StepUntilUpdated());
}

TEST_F(MainLoopTest, IdlePausedLoopSleepsInsteadOfSpinning) {
    mApp.mIdlePaused = true;
    mApp.mHandoverDone = true;
    const int updates = mApp.mUpdateCount;
    for (int i = 0; i < 30; ++i) {
        mApp.StepApp();
    }
    EXPECT_EQ(mApp.mUpdateCount, updates);
    // Thirty steps took many seconds of the driven clock: each waited for input.
    EXPECT_GE(mClock.NowMs() - mBase, 9000u);
}

TEST_F(MainLoopTest, DeferredDeletionWaitsForItsOwnDepth) {
    bool outerDeleted = false;
    bool innerDeleted = false;
    struct Watched : Widget {
        explicit Watched(bool* flag) : mFlag(flag) {}
        ~Watched() override { *mFlag = true; }
        bool* mFlag;
    };
    // Queued at depth 1, just before a modal loop starts inside a step.
    mApp.mStepDepth = 1;
    mApp.DeferredDelete(new Watched(&outerDeleted));
    mApp.mStepDepth = 2;
    mApp.DeferredDelete(new Watched(&innerDeleted));
    mApp.ProcessDeferredDeletes();  // a pacing pass of the modal loop
    EXPECT_TRUE(innerDeleted);
    EXPECT_FALSE(outerDeleted);
    mApp.mStepDepth = 1;
    mApp.ProcessDeferredDeletes();  // the outer loop's next pass
    EXPECT_TRUE(outerDeleted);
    mApp.mStepDepth = 0;
}

TEST_F(MainLoopTest, LoaderHandOverRunsOnceOnTheMainThread) {
    std::uint32_t loaderThread = 0;
    mApp.mLoading = [&] { loaderThread = Plat::CurrentThreadId(); };
    mApp.StartLoadingThread();
    mApp.StartLoadingThread();
    mApp.WaitForLoadingThread();
    EXPECT_TRUE(mApp.mLoaderDone);
    EXPECT_TRUE(mApp.mLoaderRunning);
    EXPECT_NE(loaderThread, Plat::CurrentThreadId());
    EXPECT_DOUBLE_EQ(mApp.GetLoadingProgress(), 0.0);
    mApp.DoUpdateFrames();
    mApp.DoUpdateFrames();
    EXPECT_EQ(std::count(mApp.mCalls.begin(), mApp.mCalls.end(), "LoadingThreadCompleted"), 1);
    EXPECT_FALSE(mApp.mLoaderRunning);
    EXPECT_DOUBLE_EQ(mApp.GetLoadingProgress(), 1.0);
    // A level load uses the same flags; the hand-over does not run again.
    mApp.BeginLevelLoad();
    EXPECT_FALSE(mApp.mLoaderDone);
    EXPECT_TRUE(mApp.mLoaderRunning);
    mApp.EndLevelLoad();
    mApp.DoUpdateFrames();
    EXPECT_EQ(std::count(mApp.mCalls.begin(), mApp.mCalls.end(), "LoadingThreadCompleted"), 1);
}

TEST_F(MainLoopTest, LoaderYieldGivesTheLoadingThreadTwiceTheTimeUsed) {
    struct Case {
        const char* what;
        bool loaderRunning;
        bool updatedSinceDraw;  // true: the pass draws a frame; false: it sleeps the frame out
        std::uint32_t presentCost;
        bool maySleep;
        std::uint32_t elapsed;  // driven milliseconds the pass took, yield included
        bool result;
    };
    const Case cases[] = {
        {"a 7 ms frame yields 14 ms", true, true, 7, true, 7 + 14, true},
        {"the yield is at most 250 ms", true, true, 200, true, 200 + 250, true},
        {"a frame that cost nothing yields nothing", true, true, 0, true, 0, true},
        {"time already slept counts against the yield", true, false, 0, true, 10, true},
        {"no yield without a loader", false, true, 7, true, 7, true},
        {"a pass that may not sleep stops at the yield", true, true, 7, false, 7, false},
    };
    mWaitForBlank = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mApp.mLoaderRunning = c.loaderRunning;
        mApp.mStepState = 1;
        mApp.mPassesSinceDraw = 0;
        mApp.ResetFrameClock();
        mApp.mUpdatedSinceDraw = c.updatedSinceDraw;
        mBusy.MarkDirty();
        mPresentCost = c.presentCost;
        mFrames.clear();
        const std::uint32_t before = mClock.NowMs();
        EXPECT_EQ(mApp.PaceFrame(c.maySleep), c.result);
        EXPECT_EQ(mClock.NowMs() - before, c.elapsed);
        EXPECT_EQ(mFrames.size(), c.updatedSinceDraw ? 1u : 0u);
    }
}

TEST_F(MainLoopTest, TimeDebtUsesSignedDifferencesAcrossTheWrap) {
    mClock.Set(0xFFFFFFF0u);
    mApp.mLastDebtTime = 0xFFFFFFF0u;
    mApp.mTimeDebt = 0;
    mClock.Set(0x00000014u);  // 36 ms later, across the wrap
    mApp.UpdateTimeDebt();
    EXPECT_DOUBLE_EQ(mApp.mTimeDebt, 36.0);
}

}  // namespace
}  // namespace Zest::testing

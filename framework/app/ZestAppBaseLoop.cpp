// The main loop of the application: fixed updates of mUpdatePeriodMs paid from a time debt,
// frames paced by time or by the monitor refresh, the cursor and resource-loading threads, and
// the presentation with the recovery of a lost display.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "framework/app/Log.h"
#include "framework/app/Strings.h"
#include "framework/app/ZestAppBase.h"
#include "framework/audio/MusicInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/System.h"
#include "platform/Window.h"

namespace Zest {

namespace {

// Caps the time debt, so that after a stall only 200 ms of updates are caught up rather than the
// whole gap.
constexpr double kMaxTimeDebtMs = 200.0;
// After this many passes without a draw, and once the loading handover is done, PaceFrame draws
// instead of updating.
constexpr int kForcedDrawPasses = 10;
// Upper bound of the sleep given to the loading thread in one pass.
constexpr int kMaxLoaderYieldMs = 250;
// RefreshSelfCheck counts a check as fast when about one second of updates took at most this much
// real time.
constexpr std::uint32_t kFastCheckLimitMs = 800;
// Fast checks needed in a row before the refresh lock is marked broken.
constexpr int kFastStreakToBreak = 3;
// How often DrawDirtyStuff runs IdleCheck, and the longest that WaitForInput waits before
// returning.
constexpr int kIdleCheckPeriodMs = 1000;
// Screen saver settings are read again at most this often.
constexpr int kScreenSaverPollMs = 10000;
// Least gap between two recovery attempts of a lost display while the window is inactive.
constexpr int kRecoveryPeriodMs = 1000;
constexpr int kCursorPeriodMs = 10;

// Differences of the one clock are taken signed, so that wrapping and times in the future
// compare correctly.
std::int32_t Since(std::uint32_t now, std::uint32_t then) {
    // Example: now 5 and then 0xFFFFFFFB give 10 across the wrap; now 0 and then 100 give -100.
    return static_cast<std::int32_t>(now - then);
}

std::uint32_t Now() {
    return Plat::TickCount();
}

// Lowers the step depth on every way out of StepApp.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : mDepth(depth) { ++mDepth; }
    ~DepthGuard() { --mDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& mDepth;
};

}  // namespace

// Starts both threads, shows the window, stamps every clock with one start time and loops until
// shutdown. It then waits for the loader to finish before joining it, logs the run statistics and
// saves the settings.
void ZestAppBase::RunApp() {
    if (mShuttingDown) {
        return;
    }
    StartCursorThread();
    StartLoadingThread();
    if (mMainWindow) {
        mMainWindow->Show(Plat::ShowCommand::Show);
        mMainWindow->BringToForeground();
    }
    mInMainLoop = true;
    mRunStart = Now();
    mLastInputTime = mRunStart;
    mLastTimerTick = mRunStart;
    LoopUntilShutdown();
    // No step is running here, so the depth is 0 and every deferred widget is deleted.
    ProcessDeferredDeletes();
    mInMainLoop = false;
    WaitForLoadingThread();
    mLoadingThread.Join();

    DebugOutput(FormatString("Seconds       = %g\r\n", Since(Now(), mRunStart) / 1000.0));
    DebugOutput(FormatString("Sleep Count   = %d\r\n", mSleepCount));
    DebugOutput(FormatString("Update Count  = %d\r\n", mUpdateCount));
    DebugOutput(FormatString("Draw Count    = %d\r\n", mDrawCount.load()));
    DebugOutput(FormatString("Draw Time     = %d\r\n", mTotalDrawTime));
    DebugOutput(FormatString("Screen Blt    = %d\r\n", mTotalPresentTime));
    // The average counts only draw and present time, not the whole run; for example, 600 draws
    // over 5000 busy ms give 120.
    const int busy = mTotalDrawTime + mTotalPresentTime;
    if (busy > 0) {
        DebugOutput(FormatString("Avg FPS       = %d\r\n", mDrawCount.load() * 1000 / busy));
    }
    PostRunHook();
    SaveSettings();
}

void ZestAppBase::LoopUntilShutdown() {
    while (!mShuttingDown) {
        StepUntilUpdated();
    }
}

// Steps until a pass has run at least one update, or until stepping is stopped; returns false only
// in the second case.
bool ZestAppBase::StepUntilUpdated() {
    for (;;) {
        bool updated = false;
        if (!StepApp(&updated)) {
            return false;
        }
        if (updated) {
            return true;
        }
    }
}

// One step of a state machine. State 0 handles one queued event per step until the queue is empty,
// 1 chooses between an update and a draw, 2 runs the extra updates after an update, and 3 ends the
// pass and becomes 0 at the next step.
bool ZestAppBase::StepApp(bool* updated) {
    if (updated != nullptr) {
        *updated = false;
    }
    if (mStopStepping) {
        return false;
    }
    if (mStepState == 3) {
        mStepState = 0;
    }
    // The depth stays raised for the whole step, including any steps nested in handlers, and
    // ProcessDeferredDeletes compares against it.
    DepthGuard depth(mStepDepth);
    if (mStepState == 0) {
        DrainPlatformEvents();
        HandleQueuedMessages(true);
        // The step moves on to pacing only once the queue is empty, so all queued input is handled
        // before the next update.
        if (mMessageQueue.Empty()) {
            mStepState = 1;
        }
        return true;
    }
    const int updatesBefore = mUpdateCount;
    PaceFrame(true);
    // An update is detected by the counter, because PaceFrame's result only tells whether it ran
    // to the end.
    if (updated != nullptr && mUpdateCount != updatesBefore) {
        *updated = true;
    }
    return true;
}

// Polls until no events are left or shutdown starts; each event goes through AppWindowProc, which
// may queue it.
void ZestAppBase::DrainPlatformEvents() {
    Plat::PumpEvents();
    Plat::Event event;
    while (!mShuttingDown && Plat::PollEvent(event)) {
        AppWindowProc(event);
    }
}

// One pacing pass. With maySleep false it returns false at the point where it would sleep or
// yield, instead of sleeping.
bool ZestAppBase::PaceFrame(bool maySleep) {
    if (mShutdownRequested.exchange(false)) {
        // Cleared first: a replacement that asks the player runs nested steps, which must not
        // ask again.
        Shutdown();
    }
    MoveCursorOnMainThread();
    // Updates are locked to presented frames only while frames are being drawn, while the lock has
    // not been marked broken, and only when the window was not created windowed.
    const bool refreshLock =
        mPaceByRefresh && !mNothingDrawn && !mRefreshLockBroken && !mWindowCreatedWindowed;
    double frameMs = mUpdatePeriodMs;
    float updatesPerFrame = 1.0f;
    // Example: a 60 Hz refresh and a 10 ms update period give frameMs 16.67 and 1.667 updates per
    // frame.
    if (mPaceByRefresh) {
        frameMs = 1000.0 / mRefreshRate;
        updatesPerFrame = static_cast<float>(1000.0 / (mRefreshRate * mUpdatePeriodMs));
    }
    const std::uint32_t now = Now();
    int slept = 0;
    // Under the refresh lock the debt is not refilled here; DrawDirtyStuff still adds to it after
    // each present.
    if (!refreshLock) {
        UpdateTimeDebt();
    }

    if (mStepState == 1) {
        ++mPassesSinceDraw;
        bool update = false;
        // The order matters. An idle pause forbids updates. Ten passes without a draw force a draw
        // once the handover is done. Under the lock, the first pass after a draw always updates.
        // Otherwise an update is due when the debt reaches the frame time, or under the lock three
        // quarters of it truncated, e.g. 16.67 gives 12.
        if (mIdlePaused) {
            update = false;
        } else if (mPassesSinceDraw >= kForcedDrawPasses && mHandoverDone) {
            update = false;
        } else if (refreshLock && !mUpdatedSinceDraw) {
            update = true;
        } else {
            const double threshold = refreshLock ? std::trunc(frameMs * 0.75) : frameMs;
            update = threshold <= mTimeDebt;
        }
        if (update) {
            RefreshSelfCheck(now);
            if (DoUpdateFrames()) {
                mStepState = 2;
            }
            mUpdatedSinceDraw = true;
        } else {
            // A draw happens only after at least one update since the last draw, or while
            // idle-paused, so that the idle check inside DrawDirtyStuff can lift the pause.
            mStepState = 3;
            mPassesSinceDraw = 0;
            const bool updatedSinceDraw = mUpdatedSinceDraw;
            if (updatedSinceDraw || mIdlePaused) {
                DrawDirtyStuff();
            }
            if (mIdlePaused) {
                // Nothing runs while idle-paused; sleep until input arrives instead of spinning.
                if (!maySleep) {
                    return false;
                }
                WaitForInput();
            } else if (!updatedSinceDraw) {
                // Not updated and not yet due: sleep the rest of the frame. For example, frameMs
                // 10 and a debt of 3.4 sleep 6 ms.
                const int ms = static_cast<int>(frameMs - mTimeDebt);
                if (ms > 0) {
                    if (!maySleep) {
                        return false;
                    }
                    ++mSleepCount;
                    Plat::Sleep(ms);
                    slept = ms;
                }
            }
        }
    } else if (mStepState == 2) {
        // Updates beyond the first are collected as a fraction. At 1.667 per frame each frame adds
        // 0.667, so two frames in three run a second update. Without refresh pacing nothing is
        // added.
        mUpdateFraction += updatesPerFrame - 1.0;
        mStepState = 3;
        ProcessDeferredDeletes();
        while (mUpdateFraction >= 1.0) {
            ++mPassesSinceDraw;
            if (!DoUpdateFrames()) {
                break;
            }
            ProcessDeferredDeletes();
            mUpdateFraction -= 1.0;
        }
        UpdateFramesF(updatesPerFrame);
        ProcessDeferredDeletes();
        // Each frame pays one frame time from the debt; under the lock it pays a further 0.2 ms,
        // and the debt never drops below zero.
        mTimeDebt -= frameMs;
        if (refreshLock) {
            mTimeDebt -= static_cast<double>(0.2f);
            mTimeDebt = std::max(mTimeDebt, 0.0);
        }
    }

    if (mLoaderRunning) {
        // Give the loading thread twice the time this pass used, less what it already slept.
        const int used = Since(Now(), now) - slept;
        // Example: a pass that took 12 ms and slept 4 gives used 8 and extra 12. The sleep is
        // capped at 250 ms, and a negative value skips it.
        const int extra = std::min(2 * used - slept, kMaxLoaderYieldMs);
        if (extra >= 0) {
            if (!maySleep) {
                return false;
            }
            Plat::Sleep(extra);
        }
    }
    ProcessDeferredDeletes();
    return true;
}

void ZestAppBase::WaitForInput() {
    // Wakes for anything but the update timer, and at least once per idle check.
    const std::uint32_t start = Now();
    while (!mShuttingDown && !mShutdownRequested && Since(Now(), start) < kIdleCheckPeriodMs &&
           !mMessageQueue.HoldsOtherThan(Plat::EventType::Timer)) {
        // Sleeps one update period at a time and drains events in between, so new input lands in
        // the queue and ends the wait.
        Plat::Sleep(mUpdatePeriodMs);
        DrainPlatformEvents();
    }
}

// Checks every ceil(1000 / mUpdatePeriodMs) updates, about one second of updates; a 10 ms period
// checks every 100. If three checks in a row come within 800 ms of real time, updates are
// outrunning the clock and the refresh lock is marked broken. The first check is never fast.
void ZestAppBase::RefreshSelfCheck(std::uint32_t now) {
    ++mFastCheckCount;
    if (mFastCheckCount < (mUpdatePeriodMs + 999) / mUpdatePeriodMs) {
        return;
    }
    const bool fast =
        mLastFastCheckTime != 0 && Since(now, mLastFastCheckTime) <= int(kFastCheckLimitMs);
    if (!fast) {
        mFastStreak = 0;
    } else if (++mFastStreak >= kFastStreakToBreak) {
        mRefreshLockBroken = true;
    }
    mLastFastCheckTime = now;
    mFastCheckCount = 0;
}

// The first call only starts the clock. Later calls add the elapsed real time, capped at 200 ms;
// for example, a debt of 190 with 30 ms elapsed gives 200.
void ZestAppBase::UpdateTimeDebt() {
    const std::uint32_t now = Now();
    if (mLastDebtTime == 0) {
        mLastDebtTime = now;
        return;
    }
    mTimeDebt = std::min(mTimeDebt + Since(now, mLastDebtTime), kMaxTimeDebtMs);
    mLastDebtTime = now;
}

// Drops all owed time, so the next pass starts from an empty debt.
void ZestAppBase::ResetFrameClock() {
    mTimeDebt = 0.0;
    mLastDebtTime = Now();
}

// Returns false only while idle-paused. The first update after the loader finishes does the
// handover on the main thread: normal priority, no more time yielded to the loader, the screen
// saver rule applied and LoadingThreadCompleted called. mHandoverDone keeps it from running twice.
bool ZestAppBase::DoUpdateFrames() {
    if (mIdlePaused) {
        return false;
    }
    if (mLoaderDone && !mHandoverDone) {
        Plat::SetCurrentThreadPriority(Plat::ThreadPriority::Normal);
        mHandoverDone = true;
        mLoaderRunning = false;
        ApplyScreenSaverRule();
        LoadingThreadCompleted();
    }
    UpdateFrames();
    return true;
}

// Widgets are not updated while minimized, but the counter, music and shared image clean-up still
// run.
void ZestAppBase::UpdateFrames() {
    ++mUpdateCount;
    if (!mMinimized) {
        mWidgetManager->UpdateFrame();
    }
    if (mMusicInterface) {
        mMusicInterface->Update();
    }
    CleanUpSharedImages();
}

void ZestAppBase::UpdateFramesF(float fraction) {
    if (mPaceByRefresh && !mMinimized) {
        mWidgetManager->UpdateFrameF(fraction);
    }
}

// Returns true only when a frame was presented. While the display is lost it only calls Redraw,
// which tries to recover it.
bool ZestAppBase::DrawDirtyStuff() {
    if (mDisplayLost) {
        Redraw(nullptr);
        mUpdatedSinceDraw = false;
        mNothingDrawn = true;
        return false;
    }
    const std::uint32_t now = Now();
    if (!mLastIdleCheck || Since(now, *mLastIdleCheck) > kIdleCheckPeriodMs) {
        mLastIdleCheck = now;
        IdleCheck(now);
    }
    if (mIdlePaused) {
        mUpdatedSinceDraw = false;
        mNothingDrawn = true;
        return false;
    }
    mDrawingWidgets = true;
    const bool drew = mWidgetManager->DrawScreen(this);
    mDrawingWidgets = false;

    // A frame is presented when widgets drew, a second has passed since the last present, or the
    // cursor image changed, and only once mNextDrawTime has come.
    const bool wanted = drew || Since(now, mLastRedrawTime) >= 1000 || mCursorImageChanged;
    if (!wanted || Since(now, mNextDrawTime) < 0) {
        mUpdatedSinceDraw = false;
        mNothingDrawn = true;
        return false;
    }
    ++mDrawCount;
    mNothingDrawn = false;
    // Draw time covers the widget drawing and the checks above; the present is timed separately
    // below.
    mTotalDrawTime += Since(Now(), now);
    // Windowed with vsync wanted, it waits out the rest of the display's frame time since the last
    // present; a frame time of 16 with 10 ms gone sleeps 6 ms.
    if (mSettings.mWaitForVSync && mWindowCreatedWindowed && mDisplay != nullptr) {
        const int left = mDisplay->mFrameTime.load() - Since(Now(), mLastRedrawTime);
        if (left > 0) {
            Plat::Sleep(left);
        }
    }
    const std::uint32_t start = Now();
    mLastRedrawTime = start;
    Redraw(nullptr);
    UpdateTimeDebt();
    const std::uint32_t end = Now();
    mTotalPresentTime += Since(end, start);
    if (mLoaderStarted && !mLoaderDone) {
        // While loading, presented frames are at least 50 ms apart.
        std::uint32_t next = mNextDrawTime + std::max(Since(end, now), 15) + 35;
        // Example: with 10 ms spent in this pass, the next draw is set 15 + 35 = 50 ms after the
        // previous mNextDrawTime; if that is not after end, end itself is used.
        if (Since(next, end) <= 0) {
            next = end;
        }
        mNextDrawTime = next;
    } else {
        mNextDrawTime = end;
    }
    mUpdatedSinceDraw = false;
    mCursorImageChanged = false;
    return true;
}

// Presents the display. On failure it marks the display lost and tries to recover, unless
// minimized; while inactive it tries only if the window was created windowed and a second has
// passed since the last attempt.
void ZestAppBase::Redraw(const Rect* area) {
    if (mDrawingWidgets || mShuttingDown || mIdlePaused || mDisplay == nullptr) {
        return;
    }
    if (mDisplay->RedrawDisplay(area)) {
        if (mDisplayLost) {
            mDisplayLost = false;
            mLastRecoveryAttempt.reset();
        }
        return;
    }
    mDisplay->Clear3DTrouble();
    mDisplayLost = true;
    const bool minimized = (mMainWindow && mMainWindow->IsMinimized()) || mMinimized;
    const std::uint32_t now = Now();
    const bool recoveryDue =
        !mLastRecoveryAttempt || Since(now, *mLastRecoveryAttempt) > kRecoveryPeriodMs;
    const bool mayRecover = mActive || (recoveryDue && mWindowCreatedWindowed);
    if (minimized || !mayRecover) {
        return;
    }
    mLastRecoveryAttempt = now;
    mWidgetManager->mScreenImage = nullptr;
    // When AreaFitsDesktop is false in windowed mode, full screen is forced; if full screen has
    // already failed, the program stops with a message instead.
    if (!AreaFitsDesktop() && mWindowed) {
        if (mFullScreenFailed) {
            ShowFatalErrorWide(GetString("PLEASE_SET_COLOR_DEPTH",
                                         L"Please set your desktop color depth to 16 bit."));
            ShutdownWithoutAsking();
        } else {
            mForcedFullScreen = true;
            ToggleScreenMode(false);
        }
        return;
    }
    // A color depth the window cannot use moves to full screen while active, and a 3D failure
    // turns acceleration off. Only success reapplies the image optimizations and announces the new
    // screen image.
    const int result = InitDisplay();
    if (result == RESULT_INVALID_COLORDEPTH && mWindowed) {
        if (mActive) {
            ToggleScreenMode(false);
            mForcedFullScreen = true;
        }
        return;
    }
    if (result == RESULT_3D_FAIL) {
        Set3DAcceleration(false, true);
        return;
    }
    if (result != RESULT_OK) {
        return;
    }
    ReinitImages();
    ScreenImageChanged();
}

Plat::ScreenSaverInfo ZestAppBase::ScreenSaverState() {
    return Plat::GetScreenSaverInfo();
}

// Runs only for a window created windowed. The idle limit is two seconds under the saver timeout
// and at least one second, so a 60 s timeout gives 58000 ms. A disabled saver lifts any pause.
void ZestAppBase::IdleCheck(std::uint32_t now) {
    if (!mMainWindow || !mWindowCreatedWindowed) {
        return;
    }
    if (!mLastScreenSaverPoll || Since(now, *mLastScreenSaverPoll) >= kScreenSaverPollMs) {
        const Plat::ScreenSaverInfo info = ScreenSaverState();
        mIdleLimitMs = std::max(info.timeoutSeconds - 2, 1) * 1000;
        mScreenSaverEnabled = info.enabled;
        if (!info.enabled) {
            mIdlePaused = false;
        }
        mLastScreenSaverPoll = now;
    }
    if (!mScreenSaverEnabled) {
        return;
    }
    // The last input is a time of the same clock, set when input is handled from the queue.
    const int idle = Since(now, mLastInputTime);
    // A pause is lifted only when no saver is running and input came within the limit; a pause
    // starts once idle time passes the limit.
    if (mIdlePaused) {
        if (ScreenSaverState().running) {
            return;
        }
        if (idle < mIdleLimitMs) {
            mIdlePaused = false;
            mWidgetManager->MarkAllDirty();
        }
    } else if (idle > mIdleLimitMs) {
        mIdlePaused = true;
    }
}

// Records the depth at the call; the widget is deleted by the first ProcessDeferredDeletes that
// runs at that depth or shallower.
void ZestAppBase::DeferredDelete(Widget* widget) {
    mDeferredDeletes.emplace_back(mStepDepth, widget);
}

void ZestAppBase::ProcessDeferredDeletes() {
    // Deleting may queue further deletions; take the due ones out first.
    std::vector<Widget*> due;
    auto keep =
        std::stable_partition(mDeferredDeletes.begin(), mDeferredDeletes.end(),
                              [this](const auto& entry) { return entry.first < mStepDepth; });
    for (auto it = keep; it != mDeferredDeletes.end(); ++it) {
        due.push_back(it->second);
    }
    mDeferredDeletes.erase(keep, mDeferredDeletes.end());
    for (Widget* widget : due) {
        delete widget;
    }
}

// Raises the calling thread's priority before starting the cursor thread, which raises its own as
// well.
void ZestAppBase::StartCursorThread() {
    if (mCursorThreadRunning) {
        return;
    }
    mCursorThreadRunning = true;
    Plat::SetCurrentThreadPriority(Plat::ThreadPriority::AboveNormal);
    mCursorThread.Start([this] { CursorThreadProc(); });
}

// Polls the mouse every 10 ms and asks the display to move the cursor whenever the mouse differs
// from the known position: the last request before the first draw, and the display's own cursor
// position after it.
void ZestAppBase::CursorThreadProc() {
    Plat::SetCurrentThreadPriority(Plat::ThreadPriority::AboveNormal);
    int lastX = -1;
    int lastY = -1;
    while (!mShuttingDown) {
        const Plat::MouseState mouse = Plat::GetMouseState();
        DDInterface* display = mDisplay;
        if (display != nullptr) {
            int knownX = lastX;
            int knownY = lastY;
            if (mDrawCount != 0) {
                knownX = display->mCursorX;
                knownY = display->mCursorY;
            }
            if (mouse.x != knownX || mouse.y != knownY) {
                display->RequestCursorPos(mouse.x, mouse.y);
                lastX = mouse.x;
                lastY = mouse.y;
                // No frame presented for a while (loading, a long update): have the main
                // thread move the drawn cursor at its next pacing pass. The difference is
                // unsigned on purpose: a next-draw time in the future always counts as late.
                const std::uint32_t late = Now() - mNextDrawTime.load();
                if (late > std::uint32_t(display->mFrameTime.load() + 5)) {
                    mCursorMoveWanted = true;
                }
            }
        }
        // The cursor thread polls in real time; it never paces the program.
        std::this_thread::sleep_for(std::chrono::milliseconds(kCursorPeriodMs));
    }
    // Cleared once shutdown ends the loop, so StartCursorThread would start a new thread.
    mCursorThreadRunning = false;
}

// Applies the display's cursor position on the main thread, once for each flag the cursor thread
// raised.
void ZestAppBase::MoveCursorOnMainThread() {
    if (!mCursorMoveWanted.exchange(false) || mDisplay == nullptr) {
        return;
    }
    mDisplay->SetCursorPos(mDisplay->mCursorX, mDisplay->mCursorY);
}

void ZestAppBase::StartLoadingThread() {
    if (mLoaderStarted) {
        return;
    }
    // Set before the thread starts, so the very first pacing pass already yields time to the
    // loader.
    mLoaderRunning = true;
    Plat::SetCurrentThreadPriority(Plat::ThreadPriority::AboveNormal);
    mLoaderStarted = true;
    mLoadingThread.Start([this] { LoadingThreadBody(); });
}

// mLoaderDone is set last, after the loading work and the log; DoUpdateFrames then performs the
// handover on the main thread.
void ZestAppBase::LoadingThreadBody() {
    LoadingThreadProc();
    DebugOutput(FormatString("Resource Loading Time: %d\r\n", Since(Now(), mStartTick)));
    mLoaderDone = true;
}

// Polls every 20 ms, and returns at once if the loader never started.
void ZestAppBase::WaitForLoadingThread() {
    while (mLoaderStarted && !mLoaderDone) {
        Plat::Sleep(20);
    }
}

void ZestAppBase::JoinLoadingThread() {
    WaitForLoadingThread();
    mLoadingThread.Join();
}

// Marks a load in progress: pacing yields time to loading again, and presents are spaced as during
// the first load. mHandoverDone stays set, so finishing does not repeat the handover.
void ZestAppBase::BeginLevelLoad() {
    mLoaderDone = false;
    mLoaderRunning = true;
    Plat::SetCurrentThreadPriority(Plat::ThreadPriority::AboveNormal);
}

void ZestAppBase::EndLevelLoad() {
    mLoaderRunning = false;
    Plat::SetCurrentThreadPriority(Plat::ThreadPriority::Normal);
    mLoaderDone = true;
}

}  // namespace Zest

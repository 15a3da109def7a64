// The application object from construction to destruction: defaults, the initialisation order,
// shutdown, the crash description, window placement, and screen modes with the display's
// failures injected through the display services.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "framework/app/TestApp.h"
#include "framework/display/DDInterface.h"
#include "platform/DDraw.h"
#include "platform/Events.h"
#include "platform/Instance.h"
#include "platform/Window.h"
#include "tests/support/TempFolder.h"

namespace Zest::testing {
namespace {

std::string UniqueProduct() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("ZestAppTest_") + info->name() + "_" + std::to_string(getpid());
}

class AppTest : public ::testing::Test {
protected:
    AppTest() : mScoped(mClock) {
        Plat::ResetDDConfig();
        mApp = std::make_unique<TestApp>();
        mApp->mProductName = UniqueProduct();
        mApp->mWindowed = true;
    }
    ~AppTest() override {
        mApp.reset();
        Plat::ResetDDConfig();
        Plat::ClearEvents();
    }

    // A new application of the given product in place of the current one.
    void Remake(const std::string& product) {
        mApp.reset();
        mApp = std::make_unique<TestApp>();
        mApp->mProductName = product;
        mApp->mWindowed = true;
    }

    int Count(const std::string& call) const {
        return int(std::count(mApp->mCalls.begin(), mApp->mCalls.end(), call));
    }

    Plat::ManualClock mClock{5000};
    Plat::ScopedClock mScoped;
    std::unique_ptr<TestApp> mApp;
};

TEST_F(AppTest, ConstructionDefaultsAndNoWindow) {
    EXPECT_EQ(GetZestApp(), mApp.get());
    EXPECT_EQ(mApp->mWidth, 1024);
    EXPECT_EQ(mApp->mHeight, 768);
    EXPECT_EQ(mApp->mColorDepth, 32);
    EXPECT_EQ(mApp->mUpdatePeriodMs, 10);
    EXPECT_EQ(mApp->mTitle, L"ZestApp");
    EXPECT_DOUBLE_EQ(mApp->GetMusicVolume(), 0.85);
    EXPECT_EQ(mApp->mMainWindow, nullptr);
    EXPECT_EQ(mApp->mDisplay, nullptr);
    EXPECT_NE(mApp->mWidgetManager, nullptr);
    EXPECT_EQ(mApp->GetString("FATAL_ERROR", L"FATAL ERROR"), L"FATAL ERROR");
    mApp->mStrings["FATAL_ERROR"] = L"Oops";
    EXPECT_EQ(mApp->GetString("FATAL_ERROR", L"FATAL ERROR"), L"Oops");
    mApp.reset();
    EXPECT_EQ(GetZestApp(), nullptr);
}

TEST_F(AppTest, InitialisationRunsItsStepsInOrder) {
    mApp->InitializeApp();
    ASSERT_TRUE(mApp->mExitCodes.empty());
    const std::vector<std::string> expected = {
        "PreInitHook",        "LoadSettings",        "PreCreateWindowHook", "CreateAppWindow",
        "PreDisplayInitHook", "PostDisplayInitHook", "PostInitHook"};
    std::vector<std::string> calls;
    for (const std::string& call : mApp->mCalls) {
        if (call != "AppGotFocus" && call != "AppLostFocus") {
            calls.push_back(call);
        }
    }
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(mApp->mInitialized);
    ASSERT_NE(mApp->mDisplay, nullptr);
    EXPECT_FALSE(mApp->Is3DAccelerated());
    EXPECT_NE(mApp->mWidgetManager->mScreenImage, nullptr);
    EXPECT_EQ(mApp->mDrawArea, Rect(0, 0, 1024, 768));
    EXPECT_NE(mApp->mMusicInterface, nullptr);
}

// Sets an environment variable for the life of the object, then puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : mName(name) {
        if (const char* old = std::getenv(name)) {
            mOld = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (mOld) {
            setenv(mName, mOld->c_str(), 1);
        } else {
            unsetenv(mName);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* mName;
    std::optional<std::string> mOld;
};

// Another copy with the same data folder holds the guard, however this copy spells the folder
// (a link to it, "//", "/./"): this one says why on stderr and ends with code 0 before it reads
// or writes anything. With a data folder of its own, or as another product, it starts beside the
// other.
TEST_F(AppTest, ASecondCopyEndsBeforeTheSettingsUnlessItsDataFolderDiffers) {
    const TestSupport::TempFolder temp;
    const std::string data = temp.Path() + "/player-a";
    std::filesystem::create_directory(data);
    std::filesystem::create_symlink(data, temp.Path() + "/link");
    const ScopedVariable config("XDG_CONFIG_HOME", temp.Path() + "/config");
    // The guard as the application takes it: the product's name and its folder in the data folder.
    const std::string product = mApp->mProductName;
    Plat::InstanceGuard first(product + "Mutex", data + '/' + product);
    ASSERT_TRUE(first.Acquire());
    for (const std::string& spelling : {data, temp.Path() + "/link", temp.Path() + "//player-a",
                                        data + "/./", temp.Path() + "/link/../player-a"}) {
        SCOPED_TRACE(spelling);
        const ScopedVariable dataHome("XDG_DATA_HOME", spelling);
        Remake(product);
        mApp->mGuardDataFolder = true;
        ::testing::internal::CaptureStderr();
        mApp->InitializeApp();
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("already running"),
                  std::string::npos);
        EXPECT_EQ(mApp->mExitCodes, std::vector<int>{0});
        EXPECT_EQ(mApp->mCalls, std::vector<std::string>{"PreInitHook"});
        // Only the first copy's entry naming it as the holder.
        EXPECT_EQ(std::vector<std::filesystem::path>(
                      std::filesystem::directory_iterator(data + '/' + product), {}),
                  std::vector<std::filesystem::path>{data + '/' + product + "/.holder"});
        EXPECT_FALSE(std::filesystem::exists(temp.Path() + "/config"));
    }

    // Another product on the same data folder has a folder of its own there.
    {
        const ScopedVariable dataHome("XDG_DATA_HOME", data);
        Remake(product + "Other");
        mApp->mGuardDataFolder = true;
        mApp->InitializeApp();
        EXPECT_TRUE(mApp->mExitCodes.empty());
    }

    const ScopedVariable dataHome("XDG_DATA_HOME", temp.Path() + "/player-b");
    Remake(product);
    mApp->mGuardDataFolder = true;
    mApp->InitializeApp();
    EXPECT_TRUE(mApp->mExitCodes.empty());
    EXPECT_EQ(Count("LoadSettings"), 1);
}

void (*HandlerOf(int signal))(int) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

void OwnHangUpHandler(int) {}

// From its construction to its destruction the application turns the signals that ask the
// program to end into the end of the session; at its end it puts back the handlers it replaced,
// but leaves one that was set meanwhile.
TEST_F(AppTest, TheApplicationAnswersEndSignalsForItsWholeLife) {
    mApp.reset();
    ASSERT_EQ(HandlerOf(SIGTERM), SIG_DFL);
    Remake(UniqueProduct());
    EXPECT_NE(HandlerOf(SIGTERM), SIG_DFL);
    ASSERT_EQ(raise(SIGTERM), 0);
    Plat::PumpEvents();
    Plat::Event event;
    ASSERT_TRUE(Plat::PollEvent(event));
    EXPECT_EQ(event.type, Plat::EventType::EndSession);

    struct sigaction own {};
    own.sa_handler = &OwnHangUpHandler;
    sigaction(SIGHUP, &own, nullptr);
    mApp.reset();
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
    EXPECT_EQ(HandlerOf(SIGHUP), &OwnHangUpHandler);
    signal(SIGHUP, SIG_DFL);
    Remake(UniqueProduct());
}

TEST_F(AppTest, ShutdownRunsOnceInOrder) {
    mApp->InitializeApp();
    mApp->mCalls.clear();
    mApp->Shutdown();
    mApp->Shutdown();
    EXPECT_EQ(Count("PreShutdownHook"), 1);
    EXPECT_EQ(Count("SaveSettings"), 1);
    EXPECT_TRUE(mApp->mShuttingDown);
    EXPECT_FALSE(mApp->StepApp());
}

TEST_F(AppTest, AreaThatDoesNotFitForcesFullScreen) {
    mApp->mDesktop = {1024, 768};
    mApp->InitializeApp();
    EXPECT_TRUE(mApp->mForcedFullScreen);
    EXPECT_FALSE(mApp->mWindowed);
    EXPECT_FALSE(mApp->mWindowCreatedWindowed);
    mApp->ToggleScreenMode(true);
    EXPECT_FALSE(mApp->mWindowed);
}

TEST_F(AppTest, ModeSwitchBeforeInitialisationOnlyRecordsTheWish) {
    mApp->SwitchScreenMode(false, false, false);
    EXPECT_FALSE(mApp->mWindowed);
    EXPECT_EQ(mApp->mMainWindow, nullptr);
    EXPECT_EQ(mApp->mDisplay, nullptr);
    mApp->SwitchScreenMode(true, false, true);
    EXPECT_TRUE(mApp->mWindowed);
    EXPECT_EQ(mApp->mMainWindow, nullptr);
}

TEST_F(AppTest, CrashDescriptionCarriesTheTimeSinceStart) {
    mApp->mProductName = "Pralin";
    mApp->mProductVersion = "1.2";
    mApp->mMainThreadId = 0xAB;
    mApp->mWindowed = false;
    mClock.Advance((3600 + 2 * 60 + 3) * 1000);
    EXPECT_EQ(mApp->DescribeForCrashReport(),
              "Product: Pralin\r\nVersion: 1.2\r\nTime Loaded: 01:02:03\r\nFullscreen: "
              "Yes\r\nPrimary ThreadId: AB\r\n");
}

TEST_F(AppTest, FramedWindowPlacement) {
    const Plat::Area work{0, 0, 1280, 1024};
    const Plat::Point centred = ZestAppBase::PlaceFramedWindow(-1, -1, 1030, 800, work);
    EXPECT_EQ(centred.x, 125);
    EXPECT_EQ(centred.y, 85);
    const Plat::Point kept = ZestAppBase::PlaceFramedWindow(-50, 3000, 1030, 800, work);
    EXPECT_EQ(kept.x, 4);
    EXPECT_EQ(kept.y, 1024 - 4 - 800);
}

TEST_F(AppTest, CursorImagesFollowKindAndCustomChoice) {
    mApp->InitializeApp();
    MemoryImage image;
    mApp->mMouseInWindow = true;
    mApp->SetCursorImage(12, &image);
    mApp->SetCursor(12);
    EXPECT_EQ(mApp->mDisplay->mCursorImage, &image);  // kind 12 draws even without custom ones
    EXPECT_TRUE(mApp->mCursorImageChanged);
    mApp->SetCursorImage(1, &image);
    mApp->SetCursor(1);
    EXPECT_EQ(mApp->mDisplay->mCursorImage, nullptr);
    EXPECT_TRUE(mApp->mSystemCursorShown);
    mApp->EnableCustomCursors(true);
    EXPECT_EQ(mApp->mDisplay->mCursorImage, &image);
    mApp->SetCursorImage(13, &image);  // no such kind: ignored
    mApp->mMouseInWindow = false;
    mApp->ApplyCursor();
    EXPECT_EQ(mApp->mDisplay->mCursorImage, nullptr);
    mApp->SetCursorImage(1, nullptr);
    mApp->SetCursorImage(12, nullptr);
}

TEST_F(AppTest, ExitEndsTheCursorAndLoadingThreadsFirst) {
    // A load that stops early once the program is ending.
    mApp->mLoading = [this] {
        while (!mApp->mShuttingDown) {
            std::this_thread::yield();
        }
    };
    bool cursorRunning = true;
    bool loaderDone = false;
    mApp->mOnExit = [&] {
        cursorRunning = mApp->mCursorThreadRunning;
        loaderDone = mApp->mLoaderDone;
    };
    mApp->StartCursorThread();
    mApp->StartLoadingThread();
    mApp->DoExit(1);
    EXPECT_EQ(mApp->mExitCodes, std::vector<int>{1});
    EXPECT_FALSE(cursorRunning);
    EXPECT_TRUE(loaderDone);
}

TEST_F(AppTest, TheScreenSaverMayStartOnlyInAFramedWindowAfterLoading) {
    mApp->InitializeApp();
    ASSERT_NE(mApp->mMainWindow, nullptr);
    EXPECT_FALSE(Plat::ScreenSaverAllowed());  // still loading
    mApp->mLoaderDone = true;
    mApp->DoUpdateFrames();
    ASSERT_TRUE(mApp->mHandoverDone);
    EXPECT_TRUE(Plat::ScreenSaverAllowed());
    mApp->ToggleScreenMode(false);
    ASSERT_FALSE(mApp->mWindowCreatedWindowed);
    EXPECT_FALSE(Plat::ScreenSaverAllowed());
    mApp->ToggleScreenMode(true);
    EXPECT_TRUE(Plat::ScreenSaverAllowed());
}

TEST_F(AppTest, TheScreenDpiIsTheMainWindowsOwn) {
    EXPECT_EQ(mApp->GetScreenDpi(), 96);  // no window yet
    mApp->InitializeApp();
    ASSERT_NE(mApp->mMainWindow, nullptr);
    EXPECT_EQ(mApp->GetScreenDpi(), mApp->mMainWindow->ScreenDpi());
}

class ScreenModeTest : public AppTest {};

TEST_F(ScreenModeTest, ThreeDFailureAtWindowCreationKeepsTheUpdateTimer) {
    mApp->mAuto3D = false;  // no test: the display keeps its 3D flag and fails to start 3D
    mApp->mTest3D = false;
    mApp->InitializeApp();
    ASSERT_NE(mApp->mDisplay, nullptr);
    EXPECT_FALSE(mApp->Is3DAccelerated());
    EXPECT_TRUE(mApp->mThreeDChanged);
    EXPECT_TRUE(mApp->mExitCodes.empty());
    Plat::ClearEvents();
    mClock.Advance(25);
    Plat::PumpEvents();
    Plat::Event event;
    bool timer = false;
    while (Plat::PollEvent(event)) {
        timer = timer || (event.type == Plat::EventType::Timer && event.timerId == kUpdateTimerId);
    }
    EXPECT_TRUE(timer);
}

TEST_F(ScreenModeTest, RefusedFullScreenFallsBackToWindowed) {
    const std::pair<const char*, int> cases[] = {{"SetCooperativeLevel", 4}, {"SetDisplayMode", 5}};
    for (const auto& [operation, code] : cases) {
        SCOPED_TRACE(operation);
        mApp = std::make_unique<TestApp>();
        mApp->mProductName = UniqueProduct();
        mApp->mWindowed = false;
        Plat::ResetDDConfig();
        // Exclusive mode is asked for only in full screen: fail its first use. The 3D test runs
        // first and sets the normal level once.
        const int skip = std::string(operation) == "SetCooperativeLevel" ? 1 : 0;
        Plat::FailDDOperation(operation, Plat::kDDErrNoExclusiveMode, skip, 1);
        mApp->InitializeApp();
        EXPECT_TRUE(mApp->mFullScreenFailed);
        EXPECT_TRUE(mApp->mWindowed);
        EXPECT_TRUE(mApp->mWindowCreatedWindowed);
        EXPECT_TRUE(mApp->mExitCodes.empty());
        (void)code;
    }
}

TEST_F(ScreenModeTest, UnusableDesktopDepthSwitchesToFullScreen) {
    Plat::DDConfig config;
    config.desktop.format = {24, 0xFF0000, 0x00FF00, 0x0000FF};
    Plat::SetDDConfig(config);
    mApp->InitializeApp();
    EXPECT_TRUE(mApp->mForcedFullScreen);
    EXPECT_FALSE(mApp->mWindowCreatedWindowed);
    EXPECT_TRUE(mApp->mExitCodes.empty());
}

TEST_F(ScreenModeTest, OtherDisplayFailuresEndWithCodeOne) {
    Plat::FailDDOperation("CreateClipper", Plat::kDDErrGeneric, 0, -1);
    mApp->InitializeApp();
    EXPECT_EQ(mApp->mExitCodes, std::vector<int>{1});
}

TEST_F(ScreenModeTest, LostDisplayRecoversWithoutAsking) {
    mApp->InitializeApp();
    mApp->mInMainLoop = true;
    mApp->mActive = true;
    Plat::FailDDOperation("Blt", Plat::kDDErrSurfaceLost, 0, 1);
    mApp->Redraw(nullptr);
    // Re-initialised at once while active; the next presentation succeeds.
    EXPECT_TRUE(mApp->mDisplayLost);
    EXPECT_NE(mApp->mWidgetManager->mScreenImage, nullptr);
    mApp->Redraw(nullptr);
    EXPECT_FALSE(mApp->mDisplayLost);
    EXPECT_EQ(mApp->mShutdownCalls, 0);
}

TEST_F(ScreenModeTest, IdleCheckAndRecoveryRunAtAnyTickCount) {
    // Before the first idle check or recovery attempt both are due, whatever the clock reads.
    for (const std::uint32_t start : {5000u, 0x80001000u, 0xFFFFF000u}) {
        SCOPED_TRACE(start);
        mClock.Set(start);
        Plat::ResetDDConfig();
        mApp = std::make_unique<TestApp>();
        mApp->mProductName = UniqueProduct();
        mApp->mWindowed = true;
        mApp->InitializeApp();
        ASSERT_TRUE(mApp->mWindowCreatedWindowed);
        mApp->mScreenSaver = {true, 60, false};
        mApp->mLastInputTime = start - 120000;  // idle for two minutes
        mApp->DrawDirtyStuff();
        EXPECT_TRUE(mApp->mIdlePaused);

        mApp->mIdlePaused = false;
        mApp->mActive = false;  // only the once-a-second recovery of a framed window applies
        Plat::FailDDOperation("Blt", Plat::kDDErrSurfaceLost, 0, 1);
        const int initsBefore = Count("PreDisplayInitHook");
        mApp->Redraw(nullptr);
        EXPECT_EQ(Count("PreDisplayInitHook"), initsBefore + 1);
        EXPECT_EQ(mApp->mLastRecoveryAttempt, start);
    }
}

TEST_F(ScreenModeTest, LostDisplayWithNoModeLeftQuitsWithoutTheQuestion) {
    mApp->InitializeApp();
    mApp->mActive = true;
    mApp->mAskBeforeShutdown = true;
    mApp->mFullScreenFailed = true;
    mApp->mDesktop = {800, 600};  // the area no longer fits while windowed
    Plat::FailDDOperation("Blt", Plat::kDDErrSurfaceLost, 0, 1);
    mApp->Redraw(nullptr);
    EXPECT_TRUE(mApp->mShuttingDown);
    EXPECT_EQ(mApp->mShutdownCalls, 0);
}

}  // namespace
}  // namespace Zest::testing

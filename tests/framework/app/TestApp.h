// The application object under test: the process never ends (exit codes are recorded), the
// desktop size is chosen by the test, and presentation can be replaced by a step that waits for
// the next vertical blank of a driven clock.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/app/ZestAppBase.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/System.h"
#include "tests/support/TempFolder.h"

namespace Zest::testing {

class TestApp : public ZestAppBase {
public:
    TestApp() { mRegistryKey.clear(); }

    void ExitProcess(int code) override {
        if (mOnExit) {
            mOnExit();
        }
        mExitCodes.push_back(code);
        mShuttingDown = true;  // the process would be gone: nothing more may run
        mStopStepping = true;
    }
    // The guard locks a fresh folder of this application's own, so that tests run side by side,
    // unless the test checks the guard on the player's data folder.
    std::string InstanceFolder() override {
        return mGuardDataFolder ? ZestAppBase::InstanceFolder() : mGuardFolder.Path();
    }
    Plat::Size FullScreenSize() override { return mDesktop; }
    Plat::ScreenSaverInfo ScreenSaverState() override { return mScreenSaver; }

    void Redraw(const Rect* area) override {
        if (mPresent) {
            mPresent();
            return;
        }
        ZestAppBase::Redraw(area);
    }

    // Records the named hook in the order it runs.
    void Note(const std::string& what) { mCalls.push_back(what); }

    void PreInitHook() override { Note("PreInitHook"); }
    void LoadSettings() override {
        Note("LoadSettings");
        ZestAppBase::LoadSettings();
    }
    void PreCreateWindowHook() override { Note("PreCreateWindowHook"); }
    void CreateAppWindow() override {
        Note("CreateAppWindow");
        ZestAppBase::CreateAppWindow();
    }
    void PreDisplayInitHook() override { Note("PreDisplayInitHook"); }
    void PostDisplayInitHook() override { Note("PostDisplayInitHook"); }
    void PostInitHook() override { Note("PostInitHook"); }
    void PreShutdownHook() override { Note("PreShutdownHook"); }
    void SaveSettings() override {
        Note("SaveSettings");
        ZestAppBase::SaveSettings();
    }
    void LoadingThreadProc() override {
        Note("LoadingThreadProc");
        if (mLoading) {
            mLoading();
        }
    }
    void LoadingThreadCompleted() override { Note("LoadingThreadCompleted"); }
    void Shutdown() override {
        ++mShutdownCalls;
        if (mAskBeforeShutdown && Plat::CurrentThreadId() == mMainThreadId) {
            return;  // a game that keeps running until the player confirms
        }
        ZestAppBase::Shutdown();
    }
    void AppGotFocus() override { Note("AppGotFocus"); }
    void AppLostFocus() override { Note("AppLostFocus"); }
    void CloseRequested() override { Note("CloseRequested"); }

    std::vector<int> mExitCodes;
    std::vector<std::string> mCalls;
    Plat::Size mDesktop{1920, 1080};
    Plat::ScreenSaverInfo mScreenSaver;
    std::function<void()> mPresent;
    std::function<void()> mLoading;
    // Runs where the process would end.
    std::function<void()> mOnExit;
    int mShutdownCalls = 0;
    bool mAskBeforeShutdown = false;
    // The guard locks the player's data folder, as the framework's own InstanceFolder names it.
    bool mGuardDataFolder = false;
    TestSupport::TempFolder mGuardFolder;
};

// A widget that changes on every update, so that every frame has something to draw.
class BusyWidget : public Widget {
public:
    BusyWidget() {
        mWidth = 16;
        mHeight = 16;
    }
    void Update() override {
        Widget::Update();
        MarkDirty();
    }
};

}  // namespace Zest::testing

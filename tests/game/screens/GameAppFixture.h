// The game's application on the staged sample content, without a window: the data folder is
// the staged game folder, "pref.dat" goes to a fresh data folder, the sound library is a fake,
// the loading thread runs to its end before the hand-over, and questions are answered by a
// script of clicks run by the modal loop.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/SoundSystem.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/LocTable.h"
#include "engine/core/Texture.h"
#include "engine/fx/EffectFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/files/DataPath.h"
#include "framework/files/PakFileHooks.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/Career.h"
#include "game/screens/ConfirmBoxes.h"
#include "game/screens/Engine3.h"
#include "game/screens/Help.h"
#include "game/screens/HiScores.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MenuScreens.h"
#include "game/screens/Options.h"
#include "game/screens/ProfileStore.h"
#include "game/screens/Survival.h"
#include "platform/MainThread.h"
#include "platform/System.h"
#include "tests/engine/audio/FakeSoundLayer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

namespace GameAppTest {

class TestEngine3 : public KCEngine3 {
public:
    TestEngine3() : KCEngine3(nullptr) {
        // No single-instance guard or framework settings of the real product between tests.
        mRegistryKey.clear();
    }

    void ShowFatalError(const std::string& text) override { mFatalTexts.push_back(text); }

    std::vector<std::string> mFatalTexts;
    std::vector<int> mExitCodes;

protected:
    void ExitProcess(int code) override {
        mExitCodes.push_back(code);
        mShuttingDown = true;
        mStopStepping = true;
    }
    Plat::Size FullScreenSize() override { return {1024, 768}; }
    Plat::ScreenSaverInfo ScreenSaverState() override { return {}; }
};

// A board that only records what the application asks of it: the level it was told to start
// shows the load screen, as the real board does.
class FakeBoard : public KCGameBoardSeam {
public:
    KCDialog* CreateBoard(XmlNode) override {
        mBoard = new KCDialog(nullptr);
        mBoard->Resize(0, 0, 1024, 768);
        return mBoard;
    }
    void StartLevel(int level, bool survival) override {
        mStarted.push_back(survival ? -level : level);
        gEngine3->ShowLoadScreen();
    }
    bool IsLevelRunning() override { return mRunning; }
    void ShutdownBoard() override { ++mShutdowns; }

    KCDialog* mBoard = nullptr;
    std::vector<int> mStarted;
    bool mRunning = false;
    int mShutdowns = 0;
};

// Answers every question by the next scripted answer (1 yes, 0 no) by clicking the box's
// button; an empty script stops the loop as a stopping application does. Notices in the
// one-button box are closed at once and their keys recorded; with mStopAtNotices the loop stops
// instead, the box up, as when the session ends while the player is away.
class ScriptedAnswers : public KCModalLoopHost {
public:
    bool StepApp() override {
        ++mSteps;
        if (mDuringQuestion) {
            std::function<void()> during = std::move(mDuringQuestion);
            mDuringQuestion = nullptr;
            during();
        }
        if (gConfirm1 != nullptr && gConfirm1->IsAsking()) {
            mNotices.push_back(gConfirm1->GetKey());
            if (mStopAtNotices) {
                return false;
            }
            gConfirm1->OnButtonClick(gConfirm1->mBtnYes->GetId());
            return true;
        }
        if (mAnswers.empty() || gConfirm2 == nullptr) {
            return false;
        }
        const int answer = mAnswers.front();
        mAnswers.erase(mAnswers.begin());
        KCButton* button = answer == 1 ? gConfirm2->mBtnYes : gConfirm2->mBtnNo;
        gConfirm2->OnButtonClick(button->GetId());
        return true;
    }
    void SetModalLoop(bool) override {}

    std::vector<int> mAnswers;
    std::vector<std::string> mNotices;
    bool mStopAtNotices = false;
    int mSteps = 0;
    // Runs once, at the next step of a question.
    std::function<void()> mDuringQuestion;
};

class GameAppFixture : public ::testing::Test {
protected:
    GameAppFixture() {
        setenv("XDG_DATA_HOME", mUserData.Path().c_str(), 1);
        gProfileStore.Reset();
        gSoundReady = true;
    }
    ~GameAppFixture() override {
        mApp.reset();
        gModalLoopHost = nullptr;
        gSoundReady = false;
        gProfileStore.Reset();
        Zest::ResetSharedPakInterface();
        Zest::ResetDataFolder();
        ResetEffectConstants();
    }

    // The application made on the game folder (the staged sample by default).
    void Make(std::string folder = {}) {
        if (folder.empty()) {
            folder = TestSupport::GameDir();
            ASSERT_TRUE(std::filesystem::is_directory(folder));
        }
        Zest::SetDataFolder(folder);
        Zest::ResetSharedPakInterface();
        mApp = std::make_unique<TestEngine3>();
        mApp->mBoardSeam = &mBoard;
        gModalLoopHost = &mAnswers;
        OpenEffectFile();
        mApp->mWidgetManager->SetMouseMapping(Zest::Rect(0, 0, 1024, 768),
                                              Zest::Rect(0, 0, 1024, 768));
    }

    // The start-up without a window: texts and the store, then the loading thread to its end.
    void Load() {
        mApp->GetLocTable()->Load();
        gProfileStore.Load();
        std::thread loader([this] { mApp->LoadingThreadProc(); });
        loader.join();
        mApp->mLoaderDone = true;
    }

    // Made, loaded and handed over (on the staged sample, or on the given game folder).
    void Start(const std::string& folder = {}) {
        Make(folder);
        Load();
        mApp->LoadingThreadCompleted();
    }

    // Each with the notice the application's step gives before it.
    void Updates(int count) {
        for (int i = 0; i < count; ++i) {
            mApp->NoticeProfileStore();
            mApp->mWidgetManager->UpdateFrame();
        }
    }

    // Past the splash: a key per step, then an update for each to take effect.
    void SkipSplash() {
        for (size_t i = 0; i < mApp->mSplash->GetSteps().size(); ++i) {
            Updates(1);
            mApp->mSplash->KeyDown('A');
            Updates(1);
        }
        Updates(1);
    }

    // Up to the main menu with one profile of that name.
    void StartWithProfile(const std::wstring& name, const std::string& folder = {}) {
        Start(folder);
        gProfileStore.NewProfile(name);
        SkipSplash();
    }

    void Click(KCButton* button) {
        ASSERT_NE(button, nullptr);
        button->GetParentWidget()->AsDialog()->OnButtonClick(button->GetId());
    }

    TestSupport::TempFolder mUserData;
    Plat::ManualClock mClock;
    Plat::ScopedClock mInstalledClock{mClock};
    TestSupport::FakeSoundLayer mLayer;
    KCScopedSoundLayer mInstalledLayer{mLayer};
    FakeBoard mBoard;
    ScriptedAnswers mAnswers;
    std::unique_ptr<TestEngine3> mApp;
};

}  // namespace GameAppTest

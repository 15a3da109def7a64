// The menu screens on the widget kit's test services: a host double that keeps the board's
// pause count the way the board does (a resume without a pause is a fault) and records every call
// in order, and a fixture that loads screens from a description, puts them on the widget manager
// and clicks their buttons with real mouse events.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "game/screens/ScreenHost.h"
#include "tests/engine/ui/UiFixture.h"

namespace ScreenTest {

struct PageTurn {
    KCCandyWidget* page;
    bool backward;
    KCBookTarget target;
};

class RecordingHost : public KCScreenHost {
public:
    bool PauseBoard() override {
        mCalls.push_back("pause");
        if (mHasBoard) {
            ++mPauseCount;
        }
        return mHasBoard;
    }
    void ResumeBoard() override {
        mCalls.push_back("resume");
        EXPECT_GT(mPauseCount, 0) << "resume without a pause";
        --mPauseCount;
    }
    bool IsLevelRunning() override { return mLevelRunning; }
    void FocusBoard() override { mCalls.push_back("focus board"); }
    void AbandonLevel() override { mCalls.push_back("abandon"); }
    void RestartLevel() override { mCalls.push_back("restart"); }
    void HideUpgradeShop() override { mCalls.push_back("hide shop"); }
    void HideBoard() override { mCalls.push_back("hide board"); }
    void StopLevel() override { mCalls.push_back("stop level"); }
    void ShowMainMenu() override { mCalls.push_back("show main menu"); }
    void StartSurvival(int cafe) override { mCalls.push_back("survival " + std::to_string(cafe)); }
    int GetLevel() override { return mLevel; }
    bool IsSurvival() override { return mSurvival; }
    bool IsVipFailed() override { return mVipFailed; }
    bool HasFinishComix() override { return mFinishComix; }
    void PlayFinishComix() override { mCalls.push_back("finish comix"); }
    bool IsAwardEarned(int award) override { return (mEarnedAwards >> award & 1) != 0; }
    int GetCareerLevel() override { return mLevel; }
    void PlayLevel(int level) override { mCalls.push_back("play " + std::to_string(level)); }
    void ClearCareerDay() override { mCalls.push_back("clear day"); }
    void TurnBookPage(KCCandyWidget* page, bool backward, KCBookTarget target) override {
        mTurns.push_back({page, backward, target});
    }
    void FinishBookTurn() override { mCalls.push_back("finish turn"); }
    int AskConfirm(const std::string& key) override {
        mCalls.push_back("ask " + key);
        return mAnswer;
    }
    bool IsWindowed() override { return mWindowed; }
    KCBoard_Options* GetOptions() override { return mOptions; }
    KCBoard_Help* GetHelp() override { return mHelp; }
    KCBoard_EscapeMenu* GetEscapeMenu() override { return mEscapeMenu; }

    bool mHasBoard = true;
    int mPauseCount = 0;
    bool mLevelRunning = false;
    int mAnswer = 0;
    bool mWindowed = true;
    int mLevel = 1;
    bool mSurvival = false;
    bool mVipFailed = false;
    bool mFinishComix = false;
    int mEarnedAwards = 0;  // bit n: award n earned
    KCBoard_Options* mOptions = nullptr;
    KCBoard_Help* mHelp = nullptr;
    KCBoard_EscapeMenu* mEscapeMenu = nullptr;
    std::vector<std::string> mCalls;
    std::vector<PageTurn> mTurns;
};

class ScreenFixture : public EngineTest::UiFixture {
protected:
    ~ScreenFixture() override {
        for (auto& screen : mScreens) {
            mManager.RemoveWidget(screen.get());
        }
    }

    // The screen loaded from the dialog of that name, with the host, on the widget manager.
    template <typename Screen>
    Screen* Load(const std::string& xml, const char* name) {
        auto screen = std::make_unique<Screen>(nullptr);
        screen->SetHost(&mHost);
        screen->LoadByName(Parse(xml), name);
        mManager.AddWidget(screen.get());
        Screen* raw = screen.get();
        mScreens.push_back(std::move(screen));
        return raw;
    }

    // Presses and releases the left button over the middle of the widget.
    void Click(KCCandyWidget* widget) {
        ASSERT_NE(widget, nullptr);
        const Zest::Rect rect = widget->GetAbsRect();
        const int x = rect.mX + rect.mWidth / 2;
        const int y = rect.mY + rect.mHeight / 2;
        mManager.MouseMove(x, y);
        mManager.MouseDown(x, y, Zest::kClickLeft);
        mManager.MouseUp(x, y, Zest::kClickLeft);
    }

    void PressKey(int vk) {
        mManager.KeyDown(vk);
        mManager.KeyUp(vk);
    }

    // Counts the sound among those played so far.
    int Played(const std::string& sound) const {
        return static_cast<int>(std::count(mSounds.mPlayed.begin(), mSounds.mPlayed.end(), sound));
    }

    RecordingHost mHost;
    std::vector<std::unique_ptr<KCScreen>> mScreens;
};

}  // namespace ScreenTest

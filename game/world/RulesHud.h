// The dialogs of the rules board as plain dialogs loaded from their descriptions, until the full
// screens exist. The head-up display shows the children named for its splashes and remembers
// what it was asked (goal and expert splashes, lives, the upgrade button), so that the rules can
// be followed from outside. The screens that cover the level (comic player, pause menu, briefing,
// debriefings) pause the board while they are shown, as the full screens do.
#pragma once

#include <string>

#include "engine/ui/Dialog.h"

class KCRulesHud : public KCDialog {
public:
    using KCDialog::KCDialog;

    // Career or survival layout.
    virtual void SetMode(bool survival);
    virtual void Reset();
    virtual void ShowGoalReached();
    virtual void ShowExpertReached();
    // 0-3 lives.
    virtual void ShowLives(int lives);
    virtual void ShowUpgradeButton(bool show);
    // The splash is made invisible at once (so that its show effect starts over), then shown
    // with its children. A name the description lacks is only remembered.
    virtual void ShowSplash(const std::string& name);

    bool IsSurvivalMode() const { return mSurvival; }
    int GetGoalSplashes() const { return mGoalSplashes; }
    int GetExpertSplashes() const { return mExpertSplashes; }
    // -1 until lives were shown.
    int GetLivesShown() const { return mLivesShown; }
    bool IsUpgradeButtonShown() const { return mUpgradeButton; }
    const std::string& GetLastSplash() const { return mLastSplash; }

private:
    bool mSurvival = false;
    int mGoalSplashes = 0;
    int mExpertSplashes = 0;
    int mLivesShown = -1;
    bool mUpgradeButton = false;
    std::string mLastSplash;
};

// A screen over the level: showing it pauses the board, hiding it resumes the board.
class KCCoveringDialog : public KCDialog {
public:
    using KCDialog::KCDialog;

    void OnShow() override;
    void OnHide() override;

    int GetShowCount() const { return mShows; }
    int GetHideCount() const { return mHides; }

private:
    int mShows = 0;
    int mHides = 0;
};

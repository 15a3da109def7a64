// The head-up display as the rules board drives it: goal and expert splashes, the lives of a
// survival run, the upgrade button and the end-of-level splashes. Until the full display exists
// this is a plain dialog loaded from its description that shows the children of those names and
// remembers what it was asked, so that the rules can be followed from outside.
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

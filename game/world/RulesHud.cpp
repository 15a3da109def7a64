#include "game/world/RulesHud.h"

#include "game/world/Board.h"

void KCRulesHud::SetMode(bool survival) {
    mSurvival = survival;
}

void KCRulesHud::Reset() {
    mGoalSplashes = 0;
    mExpertSplashes = 0;
    mLivesShown = -1;
    mUpgradeButton = false;
    mLastSplash.clear();
}

void KCRulesHud::ShowGoalReached() {
    ++mGoalSplashes;
    ShowSplash("goal_splash");
}

void KCRulesHud::ShowExpertReached() {
    ++mExpertSplashes;
    ShowSplash("expert_splash");
}

void KCRulesHud::ShowLives(int lives) {
    mLivesShown = lives;
}

void KCRulesHud::ShowUpgradeButton(bool show) {
    mUpgradeButton = show;
    if (KCCandyWidget* button = FindChild("upgrade_button")) {
        show ? button->Show() : button->Hide();
    }
}

void KCRulesHud::ShowSplash(const std::string& name) {
    mLastSplash = name;
    KCCandyWidget* splash = FindChild(name);
    if (splash == nullptr) {
        return;
    }
    splash->SetVisible(false);
    splash->Show();
    splash->ShowChildren();
}

void KCCoveringDialog::OnShow() {
    ++mShows;
    if (gBoard != nullptr) {
        gBoard->Pause();
    }
}

void KCCoveringDialog::OnHide() {
    ++mHides;
    if (gBoard != nullptr) {
        gBoard->Resume();
    }
}

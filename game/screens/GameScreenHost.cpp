/*
 * Implements the game's screen host by forwarding each call to the global that owns the answer:
 * board questions go to gRulesBoard, screen changes to the slots of gEngine3, and award checks to
 * gAchTasks. Every method tests its global first, so a missing one turns a command into nothing
 * and a question into false, null or the base class's level. Focus uses the widget manager of
 * gEngine3 when there is one and otherwise that of gUiServices. One host is built on the first
 * call to GameScreenHost and is returned to every caller after that.
 */
#include "game/screens/GameScreenHost.h"

#include "engine/audio/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/ui/UiServices.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/Career.h"
#include "game/screens/Debriefing.h"
#include "game/screens/Engine3.h"
#include "game/screens/EscapeMenu.h"
#include "game/screens/HiScores.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MenuScreens.h"
#include "game/screens/Survival.h"
#include "game/world/AchTasks.h"
#include "game/world/RulesBoard.h"
#include "game/world/UpgradeShop.h"

namespace {

// Skips a slot that holds no screen, so showing a screen the application never made does nothing.
void ShowScreen(KCCandyWidget* screen) {
    if (screen != nullptr) {
        screen->Show();
    }
}

// Returns null when neither global has a manager, so each caller must test the result, as
// FocusBoard does.
Zest::WidgetManager* Manager() {
    if (gEngine3 != nullptr && gEngine3->mWidgetManager != nullptr) {
        return gEngine3->mWidgetManager;
    }
    return gUiServices != nullptr ? gUiServices->mWidgetManager : nullptr;
}

}  // namespace

KCGameScreenHost& GameScreenHost() {
    // A function-local static: it is built on the first call, and later calls return the same
    // object.
    static KCGameScreenHost host;
    return host;
}

// The result tells the caller whether a pause really happened; without a board, nothing is paused
// and the answer is false.
bool KCGameScreenHost::PauseBoard() {
    if (gRulesBoard == nullptr) {
        return false;
    }
    gRulesBoard->Pause();
    return true;
}

void KCGameScreenHost::ResumeBoard() {
    if (gRulesBoard != nullptr) {
        gRulesBoard->Resume();
    }
}

bool KCGameScreenHost::IsLevelRunning() {
    return gRulesBoard != nullptr && gRulesBoard->IsLevelRunning();
}

void KCGameScreenHost::FocusBoard() {
    Zest::WidgetManager* manager = Manager();
    if (gRulesBoard != nullptr && manager != nullptr) {
        manager->SetFocus(gRulesBoard);
    }
}

void KCGameScreenHost::AbandonLevel() {
    if (gRulesBoard != nullptr) {
        gRulesBoard->SetLevelAbandoned(true);
    }
}

void KCGameScreenHost::RestartLevel() {
    if (gRulesBoard != nullptr) {
        gRulesBoard->RestartLevel();
    }
}

// Only a shop that is visible in the tree is hidden, so a shop that is already hidden, or whose
// parent is hidden, gets no second Hide.
void KCGameScreenHost::HideUpgradeShop() {
    KCCandyWidget* shop = gRulesBoard != nullptr ? gRulesBoard->GetUpgradeShop() : nullptr;
    if (shop != nullptr && shop->IsVisibleInTree()) {
        shop->Hide();
    }
}

void KCGameScreenHost::HideBoard() {
    // Tests the board's own mVisible flag, not its visibility in the tree as HideUpgradeShop does.
    if (gRulesBoard != nullptr && gRulesBoard->mVisible) {
        gRulesBoard->Hide();
    }
}

void KCGameScreenHost::StopLevel() {
    if (gRulesBoard != nullptr) {
        gRulesBoard->StopLevel();
    }
    // The "game" sound group stops even when no board exists.
    if (KCSoundManager* sounds = GetSoundManager()) {
        sounds->StopGroup("game");
    }
}

int KCGameScreenHost::GetLevel() {
    // Without a board, the base KCScreenHost answer is used instead of a fixed number.
    return gRulesBoard != nullptr ? gRulesBoard->GetLevel() : KCScreenHost::GetLevel();
}

bool KCGameScreenHost::IsSurvival() {
    return gRulesBoard != nullptr && gRulesBoard->IsSurvival();
}

bool KCGameScreenHost::IsVipFailed() {
    return gRulesBoard != nullptr && gRulesBoard->IsVipFailed();
}

bool KCGameScreenHost::HasFinishComix() {
    // An empty comix name means the level has no finishing strip.
    return gRulesBoard != nullptr && !gRulesBoard->GetOnFinishComix().empty();
}

// Without a board this does nothing, so no strip plays and no next day starts.
void KCGameScreenHost::PlayFinishComix() {
    if (gRulesBoard == nullptr) {
        return;
    }
    gRulesBoard->PlayComix(gRulesBoard->GetOnFinishComix());
    // A strip that does not cover the board has nothing to play: the next day follows at once.
    if (!gRulesBoard->IsSceneHidden()) {
        gRulesBoard->GetDebriefing()->NextDay(false);
    }
}

bool KCGameScreenHost::IsAwardEarned(int award) {
    return gAchTasks.IsGoalReached(award);
}

void KCGameScreenHost::ShowMainMenu() {
    if (gEngine3 == nullptr) {
        return;
    }
    ShowScreen(gEngine3->mMenuBackground);
    ShowScreen(gEngine3->mMainMenu);
}

void KCGameScreenHost::StartSurvival(int cafe) {
    if (gEngine3 != nullptr) {
        gEngine3->StartLevel(cafe, true);
    }
}

int KCGameScreenHost::GetCareerLevel() {
    KCBoard_Career* career = gEngine3 != nullptr ? gEngine3->mCareer : nullptr;
    // Without a career screen, or while no day is selected (kNoDay), the level comes from
    // GetLevel, which is the board's level or the base default.
    if (career == nullptr || career->GetSelectedDay() == KCBoard_Career::kNoDay) {
        return GetLevel();
    }
    // The day is relative to the career's offset: an offset of 15 with day 3 selected gives level
    // 18.
    return career->GetOffset() + career->GetSelectedDay();
}

void KCGameScreenHost::PlayLevel(int level) {
    if (gEngine3 != nullptr && gEngine3->mCareer != nullptr) {
        gEngine3->mCareer->PlayLevel(level);
    }
}

void KCGameScreenHost::ClearCareerDay() {
    if (gEngine3 != nullptr && gEngine3->mCareer != nullptr) {
        gEngine3->mCareer->ForgetSelectedDay();
    }
}

void KCGameScreenHost::TurnBookPage(KCCandyWidget* page, bool backward, KCBookTarget target) {
    if (gEngine3 != nullptr && gEngine3->mMainMenu != nullptr) {
        // A page that is not a KCDialog reaches the main menu as null, and the main menu treats a
        // null page as a turn back to its own spread. The target enum passes as its int value,
        // which must match the main menu's kBookTarget numbers.
        gEngine3->mMainMenu->TurnBookPage(dynamic_cast<KCDialog*>(page), backward,
                                          static_cast<int>(target));
    }
}

void KCGameScreenHost::FinishBookTurn() {
    if (gEngine3 != nullptr && gEngine3->mMainMenu != nullptr) {
        // Stops a turn that is running without switching screens: the page is left where it is.
        gEngine3->mMainMenu->FinishTurnInPlace();
    }
}

KCBoard_Options* KCGameScreenHost::GetOptions() {
    return gEngine3 != nullptr ? gEngine3->mOptions : nullptr;
}

KCBoard_Help* KCGameScreenHost::GetHelp() {
    return gEngine3 != nullptr ? gEngine3->mHelp : nullptr;
}

KCBoard_EscapeMenu* KCGameScreenHost::GetEscapeMenu() {
    // The pause menu belongs to the rules board, not to gEngine3, so it is null whenever no board
    // exists.
    return gRulesBoard != nullptr ? gRulesBoard->GetPauseMenu() : nullptr;
}

void KCGameScreenHost::ShowMenuBackground() {
    if (gEngine3 != nullptr) {
        ShowScreen(gEngine3->mMenuBackground);
    }
}

void KCGameScreenHost::ShowHiScores() {
    if (gEngine3 != nullptr) {
        ShowScreen(gEngine3->mHiScores);
    }
}

void KCGameScreenHost::ShowSurvivalChoice() {
    if (gEngine3 != nullptr) {
        ShowScreen(gEngine3->mSurvival);
    }
}

void KCGameScreenHost::RecordLevelResult(int money, int result, int level) {
    if (gEngine3 != nullptr && gEngine3->mCareer != nullptr) {
        gEngine3->mCareer->RecordLevelResult(money, result, level);
    }
}

void KCGameScreenHost::LevelLoadFailed(bool survival) {
    if (gEngine3 != nullptr) {
        gEngine3->LevelLoadFailed(survival);
    }
}

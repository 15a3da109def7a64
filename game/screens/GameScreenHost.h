// The one answer to what the screens around a level ask (KCScreenHost) and to what the rules
// board asks of the application's screens (KCRulesScreens): it forwards to the rules board
// (gRulesBoard), the application's screen slots (gEngine3) and the day's achievement counters
// (gAchTasks). Each of them may be missing (tests, the level runner); a call that needs a missing
// one does nothing and answers the interface's default.
//
// Main thread only, like the screens it serves.
#pragma once

#include "game/screens/ScreenHost.h"
#include "game/world/RulesScreens.h"

class KCGameScreenHost : public KCScreenHost, public KCRulesScreens {
public:
    // KCScreenHost: the board.
    bool PauseBoard() override;
    void ResumeBoard() override;
    bool IsLevelRunning() override;
    void FocusBoard() override;
    void AbandonLevel() override;
    void RestartLevel() override;
    void HideUpgradeShop() override;
    void HideBoard() override;
    void StopLevel() override;
    int GetLevel() override;
    bool IsSurvival() override;
    bool IsVipFailed() override;
    bool HasFinishComix() override;
    void PlayFinishComix() override;
    bool IsAwardEarned(int award) override;

    // KCScreenHost: the application's screens.
    void ShowMainMenu() override;
    void StartSurvival(int cafe) override;
    int GetCareerLevel() override;
    void PlayLevel(int level) override;
    void ClearCareerDay() override;
    void TurnBookPage(KCCandyWidget* page, bool backward, KCBookTarget target) override;
    void FinishBookTurn() override;
    KCBoard_Options* GetOptions() override;
    KCBoard_Help* GetHelp() override;
    KCBoard_EscapeMenu* GetEscapeMenu() override;

    // KCRulesScreens.
    void ShowMenuBackground() override;
    void ShowHiScores() override;
    void ShowSurvivalChoice() override;
    void RecordLevelResult(int money, int result, int level) override;
    void LevelLoadFailed(bool survival) override;
};

// The one instance, shared by every screen of the game.
KCGameScreenHost& GameScreenHost();

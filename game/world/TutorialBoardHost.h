// The tutorial's host on the rules board: hint widgets, the fading layer and the skip dialog of
// the head-up display, the items of the mini-game's tray, the board's bonus chain and the level's
// clients. The board binds its display and tray when it builds them; a part that is not bound
// (or a widget the display lacks) is skipped, so the tutorial runs on whatever the board has.
// Main thread only.
#pragma once

#include <string>

#include "game/world/TutorialHost.h"

class KBoard_Hud;
class KCCandyWidget;
class KCMiniGame;

class KCTutorialBoardHost : public KCTutorialHost {
public:
    KCTutorialBoardHost() = default;
    KCTutorialBoardHost(KBoard_Hud* hud, KCMiniGame* miniGame) : mHud(hud), mMiniGame(miniGame) {}

    void ShowTutorialWidget(const std::string& name, bool on) override;
    void HideTutorialWidgets() override;
    void ShowHudWidget(const std::string& name, bool on) override;
    void MarkHudWidgetVisible(const std::string& name, bool visible) override;
    void SetHudWidgetAlpha(const std::string& name, float alpha) override;

    void EnableTrayItem(int position) override;
    void EnableAllTrayItems() override;
    void ResetTray() override;

    // The chain installed with the board's rules hooks.
    void ResetChainTimer() override;
    void ResetChain() override;

    bool ResetClient(const std::string& name) override;

    KBoard_Hud* GetHud() const { return mHud; }
    KCMiniGame* GetMiniGame() const { return mMiniGame; }

private:
    // The display's child of that name, or null.
    KCCandyWidget* HudWidget(const std::string& name) const;

    KBoard_Hud* mHud = nullptr;
    KCMiniGame* mMiniGame = nullptr;
};

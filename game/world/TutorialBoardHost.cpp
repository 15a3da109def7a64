/*
 * Forwards each tutorial host request to the bound head-up display, the mini-game tray, the global
 * bonus chain or a client found by name, and does nothing when that target is absent. HudWidget is
 * the one lookup for named display children: ShowHudWidget goes through the widget's Show and
 * Hide, while MarkHudWidgetVisible and SetHudWidgetAlpha set the flag and alpha directly.
 */
#include "game/world/TutorialBoardHost.h"

#include "game/world/BonusChain.h"
#include "game/world/Client.h"
#include "game/world/Hud.h"
#include "game/world/MiniGame.h"

KCCandyWidget* KCTutorialBoardHost::HudWidget(const std::string& name) const {
    return mHud != nullptr ? mHud->GetPart(name) : nullptr;
}

void KCTutorialBoardHost::ShowTutorialWidget(const std::string& name, bool on) {
    if (mHud != nullptr) {
        mHud->ShowTutorialWidget(name, on);
    }
}

void KCTutorialBoardHost::HideTutorialWidgets() {
    if (mHud != nullptr) {
        mHud->HideTutorialWidgets();
    }
}

void KCTutorialBoardHost::ShowHudWidget(const std::string& name, bool on) {
    KCCandyWidget* widget = HudWidget(name);
    if (widget == nullptr) {
        return;
    }
    if (on) {
        widget->Show();
    } else {
        widget->Hide();
    }
}

void KCTutorialBoardHost::MarkHudWidgetVisible(const std::string& name, bool visible) {
    if (KCCandyWidget* widget = HudWidget(name)) {
        widget->SetVisible(visible);
    }
}

void KCTutorialBoardHost::SetHudWidgetAlpha(const std::string& name, float alpha) {
    if (KCCandyWidget* widget = HudWidget(name)) {
        widget->SetAlpha(alpha);
    }
}

void KCTutorialBoardHost::EnableTrayItem(int position) {
    if (mMiniGame != nullptr) {
        mMiniGame->EnableItem(position);
    }
}

void KCTutorialBoardHost::EnableAllTrayItems() {
    if (mMiniGame != nullptr) {
        mMiniGame->EnableAll();
    }
}

void KCTutorialBoardHost::ResetTray() {
    if (mMiniGame != nullptr) {
        mMiniGame->Reset();
    }
}

void KCTutorialBoardHost::ResetChainTimer() {
    // The chain is fetched on each call, so one installed after the host was built is still
    // reached.
    if (KCBonusChain* chain = KCBonusChain::GetBonusChain()) {
        chain->ClearTimer();
    }
}

void KCTutorialBoardHost::ResetChain() {
    if (KCBonusChain* chain = KCBonusChain::GetBonusChain()) {
        chain->Restart();
    }
}

// False only when no client of that name exists; a found client is always restarted.
bool KCTutorialBoardHost::ResetClient(const std::string& name) {
    KCClient* client = FindClient(name);
    if (client == nullptr) {
        return false;
    }
    client->RestartVisit();
    return true;
}

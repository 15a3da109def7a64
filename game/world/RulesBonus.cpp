// The bonus half of the rules board: what the bonus chain and the mini-game ask of it. A link of
// the chain drops an item into the tray, a run of the tray pays its bonus, and the display's
// buttons open the pause menu and the shop.
#include "engine/core/EngineGlobals.h"
#include "game/screens/EscapeMenu.h"
#include "game/screens/ProfileStore.h"
#include "game/world/AchTasks.h"
#include "game/world/Boss.h"
#include "game/world/Client.h"
#include "game/world/Hud.h"
#include "game/world/MiniGame.h"
#include "game/world/RulesBoard.h"
#include "game/world/Worker.h"

// The profile's hint bytes are indexed by bonus kind.
static_assert(std::tuple_size_v<decltype(KCPlayerProfile::bonusHints)> == kBonusKindCount);

namespace {

// The mode of the patience and tidiness helpers that adds to every client or worker.
constexpr int kAddToEveryone = 1;

}  // namespace

void KCBoard_Game3::ShowPauseMenu() {
    // Showing a shown menu would pause the board a second time.
    if (!IsPauseMenuVisible()) {
        mPauseMenu->Show();
    }
}

bool KCBoard_Game3::IsPauseMenuVisible() const {
    return mPauseMenu != nullptr && mPauseMenu->mVisible;
}

void KCBoard_Game3::SpawnBonusItem() {
    if (!IsTutorialEventAllowed(kTutorialEventBonus)) {
        return;
    }
    const int scripted = NextTutorialSequenceValue();
    if (scripted == -1) {
        mMiniGame->SpawnItem();
        return;
    }
    // A scripted item waits until the tutorial lets the player click it.
    mMiniGame->PushKind(scripted, false, false);
}

void KCBoard_Game3::ApplyBonus(int kind, int strength) {
    if (!KCAchTasks::IsKind(kind)) {
        return;
    }
    OnTutorialEvent(kTutorialEventBonus);
    const KCLevelConstants& constants = gLevelConstants;
    const bool strong = strength != 1;
    switch (kind) {
        case kBonusCoin: {
            const bool upgraded = HasUpgrade("bonus", "money");
            const int amount =
                upgraded
                    ? (strong ? constants.valBonusCoin4Upgrade : constants.valBonusCoin3Upgrade)
                    : (strong ? constants.valBonusCoin4 : constants.valBonusCoin3);
            AddMoney(amount);
            PlayChainSound("minigame_coin");
            break;
        }
        case kBonusHappy:
            ApplyPatienceToClients(
                kAddToEveryone, static_cast<float>(strength) * constants.bonus_cstamina, nullptr);
            PlayChainSound("minigame_happy");
            mHud->ShowSmiles();
            break;
        case kBonusClean:
            ApplyTidinessToWorkers(kAddToEveryone,
                                   static_cast<float>(strength) * constants.bonus_wstamina);
            PlayChainSound("minigame_clean");
            mHud->ShowCleanBonus();
            break;
        case kBonusSpeed:
            // Without a boss in the scene there is nobody to speed up.
            if (gBoss != nullptr) {
                const PersParams& params = gBoss->GetPersParams();
                gBoss->StartSpeedBonus(strong ? params.bonus_speed_time4
                                              : params.bonus_speed_time3);
                PlayChainSound("minigame_momentready");
            }
            break;
        case kBonusIce: {
            const float seconds = static_cast<float>(strength) * constants.bonus_iceagetimeout;
            mFreezeTimer.Set(seconds);
            PlayChainSound("minigame_ice");
            mHud->ShowFreeze(seconds);
            break;
        }
    }
    if (IsSurvival()) {
        return;
    }
    // The first time a kind fires for the profile, the tutorial explains it; the clean bonus has
    // no script, but its byte is set all the same.
    std::uint8_t& hint = gProfileStore.GetProfile().bonusHints[kind];
    if (hint == 0) {
        hint = 1;
        StartBonusScript(kind);
    }
}

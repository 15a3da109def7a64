// What the head-up display, the bonus chain, the mini-game and the day's achievement counters
// ask of the rules board: its money and goals, the day clock, the survival upgrade queue, the
// pause menu and the shop, the dropping and applying of bonuses, and the tutorial's stop. The
// rules board installs its answers; until it does, the defaults answer: no money, goals of 0,
// progress 0, no upgrade waiting, no display, and every request but the tutorial's stop does
// nothing.
//
// The same file routes the rules hooks of the cafe's characters (RulesHooks.h) that belong to the
// chain and the counters: a link or a break of the chain reaches the bonus chain, a lost client
// or a broken worker reaches gAchTasks. Main thread only.
#pragma once

#include "game/world/RulesHooks.h"

class KBoard_Hud;
class KCBonusChain;

class KCChainHost {
public:
    virtual ~KCChainHost() = default;

    virtual int GetMoney() const { return 0; }
    // The money goal and the expert goal of the running level.
    virtual int GetGoalMoney() const { return 0; }
    virtual int GetExpertMoney() const { return 0; }
    // Clears the board's note that the goal splash was shown, so that it can come again.
    virtual void ClearGoalShown() {}
    // 0..1 for the day clock or the survival stage progress.
    virtual float GetProgress() const { return 0.0f; }
    // Whether earned survival upgrades wait in the board's queue.
    virtual bool HasPendingUpgrades() const { return false; }
    // Whether a level is being loaded on the board's loading thread.
    virtual bool IsLevelLoading() const { return false; }

    virtual void ShowPauseMenu() {}
    virtual bool IsPauseMenuVisible() const { return false; }
    virtual void ShowUpgradeShop() {}
    // The player skipped the tutorial: by default gTutorial stops.
    virtual void StopTutorial();

    // A link of the chain drops a bonus item into the mini-game.
    virtual void SpawnBonusItem() {}
    // A run of the mini-game pays its bonus.
    virtual void ApplyBonus(int /*kind*/, int /*strength*/) {}

    // The head-up display, or null while there is none.
    virtual KBoard_Hud* GetHud() { return nullptr; }
};

// Installs the host (not owned); null restores the defaults.
void InstallChainHost(KCChainHost* host);
// The installed host, or the defaults.
KCChainHost& ChainHost();

// Installs rules hooks that hand AddBonusLink and ResetBonusChain to the chain and
// ClearNoClientLost and ClearNoWorkerBroke to gAchTasks, and pass every other call on to `next`
// (the defaults when null). A null chain installs `next` alone.
void InstallChainRulesHooks(KCBonusChain* chain, RulesHooks* next);

// Plays a sound effect by name through the engine's sound player; silent without one.
void PlayChainSound(const char* name);

// The tutorial's event and key numbers the chain and the mini-game use.
inline constexpr int kTutorialEventBonus = 6;
inline constexpr int kTutorialEventTrayClick = 7;
inline constexpr int kTutorialEventChainBroken = 9;

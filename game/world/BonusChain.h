// The bonus chain: counts the boss's consecutive successful actions. Once the chain reaches its
// start count, every further link drops a bonus item into the mini-game, until no link comes for
// `rush_timeout` seconds of game time and the chain breaks. The settings come from the
// `bonus_config` element of "cfg\cfg.xml"; the rules board owns the chain, resets it at level
// start and updates it every game update. Main thread only, apart from Load (read with the
// configuration before any level runs).
#pragma once

#include "engine/core/Xml.h"

class KCBonusChain {
public:
    // `rush_timeout` (float) and `start_count` (int) of `bonus_config` under the root; an absent
    // attribute keeps the old value, an absent element logs and keeps both.
    void Load(XmlNode cfgRoot);
    // Count and timer 0, then the tutorial learns that the chain broke.
    void Reset();
    // One more link; from the start count on, each link drops a bonus item.
    void AddLink();
    // The timer moves by the game step; the chain breaks once it reaches the rush timeout.
    void Update();
    // The tutorial holds the chain by restarting its timer.
    void ClearTimer() { timer = 0.0f; }
    // The tutorial's reset of its scene: count and timer 0, as before a first link, without
    // the break's event (the tutorial is the one resetting).
    void Restart() {
        count = 0;
        timer = 0.0f;
    }

    int GetCount() const { return count; }
    float GetTimer() const { return timer; }
    float GetRushTimeout() const { return rushTimeout; }
    int GetStartCount() const { return startCount; }

    // The rules board's chain, as installed with InstallChainRulesHooks; null without one.
    static KCBonusChain* GetBonusChain();
    static void SetBonusChain(KCBonusChain* chain);

private:
    int count = 0;
    float timer = 0.0f;
    float rushTimeout = 0.0f;
    int startCount = 0;
};

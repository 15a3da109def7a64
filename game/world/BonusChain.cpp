/*
 * Holds the pointer to the rules board's bonus chain and the chain's behaviour. Load reads its two
 * settings, and AddLink counts a link and restarts the timer. Update advances the timer by the
 * game step and breaks the chain at the rush timeout, and Reset zeroes the chain and tells the
 * tutorial.
 */
#include "game/world/BonusChain.h"

#include "engine/core/EngineUtil.h"
#include "framework/app/GameStep.h"
#include "game/world/ChainHost.h"
#include "game/world/RulesHooks.h"

namespace {

KCBonusChain* gBonusChain = nullptr;

}  // namespace

KCBonusChain* KCBonusChain::GetBonusChain() {
    return gBonusChain;
}

void KCBonusChain::SetBonusChain(KCBonusChain* chain) {
    gBonusChain = chain;
}

void KCBonusChain::Load(XmlNode cfgRoot) {
    const XmlNode config = cfgRoot.child("bonus_config");
    if (!config) {
        LogWrite("WARNING: no 'bonus_config' in config.");
        return;
    }
    XmlGetAttrFloat(config, L"rush_timeout", rushTimeout);
    XmlGetAttrInt(config, L"start_count", startCount);
}

void KCBonusChain::Reset() {
    Restart();
    Rules().OnTutorialEvent(kTutorialEventChainBroken);
}

void KCBonusChain::AddLink() {
    ++count;
    timer = 0.0f;
    // With a start count of 3, the third link and every later one spawn a bonus item; a start
    // count of 0 or less spawns one from the first link.
    if (count >= startCount) {
        ChainHost().SpawnBonusItem();
    }
}

void KCBonusChain::Update() {
    timer += gGameStep;
    if (timer >= rushTimeout) {
        Reset();
    }
}

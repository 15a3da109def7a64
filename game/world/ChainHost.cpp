/*
 * Keeps the installed chain host, with a built-in default host used whenever none is installed,
 * and a single chain rules-hooks object. That object sends chain links and breaks to the bonus
 * chain and the two counter clears to gAchTasks, and forwards every other hook to the next hooks.
 * Installing a chain also publishes it through KCBonusChain::SetBonusChain.
 */
#include "game/world/ChainHost.h"

#include "engine/core/EngineGlobals.h"
#include "engine/ui/UiServices.h"
#include "game/world/AchTasks.h"
#include "game/world/BonusChain.h"
#include "game/world/Tutorial.h"

namespace {

KCChainHost gDefaultHost;
KCChainHost* gInstalledHost = nullptr;

// The chain's and the counters' share of the rules hooks; the rest goes to the next hooks.
class ChainRulesHooks : public RulesHooks {
public:
    void OnTutorialEvent(int event) override { Next().OnTutorialEvent(event); }
    int NextTutorialSequenceValue() override { return Next().NextTutorialSequenceValue(); }
    void StartBonusScript(int kind) override { Next().StartBonusScript(kind); }
    void AddBonusLink() override { mChain->AddLink(); }
    void ResetBonusChain() override { mChain->Reset(); }
    bool HasUpgrade(const std::string& object, const std::string& name) const override {
        return Next().HasUpgrade(object, name);
    }
    void LoseLife() override { Next().LoseLife(); }
    void SetVipFailed() override { Next().SetVipFailed(); }
    bool IsFreezeRunning() const override { return Next().IsFreezeRunning(); }
    float ClientPause() const override { return Next().ClientPause(); }
    void ClearNoClientLost() override { gAchTasks.ClearNoClientLost(); }
    void ClearNoWorkerBroke() override { gAchTasks.ClearNoWorkerBroke(); }

    // Uses the next hooks when set, otherwise a default RulesHooks held inside this object; it is
    // mutable so that const hooks can forward to it.
    RulesHooks& Next() const { return mNext != nullptr ? *mNext : mDefaults; }

    KCBonusChain* mChain = nullptr;
    RulesHooks* mNext = nullptr;
    mutable RulesHooks mDefaults;
};

ChainRulesHooks gChainRulesHooks;

}  // namespace

void KCChainHost::StopTutorial() {
    gTutorial.Stop();
}

void InstallChainHost(KCChainHost* host) {
    gInstalledHost = host;
}

KCChainHost& ChainHost() {
    return gInstalledHost != nullptr ? *gInstalledHost : gDefaultHost;
}

// The chain pointer is published on every call, null included. With a chain, the one shared hooks
// object is rewired, so a later call replaces both its chain and its next hooks.
void InstallChainRulesHooks(KCBonusChain* chain, RulesHooks* next) {
    KCBonusChain::SetBonusChain(chain);
    if (chain == nullptr) {
        InstallRulesHooks(next);
        return;
    }
    gChainRulesHooks.mChain = chain;
    gChainRulesHooks.mNext = next;
    InstallRulesHooks(&gChainRulesHooks);
}

// Plays nothing while either the UI services or their sound player is missing.
void PlayChainSound(const char* name) {
    if (gUiServices != nullptr && gUiServices->mSounds != nullptr) {
        gUiServices->mSounds->PlaySound(name);
    }
}

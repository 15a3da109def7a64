// The calls the cafe's characters and small items make into the level rules (tutorial, bonus
// chain, upgrades, lives, the ice freeze, the game constants, the day's achievements). The rules
// board installs its hooks; until it does, the defaults here answer: nothing is recorded, no
// upgrade is owned, nothing freezes and the client pause is 0. Tutorial events go to the
// installed tutorial (InstallTutorialEvents) unless the hooks take them. Main thread only.
#pragma once

#include <string>

class RulesHooks {
public:
    virtual ~RulesHooks() = default;

    // The tutorial learns that an event happened; by default the installed tutorial.
    virtual void OnTutorialEvent(int event);
    // The kind of the next scripted bonus item, or -1 when the tutorial scripts none.
    virtual int NextTutorialSequenceValue() { return -1; }
    // The tutorial explains a bonus kind the first time it fires for the profile.
    virtual void StartBonusScript(int /*kind*/) {}
    // The bonus chain gains a link, or starts over.
    virtual void AddBonusLink() {}
    virtual void ResetBonusChain() {}
    // Whether the upgrade of that object is owned.
    virtual bool HasUpgrade(const std::string& /*object*/, const std::string& /*name*/) const {
        return false;
    }
    // A client left unhappy: survival loses a life; a VIP marks the day as lost by a VIP.
    virtual void LoseLife() {}
    virtual void SetVipFailed() {}
    // True while the ice bonus holds clients and workers.
    virtual bool IsFreezeRunning() const { return false; }
    // Seconds a client who left rests before it can arrive again.
    virtual float ClientPause() const { return 0.0f; }
    // The day's achievements: a client was lost, a worker broke down.
    virtual void ClearNoClientLost() {}
    virtual void ClearNoWorkerBroke() {}
};

// Installs the hooks (not owned); null restores the defaults.
void InstallRulesHooks(RulesHooks* hooks);
// The installed hooks, or the defaults.
RulesHooks& Rules();

// Where the default OnTutorialEvent sends events; installed by the tutorial, null sends them
// nowhere.
using TutorialEventSink = void (*)(int event);
void InstallTutorialEvents(TutorialEventSink sink);

// The period item: a pick item that offers its product for a while, withdraws when the boss
// takes it, and offers it again after a random absence between the "timeout_min" and
// "timeout_max" of its PeriodItemParams record (looked up by the item's name). Main thread only,
// like every scene item in play; it is read on the level-loading thread.
#pragma once

#include <memory>
#include <string>

#include "engine/fx/GameClock.h"
#include "game/world/PeriodItemParams.h"
#include "game/world/PickItem.h"

class KCPeriodItem : public KCPickItem {
public:
    static constexpr int kAbsent = 0;
    static constexpr int kOffering = 1;

    // When on, the item starts absent and idle, and its first absence begins.
    void Activate(bool on) override;
    // The end of "activation" or "deactivation" settles into "ready" or "idle".
    void OnAnimationFinished(KCItemPart* part, const std::string& animation) override;
    // Also the product it offers, from "thing".
    void LoadFromXml(XmlNode node) override;
    // An absent, visible item offers again once its absence has run out.
    void Update() override;
    // Only the boss with a free hand takes from an offering item; performing withdraws it.
    bool Interact(KCItem* other, bool testOnly) override;

    // 0 from absent plays "idle", 0 from offering "deactivation" and starts a new absence; 1
    // from absent plays "activation", 1 from offering "ready". A call made while a period
    // item's state change runs is ignored.
    void SetState(int state);
    int GetState() const { return mState; }
    // Seconds left of the absence; not above 0 once it has run out.
    float GetReturnTimeLeft() const { return mReturnTimer.Remaining(); }

private:
    void StartAbsence();

    int mState = kAbsent;
    KCCountdown mReturnTimer{true};
};

std::unique_ptr<KCItem> CreatePeriodItem();

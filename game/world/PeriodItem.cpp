#include "game/world/PeriodItem.h"

#include "engine/core/EngineUtil.h"
#include "game/world/Boss.h"
#include "game/world/ReentryGuard.h"
#include "game/world/SmallItems.h"

namespace {

// One state change of any period item at a time.
bool gInPeriodItemSetState = false;

}  // namespace

void KCPeriodItem::Activate(bool on) {
    KCPickItem::Activate(on);
    if (!on) {
        return;
    }
    mState = kAbsent;
    SetState(kAbsent);
    StartAbsence();
}

void KCPeriodItem::StartAbsence() {
    // Looked up anew each time, so a reloaded table is never read through a stale record; a name
    // without its record logs once and is absent for no time at all.
    const PeriodItemParams& params = PeriodItemParamsOrZero(mName);
    mReturnTimer.Set(RandomFloatRange(params.timeout_min, params.timeout_max));
}

void KCPeriodItem::OnAnimationFinished(KCItemPart* part, const std::string& animation) {
    KCPickItem::OnAnimationFinished(part, animation);
    if (animation == "activation" || animation == "deactivation") {
        SetState(mState);
    }
}

void KCPeriodItem::LoadFromXml(XmlNode node) {
    KCPickItem::LoadFromXml(node);
    productCode = ReadThing(node);
}

void KCPeriodItem::Update() {
    KCPickItem::Update();
    if (mVisible && mState == kAbsent && !mReturnTimer.IsRunning()) {
        SetState(kOffering);
    }
}

bool KCPeriodItem::Interact(KCItem* other, bool testOnly) {
    auto* boss = dynamic_cast<KCBoss*>(other);
    if (boss == nullptr || boss->Name() != "boss" || mState != kOffering ||
        (!boss->productCode.empty() && !boss->GetSecondHand().empty())) {
        return false;
    }
    if (!testOnly) {
        SetState(kAbsent);
    }
    return true;
}

void KCPeriodItem::SetState(int state) {
    if (gInPeriodItemSetState) {
        return;
    }
    ReentryGuard guard(gInPeriodItemSetState);
    if (state == kAbsent) {
        if (mState == kOffering) {
            SetAnimation("deactivation", false);
            StartAbsence();
        } else {
            SetAnimation("idle", false);
        }
    } else if (mState == kAbsent) {
        SetAnimation("activation", false);
    } else {
        SetAnimation("ready", false);
    }
    mState = state;
}

std::unique_ptr<KCItem> CreatePeriodItem() {
    return std::make_unique<KCPeriodItem>();
}

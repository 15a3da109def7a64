/*
 * Implements the trays and the trash bin. Both switch between an "idle" and an "activation"
 * animation through SetState. Each interaction that is actually performed sets state 1. The end of
 * any animation, or activation, brings the item back to state 0. Trays also read the product they
 * hold from the level XML.
 */
#include "game/world/SmallItems.h"

#include "game/world/Boss.h"
#include "game/world/ReentryGuard.h"
#include "game/world/RulesHooks.h"

namespace {

constexpr int kTutorialTrayUsed = 5;

}  // namespace

std::string ReadThing(XmlNode node) {
    std::string thing;
    XmlGetAttrStdString(node, "thing", thing);
    // A code of kMaxThing characters or fewer comes back whole, and a longer one is cut to its
    // first kMaxThing characters.
    return thing.substr(0, kMaxThing);
}

void KCUsedPickItem::Activate(bool on) {
    KCPickItem::Activate(on);
    if (on) {
        // Starting idle means an item reactivated mid-use never keeps showing "activation".
        SetState(0);
    }
}

void KCUsedPickItem::OnAnimationFinished(KCItemPart* part, const std::string& animation) {
    KCPickItem::OnAnimationFinished(part, animation);
    // Any finished animation, including "idle" itself, returns the item to idle.
    SetState(0);
}

void KCUsedPickItem::SetState(int state) {
    // If SetAnimation leads back into SetState, for example through OnAnimationFinished, the
    // nested call returns here, so the outer call's state is the one that sticks.
    if (mInSetState) {
        return;
    }
    ReentryGuard guard(mInSetState);
    // Any state other than 1 plays "idle"; the animation is started before mState is updated.
    SetAnimation(state == 1 ? "activation" : "idle", false);
    mState = state;
}

void KCTray::LoadFromXml(XmlNode node) {
    KCPickItem::LoadFromXml(node);
    productCode = ReadThing(node);
}

bool KCTray::Interact(KCItem* other, bool testOnly) {
    // Only the global boss qualifies; with testOnly the tray reports whether it could be used and
    // changes nothing.
    if (other == nullptr || other != gBoss) {
        return false;
    }
    if (!testOnly) {
        SetState(1);
        Rules().OnTutorialEvent(kTutorialTrayUsed);
    }
    return true;
}

bool KCTrash::Interact(KCItem* other, bool testOnly) {
    auto* boss = dynamic_cast<KCBoss*>(other);
    // The other item must be a KCBoss named "boss" that holds a product in at least one of its two
    // hands.
    if (boss == nullptr || boss->Name() != "boss" ||
        (boss->productCode.empty() && boss->GetSecondHand().empty())) {
        return false;
    }
    if (!testOnly) {
        SetState(1);
    }
    return true;
}

std::unique_ptr<KCItem> CreateTray() {
    return std::make_unique<KCTray>();
}

std::unique_ptr<KCItem> CreateTrash() {
    return std::make_unique<KCTrash>();
}

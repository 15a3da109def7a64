/*
 * Drives one client through its visit. Update drains a waiting client's patience, starts a scandal
 * when patience sinks to the record's scandal level, and sends the client away through Pay once
 * patience runs out. TakeProduct serves the boss's hand that matches the wish, and OnWishServed
 * pays, then either thinks about the next order or leaves. SetState does only the entry work
 * common to every kind: timers on arrival, the ready sound when a wish is shown, and the leaving
 * animation with the release of the visit. Clients are found by item name through a process-wide
 * map, and group effects reach them through the active set.
 */
#include "game/world/Client.h"

#include <map>

#include "engine/audio/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineUtil.h"
#include "framework/app/GameStep.h"
#include "game/world/Board.h"
#include "game/world/ItemBonus.h"
#include "game/world/ItemPart.h"
#include "game/world/ReentryGuard.h"
#include "game/world/RulesHooks.h"

// This flag is static, so while any client's SetState runs, a SetState call on any client returns
// at once, not only a call on the same one.
bool KCClient::sInSetState = false;

namespace {

// Tutorial events a client raises or obeys.
constexpr int kEventPatienceFalls = 1;
constexpr int kEventPaid = 3;
constexpr int kEventWishShown = 4;

// These are the modes of ApplyPatienceToClients: happiness raises the patience of every present
// client, and a scandal lowers the patience of all but its source.
constexpr int kModeHappiness = 1;
constexpr int kModeScandal = 2;

// The map is a function-local static, so it is built on first use. It holds non-owning pointers,
// which the destructor and Unload take out again.
std::map<std::string, KCClient*>& ClientMap() {
    static std::map<std::string, KCClient*> map;
    return map;
}

// After one of these animations ends on a stand-up or sitting-up part, OnAnimationFinished
// re-enters the current state.
bool IsColourReturn(const std::string& animation) {
    return animation == "direct_green" || animation == "scandal" || animation == "direct_yellow";
}

}  // namespace

// Both comparisons are strict. With a green level of 70 and a yellow level of 30, patience 70.5 is
// green, 70 is yellow and 30 is red.
PatienceColour ColourOfPatience(float patience) {
    const ClientSettings& settings = GetClientSettings();
    if (patience > settings.patience_g_level) {
        return PatienceColour::kGreen;
    }
    return patience > settings.patience_y_level ? PatienceColour::kYellow : PatienceColour::kRed;
}

// Red, and any value outside the enum, falls out of the switch to the red payment.
int PaymentForColour(const ClientParams& params, PatienceColour colour) {
    switch (colour) {
        case PatienceColour::kGreen:
            return params.client_money01_g;
        case PatienceColour::kYellow:
            return params.client_money01_y;
        case PatienceColour::kRed:
            break;
    }
    return params.client_money01_r;
}

// The client is returned whether or not it is in play; the result is null when no client of that
// name was loaded.
KCClient* FindClient(const std::string& name) {
    auto it = ClientMap().find(name);
    return it != ClientMap().end() ? it->second : nullptr;
}

bool NoActiveClients() {
    return ActiveClients().Empty();
}

// Example: a scandal of 10 from client A passes -10 to ChangePatience for every other present
// client, while A's own patience stays. A happiness of 10 raises every present client, A included.
// Set members that are not KCClient are skipped, and so are absent clients.
void ApplyPatienceToClients(int mode, float amount, const KCClient* source) {
    if (mode != kModeHappiness && mode != kModeScandal) {
        return;
    }
    // A change of patience may make clients leave the set; the walk goes over a copy.
    for (KIActiveClient* member : ActiveClients().Snapshot()) {
        auto* client = dynamic_cast<KCClient*>(member);
        if (client == nullptr || !client->IsPresent()) {
            continue;
        }
        if (mode == kModeHappiness) {
            client->ChangePatience(amount);
        } else if (client != source) {
            client->ChangePatience(-amount);
        }
    }
}

KCClient::KCClient() = default;

// The entry is erased only if it points to this client. try_emplace keeps the first client loaded
// under a name, and a later client with the same name must not remove that entry.
KCClient::~KCClient() {
    KCClient::LeaveActiveSet();
    auto it = ClientMap().find(mName);
    if (it != ClientMap().end() && it->second == this) {
        ClientMap().erase(it);
    }
}

// Until LookUpParams has run, the static default record is returned, with every field zero, so
// callers need no null check.
const ClientParams& KCClient::Params() const {
    static const ClientParams kNone;
    return params != nullptr ? *params : kNone;
}

// This runs on each arrival from away to waiting. Only the address is kept, so the table's record
// must stay in place while the client uses it.
void KCClient::LookUpParams() {
    params = &ClientParamsOrZero(mSkin);
}

void KCClient::PlayClientSound(const std::string& name) const {
    if (KCSoundManager* sounds = GetSoundManager()) {
        sounds->PlaySound(name);
    }
}

// Only hiding takes the client out of the active set; showing does not put it back, which is left
// to JoinActiveSet.
void KCClient::SetVisible(bool visible) {
    if (!visible && mActive) {
        LeaveActiveSet();
    }
    KCItem::SetVisible(visible);
}

// Turning on first takes the client out of play and hides it. It then stores away directly,
// bypassing SetState, so no leaving animation plays and the visit is not released here.
void KCClient::Activate(bool on) {
    if (!on) {
        LeaveActiveSet();
        SetVisit(nullptr, 0);
        return;
    }
    Leave();
    state = kAway;
    place = FindPlace();
    UpdateShadow();
    // If there is no place, or the place has no such part, moneyPart stays null; Pay checks for
    // that before showing money.
    moneyPart = place != nullptr ? place->FindPart("client_money", 0) : nullptr;
    if (moneyPart != nullptr) {
        moneyPart->LoadImages();
    }
}

void KCClient::Leave() {
    Show(false);
    LeaveActiveSet();
}

// The base handling always runs first. Only the colour-return animations on the two named parts
// then re-enter the current state through the virtual SetState.
void KCClient::OnAnimationFinished(KCItemPart* part, const std::string& animation) {
    KCItem::OnAnimationFinished(part, animation);
    if (part == nullptr || !IsColourReturn(animation)) {
        return;
    }
    if (part->Name() == "client_stand_up" || part->Name() == "client_sitting_up") {
        SetState(state);
    }
}

// The colour-return animation starts only when the highlight turns on, the client waits, and no
// such animation is already playing. Patience strictly above the yellow level picks green; at or
// below it picks yellow.
void KCClient::SetHighlight(KCPoint point, bool on) {
    const std::string& current = mCurrentAnimation;
    if (on && !mHighlighted && state == kWaiting && current != "direct_green" &&
        current != "direct_yellow") {
        const bool aboveYellow = patience > GetClientSettings().patience_y_level;
        SetAnimation(aboveYellow ? "direct_green" : "direct_yellow", false);
    }
    KCItem::SetHighlight(point, on);
}

// try_emplace keeps an existing entry, so if two clients share a name, FindClient returns the one
// loaded first.
void KCClient::LoadFromXml(XmlNode node) {
    KCItem::LoadFromXml(node);
    ClientMap().try_emplace(mName, this);
}

void KCClient::Unload() {
    KCItem::Unload();
    auto it = ClientMap().find(mName);
    if (it != ClientMap().end() && it->second == this) {
        ClientMap().erase(it);
    }
}

// Example with levels r=10, y=30 and g=70: going from 25 to 35 crosses 30, and so does going from
// 30 to 35, because old may equal the level. Going from 31 to 69 crosses nothing.
bool KCClient::RoseThroughLevel(float oldValue, float newValue) {
    const ClientSettings& s = GetClientSettings();
    for (float level : {s.patience_r_level, s.patience_y_level, s.patience_g_level}) {
        if (oldValue <= level && level < newValue) {
            return true;
        }
    }
    return false;
}

// The equality sits on the new side here: going from 35 to 30 falls through 30, while going from
// 30 to 25 does not.
bool KCClient::FellThroughLevel(float oldValue, float newValue) {
    const ClientSettings& s = GetClientSettings();
    for (float level : {s.patience_r_level, s.patience_y_level, s.patience_g_level}) {
        if (oldValue > level && level >= newValue) {
            return true;
        }
    }
    return false;
}

bool KCClient::IsIceFrozen() const {
    return Rules().IsFreezeRunning();
}

// The order of steps matters. The tutorial can zero a fall first, then the freeze drops any fall
// that remains while letting gains through, and the clamp runs last. Only a rise re-enters the
// state here; Update checks falls itself, from the value it had before its own call.
float KCClient::ChangePatience(float delta) {
    const float old = patience;
    if (delta < 0.0f && !IsTutorialEventAllowed(kEventPatienceFalls)) {
        delta = 0.0f;
    }
    if (IsIceFrozen()) {
        if (delta > 0.0f) {
            patience += delta;
        }
        // The time to the next scandal does not run down during the freeze.
        if (scandalTimer.IsRunning()) {
            scandalTimer.Add(gGameStep);
        }
    } else {
        patience += delta;
    }
    if (patience > 100.0f) {
        patience = 100.0f;
    } else if (patience < 0.0f) {
        // Only a result below zero clears satisfied, which makes Update send the client away with
        // the penalty. A result of exactly 0 leaves the client satisfied.
        patience = 0.0f;
        satisfied = false;
    }
    // A rise across a level, such as cheering or a gain during a freeze, re-enters the current
    // state through the virtual SetState.
    if (RoseThroughLevel(old, patience)) {
        SetState(state);
    }
    return patience;
}

void KCClient::Update() {
    if (state == kWaiting) {
        if (satisfied) {
            const float old = patience;
            // Only a waiting, satisfied client loses patience here, by client_patience_speed times
            // the game step.
            ChangePatience(-Params().client_patience_speed * gGameStep);
            if (FellThroughLevel(old, patience)) {
                SetState(kWaiting);
            }
            // No new scandal starts while scandalTimer runs. Arrival starts that timer, so a
            // client who arrives already below the scandal level first waits out one full timeout.
            if (patience <= Params().client_scandal_level && !scandalTimer.IsRunning()) {
                scandalTimer.Set(Params().client_scandal_timeout);
                // Passing this client as the source lowers every other present client by
                // scandal_effect and spares the source.
                ApplyPatienceToClients(kModeScandal, GetClientSettings().scandal_effect, this);
                scandalBubbleTimer.Set(GetClientSettings().client_scandal_bubble_present);
                if (state == kWaiting && mCurrentAnimation != "scandal") {
                    SetAnimation("scandal", true);
                    PlayClientSound("client_scandal");
                }
            }
        }
        // This is a separate check, not an else, so patience that ran out in the step above sends
        // the client away in the same update.
        if (!satisfied) {
            Rules().ClearNoClientLost();
            Pay();
            SetState(kAway);
        }
    }
    KCItem::Update();
}

// Either way, the amount reaches the board through AddMoney. The penalty is expected to be
// negative there.
void KCClient::Pay() {
    int amount = 0;
    if (satisfied) {
        amount = GetPayment();
        OnServed();
        if (moneyPart != nullptr) {
            moneyPart->Show(true);
            moneyPart->Play("activation", false);
        }
        PlayClientSound("client_positiv");
    } else {
        amount = GetPenalty();
        PlayClientSound("client_negativ");
        Rules().LoseLife();
        if (vip) {
            Rules().SetVipFailed();
        }
    }
    // Without a pop-up item the money still counts.
    if (gBonusItem != nullptr) {
        gBonusItem->ShowMoney(this, amount);
    }
    if (gBoard != nullptr) {
        gBoard->AddMoney(amount);
    }
    Rules().OnTutorialEvent(kEventPaid);
}

void KCClient::SetVisit(std::shared_ptr<KCClientEvent> event, int orderPosition) {
    visit = std::move(event);
    nextOrder = orderPosition;
}

// Bounds are checked before indexing. Example: with products {a, b} and nextOrder 1, a real call
// makes b the wish and moves nextOrder to 2, and the next call returns 0.
int KCClient::NextOrder(bool peekOnly) {
    if (visit == nullptr || nextOrder < 0 ||
        static_cast<std::size_t>(nextOrder) >= visit->products.size()) {
        return 0;
    }
    if (!peekOnly) {
        productCode = visit->products[static_cast<std::size_t>(nextOrder)];
        ++nextOrder;
    }
    return 1;
}

void KCClient::RestartVisit() {
    // With the wish cleared, the boss's next exchange sends a waiting client to thinking, which
    // takes order 0 again.
    productCode.clear();
    RestartOrders();
    if (state == kAway) {
        return;
    }
    // Straight to waiting: the way through the state machine from thinking or eating would take
    // the next order. Waiting again from waiting only refreshes the colour animation.
    actionTimer.Set(0.0f);
    // state is set before SetState so that it sees waiting to waiting. That way the arrival branch
    // does not reset satisfied or the scandal timer, and the thinking branch rings no ready sound
    // or tutorial event.
    state = kWaiting;
    SetState(kWaiting);
}

// A "super" on either side matches any wish, even an empty one.
bool KCClient::WantsProduct(const ProductCode& first, const ProductCode& second) const {
    return productCode == first || first == "super" || productCode == second || second == "super";
}

// Example: wish "tea" with hands {"coffee", "tea"} matches the second hand, which a real call
// empties, leaving {"coffee", ""}. The first hand is checked first, so when both match only the
// first is used.
bool KCClient::TakeProduct(KCItem* other, bool testOnly) {
    if (other == nullptr || other != gBoss || state != kWaiting) {
        return false;
    }
    // An empty wish means no order has been taken yet: a test reports success, and a real call
    // starts thinking and returns false.
    if (productCode.empty()) {
        if (testOnly) {
            return true;
        }
        SetState(kThinking);
        return false;
    }
    LogWrite("Client wants '%s'", productCode.c_str());
    Hands hands = gBoss->GetHands();
    bool served = false;
    for (ProductCode* hand : {&hands.first, &hands.second}) {
        if (*hand == productCode || *hand == "super") {
            served = true;
            if (!testOnly) {
                hand->clear();
            }
            break;
        }
    }
    // A lone product always ends up in the first hand, also after a test that matched nothing.
    if (hands.first.empty() && !hands.second.empty()) {
        hands.first = std::move(hands.second);
        hands.second.clear();
    }
    gBoss->SetHands(hands);
    if (!served) {
        return false;
    }
    if (testOnly) {
        return true;
    }
    OnWishServed();
    return false;
}

void KCClient::OnWishServed() {
    Pay();
    // The call only peeks, so the next order is left in the visit to be taken later.
    SetState(NextOrder(true) == 0 ? kAway : kThinking);
}

void KCClient::PlayColourAnimation() {
    switch (ColourOfPatience(patience)) {
        case PatienceColour::kGreen:
            SetAnimation("idle_green", false);
            break;
        case PatienceColour::kYellow:
            SetAnimation("idle_yellow", false);
            break;
        case PatienceColour::kRed:
            SetAnimation("discontent", false);
            break;
    }
}

void KCClient::AddColourIdles() {
    const ClientParams& p = Params();
    for (const char* name : {"idle_green", "idle_yellow", "discontent"}) {
        AddIdleAnimation(name, p.idle_stop_frame, p.idle_restart_time_min, p.idle_restart_time_max);
    }
}

// Only the three listed transitions do entry work. Any other pair, including a state entered
// again, just stores the new state.
void KCClient::SetState(int newState) {
    if (sInSetState) {
        return;
    }
    ReentryGuard guard(sInSetState);
    const int old = state;
    // On arrival the client gets fresh parameters, a full scandal timeout and no scandal bubble,
    // and becomes satisfied again even after an unhappy earlier visit.
    if (old == kAway && newState == kWaiting) {
        LookUpParams();
        scandalTimer.Set(Params().client_scandal_timeout);
        scandalBubbleTimer.Set(0.0f);
        satisfied = true;
    } else if (old == kThinking && newState == kWaiting) {
        bonusTimer.Set(Params().client_bonus_timeout);
        PlayClientSound("client_ready");
        Rules().OnTutorialEvent(kEventWishShown);
    } else if ((old == kWaiting || old == kThinking) && newState == kAway) {
        SetAnimation(satisfied ? "go_happy" : "go_unhappy", false);
        SetVisit(nullptr, 0);
    }
    state = newState;
}

// activeEntry keeps the set's handle, so joining twice adds the client only once, and leaving uses
// the handle.
void KCClient::JoinActiveSet() {
    if (!activeEntry) {
        activeEntry = ActiveClients().Join(this);
    }
}

void KCClient::LeaveActiveSet() {
    if (activeEntry) {
        ActiveClients().Leave(*activeEntry);
        activeEntry.reset();
    }
}

bool KCClient::GetGauge(float& out) const {
    if (!IsPresent()) {
        return false;
    }
    out = patience;
    return true;
}

bool KCClient::GetBubbleText(std::string& out) const {
    if (state == kAway) {
        return false;
    }
    // While the scandal bubble runs, it takes precedence over the wish and over thinking.
    if (scandalBubbleTimer.IsRunning()) {
        out = "scandal";
    } else if (state == kWaiting) {
        out = productCode.empty() ? "ready" : productCode;
    } else if (state == kThinking) {
        out = "think";
    } else {
        return false;
    }
    return true;
}

bool KCClient::GetBubbleStyle(std::string& out) const {
    if (scandalBubbleTimer.IsRunning()) {
        // Example: products {a, b}. After a is taken, nextOrder 1 is still inside the list, so the
        // style is "multi_client"; after b is taken, nextOrder is 2 and the style is "client".
        out = "aggro";
    } else if (!productCode.empty() && visit != nullptr && nextOrder >= 0 &&
               static_cast<std::size_t>(nextOrder) < visit->products.size()) {
        out = "multi_client";
    } else {
        out = "client";
    }
    return true;
}

/*
 * Runs a seated family through its states: arriving, waiting with a wish, thinking, eating and
 * going away. Update ends timed thinking and eating, serving a wish starts eating, and finishing a
 * meal pays and then either takes the next order or sends the family away. SetPersons fixes which
 * persons are present, and that list drives both the payment and how many table shadows show.
 */
#include "game/world/ClientSit.h"

#include <algorithm>
#include <cstdio>

#include "game/world/ItemPart.h"
#include "game/world/ReentryGuard.h"

// One guard for all seated clients: a SetState reached from inside another SetState, on any
// family, is ignored.
bool KCClientSit::sInSetState = false;

namespace {

// Person i owns the i-th part of each of these names.
constexpr const char* kPersonParts[] = {"client_sitting_up", "client_sitting_down",
                                        "client_sitting_head"};

}  // namespace

void KCClientSit::Update() {
    // The timers set in SetState decide when thinking or eating ends; the base Update runs after
    // either change.
    if (state == kThinking && !actionTimer.IsRunning()) {
        SetState(kWaiting);
    } else if (state == kEating && !actionTimer.IsRunning()) {
        FinishEating();
    }
    KCClient::Update();
}

void KCClientSit::FinishEating() {
    Pay();
    // NextOrder(true) returning 0 means no further order, so the family leaves right after paying.
    if (NextOrder(true) == 0) {
        SetState(kAway);
        return;
    }
    LookUpParams();
    // A decision timeout of 0 skips thinking and shows the next wish at once.
    SetState(Params().client_decision_timeout != 0.0f ? kThinking : kWaiting);
}

void KCClientSit::OnWishServed() {
    SetState(kEating);
}

void KCClientSit::SetState(int newState) {
    if (sInSetState) {
        return;
    }
    ReentryGuard guard(sInSetState);
    const int old = state;
    // Leaving runs these steps only from waiting or eating; from thinking none of them run, though
    // the base SetState still gets the new state.
    if (newState == kAway && (old == kWaiting || old == kEating)) {
        productCode.clear();
        Leave();
        params = nullptr;
        ShowShadow(false);
        SetAnimation(satisfied ? "go_happy" : "go_unhappy", false);
        SetVisit(nullptr, 0);
    } else if (newState == kWaiting && old == kAway) {
        Show(true);
        LookUpParams();
        ShowShadow(true);
        // Patience is reset only when the parameters are overridden; otherwise the patience set
        // before this call stays.
        if (Params().overridden) {
            patience = Params().startPatience;
        }
        AddColourIdles();
        if (place != nullptr) {
            place->SetAnimation("pack", true);
        }
        SetAnimation("direct_green", true);
        PlayClientSound("client_spawn");
    } else if (newState == kWaiting && old == kWaiting) {
        PlayColourAnimation();
    } else if (newState == kWaiting && (old == kThinking || old == kEating)) {
        NextOrder(false);
        PlayColourAnimation();
    } else if (newState == kThinking && (old == kWaiting || old == kEating)) {
        LookUpParams();
        actionTimer.Set(Params().client_decision_timeout);
        SetAnimation("idle_thinking", false);
    } else if (newState == kEating && old == kWaiting) {
        LookUpParams();
        actionTimer.Set(Params().client_eating_time);
        // The colour refresh this may call for is swallowed by the guard.
        ChangePatience(Params().client_bonus_time_effect);
        SetAnimation("eating_process", false);
    }
    KCClient::SetState(newState);
}

void KCClientSit::SetPersons(const std::array<std::string, 4>& persons) {
    // Only present persons are kept, in person order, so a gap closes up: persons a, empty, b give
    // personSkins a, b.
    personSkins.clear();
    for (int i = 0; i < kMaxPersons; ++i) {
        const std::string& skin = persons[static_cast<std::size_t>(i)];
        const bool present = !skin.empty();
        for (const char* name : kPersonParts) {
            KCItemPart* part = FindPart(name, i);
            if (part == nullptr) {
                continue;
            }
            part->SetSkin(present ? skin : "empty");
            if (present) {
                part->LoadImages();
            }
        }
        if (present) {
            personSkins.push_back(skin);
        }
    }
}

// The first person's payment seeds the result, so all-negative payments still give the largest of
// them rather than 0; with no persons the payment is 0.
int KCClientSit::GetPayment() const {
    const PatienceColour colour = ColourOfPatience(patience);
    int largest = 0;
    for (std::size_t i = 0; i < personSkins.size(); ++i) {
        const int payment = PaymentForColour(ClientParamsOrZero(personSkins[i]), colour);
        largest = i == 0 ? payment : std::max(largest, payment);
    }
    return largest;
}

// Example: losses of 5 and 8 give -8; with no persons the penalty is 0.
int KCClientSit::GetPenalty() const {
    int largest = 0;
    for (std::size_t i = 0; i < personSkins.size(); ++i) {
        const int losses = ClientParamsOrZero(personSkins[i]).client_losses_money;
        largest = i == 0 ? losses : std::max(largest, losses);
    }
    return -largest;
}

// client_sit01 becomes client_sit_place01; a name of ten characters or fewer gives the bare
// prefix.
KCItem* KCClientSit::FindPlace() const {
    return FindItem("client_sit_place" + mName.substr(std::min<std::size_t>(mName.size(), 10)));
}

void KCClientSit::UpdateShadow() {
    shadowParts.clear();
    if (place == nullptr) {
        return;
    }
    // Missing shadow parts are stored as null, so index i-1 stays the shadow of person i; each
    // part found starts hidden.
    for (int i = 1; i <= kMaxPersons; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "client_table01_shadow%02d", i);
        KCItemPart* part = place->FindPart(name, 0);
        if (part != nullptr) {
            part->Show(false);
        }
        shadowParts.push_back(part);
    }
}

void KCClientSit::ShowShadow(bool on) {
    for (std::size_t i = 0; i < shadowParts.size(); ++i) {
        if (shadowParts[i] != nullptr) {
            // Shadows follow the count of present persons, not their slots: two persons show the
            // first two shadows.
            shadowParts[i]->Show(on && i < personSkins.size());
        }
    }
}

std::unique_ptr<KCItem> CreateClientSit() {
    return std::make_unique<KCClientSit>();
}

// KCClientSit registers with the seated list in its constructor, which this cast relies on.
KCClientSit* TakeFreeSeatedClient() {
    return static_cast<KCClientSit*>(TakeFreeClient(SeatedFreeList()));
}

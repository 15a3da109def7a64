/*
 * Runs a standing bar guest through arriving, waiting with a wish, thinking and leaving, with the
 * place's bar and shadow parts shown while it is there. Activate finds the bar part, UpdateShadow
 * finds the shadow part, and SetState shows or hides both on arrival and departure. Payment and
 * penalty come from the guest's own parameters and patience colour.
 */
#include "game/world/ClientStand.h"

#include "game/world/ItemPart.h"
#include "game/world/ReentryGuard.h"

// Shared by all standing clients: a nested SetState call on any of them is ignored.
bool KCClientStand::sInSetState = false;

void KCClientStand::Activate(bool on) {
    KCPooledClient::Activate(on);
    if (!on) {
        return;
    }
    // A place without a bar part is drawn as it is.
    barPart = place != nullptr ? place->FindPart("bar", 0) : nullptr;
    if (barPart != nullptr) {
        barPart->Show(false);
    }
}

void KCClientStand::Update() {
    // Only thinking is timed here; a standing guest has no eating state.
    if (state == kThinking && !actionTimer.IsRunning()) {
        SetState(kWaiting);
    }
    KCClient::Update();
}

void KCClientStand::SetState(int newState) {
    if (sInSetState) {
        return;
    }
    ReentryGuard guard(sInSetState);
    const int old = state;
    // A guest leaves only from waiting; from thinking only the base SetState runs.
    if (newState == kAway && old == kWaiting) {
        productCode.clear();
        Leave();
        if (barPart != nullptr) {
            barPart->Show(false);
        }
        ShowShadow(false);
        params = nullptr;
        SetVisit(nullptr, 0);
    } else if (newState == kWaiting && old == kAway) {
        Show(true);
        LookUpParams();
        if (Params().overridden) {
            patience = Params().startPatience;
        }
        AddColourIdles();
        if (barPart != nullptr) {
            barPart->Show(true);
        }
        if (place != nullptr) {
            place->SetAnimation("pack", true);
        }
        ShowShadow(true);
        // The guest may come with a new skin: its frame images are fetched as it plays.
        StartAnimation("direct_green");
        PlayClientSound("client_spawn");
    } else if (newState == kWaiting && old == kWaiting) {
        PlayColourAnimation();
    } else if (newState == kWaiting && old == kThinking) {
        NextOrder(false);
        PlayColourAnimation();
    } else if (newState == kThinking && old == kWaiting) {
        LookUpParams();
        actionTimer.Set(Params().client_decision_timeout);
        SetAnimation("idle_thinking", false);
    }
    KCClient::SetState(newState);
}

int KCClientStand::GetPayment() const {
    return PaymentForColour(Params(), ColourOfPatience(patience));
}

int KCClientStand::GetPenalty() const {
    return -Params().client_losses_money;
}

KCItem* KCClientStand::FindPlace() const {
    // client01 becomes client_place01; a name of six characters or fewer gives the bare prefix.
    return FindItem("client_place" + mName.substr(std::min<std::size_t>(mName.size(), 6)));
}

void KCClientStand::UpdateShadow() {
    shadowPart = nullptr;
    if (place == nullptr) {
        return;
    }
    const std::string& placeName = place->Name();
    // client_place01 yields bar01_shadow01; a name under two characters is used whole.
    const std::size_t cut = placeName.size() < 2 ? 0 : placeName.size() - 2;
    shadowPart = place->FindPart("bar01_shadow" + placeName.substr(cut), 0);
    if (shadowPart != nullptr) {
        shadowPart->Show(false);
    }
}

void KCClientStand::ShowShadow(bool on) {
    if (shadowPart == nullptr) {
        return;
    }
    shadowPart->Show(on);
    // The place's shadow animation starts only when the shadow is shown.
    if (on && place != nullptr) {
        place->SetAnimation("shadow", true);
    }
}

void KCClientStand::OnServed() {
    ChangePatience(Params().client_bonus_time_effect);
}

std::unique_ptr<KCItem> CreateClientStand() {
    return std::make_unique<KCClientStand>();
}

// KCClientStand registers with the standing list in its constructor, which this cast relies on.
KCClientStand* TakeFreeStandingClient() {
    return static_cast<KCClientStand*>(TakeFreeClient(StandingFreeList()));
}

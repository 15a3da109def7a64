// A single guest at the bar. Its items are named "client" plus a suffix ("client01") and stand at
// the place "client_place" plus the same suffix, whose "bar" part shows while the guest is there
// and whose "bar01_shadow" part (with the place's last two characters) is its shadow.
#pragma once

#include <memory>

#include "game/world/ClientFreeList.h"

class KCClientStand : public KCPooledClient {
public:
    KCClientStand() : KCPooledClient(StandingFreeList()) {}

    // On: also the place's "bar" part, hidden.
    void Activate(bool on) override;
    // A thinking client whose time is up shows its wish.
    void Update() override;
    void SetState(int newState) override;
    int GetPayment() const override;
    int GetPenalty() const override;
    KCItem* FindPlace() const override;
    void UpdateShadow() override;
    void ShowShadow(bool on) override;
    // A served guest gains patience.
    void OnServed() override;

    KCItemPart* GetBarPart() const { return barPart; }
    KCItemPart* GetShadowPart() const { return shadowPart; }

private:
    static bool sInSetState;

    KCItemPart* barPart = nullptr;
    KCItemPart* shadowPart = nullptr;
};

std::unique_ptr<KCItem> CreateClientStand();
// The first client of the free list, now in play; null when there is none or it still waits out
// its pause.
KCClientStand* TakeFreeStandingClient();

// A family of one to four persons at a table, which eats before it pays. Its items are named
// "client_sit" plus a suffix and sit at the place "client_sit_place" plus the same suffix, whose
// parts "client_table01_shadow01" to "...04" are the persons' shadows. Each person has a part of
// each of the names "client_sitting_up", "client_sitting_down" and "client_sitting_head"
// (the i-th of each name), skinned for that person or "empty".
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/world/ClientFreeList.h"

class KCClientSit : public KCPooledClient {
public:
    static constexpr int kMaxPersons = 4;

    KCClientSit() : KCPooledClient(SeatedFreeList()) {}

    // Thinking or eating whose time is up moves on.
    void Update() override;
    void SetState(int newState) override;
    // The largest of the persons' payments for the family's colour.
    int GetPayment() const override;
    // Minus the largest of the persons' losses.
    int GetPenalty() const override;
    KCItem* FindPlace() const override;
    void UpdateShadow() override;
    // A shadow for each person present.
    void ShowShadow(bool on) override;

    // Gives person i (from 0) its skin, or "empty" without one, on each of its parts.
    void SetPersons(const std::array<std::string, 4>& persons);
    const std::vector<std::string>& GetPersonSkins() const { return personSkins; }
    const std::vector<KCItemPart*>& GetShadowParts() const { return shadowParts; }

protected:
    // A served family eats first.
    void OnWishServed() override;

private:
    void FinishEating();

    static bool sInSetState;

    std::vector<KCItemPart*> shadowParts;
    std::vector<std::string> personSkins;
};

std::unique_ptr<KCItem> CreateClientSit();
// The first client of the free list, now in play; null when there is none or it still waits out
// its pause.
KCClientSit* TakeFreeSeatedClient();

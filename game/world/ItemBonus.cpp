/*
 * Implements the money pop-up. Activation sets every part up as a hidden "$" text box. Each
 * payment borrows the first hidden "cash" part, moves it over the paying client's "cash" part,
 * writes the signed amount into it and triggers its effect. The scene's binder stores the item in
 * gBonusItem, and the destructor clears it.
 */
#include "game/world/ItemBonus.h"

#include <cwchar>

#include "engine/core/EngineUtil.h"
#include "game/world/ItemPart.h"

KCItemBonus* gBonusItem = nullptr;

namespace {

// The text boxes of an idle pop-up part and of one that shows an amount.
constexpr int kIdleTextWidth = 100;
constexpr int kMoneyTextWidth = 204;
constexpr int kTextHeight = 30;
constexpr std::size_t kMaxMoneyText = 259;

}  // namespace

// The global is cleared only while it still points at this item, so another bound bonus item stays
// bound.
KCItemBonus::~KCItemBonus() {
    if (gBonusItem == this) {
        gBonusItem = nullptr;
    }
}

void KCItemBonus::Activate(bool on) {
    KCItem::Activate(on);
    if (!on) {
        return;
    }
    for (auto& part : mParts) {
        part->Play("idle", false);
        part->SetText(L"$", kIdleTextWidth, kTextHeight);
        part->SetVisible(false);
    }
}

KCItemPart* KCItemBonus::FindFreePart(const std::string& name) const {
    for (const auto& part : mParts) {
        // A part counts as free while it or its owner is hidden, so a part still showing an amount
        // is passed over.
        if (part->Name() == name && !part->IsShown()) {
            return part.get();
        }
    }
    return nullptr;
}

void KCItemBonus::ShowMoney(const KCItem* client, int amount) {
    if (amount == 0 || client == nullptr) {
        return;
    }
    KCItemPart* pop = FindFreePart("cash");
    const KCItemPart* anchor = client->FindPart("cash", 0);
    if (pop == nullptr || anchor == nullptr) {
        return;
    }
    // Where the client's anchor part is drawn.
    pop->SetOffset(client->GetScreenPoint(anchor->GetOffset()));
    // The anchor's current effect displacement is copied too, so the pop-up starts where the
    // anchor appears.
    pop->SetOffsetX(anchor->GetEffectOffset().mX);
    pop->SetOffsetY(anchor->GetEffectOffset().mY);

    wchar_t text[kMaxMoneyText + 1];
    // The sign is always written: 25 gives "$+25" and -10 gives "$-10".
    std::swprintf(text, kMaxMoneyText + 1, amount > 0 ? L"$%+i" : L"$%-i", amount);
    pop->SetText(text, kMoneyTextWidth, kTextHeight);
    pop->TriggerEffect(amount > 0 ? "on_cash" : "on_penalty");
    pop->SetVisible(true);
}

std::unique_ptr<KCItem> CreateItemBonus() {
    return std::make_unique<KCItemBonus>();
}

void BindBonusItem(KCItem* item) {
    if (auto* bonus = dynamic_cast<KCItemBonus*>(item)) {
        gBonusItem = bonus;
        return;
    }
    LogWrite("ERROR: The object 'bonus' is not of the class 'item_bonus'; it stays unbound");
}

// The money pop-up: the level's item named "bonus" holds a few "cash" text parts; each payment
// borrows a free one, places it over the paying client and lets the part's effect show the
// amount and hide the part again, which frees it for the next payment. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "game/world/Item.h"

class KCItemPart;

class KCItemBonus : public KCItem {
public:
    ~KCItemBonus() override;

    // Shown; every part idles with the text "$" and is hidden until a payment borrows it.
    void Activate(bool on) override;

    // Shows the amount over the client's "cash" part. Nothing for an amount of 0, no client, no
    // free pop-up part or a client without a "cash" part.
    void ShowMoney(const KCItem* client, int amount);
    // The first part of that name that is not shown, or null.
    KCItemPart* FindFreePart(const std::string& name) const;
};

std::unique_ptr<KCItem> CreateItemBonus();

// The level's money pop-up, bound by the scene's named singletons; null without one.
extern KCItemBonus* gBonusItem;
// Binds the item as gBonusItem when it is a bonus item; any other item is logged.
void BindBonusItem(KCItem* item);

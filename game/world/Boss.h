// The boss: the heroine the player steers. A mover with two hands (the first is the item's
// productCode) that walks to clicked places and, on arrival, exchanges products with dispensers,
// the wash stand, the trash bin, the workers at their tables and the clients at their places.
// The hands are drawn right after the boss's own body part through the z-order.
//
// Runs on the main thread while a level runs; it is created on the level-loading thread.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "game/world/MoveItem.h"
#include "game/world/PersParams.h"
#include "game/world/Products.h"

class KCItemPart;
class KCSoundChannel;

// What the boss asks of the worker that owns a table.
class KCIWorkerPlace {
public:
    // The worker's state number; 1 is broken.
    virtual int GetWorkState() const = 0;
    // The single product the worker makes.
    virtual ProductCode GetWorkProduct() const = 0;

protected:
    ~KCIWorkerPlace() = default;
};

// What the boss asks of the client that owns a place.
class KCIClientPlace {
public:
    // Whether either offered product satisfies the client's wish.
    virtual bool WantsProduct(const ProductCode& first, const ProductCode& second) const = 0;

protected:
    ~KCIClientPlace() = default;
};

class KCBoss : public KCMoveItem {
public:
    // Timed events: arrival at a target (sent by the mover) and the end of the wash delay.
    static constexpr int kEventArrived = 3;
    static constexpr int kEventWashDone = 4;
    // The worker state in which the brush cleans and keeps the boss busy.
    static constexpr int kWorkerBroken = 1;

    KCBoss();
    ~KCBoss() override;

    void Activate(bool on) override;
    void OnTimedEvent(int code) override;
    void ResetParts() override;
    void Update() override;
    bool Interact(KCItem* other, bool testOnly) override { return InteractWith(other, testOnly); }
    void BindMoveParams() override;
    void UpdateAnimation() override;
    float GetSpeed() const override;

    // The exchange rules with the place walked to.
    bool InteractWith(KCItem* other, bool testOnly);
    // 0 idle, 1 walking; the animation follows what the hands hold.
    void SetAnimMode(int mode);
    // The bonus runs for t seconds, or for what is left of a running one when that is longer.
    void StartSpeedBonus(float seconds);

    const ProductCode& GetSecondHand() const { return secondHand; }
    void SetSecondHand(const ProductCode& code) { secondHand = code; }
    Hands GetHands() const { return {productCode, secondHand}; }
    void SetHands(const Hands& hands);

    int GetAnimMode() const { return animMode; }
    bool IsSpeedBonusActive() const { return speedBonusActive; }
    float GetSpeedBonusLeft() const { return speedBonusLeft; }
    int GetWashState() const { return washState; }
    bool IsServingWish() const { return servingWish; }
    const std::array<KCItemPart*, 4>& GetHandParts() const { return handParts; }
    KCItemPart* GetBossPart() const { return bossPart; }
    // The character parameters; an all-zero record when the configuration has none for the name.
    const PersParams& GetPersParams() const;

private:
    // The first hand when empty, else the second when empty; null when both hold something.
    ProductCode* FreeHand();
    bool InteractDispenser(KCItem* other, bool testOnly);
    bool InteractWashStand(KCItem* other, bool testOnly);
    bool InteractTrash(bool testOnly);
    bool InteractTable(KCItem* other, bool testOnly);
    bool InteractClientPlace(KCItem* other, bool testOnly);
    void ShowHand(KCItemPart* base, KCItemPart* product, const ProductCode& code,
                  const std::string& animation);

    ProductCode secondHand;
    bool speedBonusActive = false;
    float speedBonusLeft = 0.0f;
    int animMode = 0;
    bool wasMoving = false;
    // First-hand base and product layer, second-hand base and product layer; not owned.
    std::array<KCItemPart*, 4> handParts{};
    KCItemPart* bossPart = nullptr;
    std::unique_ptr<KCSoundChannel> stepsSound;
    const PersParams* persParams = nullptr;
    bool servingWish = false;
    // The state of the worker seen by the last test at a table while holding the brush.
    int washState = 0;
};

std::unique_ptr<KCItem> CreateBoss();

// The level's boss, bound by the scene's named singletons; null between levels.
extern KCBoss* gBoss;
// Binds the item as gBoss when it is a boss; any other item is logged and gBoss stays.
void BindBoss(KCItem* item);

/*
 * Plays the boss, the character the player steers, on top of the mover. Activate binds her body
 * and hand layers and her character record, and Update turns a change between standing and walking
 * into an animation mode and counts down the speed bonus. SetAnimMode picks the body animation
 * from what the two hands hold, and UpdateAnimation shows each hand's base and product layers to
 * match. InteractWith decides by the other item's name what she exchanges on arrival, and feeds
 * links and breaks to the bonus chain through the rules hooks.
 */
#include "game/world/Boss.h"

#include <algorithm>

#include "engine/audio/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineUtil.h"
#include "framework/app/GameStep.h"
#include "game/world/ItemPart.h"
#include "game/world/RulesHooks.h"
#include "game/world/ZOrder.h"

KCBoss* gBoss = nullptr;

namespace {

// Each of these is registered as an idle animation with the character record's stop frame and
// restart times.
constexpr const char* kIdleAnimations[] = {"boss_idle_empty1", "boss_idle_empty2", "boss_idle_full",
                                           "boss_idle_second", "boss_idle_full_second"};

void PlayGameSound(const std::string& name) {
    if (KCSoundManager* sounds = GetSoundManager()) {
        sounds->PlaySound(name);
    }
}

// The animation a hand's layers play: the boss's own, except that a both-hands animation gives
// each hand its one-hand form.
std::string HandAnimation(const std::string& animation, bool firstHand) {
    // A both-hands animation plays as its one-hand form on each hand: "boss_idle_full_second"
    // gives "boss_idle_full" to the first hand and "boss_idle_second" to the second; any other
    // name is used unchanged.
    if (animation == "boss_idle_full_second") {
        return firstHand ? "boss_idle_full" : "boss_idle_second";
    }
    if (animation == "boss_move_full_second") {
        return firstHand ? "boss_move_full" : "boss_move_second";
    }
    return animation;
}

// Dispensers hand out their product into a free hand.
bool IsDispenser(const KCItem& item) {
    const std::string& name = item.Name();
    return item.NameStartsWith("material") || name == "candymachine" || name == "colamachine" ||
           name == "coffeemachine" || name == "super_material";
}

// Materials and super_material fall through to the plain take sound.
const char* DispenserSound(const std::string& name) {
    if (name == "colamachine") {
        return "soda_mashine";
    }
    if (name == "coffeemachine") {
        return "coffe_mashine";
    }
    if (name == "candymachine") {
        return "candy";
    }
    return "boss_take_item";
}

constexpr const char* kBrush = "wash";

}  // namespace

// Without a sound manager the steps channel stays null, and each use of it checks for that.
KCBoss::KCBoss() {
    if (KCSoundManager* sounds = GetSoundManager()) {
        stepsSound = sounds->CreateChannel("boss_steps");
    }
}

// gBoss is cleared only when it points here, so deleting another boss leaves the bound one in
// place.
KCBoss::~KCBoss() {
    if (gBoss == this) {
        gBoss = nullptr;
    }
}

void KCBoss::SetHands(const Hands& hands) {
    productCode = hands.first;
    secondHand = hands.second;
}

const PersParams& KCBoss::GetPersParams() const {
    static const PersParams kNone;
    return persParams != nullptr ? *persParams : kNone;
}

// Switching off only stops the steps. Switching on rebinds the parts and the character record
// before the idle animations read that record. Only the first hand is emptied; the second hand
// keeps its product.
void KCBoss::Activate(bool on) {
    if (!on) {
        if (stepsSound != nullptr) {
            stepsSound->Stop();
        }
        KCMoveItem::Activate(false);
        return;
    }
    Show(true);
    BindMoveParams();
    wasMoving = false;
    const PersParams& params = GetPersParams();
    for (const char* idle : kIdleAnimations) {
        AddIdleAnimation(idle, params.idle_stop_frame, params.idle_rastart_time_min,
                         params.idle_rastart_time_max);
    }
    productCode.clear();
    StartAnimation("");
    SetAnimMode(0);
    KCMoveItem::Activate(true);
}

// Arrival returns her to idle. The end of the wash clears wasMoving, so the next Update compares
// movement afresh.
void KCBoss::OnTimedEvent(int code) {
    if (code == kEventArrived) {
        SetAnimMode(0);
    } else if (code == kEventWashDone) {
        wasMoving = false;
    }
}

void KCBoss::ResetParts() {
    KCMoveItem::ResetParts();
    productCode.clear();
}

void KCBoss::Update() {
    KCMoveItem::Update();
    // While a timed event is pending, changes of movement are not followed. Stopping is turned
    // into idle by the arrival event rather than here.
    if (!HasScheduledEvent() && IsMoving() != wasMoving) {
        wasMoving = IsMoving();
        if (wasMoving) {
            SetAnimMode(1);
        }
    }
    if (speedBonusActive) {
        SetTrail(true, 500.0f, 0.01f);
        speedBonusLeft -= gGameStep;
        if (speedBonusLeft <= 0.0f) {
            speedBonusActive = false;
        }
    } else {
        SetTrail(false, 0.0f, 0.0f);
    }
}

// Layers named held_items fill the hand slots in their order, with images loaded and hidden until
// ShowHand shows them; the layer named boss becomes the body.
void KCBoss::BindMoveParams() {
    handParts.fill(nullptr);
    bossPart = nullptr;
    KCMoveItem::BindMoveParams();
    std::size_t filled = 0;
    for (const auto& part : mParts) {
        if (part->Name() == "boss") {
            bossPart = part.get();
        } else if (part->Name() == "held_items") {
            // A fifth and further layer replaces the second hand's product layer.
            handParts[std::min(filled, handParts.size() - 1)] = part.get();
            ++filled;
            part->LoadImages();
            part->SetVisible(false);
        }
    }
    persParams = FindPersParams(mName);
    if (persParams == nullptr) {
        // A configuration without the boss's record: said once, and she goes on with zeros.
        persParams = &PersParamsOrZero(mName);
    }
}

// The animation names follow the hands: with only the first hand full she idles on
// "boss_idle_full" and walks on "boss_move_full". Mode 0 also turns her to face "b". Any other
// mode is stored without changing the animation.
void KCBoss::SetAnimMode(int mode) {
    const bool first = !productCode.empty();
    const bool second = !secondHand.empty();
    if (mode == 0) {
        if (GetOrientation() != "b") {
            SetOrientation("b", true);
        }
        std::string name;
        if (!first && !second) {
            // With both hands empty, one of the two empty idles is chosen at random.
            name = RandomIntRange(0, 1) == 0 ? "boss_idle_empty1" : "boss_idle_empty2";
        } else if (!first) {
            name = "boss_idle_second";
        } else if (!second) {
            name = "boss_idle_full";
        } else {
            name = "boss_idle_full_second";
        }
        SetAnimation(name, true);
        if (stepsSound != nullptr) {
            stepsSound->Stop();
        }
    } else if (mode == 1) {
        const char* name = !first ? (second ? "boss_move_second" : "boss_move_empty")
                                  : (second ? "boss_move_full_second" : "boss_move_full");
        SetAnimation(name, true);
        if (stepsSound != nullptr) {
            stepsSound->Play();
        }
    }
    animMode = mode;
}

// With 8 seconds left, a new 5-second bonus keeps 8; with 2 left, it raises the time to 5.
void KCBoss::StartSpeedBonus(float seconds) {
    if (speedBonusActive) {
        seconds = std::max(seconds, speedBonusLeft);
    }
    speedBonusActive = true;
    speedBonusLeft = seconds;
}

// The mover's speed, plus the record's upgrade amount when the "speed" upgrade of "boss" is owned,
// plus the bonus amount while the speed bonus runs; both can apply at once.
float KCBoss::GetSpeed() const {
    float speed = KCMoveItem::GetSpeed();
    const PersParams& params = GetPersParams();
    if (Rules().HasUpgrade("boss", "speed")) {
        speed += params.speed_add_upgrade;
    }
    if (speedBonusActive) {
        speed += params.speed_add_bonus;
    }
    return speed;
}

// An empty hand hides both its layers. Otherwise the base plays "0000" followed by the animation
// name, and the product plays the normalized product code followed by the animation name.
void KCBoss::ShowHand(KCItemPart* base, KCItemPart* product, const ProductCode& code,
                      const std::string& animation) {
    if (code.empty()) {
        for (KCItemPart* part : {base, product}) {
            if (part != nullptr) {
                part->SetVisible(false);
            }
        }
        return;
    }
    if (base != nullptr) {
        base->SetVisible(code != kBrush);  // the brush shows without its base layer
        base->SetSkin("");
        base->SetOrientation(mOrientation, false);
        base->Play("0000" + animation, false);
    }
    if (product != nullptr) {
        product->SetSkin("");
        product->SetOrientation(mOrientation, false);
        product->SetVisible(true);
        product->Play(NormalizeOrderCode(code, true) + animation, false);
    }
}

void KCBoss::UpdateAnimation() {
    // Slots 0 and 1 show the first hand and slots 2 and 3 the second, each with its own form of
    // the current animation.
    ShowHand(handParts[0], handParts[1], productCode, HandAnimation(mCurrentAnimation, true));
    ShowHand(handParts[2], handParts[3], secondHand, HandAnimation(mCurrentAnimation, false));
    if (bossPart == nullptr) {
        return;
    }
    if (gZOrder != nullptr) {
        for (KCItemPart* part : {handParts[2], handParts[3], handParts[0], handParts[1]}) {
            if (part != nullptr) {
                gZOrder->AddDrawAfter(bossPart, part);
            }
        }
    }
    if (KCMoverHost* host = GetMoverHost()) {
        host->SetZOrderDirty();
    }
}

// Each real interaction sends tutorial event 10 first, and a tray never agrees. A test reports
// agreement by returning true. A real interaction, and any refused test, refreshes the animation
// and returns false.
bool KCBoss::InteractWith(KCItem* other, bool testOnly) {
    if (!testOnly) {
        Rules().OnTutorialEvent(10);
    }
    if (other == nullptr) {
        return false;
    }
    bool agreed = false;
    if (IsDispenser(*other)) {
        agreed = InteractDispenser(other, testOnly);
    } else if (other->Name() == "wash_stand") {
        agreed = InteractWashStand(other, testOnly);
    } else if (other->NameStartsWith("trash_bin")) {
        agreed = InteractTrash(testOnly);
    } else if (other->NameStartsWith("tray")) {
        agreed = false;
    } else if (other->NameStartsWith("table")) {
        agreed = InteractTable(other, testOnly);
    } else if (other->NameStartsWith("client_place") || other->NameStartsWith("client_sit_place")) {
        agreed = InteractClientPlace(other, testOnly);
    }
    if (testOnly && agreed) {
        return true;
    }
    // The animation follows the new contents of the hands.
    SetAnimMode(animMode);
    return false;
}

// The first hand is offered before the second.
ProductCode* KCBoss::FreeHand() {
    if (productCode.empty()) {
        return &productCode;
    }
    return secondHand.empty() ? &secondHand : nullptr;
}

// A dispenser needs a free hand. Its product is placed as a worker's is on the first pass: when
// it completes a combination a waiting guest wants, it joins the single product already held
// rather than taking the free hand, so that a cake then a coffee can be served as one order.
bool KCBoss::InteractDispenser(KCItem* other, bool testOnly) {
    if (FreeHand() == nullptr) {
        Rules().ResetBonusChain();
        return false;
    }
    if (!testOnly) {
        Hands hands = GetHands();
        PlaceProductFirstPass(hands, other->productCode);
        SetHands(hands);
        Rules().AddBonusLink();
        PlayGameSound(DispenserSound(other->Name()));
    }
    return true;
}

// Any visit to the stand, even a test, breaks the chain. The brush is taken into a free hand.
bool KCBoss::InteractWashStand(KCItem* other, bool testOnly) {
    Rules().ResetBonusChain();
    ProductCode* hand = FreeHand();
    if (hand == nullptr) {
        return false;
    }
    if (!testOnly) {
        *hand = other->productCode;
        PlayGameSound("take_brush");
    }
    return true;
}

// The second hand is emptied before the first, and one product goes into the trash per visit.
bool KCBoss::InteractTrash(bool testOnly) {
    ProductCode* hand = !secondHand.empty()    ? &secondHand
                        : !productCode.empty() ? &productCode
                                               : nullptr;
    if (hand == nullptr) {
        return false;
    }
    if (!testOnly) {
        hand->clear();
        Rules().ResetBonusChain();
        PlayGameSound("make_trash");
    }
    return true;
}

// Only an active worker's table takes part. With the brush, the test records the worker's state,
// and the real visit uses that recorded state: a broken worker holds the boss for the record's
// wash time. In every brush case the chain breaks and the brush is used up.
bool KCBoss::InteractTable(KCItem* other, bool testOnly) {
    KCItem* owner = FindPlaceOwner(other);
    auto* worker = dynamic_cast<KCIWorkerPlace*>(owner);
    if (worker == nullptr || !owner->IsActive()) {
        return false;
    }
    ProductCode* brush = productCode == kBrush  ? &productCode
                         : secondHand == kBrush ? &secondHand
                                                : nullptr;
    if (brush != nullptr) {
        if (testOnly) {
            washState = worker->GetWorkState();
            return true;
        }
        if (washState == kWorkerBroken) {
            ScheduleEvent(GetPersParams().wash_time, kEventWashDone);
        }
        Rules().ResetBonusChain();
        brush->clear();
        return true;
    }
    // When the worker's product cannot be joined with what lies on the table, the boss takes the
    // table's product: placing it empties the table and adds a link, and failing breaks the chain.
    // The test agrees either way.
    if (!CanJoinProducts(owner->productCode, worker->GetWorkProduct())) {
        if (testOnly) {
            return true;
        }
        Hands hands = GetHands();
        if (PlaceProduct(hands, owner->productCode, false)) {
            SetHands(hands);
            owner->productCode.clear();
            Rules().AddBonusLink();
            PlayGameSound("boss_take_item");
        } else {
            Rules().ResetBonusChain();
        }
        return true;
    }
    // The worker holds another single product: the boss leaves the started-place code.
    if (!testOnly) {
        Rules().AddBonusLink();
        owner->productCode = "0000";
    }
    return true;
}

// A hidden client breaks the chain, and an empty place agrees with a link. servingWish is set even
// by a test. After a wished-for serve, the next refusal still adds one link and clears the flag.
bool KCBoss::InteractClientPlace(KCItem* other, bool testOnly) {
    KCItem* owner = FindPlaceOwner(other);
    auto* client = dynamic_cast<KCIClientPlace*>(owner);
    if (client == nullptr) {
        return false;
    }
    if (!owner->IsVisible()) {
        Rules().ResetBonusChain();
        return false;
    }
    if (owner->productCode.empty()) {
        if (!testOnly) {
            Rules().AddBonusLink();
        }
        return true;
    }
    if (client->WantsProduct(productCode, secondHand)) {
        servingWish = true;
        if (!testOnly) {
            Rules().AddBonusLink();
        }
        return true;
    }
    if (servingWish) {
        servingWish = false;
        Rules().AddBonusLink();
    }
    return false;
}

std::unique_ptr<KCItem> CreateBoss() {
    return std::make_unique<KCBoss>();
}

// Called for the scene's boss singleton. Only a KCBoss becomes gBoss.
void BindBoss(KCItem* item) {
    if (auto* boss = dynamic_cast<KCBoss*>(item)) {
        gBoss = boss;
        return;
    }
    LogWrite("ERROR: The object 'boss' is not of the class 'boss'; it stays unbound");
}

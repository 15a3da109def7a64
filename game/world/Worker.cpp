/*
 * Drives a worker item: a state machine of idle, working, broken and ready, plus a tidiness gauge
 * from 0 to kFullTidiness that rises while idle or ready and falls while working. Dirt parts on
 * the matching table take a tint that follows the gauge. LoadFromXml registers the worker in a
 * name map, LoadState binds its parameter record, sound channel and parts, and Activate resets it
 * to idle. Update, boss clicks, hover and animation ends then move the state through SetState,
 * which drops any call made while another is running.
 */
#include "game/world/Worker.h"

#include <algorithm>
#include <array>
#include <map>

#include "engine/audio/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineUtil.h"
#include "framework/app/GameStep.h"
#include "game/world/ItemPart.h"
#include "game/world/Products.h"
#include "game/world/RulesHooks.h"

namespace {

// The workers of the loaded level by item name.
std::map<std::string, KCWorker*> gWorkerMap;

// One flag for every worker: a SetState reached from inside another is dropped.
bool gInSetState = false;

// Sets the flag for one SetState and clears it on leaving, even by exception; clearing to false is
// enough because a scope is only made while the flag is false.
struct SetStateScope {
    SetStateScope() { gInSetState = true; }
    ~SetStateScope() { gInSetState = false; }
    SetStateScope(const SetStateScope&) = delete;
    SetStateScope& operator=(const SetStateScope&) = delete;
};

// Tutorial events of the worker: tidiness gained, tidiness lost, work time running, work
// started, product ready.
constexpr int kEventTidinessUp = 2;
constexpr int kEventTidinessDown = 3;
constexpr int kEventWorkTime = 4;
constexpr int kEventWorkStarted = 7;
constexpr int kEventProductReady = 8;

// Work animations; one is picked by RandomIntRange(0, 3) each time a working worker's chained
// animation ends, unless it was ready_green_end.
constexpr std::array<const char*, 4> kCookingAnimations = {
    "cooking_idle", "cooking_process_01", "cooking_process_02", "cooking_process_03"};

// Animations of the "worker_up" part whose end plays the state's next animation.
constexpr const char* kChainedAnimations[] = {
    "ready_green_begin", "ready_green_end",    "switch_work",        "switch_idle",
    "cooking_idle",      "cooking_process_01", "cooking_process_02", "cooking_process_03"};

constexpr const char* kHoverAnimation = "direct_character";
// The hand item that makes a boss click clean the worker instead of starting or collecting work.
constexpr const char* kBrush = "wash";

// Silently skipped when there is no sound manager.
void PlayGameSound(const char* name) {
    if (KCSoundManager* sounds = GetSoundManager()) {
        sounds->PlaySound(name);
    }
}

// The first part of the item of either name; null when it has neither or there is no item.
KCItemPart* FindEitherPart(const KCItem* item, const std::string& name, const std::string& other) {
    if (item == nullptr) {
        return nullptr;
    }
    KCItemPart* part = item->FindPart(name, 0);
    return part != nullptr ? part : item->FindPart(other, 0);
}

}  // namespace

KCWorker::KCWorker() = default;

// Unregistering on destruction keeps the map from holding this worker once it is gone.
KCWorker::~KCWorker() {
    Forget();
}

// Falls back to a default record, so parameters can be read before LoadState or after Unload
// without a null check.
const WorkerParams& KCWorker::Params() const {
    static const WorkerParams kNone;
    return params != nullptr ? *params : kNone;
}

void KCWorker::LoadFromXml(XmlNode node) {
    KCItem::LoadFromXml(node);
    // try_emplace keeps the first worker of a name: a second one with the same name is not
    // registered, and its Forget leaves the first in place.
    gWorkerMap.try_emplace(mName, this);
}

void KCWorker::Unload() {
    KCItem::Unload();
    Forget();
    params = nullptr;
    // The parts went with the item; the table's go with the table.
    upgradePart1 = upgradePart2 = nullptr;
    table = nullptr;
    soilingTable = soilingFloor = soilingFront = cleaningPart = nullptr;
}

// Each binding is removed only if it still points at this worker, so forgetting one never unbinds
// another worker of the same name or skin.
void KCWorker::Forget() {
    auto it = gWorkerMap.find(mName);
    if (it != gWorkerMap.end() && it->second == this) {
        gWorkerMap.erase(it);
    }
    // Looked up again: the record this worker was bound to may be gone with the table.
    WorkerParams* record = FindWorkerParams(GetSkin());
    if (record != nullptr && record->worker == this) {
        record->worker = nullptr;
    }
}

void KCWorker::LoadState(XmlNode node) {
    KCItem::LoadState(node);
    // The record is looked up by skin with this worker passed in; Forget later clears the record's
    // worker field if it still points here.
    params = FindWorkerParams(GetSkin(), this);
    if (params == nullptr) {
        // Logged once per type; the worker goes on with zeros.
        params = &WorkerParamsOrZero(GetSkin());
    }
    // Any earlier channel is dropped first; without a sound manager workSound stays null, and
    // every use checks for that.
    workSound.reset();
    if (KCSoundManager* sounds = GetSoundManager()) {
        workSound = sounds->CreateChannel(params->snd_worker_begin);
    }
    for (const char* idle : {"idle_green", "idle_red"}) {
        AddIdleAnimation(idle, params->idle_stop_frame, params->idle_rastart_time_min,
                         params->idle_rastart_time_max);
    }
    FindTableParts();
    // The cleaning effect stays hidden until StartCleaning shows it.
    if (cleaningPart != nullptr) {
        cleaningPart->LoadImages();
        cleaningPart->SetVisible(false);
    }
    upgradePart1 = FindPart("worker_upgrade_1", 0);
    upgradePart2 = FindPart("worker_upgrade_2", 0);
}

void KCWorker::FindTableParts() {
    // The table is named from the worker's name past its sixth character; e.g. worker "worker_2"
    // gives suffix "_2", table "table_2" and part "soiling_table_2". Six characters or fewer give
    // an empty suffix.
    const std::string suffix = mName.substr(std::min<std::size_t>(mName.size(), 6));
    table = FindItem("table" + suffix);
    soilingTable = table != nullptr ? table->FindPart("soiling_table" + suffix, 0) : nullptr;
    soilingFloor = FindEitherPart(table, "soiling_floor01", "soiling_floor02");
    soilingFront = FindEitherPart(table, "soiling_front01", "soiling_front02");
    cleaningPart = FindEitherPart(table, "cleaning", "cleaning_small");
}

void KCWorker::ResetParts() {
    KCItem::ResetParts();
    workSound.reset();
}

// Deactivating changes nothing. state is set to kIdle before SetState(kIdle) so the idle-to-idle
// case plays idle_green; tidiness starts at the record's value only when overridden, else full.
void KCWorker::Activate(bool on) {
    if (!on) {
        return;
    }
    tidinessUpgrade = false;
    speedUpgrade = false;
    productCode.clear();
    highlighted = false;
    state = kIdle;
    tidiness = Params().overridden ? Params().startTidiness : kFullTidiness;
    UpdateDirt();
    SetState(kIdle);
    Show(true);
    ApplyUpgrade();
}

bool KCWorker::IsBusy() const {
    return state == kBroken || state == kWorking;
}

bool KCWorker::IsFrozen() const {
    return Rules().IsFreezeRunning();
}

// Upgrade part 1 shows the speed upgrade and part 2 the tidiness upgrade.
void KCWorker::ApplyUpgrade() {
    tidinessUpgrade = Rules().HasUpgrade(GetSkin(), "tidiness");
    speedUpgrade = Rules().HasUpgrade(GetSkin(), "speed");
    if (upgradePart1 != nullptr) {
        upgradePart1->Show(speedUpgrade);
    }
    if (upgradePart2 != nullptr) {
        upgradePart2->Show(tidinessUpgrade);
    }
}

// E.g. work_time 10 with upgrade_work_speed 0.8 gives 8 seconds; without the speed upgrade the
// factor is 1.
float KCWorker::GetWorkTime() const {
    const float time = Params().work_time * (speedUpgrade ? Params().upgrade_work_speed : 1.0f);
    // Not positive (or not a number): the work is done as soon as it starts.
    return time > 0.0f ? time : 0.0f;
}

// -1 when not working; otherwise the timer's remaining time over the work time, e.g. 3 s left of 8
// gives 0.375, and 0 when the work time is 0.
float KCWorker::GetWorkProgress() const {
    if (state != kWorking) {
        return -1.0f;
    }
    const float time = GetWorkTime();
    return time > 0.0f ? workTimer.Remaining() / time : 0.0f;
}

void KCWorker::MakeProduct() {
    productCode = JoinProducts(productCode, Params().product);
}

bool KCWorker::HasNoJoinableProduct() const {
    return !CanJoinProducts(productCode, Params().product);
}

// Gains always apply, capped at kFullTidiness; losses need no running freeze and the tutorial's
// tidiness-down event, and stop at 0. The tint is refreshed either way.
float KCWorker::ChangeTidiness(float delta) {
    if (delta > 0.0f) {
        tidiness = std::min(tidiness + delta, kFullTidiness);
    } else if (!IsFrozen() && IsTutorialEventAllowed(kEventTidinessDown)) {
        tidiness = std::max(tidiness + delta, 0.0f);
    }
    UpdateDirt();
    return tidiness;
}

void KCWorker::UpdateDirt() {
    // The float tidiness times the double 2.55, truncated: 100 gives 254 (alpha 1), 50 gives
    // 127 (alpha 128), 0 gives alpha 255.
    const int alpha = 255 - static_cast<int>(tidiness * 2.55);
    // Alpha goes in the top byte over white, so the dirt grows more opaque as tidiness falls;
    // alpha 127 gives 0x7FFFFFFF.
    const uint32_t white = (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
    for (KCItemPart* part : {soilingTable, soilingFloor, soilingFront}) {
        if (part != nullptr) {
            part->SetTint(white);
        }
    }
}

// Cleaning a broken worker sends it back to work with the timer as it stood; in any other state it
// only plays the effect.
void KCWorker::StartCleaning() {
    if (cleaningPart != nullptr) {
        cleaningPart->Show(true);
        cleaningPart->Play("activation", false);
    }
    if (state == kBroken) {
        SetState(kWorking);
    }
}

void KCWorker::PlayWorkAnimation(const char* name) {
    SetAnimation(name, false);
}

// A call made while any worker's SetState is still running is dropped, so that outer call's state
// is the one written.
void KCWorker::SetState(int newState) {
    if (gInSetState) {
        return;
    }
    SetStateScope scope;
    ApplyState(newState);
}

// The case is chosen by the new and old states together; pairs not listed play nothing but still
// set the state, e.g. broken to idle, or idle to broken.
void KCWorker::ApplyState(int newState) {
    const int old = state;
    switch (newState) {
        case kIdle:
            if (old == kIdle || old == kWorking) {
                PlayWorkAnimation("idle_green");
            } else if (old == kReady) {
                PlayWorkAnimation("ready_green_end");
            }
            break;
        case kBroken:
            if (old == kWorking) {
                PlayWorkAnimation("switch_idle");
                PlayGameSound("worker_broke");
                if (workSound != nullptr) {
                    workSound->Pause();
                }
            } else if (old == kBroken) {
                PlayWorkAnimation("idle_broken_workplace");
            }
            break;
        case kReady:
            // From idle the product is made at once, without the product-ready event or an
            // animation.
            if (old == kIdle) {
                MakeProduct();
                PlayGameSound("worker_finish");
            } else if (old == kReady) {
                PlayWorkAnimation("ready_green_action");
            } else if (old == kWorking) {
                PlayWorkAnimation("switch_idle");
                Rules().OnTutorialEvent(kEventProductReady);
                MakeProduct();
                PlayGameSound("worker_finish");
            }
            break;
        case kWorking:
            if (old == kIdle) {
                // Starting from idle sets a full work time; resuming from broken below keeps the
                // timer, which Update held still while broken.
                workTimer.Set(GetWorkTime());
                if (workSound != nullptr) {
                    workSound->Play();
                }
                Rules().OnTutorialEvent(kEventWorkStarted);
                if (workSound != nullptr) {
                    workSound->Resume();
                }
                PlayWorkAnimation("switch_work");
            } else if (old == kBroken) {
                if (workSound != nullptr) {
                    workSound->Resume();
                }
                PlayWorkAnimation("switch_work");
            } else if (old == kReady) {
                // Ready to working starts a fresh work time, keeping the product code and sending
                // no work-started event.
                PlayWorkAnimation("ready_green_end");
                workTimer.Set(GetWorkTime());
            } else if (old == kWorking) {
                // Working to working continues the work animation chain: switch_work after
                // ready_green_end, else a random cooking animation.
                PlayWorkAnimation(mCurrentAnimation == "ready_green_end"
                                      ? "switch_work"
                                      : kCookingAnimations[RandomIntRange(0, 3)]);
            }
            break;
        default:
            break;
    }
    state = newState;
}

// Nothing runs while hidden. In idle and ready, SetState(state) replays the state when tidiness
// reaches full or crosses the red, yellow or green level; e.g. with a level of 60, a step from
// 59.5 to 60.2 crosses it.
void KCWorker::Update() {
    KCItem::Update();
    if (!mVisible) {
        return;
    }
    const WorkerParams& record = Params();
    const WorkerSettings& settings = GetWorkerSettings();
    switch (state) {
        case kIdle:
        case kReady:
            if (tidiness < kFullTidiness && IsTutorialEventAllowed(kEventTidinessUp)) {
                const float old = tidiness;
                const float now = ChangeTidiness(gGameStep * record.tidiness_up);
                bool crossed = now == kFullTidiness;
                for (float level : {settings.tidiness_r_level, settings.tidiness_y_level,
                                    settings.tidiness_g_level}) {
                    crossed = crossed || (old <= level && level < now);
                }
                if (crossed) {
                    SetState(state);
                }
            }
            break;
        case kBroken:
            // The work waits: what was left of it stays left. While the tutorial blocks every
            // event the clock already holds the timer, and a second push would lengthen the work.
            if (IsTutorialEventAllowed(KCTutorialHook::kEventAll)) {
                workTimer.Add(gGameStep);
            }
            break;
        case kWorking:
            // While the tutorial blocks only the work-time event, the timer is pushed back each
            // step so the work stands still.
            if (!IsTutorialEventAllowed(kEventWorkTime) &&
                IsTutorialEventAllowed(KCTutorialHook::kEventAll)) {
                workTimer.Add(gGameStep);
            }
            // The work ends when the timer runs out. Otherwise tidiness falls by tidiness_down per
            // second, scaled by upgrade_tidiness_down with that upgrade, and the worker breaks at
            // 0.
            if (!workTimer.IsRunning()) {
                SetState(kReady);
            } else if (IsTutorialEventAllowed(kEventTidinessDown)) {
                const float factor = tidinessUpgrade ? record.upgrade_tidiness_down : 1.0f;
                if (ChangeTidiness(-gGameStep * record.tidiness_down * factor) <= 0.0f) {
                    Rules().ClearNoWorkerBroke();
                    SetState(kBroken);
                }
            }
            break;
        default:
            break;
    }
}

// A test returns true only when a real click would act; a real click acts and returns false. A
// brush in either hand cleans to full in any state; otherwise idle starts work, and ready goes
// idle if the boss can take the product.
bool KCWorker::OnBossClick(KCItem* other, bool testOnly) {
    const auto* boss = dynamic_cast<const KCBoss*>(other);
    if (boss == nullptr) {
        return false;
    }
    Hands hands = boss->GetHands();
    if (hands.first == kBrush || hands.second == kBrush) {
        if (testOnly) {
            return true;
        }
        ChangeTidiness(kFullTidiness);
        StartCleaning();
        PlayGameSound("worker_clean");
        return false;
    }
    if (state == kIdle) {
        if (testOnly) {
            return true;
        }
        SetState(kWorking);
        return false;
    }
    if (state == kReady) {
        // Whether the boss could hold the product; her own perform call takes it.
        if (!PlaceProduct(hands, productCode, true)) {
            return false;
        }
        if (testOnly) {
            return true;
        }
        SetState(kIdle);
    }
    return false;
}

// Acts only when the highlight changes. hoverHold records the first of two events, the hover
// animation ending or the pointer leaving; the second ends the hover by unpausing the animations
// or replaying idle.
void KCWorker::SetHighlight(KCPoint point, bool on) {
    KCItem::SetHighlight(point, on);
    if (on != highlighted) {
        if (state == kIdle && on) {
            if (mCurrentAnimation != kHoverAnimation) {
                PlayWorkAnimation(kHoverAnimation);
                SetFrameAll(Params().direct_character_break_frame);
                hoverHold = false;
            }
        } else if (state == kIdle && mCurrentAnimation == kHoverAnimation) {
            if (hoverHold) {
                PauseAnimations(false);
            } else {
                hoverHold = true;
            }
            RemoveIdleAnimation(kHoverAnimation);
        } else if (state == kReady && on) {
            PlayWorkAnimation("ready_green_action");
        }
    }
    highlighted = on;
}

// Only animations of the worker_up part move the state.
void KCWorker::OnAnimationFinished(KCItemPart* part, const std::string& animation) {
    KCItem::OnAnimationFinished(part, animation);
    if (part == nullptr || part->Name() != "worker_up") {
        return;
    }
    if (animation == kHoverAnimation && state == kIdle) {
        if (!hoverHold) {
            hoverHold = true;
        } else {
            SetState(kIdle);
        }
        return;
    }
    // Replaying the current state picks the next animation; e.g. a cooking animation ending while
    // working starts another.
    for (const char* chained : kChainedAnimations) {
        if (animation == chained) {
            SetState(state);
            return;
        }
    }
}

// Idle and any state outside the four count as absent.
bool KCWorker::IsPresent() const {
    return state == kBroken || state == kReady || state == kWorking;
}

bool KCWorker::GetGauge(float& out) const {
    if (!mActive) {
        return false;
    }
    out = tidiness;
    return true;
}

bool KCWorker::GetBubbleText(std::string& out) const {
    switch (state) {
        case kBroken:
            out = "broken";
            return true;
        case kReady:
            out = Params().product_type;
            return true;
        case kWorking:
            out = "working";
            return true;
        default:
            return false;
    }
}

// In idle the style is left as it was, but true is still returned.
bool KCWorker::GetBubbleStyle(std::string& out) const {
    if (state == kBroken) {
        out = "broken";
    } else if (state == kReady || state == kWorking) {
        out = "worker";
    }
    return true;
}

// Reports the record's product, not the product code held.
bool KCWorker::GetProductCode(std::string& out) const {
    out = Params().product;
    return true;
}

std::unique_ptr<KCItem> CreateWorker() {
    return std::make_unique<KCWorker>();
}

// Finds only the worker registered first under a name; null when there is none.
KCWorker* FindWorker(const std::string& name) {
    auto it = gWorkerMap.find(name);
    return it != gWorkerMap.end() ? it->second : nullptr;
}

// Only mode 1 acts: each active worker in the map gains amount tidiness and plays its cleaning
// effect, which also sends a broken one back to work.
void ApplyTidinessToWorkers(int mode, float amount) {
    if (mode != 1) {
        return;
    }
    for (auto& [name, worker] : gWorkerMap) {
        if (worker->IsActive()) {
            worker->ChangeTidiness(amount);
            worker->StartCleaning();
        }
    }
}

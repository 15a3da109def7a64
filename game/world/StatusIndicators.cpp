/*
 * Drives the bubble, the mood indicator and the tidiness indicator that follow a client or a
 * worker. Each indicator binds its owner in LoadState by its own name suffix, caches its parts,
 * and then reads the owner only through KIStatSrc and KIStatDetail in Update. Between updates the
 * indicators keep the last points, mood, gauge or text they showed. They replay an animation or
 * fire an effect only when that value changes. ReadClientMood and TidinessPoints turn the gauges
 * into points and colours.
 */
#include "game/world/StatusIndicators.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/EngineUtil.h"
#include "engine/fx/AnimController.h"
#include "game/world/Boss.h"
#include "game/world/ClientParams.h"
#include "game/world/ItemPart.h"
#include "game/world/RulesHooks.h"
#include "game/world/StatDetail.h"
#include "game/world/StatSrc.h"
#include "game/world/WorkerParams.h"

namespace {

constexpr const char* kScandal = "scandal";
constexpr const char* kWorkerBubblePrefix = "status_bubble_worker";
constexpr const char* kClientBubblePrefix = "status_bubble_client";

// The stage a working worker's production picture starts from: never quite empty.
constexpr float kMinProductionStage = 0.00011f;
// The tidiness one point of the worker's gauge stands for.
constexpr float kTidinessPerPoint = 8.333333f;
// 12 points of 8.333333 make up the gauge's 100.
constexpr int kMaxTidinessPoints = 12;

// A mood's animation for an ordinary client and for a VIP.
struct MoodNames {
    const char* plain;
    const char* vip;
};
// The moods share one pattern: the VIP name is the plain name with "vip_" in front.
constexpr MoodNames kGreenMood = {"greenidle", "vip_greenidle"};
constexpr MoodNames kYellowMood = {"yellowidle", "vip_yellowidle"};
constexpr MoodNames kRedMood = {"redidle", "vip_redidle"};
constexpr MoodNames kFreezeMood = {"freezeidle", "vip_freezeidle"};

// The points animation of a gauge part; the client's form "point0%didle" and the worker's
// "point%02didle" agree for the client's 0 to 6 points.
std::string PointsAnimation(int points) {
    char name[24];
    // For example, 3 gives "point03idle"; the buffer has room for any int.
    std::snprintf(name, sizeof(name), "point%02didle", points);
    return name;
}

// Whether the boss holds the product in either hand; nothing is ever held as an empty text.
bool BossHolds(const std::string& code) {
    // Without the empty check, an empty wish would match a boss whose hands are both empty.
    return gBoss != nullptr && !code.empty() &&
           (gBoss->productCode == code || gBoss->GetSecondHand() == code);
}

}  // namespace

ClientMood ReadClientMood(float p, const ClientSettings& levels, bool vip, bool frozen) {
    const float g = levels.patience_g_level;
    const float y = levels.patience_y_level;
    const float r = levels.patience_r_level;
    // Patience below the yellow level keeps this red default.
    MoodNames names = kRedMood;
    ClientMood mood;
    if (p >= g) {
        names = kGreenMood;
        mood.colour = kStatusGreen;
        // With g = 60, the green band splits at 73.33 and 86.67, so p = 80 gives 5 points and p =
        // 90 gives 6.
        mood.points =
            p >= g + (100.0f - g) * 2.0f / 3.0f ? 6 : (p >= g + (100.0f - g) / 3.0f ? 5 : 4);
    } else if (p >= y) {
        names = kYellowMood;
        mood.colour = kStatusYellow;
        // With y = 30 and g = 60, the split is at 45, so p = 50 gives 3 points.
        mood.points = p >= y + (g - y) / 2.0f ? 3 : 2;
    } else {
        mood.colour = kStatusRed;
        // At or above the red level the client has 1 point, below it 0.
        mood.points = p >= r ? 1 : 0;
    }
    if (frozen) {
        // A freeze overrides only the names and colour; the points still follow the patience.
        names = kFreezeMood;
        mood.colour = kStatusIce;
    }
    mood.mood = vip ? names.vip : names.plain;
    return mood;
}

int TidinessPoints(float tidiness) {
    // The quotient is a float on purpose: in double, 75 / 8.333333 lies just above 9 and would
    // round up to 10.
    const float quotient = tidiness / kTidinessPerPoint;
    // For example, t = 10 gives 1.2 and then 2 points, and t = 0 gives 0 points.
    const int points = static_cast<int>(std::ceil(quotient));
    // The clamp keeps negative gauges at 0 and anything past 100 at 12.
    return std::clamp(points, 0, kMaxTidinessPoints);
}

bool KCStatusItem::BindOwner(std::string_view namePrefix, std::string_view ownerPrefix) {
    // Clearing first means a failed rebind leaves no stale owner behind.
    owner = nullptr;
    source = nullptr;
    detail = nullptr;
    std::string ownerName;
    if (mName.starts_with(namePrefix)) {
        // For example, "status_hp_client3" with prefix "status_hp_client" and owner prefix
        // "client" looks up "client3".
        ownerName = std::string(ownerPrefix) + mName.substr(namePrefix.size());
    }
    // A name without the prefix looks nothing up and falls through to the logged miss.
    KCItem* item = ownerName.empty() ? nullptr : FindItem(ownerName);
    auto* itemSource = dynamic_cast<KIStatSrc*>(item);
    if (itemSource == nullptr) {
        if (!ownerMissLogged) {
            LogWrite("ERROR: Status item '%s' has no owner '%s'", mName.c_str(), ownerName.c_str());
            ownerMissLogged = true;
        }
        return false;
    }
    owner = item;
    source = itemSource;
    // Detail may stay null; readers then treat the owner as no VIP and not working.
    detail = dynamic_cast<KIStatDetail*>(item);
    SetPosition(item->GetPosition());
    return true;
}

KCItemPart* KCStatusItem::LoadedPart(const std::string& name) const {
    KCItemPart* part = FindPart(name, 0);
    if (part != nullptr) {
        part->LoadImages();
    }
    return part;
}

// --- the bubble ---

void KCStatus_Bubble::Activate(bool on) {
    if (!on) {
        return;
    }
    // The bubble starts closed and hidden with no effects fired, so the first Update that finds
    // text opens it afresh.
    open = false;
    shaking = false;
    highlightOn = false;
    SetVisible(false);
}

void KCStatus_Bubble::LoadState(XmlNode node) {
    KCItem::LoadState(node);
    // The bubble's pictures are fetched as its texts are played.
    bubblePart = FindPart("status_bubble", 0);
    productionPart = FindPart("status_production", 0);
    workerBubble = NameStartsWith(kWorkerBubblePrefix);
    if (workerBubble) {
        BindOwner(kWorkerBubblePrefix, "worker");
    } else {
        BindOwner(kClientBubblePrefix, "client");
    }
}

void KCStatus_Bubble::Update() {
    KCItem::Update();
    if (!mActive || source == nullptr) {
        return;
    }
    std::string text;
    // Text counts only while the owner is present.
    const bool hasText = source->GetBubbleText(text) && source->IsPresent();
    if (mVisible && open) {
        UpdateOpen(text, hasText);
    } else if (hasText && !mVisible) {
        open = true;
        Show(true);
        Refresh(text);
    }
}

void KCStatus_Bubble::UpdateOpen(const std::string& text, bool hasText) {
    const bool isScandal = text == kScandal;
    // A scandal is not a change of text: the bubble stays open and lastText keeps the wish
    // underneath it.
    const bool changed = text != lastText && !isScandal;
    if (!hasText || changed) {
        // A closed bubble waits for the next update to open with the new text; it is neither
        // staged nor highlighted meanwhile.
        Close();
        return;
    }
    if (workerBubble) {
        StageProduction();
    }
    if (isScandal) {
        if (!shaking) {
            TriggerEffect("shake_start");
            shaking = true;
            Refresh(text);
        }
        // The highlight is turned off while the bubble shakes.
        SetProductHighlight(false, text);
        return;
    }
    if (shaking) {
        TriggerEffect("shake_stop");
        shaking = false;
        Refresh(text);
    }
    // The check uses lastText, the wish, so after "coffee", then "scandal", then "coffee" again,
    // the shake stops and the highlight returns if the boss holds coffee.
    SetProductHighlight(BossHolds(lastText), text);
}

void KCStatus_Bubble::SetProductHighlight(bool on, const std::string& text) {
    // The effect and replay happen only on a change.
    if (highlightOn == on) {
        return;
    }
    TriggerEffect(on ? "product_highlight" : "hide_product_highlight");
    highlightOn = on;
    Refresh(text);
}

void KCStatus_Bubble::Refresh(const std::string& text) {
    if (text != kScandal) {
        // Keeping "scandal" out of lastText is what lets UpdateOpen compare against the wish once
        // the scandal ends.
        lastText = text;
    }
    if (source == nullptr) {
        return;
    }
    std::string style;
    source->GetBubbleStyle(style);
    if (highlightOn) {
        // For example, style "X" becomes "X_active" while the highlight is on.
        style += "_active";
    }
    if (bubblePart != nullptr) {
        bubblePart->Play(style, false);
    }
    if (productionPart != nullptr) {
        // The production part plays the animation named by the text itself.
        productionPart->Play(text, false);
    }
}

void KCStatus_Bubble::Close() {
    open = false;
    // Both hide effects fire whatever the flags were, so the next opening starts plain.
    TriggerEffect("hide_product_highlight");
    TriggerEffect("shake_stop");
    shaking = false;
    highlightOn = false;
    Show(false);
}

void KCStatus_Bubble::StageProduction() {
    KCAnimController* animation =
        productionPart != nullptr ? productionPart->GetAnimation() : nullptr;
    if (animation == nullptr) {
        return;
    }
    const float progress = detail != nullptr ? detail->GetWorkProgress() : -1.0f;
    // -1 is the exact value GetWorkProgress uses for not working; the picture then runs freely.
    if (progress == -1.0f) {
        animation->SetManualStaging(false);
        return;
    }
    // Progress 0.25 gives stage 0.75; progress 1 at the start would give 0, which is raised to
    // kMinProductionStage.
    const float stage = std::clamp(1.0f - progress, kMinProductionStage, 1.0f);
    animation->SetManualStaging(true);
    animation->SetStage(stage);
    // This point is reached only with detail set, which BindOwner does only after owner is bound.
    LogWrite("worker '%s', animStage = %f", owner->Name().c_str(), stage);
}

// --- the mood indicator ---

void KCStatus_HP_Client::Activate(bool on) {
    if (!on) {
        return;
    }
    if (source == nullptr) {
        SetVisible(false);
        return;
    }
    // The indicator shows as soon as it is activated when the owner is present, even before the
    // first gauge is read.
    shown = source->IsPresent();
    Show(shown);
    if (backPart != nullptr) {
        backPart->Play("idle", false);
    }
    // Resetting these makes the first ShowMood replay the points and mood. A lastGauge of 100
    // makes a client already below a red level of up to 100 start blinking.
    lastPoints = -1;
    lastMood.clear();
    lastGauge = 100.0f;
}

void KCStatus_HP_Client::LoadState(XmlNode node) {
    KCItem::LoadState(node);
    hpPart = LoadedPart("status_hp_client");
    backPart = LoadedPart("status_hp_client_back");
    moodPart = LoadedPart("status_hp_client_smile");
    BindOwner("status_hp_client", "client");
}

void KCStatus_HP_Client::Update() {
    KCItem::Update();
    if (!mActive || source == nullptr) {
        return;
    }
    float p = 0.0f;
    // GetGauge is asked only while the owner is present, and Show is called only when the shown
    // flag changes.
    if (source->IsPresent() && source->GetGauge(p)) {
        if (!shown) {
            shown = true;
            Show(true);
        }
        ShowMood(p);
    } else if (shown) {
        shown = false;
        Show(false);
    }
}

void KCStatus_HP_Client::ShowMood(float p) {
    const ClientSettings& levels = GetClientSettings();
    const bool vip = detail != nullptr && detail->IsVip();
    const ClientMood mood = ReadClientMood(p, levels, vip, Rules().IsFreezeRunning());
    if (hpPart != nullptr) {
        hpPart->SetTint(mood.colour);
    }
    // The indicator blinks while the patience is below the red level (where the points are 0):
    // it starts on entering that zone and stops on leaving it, also when the patience lands
    // exactly on the level.
    const float r = levels.patience_r_level;
    // With r = 10, going from 12 to 9 starts the blink, and going from 9 to exactly 10 stops it.
    if (lastGauge >= r && p < r) {
        TriggerEffect("on_blink_hp");
    } else if (lastGauge < r && p >= r) {
        TriggerEffect("off_blink_hp");
    }
    if (mood.points != lastPoints) {
        if (hpPart != nullptr) {
            hpPart->Play(PointsAnimation(mood.points), false);
        }
        lastPoints = mood.points;
    }
    if (lastMood != mood.mood) {
        if (moodPart != nullptr) {
            moodPart->Play(mood.mood, false);
        }
        lastMood = mood.mood;
    }
    lastGauge = p;
}

// --- the tidiness indicator ---

void KCStatus_HP_Worker::Activate(bool on) {
    // Without a source the tidiness indicator leaves its visibility as LoadState set it.
    if (!on || source == nullptr) {
        return;
    }
    Show(true);
    float gauge = 0.0f;
    if (source->GetGauge(gauge)) {
        // Seeding with the current gauge makes the next Update's blink test compare against the
        // real tidiness rather than 100.
        lastGauge = gauge;
    }
    lastPoints = -1;
}

void KCStatus_HP_Worker::LoadState(XmlNode node) {
    KCItem::LoadState(node);
    hpPart = LoadedPart("status_hp_worker");
    backPart = LoadedPart("status_hp_worker_back");
    // The indicator is visible exactly when its owner was bound.
    if (BindOwner("status_hp_worker", "worker")) {
        SetVisible(true);
    } else {
        SetVisible(false);
    }
}

void KCStatus_HP_Worker::Update() {
    KCItem::Update();
    float t = 0.0f;
    // A hidden indicator, or an owner with no gauge, keeps its last points and colour.
    if (!mVisible || source == nullptr || !source->GetGauge(t)) {
        return;
    }
    if (backPart != nullptr) {
        backPart->Play("idle", true);
    }
    const int points = TidinessPoints(t);
    const WorkerSettings& levels = GetWorkerSettings();
    uint32_t colour = kStatusRed;
    // Freeze wins over the levels. The comparisons are strict, so with g = 70 and y = 40, a
    // tidiness of exactly 70 is yellow and exactly 40 is red.
    if (Rules().IsFreezeRunning()) {
        colour = kStatusIce;
    } else if (t > levels.tidiness_g_level) {
        colour = kStatusGreen;
    } else if (t > levels.tidiness_y_level) {
        colour = kStatusYellow;
    }
    if (hpPart != nullptr) {
        hpPart->SetTint(colour);
    }
    // The indicator blinks while the tidiness is at or below the red level: it starts on
    // entering that zone and stops on leaving it, also after resting exactly on the level.
    const float r = levels.tidiness_r_level;
    // The blink zone includes the level itself, unlike the client's, so t = r starts the blink.
    if (lastGauge > r && t <= r) {
        TriggerEffect("on_blink_hp");
    } else if (lastGauge <= r && t > r) {
        TriggerEffect("off_blink_hp");
    }
    lastGauge = t;
    // The points animation is replayed only when the rounded points change.
    if (points != lastPoints) {
        if (hpPart != nullptr) {
            hpPart->Play(PointsAnimation(points), false);
        }
        lastPoints = points;
    }
}

// These factories give each indicator kind a fresh, unbound item.
std::unique_ptr<KCItem> CreateStatusBubble() {
    return std::make_unique<KCStatus_Bubble>();
}

std::unique_ptr<KCItem> CreateStatusHpClient() {
    return std::make_unique<KCStatus_HP_Client>();
}

std::unique_ptr<KCItem> CreateStatusHpWorker() {
    return std::make_unique<KCStatus_HP_Worker>();
}

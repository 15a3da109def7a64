/*
 * Runs the bonus tray. Bonus buttons of five kinds enter at the right and slide left to rest side
 * by side, and three or more settled neighbours of one kind are taken as a run. A run applies the
 * bonus and may fly to the HUD. Buttons, effect elements and coin animations are pooled from the
 * dialog's children by name. Each tray item takes a button and an effect together; the effect
 * returns on removal, and the button returns then too, or when its flying group lands. Kind
 * weights and tray speed are kept as relaxed atomics. Kinds that meet a full tray or empty pools
 * wait in a queue and refill at the left on each tray update.
 */
#include "game/world/MiniGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineUtil.h"
#include "engine/core/Texture.h"
#include "engine/core/Vector2.h"
#include "engine/fx/EffectFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiServices.h"
#include "framework/app/GameStep.h"
#include "framework/app/IntConversion.h"
#include "game/world/AchTasks.h"
#include "game/world/ChainHost.h"
#include "game/world/Hud.h"

namespace {

// The weight attributes of `partparams`, in the order of the bonus kinds.
constexpr const wchar_t* kWeightAttributes[kBonusKindCount] = {
    L"bonus_coin", L"bonus_happy", L"bonus_clean", L"bonus_speed", L"bonus_ice"};

// The message the effect element gets for each run mode (index = mode).
constexpr const char* kRunSparkMessages[] = {
    nullptr,      nullptr,        "onchaincoin",       "onchaincleaning",
    "onchainice", "onchainhappy", "onchainmomentready"};

// The run mode of each kind.
constexpr int kRunModes[kBonusKindCount] = {KCMiniGame::kRemoveCoin, KCMiniGame::kRemoveHappy,
                                            KCMiniGame::kRemoveClean, KCMiniGame::kRemoveSpeed,
                                            KCMiniGame::kRemoveIce};

// The effect element lies this far up and left of its button.
constexpr int kSparkOffsetX = 11;
constexpr int kSparkOffsetY = 17;
// A weighted draw gives up after this many laps over the kinds: a tiny weight would otherwise
// take millions.
constexpr int kMaxDrawLaps = 1000;
// The fastest tray, in pixels per second; larger speeds read as this.
constexpr float kMaxTraySpeed = 100000.0f;
// A coin animation sits over its run: x + run length * 25 - 200, y - 210.
constexpr int kCoinStepX = 25;
constexpr int kCoinOffsetX = 200;
constexpr int kCoinOffsetY = 210;

// True only when the prefix starts the name, since rfind from position 0 tests that place alone.
bool StartsWith(const std::string& name, const char* prefix) {
    return name.rfind(prefix, 0) == 0;
}

// The id is the format filled with the number; for example, kind 0 with "bonus%02d00" gives
// "bonus0100". Without the texture service the handle is empty.
KCImageHandle FindImage(const char* format, int number) {
    if (gUiServices == nullptr || gUiServices->mTextures == nullptr) {
        return {};
    }
    char id[32];
    std::snprintf(id, sizeof(id), format, number);
    return gUiServices->mTextures->GetHandle(id);
}

// A float read from the attribute, 0 when absent, and never below 0.
float ReadNonNegative(XmlNode node, const wchar_t* name) {
    float value = 0.0f;
    XmlGetAttrFloat(node, name, value);
    // Negative values and NaN both fail this test and read as 0.
    return value > 0.0f ? value : 0.0f;
}

}  // namespace

KCMiniGame::KCMiniGame(KCCandyWidget* parent, XmlNode uiRoot) : KCDialog(parent) {
    LookUpImages();
    LoadByName(uiRoot, "minigame");
}

// There is one entry per kind, so kindImages[k].kind is k, which PushKind relies on when it
// indexes by kind.
void KCMiniGame::LookUpImages() {
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
        KCBonusImages& images = kindImages[kind];
        images.kind = kind;
        images.normal = FindImage("bonus%02d00", kind + 1);
        images.highlighted = FindImage("bonus%02d00_e", kind + 1);
        images.spark = FindImage("bonus%02d00_s", kind + 1);
    }
}

// A "tray" child that is not a button is not pooled. Every child, null or not, still goes to the
// dialog.
void KCMiniGame::AddChild(const std::string& name, KCCandyWidget* child) {
    if (child != nullptr) {
        if (StartsWith(name, "tray")) {
            if (auto* button = dynamic_cast<KCButton*>(child)) {
                buttonPool.push_back(button);
            }
        } else if (StartsWith(name, "effect_elem")) {
            effectPool.push_back(child);
        } else if (StartsWith(name, "coin_anim")) {
            coinAnims.push_back(child);
        }
    }
    KCDialog::AddChild(name, child);
}

// The kind images stay locked while the dialog is active, and Deactivate unlocks them, so the two
// calls come in pairs.
void KCMiniGame::Activate() {
    KCDialog::Activate();
    for (KCBonusImages& images : kindImages) {
        images.normal.Lock();
        images.highlighted.Lock();
        images.spark.Lock();
    }
}

void KCMiniGame::Deactivate() {
    KCDialog::Deactivate();
    for (KCBonusImages& images : kindImages) {
        images.normal.Unlock();
        images.highlighted.Unlock();
        images.spark.Unlock();
    }
}

void KCMiniGame::LoadParams(XmlNode level) {
    const XmlNode params = level.child("partparams");
    if (!params) {
        // Every kind equally likely; the tray keeps its speed.
        LogWrite("WARNING: no 'partparams' in level.");
        for (std::atomic<float>& weight : weights) {
            weight.store(1.0f / kBonusKindCount, std::memory_order_relaxed);
        }
        return;
    }
    std::array<float, kBonusKindCount> read{};
    float sum = 0.0f;
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
        read[kind] = ReadNonNegative(params, kWeightAttributes[kind]);
        sum += read[kind];
    }
    // The weights are scaled to sum to 1; for example, coin 2, happy 1 and clean 1 give 0.5, 0.25,
    // 0.25, 0, 0. A sum of 0.01 or less zeroes every weight, and SpawnItem then spawns nothing.
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
        weights[kind].store(sum > 0.01f ? read[kind] / sum : 0.0f, std::memory_order_relaxed);
    }
    traySpeed.store(std::min(ReadNonNegative(params, L"speed"), kMaxTraySpeed),
                    std::memory_order_relaxed);
}

// Each weight is loaded once, so the caller works on fixed values even if new ones are stored
// meanwhile.
std::array<float, 5> KCMiniGame::GetWeights() const {
    std::array<float, 5> values{};
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
        values[kind] = weights[kind].load(std::memory_order_relaxed);
    }
    return values;
}

// Counts the kinds with a nonzero weight. only is left at the last of them, which is the single
// kind when the count is 1; it is untouched when the count is 0.
int KCMiniGame::CountCandidates(int& only) const {
    const std::array<float, 5> current = GetWeights();
    int count = 0;
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
        if (current[kind] != 0.0f) {
            only = kind;
            ++count;
        }
    }
    return count;
}

// This is the kind a spawn must not draw: the only item's kind, or the kind the last two items
// share, and -1 otherwise. As a result, a draw among several kinds never makes three of a kind at
// the right end.
int KCMiniGame::ExcludedKind() const {
    if (trayItems.empty()) {
        return -1;
    }
    if (trayItems.size() == 1) {
        return trayItems.back().kind;
    }
    const auto last = std::prev(trayItems.end());
    return std::prev(last)->kind == last->kind ? last->kind : -1;
}

int KCMiniGame::SpawnItem() {
    int kind = -1;
    const int candidates = CountCandidates(kind);
    if (candidates == 0) {
        return -1;
    }
    // With a single candidate, that kind is taken even if ExcludedKind would bar it.
    if (candidates > 1) {
        const std::array<float, 5> current = GetWeights();
        const int excluded = ExcludedKind();
        float r = RandomFloatRange(0.0f, 1.0f);
        kind = -1;
        // r is spent on the allowed kinds' weights lap after lap, and a lap spends less than 1.
        // For example, weights 0.5, 0.25, 0.25 with kind 0 excluded and r = 0.7 leave 0.2 after
        // the first lap and pick kind 1 in the second.
        for (int lap = 0; lap < kMaxDrawLaps && kind < 0; ++lap) {
            for (int j = 0; j < kBonusKindCount; ++j) {
                if (j == excluded) {
                    continue;
                }
                r -= current[j];
                if (r <= 0.0f) {
                    kind = j;
                    break;
                }
            }
        }
        // Past the lap limit, the first allowed kind with a positive weight is taken. With two or
        // more candidates such a kind always exists.
        for (int j = 0; j < kBonusKindCount && kind < 0; ++j) {
            if (j != excluded && current[j] > 0.0f) {
                kind = j;
            }
        }
    }
    // The new item enters enabled at the right end. The kind is returned even when the item must
    // wait for a free pair.
    PushKind(kind, true, false);
    return kind;
}

void KCMiniGame::PushKind(int kind, bool enabled, bool atLeft) {
    // An invalid kind pushes nothing.
    if (KCAchTasks::IsKind(kind)) {
        PushItem(kindImages[kind], enabled, atLeft);
    }
}

void KCMiniGame::PushItem(const KCBonusImages& images, bool enabled, bool atLeft) {
    if (!KCAchTasks::IsKind(images.kind)) {
        return;
    }
    // A full tray hides its leftmost item and queues that item's kind, which Refill later brings
    // back at the left.
    if (trayItems.size() >= kMaxItems) {
        const KCTrayItem& leftmost = trayItems.front();
        waitingKinds.push_back(leftmost.kind);
        RemoveItem(leftmost.button, kRemoveHide, false);
    }
    if (buttonPool.empty() || effectPool.empty()) {
        // Every pair is in the tray or in flight: the kind waits for a free one.
        waitingKinds.push_back(images.kind);
        return;
    }
    KCTrayItem item;
    item.button = buttonPool.front();
    buttonPool.pop_front();
    item.effect = effectPool.front();
    effectPool.pop_front();
    item.images = images;
    item.kind = images.kind;

    item.button->SetDisabled(!enabled);
    item.button->SetImageAll(images.normal);
    item.button->SetStateImage(images.highlighted, KCButton::kOver);
    if (KCTexture* texture = item.effect->GetTexture()) {
        texture->SetSingleImage(images.spark);
    }
    // A new item starts at the right edge, or at 0 when it comes back at the left, and UpdateTray
    // slides it to its rest.
    item.x = atLeft ? 0.0f : static_cast<float>(mWidth);
    item.button->Move(Zest::TruncToInt(item.x), kTrayY);
    // The button is kept aside because item is moved into the list.
    KCButton* button = item.button;
    if (atLeft) {
        trayItems.push_front(std::move(item));
    } else {
        trayItems.push_back(std::move(item));
    }
    button->Show();
}

// Each waiting kind goes in at the left, so waiting kinds A then B end with B leftmost. The loop's
// tests mean PushItem never evicts or queues from here.
void KCMiniGame::Refill() {
    while (trayItems.size() < kMaxItems && !waitingKinds.empty() && !buttonPool.empty() &&
           !effectPool.empty()) {
        const int kind = waitingKinds.front();
        waitingKinds.pop_front();
        PushKind(kind, true, true);
    }
}

// Every item up to the removed one gets its effect placed 11 left and 17 up of its button, so the
// removed item's effect plays where that item sits. The result is false when the button is not in
// the tray.
bool KCMiniGame::RemoveItem(KCButton* button, int mode, bool fly) {
    auto it = trayItems.begin();
    for (; it != trayItems.end(); ++it) {
        it->effect->Move(Zest::ClampToInt(int64_t{it->button->mX} - kSparkOffsetX),
                         Zest::ClampToInt(int64_t{it->button->mY} - kSparkOffsetY));
        if (it->button == button) {
            break;
        }
    }
    if (it == trayItems.end()) {
        return false;
    }
    // A run plays the chain effects and a hide animation, a click plays its own effect, and any
    // other mode hides the button at once.
    const bool run = mode >= kRemoveCoin && mode <= kRemoveSpeed;
    if (mode == kRemoveClick) {
        button->TriggerEffect("onclick");
    } else if (run) {
        button->TriggerEffect("onchain");
        it->effect->TriggerEffect(kRunSparkMessages[mode]);
        button->TriggerEffect(fly ? "fly_and_hide" : "simple_hide");
    } else {
        button->SetVisible(false);
    }
    // A flying button goes back to the pool when its group lands: taken earlier, it would leave
    // the tray with its group.
    if (!(run && fly)) {
        buttonPool.push_back(button);
    }
    // The effect element goes back to its pool at once in every mode.
    effectPool.push_back(it->effect);
    trayItems.erase(it);
    return true;
}

// n counts from 1 at the left, and an n out of range changes nothing.
void KCMiniGame::EnableItem(int n) {
    if (n < 1 || n > static_cast<int>(trayItems.size())) {
        return;
    }
    std::next(trayItems.begin(), n - 1)->button->SetDisabled(false);
}

void KCMiniGame::EnableAll() {
    for (KCTrayItem& item : trayItems) {
        item.button->SetDisabled(false);
    }
}

// Every item goes back to the pools hidden, and groups already flying are left to land.
void KCMiniGame::Reset() {
    while (!trayItems.empty()) {
        RemoveItem(trayItems.front().button, kRemoveHide, false);
    }
    waitingKinds.clear();
}

// The id is the button's address. A button no longer in the tray, such as a flying one, ignores
// clicks, as does any button while the tutorial bars clicks or the pause menu shows.
void KCMiniGame::OnButtonClick(std::intptr_t id) {
    if (!IsTutorialEventAllowed(kTutorialEventTrayClick) || ChainHost().IsPauseMenuVisible()) {
        return;
    }
    for (const KCTrayItem& item : trayItems) {
        if (reinterpret_cast<std::intptr_t>(item.button) == id) {
            RemoveItem(item.button, kRemoveClick, false);
            PlayChainSound("minigame_hit");
            return;
        }
    }
}

// Flying groups keep moving while the tutorial bars bonus events; only the tray waits.
void KCMiniGame::Update() {
    KCDialog::Update();
    UpdateFlyGroups();
    if (IsTutorialEventAllowed(kTutorialEventBonus)) {
        UpdateTray();
    }
}

void KCMiniGame::UpdateFlyGroups() {
    const float flyTime = gMatch3EffectFlyTime;
    for (auto it = flyGroups.begin(); it != flyGroups.end();) {
        KCFlyGroup& group = *it;
        group.elapsed += kUpdateSeconds;
        // Without a positive fly time a group lands at once.
        const bool landed = !(flyTime > 0.0f) || group.elapsed >= flyTime;
        if (flyTime > 0.0f) {
            // t is the share of the fly time passed; for example, 0.25 puts each button a quarter
            // of the way from its start to the slot.
            const float t = group.elapsed / flyTime;
            for (const KCFlyEntry& entry : group.entries) {
                entry.widget->Move(Zest::TruncToInt(Lerp(t, entry.x0, entry.x1)),
                                   Zest::TruncToInt(Lerp(t, entry.y0, entry.y1)));
            }
        }
        if (!landed) {
            ++it;
            continue;
        }
        // The group is moved out and erased before it lands, so the iterator is past it before any
        // landing code runs.
        const KCFlyGroup done = std::move(group);
        it = flyGroups.erase(it);
        LandGroup(done);
    }
}

void KCMiniGame::LandGroup(const KCFlyGroup& group) {
    // The buttons go back to the pool even while a level is loading.
    for (KCButton* button : group.buttons) {
        buttonPool.push_back(button);
    }
    // The counters are being read for the next level on the loading thread: a run of the level
    // that was left counts nothing there.
    if (ChainHost().IsLevelLoading()) {
        return;
    }
    KBoard_Hud* hud = ChainHost().GetHud();
    if (hud != nullptr) {
        hud->FlashGhost(group.kind);
    }
    gAchTasks.CompleteTask(group.kind);
    // Once every task is done, each other kind that had tasks flashes as well.
    if (hud == nullptr || !gAchTasks.AllTasksDone()) {
        return;
    }
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
        if (kind != group.kind && gAchTasks.GetInitialCount(kind) > 0) {
            hud->FlashGhost(kind);
        }
    }
}

// Items rest side by side from kFirstRestX, each aiming at the right edge of the one before it. An
// item moves step pixels per update, which is the speed times gGameStep, truncated; for example, a
// speed of 250 with a gGameStep of 0.01 gives 2.
void KCMiniGame::UpdateTray() {
    Refill();
    int target = kFirstRestX;
    bool moving = false;
    auto runStart = trayItems.end();
    int runLength = 0;
    int runKind = -1;
    const int step = static_cast<int>(GetTraySpeed() * gGameStep);
    for (auto it = trayItems.begin(); it != trayItems.end(); ++it) {
        KCTrayItem& item = *it;
        const float rest = static_cast<float>(target);
        if (item.x != rest) {
            moving = true;
            // The item moves by step but never past its rest, from either side.
            item.x = item.x > rest ? std::max(item.x - step, rest) : std::min(item.x + step, rest);
            item.button->Move(Zest::TruncToInt(item.x), kTrayY);
        }
        // Runs are counted only along the settled items from the left; once any item moves, no
        // later item counts. For settled kinds A, B, B, B, C, the B run reaches 3 and C ends it,
        // so TakeRun gets the first B with length 3.
        if (!moving) {
            if (item.kind == runKind) {
                ++runLength;
            } else if (runLength >= 3) {
                break;
            } else {
                runStart = it;
                runLength = 1;
                runKind = item.kind;
            }
        }
        // The buttons' width comes from the description.
        target = Zest::ClampToInt(int64_t{item.button->mX} + item.button->mWidth);
    }
    // A coin animation is hidden once its texture stops playing.
    for (KCCandyWidget* coin : coinAnims) {
        if (coin->mVisible && !coin->IsTexturePlaying()) {
            coin->SetVisible(false);
        }
    }
    // A run that reaches the last item is still taken, since the loop then ends without the break.
    if (runLength >= 3) {
        TakeRun(runStart, runLength, runKind);
    }
}

void KCMiniGame::TakeRun(std::list<KCTrayItem>::iterator start, int length, int kind) {
    // The run's buttons are taken first: applying the bonus reaches the tutorial, which may
    // change the tray.
    std::vector<KCButton*> buttons;
    for (auto it = start; it != trayItems.end() && static_cast<int>(buttons.size()) < length;
         ++it) {
        buttons.push_back(it->button);
    }
    const int startX = buttons.front()->mX;
    const int startY = buttons.front()->mY;
    // The bonus level is the run length less 2: 1 for a run of three, 2 for a run of four.
    ChainHost().ApplyBonus(kind, length - 2);
    if (kind == kBonusCoin) {
        PlayCoinAnim(startX, startY, length);
    }
    // The run flies only while tasks of its kind remain. Without a HUD or slot, the target is
    // where the run starts.
    const bool fly = gAchTasks.GetRemainingCount(kind) > 0;
    KCFlyGroup group;
    group.kind = kind;
    int slotX = startX;
    int slotY = startY;
    if (KBoard_Hud* hud = ChainHost().GetHud()) {
        if (KCCandyWidget* slot = hud->GetSlotWidget(kind)) {
            slotX = slot->mX;
            slotY = slot->mY;
        }
    }
    for (KCButton* button : buttons) {
        // A button that the tutorial took from the tray is skipped. A non-flying run's buttons are
        // already back in the pool.
        if (!RemoveItem(button, kRunModes[kind], fly) || !fly) {
            continue;
        }
        group.entries.push_back({button, button->mX, button->mY, slotX, slotY});
        group.buttons.push_back(button);
    }
    if (fly) {
        flyGroups.push_back(std::move(group));
    }
}

// The front coin animation is used and moved to the back, so runs rotate through them. For
// example, a run of 3 starting at (500, 400) puts the coin at (375, 190).
void KCMiniGame::PlayCoinAnim(int x, int y, int length) {
    if (coinAnims.empty()) {
        return;
    }
    KCCandyWidget* coin = coinAnims.front();
    coinAnims.pop_front();
    coinAnims.push_back(coin);
    coin->Move(x + length * kCoinStepX - kCoinOffsetX, y - kCoinOffsetY);
    coin->SetVisible(true);
    coin->RestartTextures();
}

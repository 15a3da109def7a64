/*
 * Builds and drives the game board's heads-up display from the hud description. While loading,
 * AddChild files tutorial widgets and the known top-level parts by name, and LoadFromXml then
 * binds the nested parts and achievement slots under their keys; the constructor reports every key
 * still unbound. SetMode and Reset show and hide the parts for a career day or a survival run.
 * Update keeps the goal display, smiles, freeze picture and clock in step with the chain host each
 * frame. The achievement slots are laid out and filled from the remaining task counts, drawn as
 * cells of one image sheet.
 */
#include "game/world/Hud.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineUtil.h"
#include "engine/core/Texture.h"
#include "engine/fx/EffectFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiServices.h"
#include "framework/app/IntConversion.h"
#include "game/world/AchTasks.h"
#include "game/world/ChainHost.h"

namespace {

// A part inside another part (or, without a parent, inside the display), bound under the key.
struct NestedPart {
    // Null means the part is looked up among the dialog's own children.
    const char* parent;
    const char* name;
    // The key in the parts map; it differs from the name only where two parents hold a child of
    // the same name.
    const char* key;
};

// The children the description adds directly to the display.
constexpr const char* kDirectParts[] = {
    "right_part",      "menu_btn",          "left_part",      "left_survival_part",
    "goal_splash",     "expert_splash",     "success_splash", "fail_splash",
    "surv_end_splash", "skip_tutorial_dlg", "survival_life",  "globalclean",
    "freeze",          "smile01",           "smile02",        "smile03"};

// Bound in this order, so a later entry with the same key would replace an earlier one; clock
// appears twice and is kept apart by the keys clock and survival_clock.
constexpr NestedPart kNestedParts[] = {
    {"right_part", "goal_bkg", "goal_bkg"},
    {"right_part", "goal_value", "goal_value"},
    {"right_part", "goal_text", "goal_text"},
    {"right_part", "money_goal_value", "money_goal_value"},
    {"right_part", "money_goal_value_ghost", "money_goal_value_ghost"},
    {"right_part", "expert_bkg", "expert_bkg"},
    {"right_part", "expert_value", "expert_value"},
    {"right_part", "expert_text", "expert_text"},
    {"right_part", "money_expert_value", "money_expert_value"},
    {"right_part", "money_expert_value_ghost", "money_expert_value_ghost"},
    {"left_part", "clock", "clock"},
    {"left_part", "alarm", "alarm"},
    {"left_part", "closed", "closed"},
    {"left_survival_part", "clock", "survival_clock"},
    {"left_survival_part", "upgrade_back", "upgrade_back"},
    {"left_survival_part", "upgrade_btn", "upgrade_btn"},
    {"skip_tutorial_dlg", "skip", "skip"},
    {"survival_life", "life_0", "life_0"},
    {"survival_life", "life_1", "life_1"},
    {"survival_life", "life_2", "life_2"},
    {"survival_life", "life_3", "life_3"},
    {nullptr, "tutor_reset_widget", "tutor_reset_widget"},
    {nullptr, "achievments", "achievments"},
};

// Shown and hidden together for the goal; in a career ShowGoalReached swaps them for the expert
// set.
constexpr const char* kGoalDisplay[] = {"goal_bkg", "goal_text", "goal_value", "money_goal_value",
                                        "money_goal_value_ghost"};
constexpr const char* kExpertDisplay[] = {"expert_bkg", "expert_text", "expert_value",
                                          "money_expert_value", "money_expert_value_ghost"};
// Made invisible on each mode change and on Reset.
constexpr const char* kSplashes[] = {"goal_splash", "expert_splash", "success_splash",
                                     "fail_splash", "surv_end_splash"};
constexpr const char* kSmiles[] = {"smile01", "smile02", "smile03"};
// Index n is the part that ShowLives(n) shows.
constexpr const char* kLives[] = {"life_0", "life_1", "life_2", "life_3"};
// The children of the bonus pictures whose bursts start from the large scale.
constexpr const char* kCleanBursts[] = {"globalcleaning"};
constexpr const char* kFreezeBursts[] = {"step_1", "step_2", "step_3"};
// Clock frames are looked up until the first missing number, at most this many.
constexpr int kMaxClockFrames = 100;

// An empty handle when no texture service exists; CollectFrames stops on it.
KCImageHandle FindImage(const char* id) {
    if (gUiServices == nullptr || gUiServices->mTextures == nullptr) {
        return {};
    }
    return gUiServices->mTextures->GetHandle(id);
}

// Missing burst children are skipped, so a description without them still loads.
template <std::size_t N>
void SetBurstScale(KCCandyWidget* picture, const char* const (&names)[N]) {
    for (const char* name : names) {
        if (KCCandyWidget* burst = picture->FindChild(name)) {
            burst->SetScale(KBoard_Hud::kBurstScale);
        }
    }
}

void ShowWithChildren(KCCandyWidget* widget) {
    if (widget != nullptr) {
        widget->Show();
        widget->ShowChildren();
    }
}

// Clicks arrive with the button's address as the id; a part that is not a button never matches.
bool IsButton(KCCandyWidget* widget, std::intptr_t id) {
    auto* button = dynamic_cast<KCButton*>(widget);
    return button != nullptr && reinterpret_cast<std::intptr_t>(button) == id;
}

}  // namespace

KBoard_Hud::KBoard_Hud(KCCandyWidget* parent, XmlNode uiRoot) : KCDialog(parent) {
    // The sheet is looked up before loading; SetCell draws every achievement cell from it.
    achievementSheet = FindImage("achievment");
    LoadByName(uiRoot, "hud");
    CollectFrames("hud_watch%02d", clockFrames);
    CollectFrames("hud_upgrade_%02d", upgradeFrames);

    // A part counts as present only once it is filed under its key.
    for (const char* name : kDirectParts) {
        if (Part(name) == nullptr) {
            missingParts.emplace_back(name);
        }
    }
    // Missing nested parts are reported as parent/name, for example right_part/goal_bkg.
    for (const NestedPart& part : kNestedParts) {
        if (Part(part.key) == nullptr) {
            missingParts.push_back(part.parent != nullptr
                                       ? std::string(part.parent) + "/" + part.name
                                       : std::string(part.name));
        }
    }
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
        // A slot counts as missing when either the slot or its ghost was not found, for example
        // achievments/achiev_2.
        if (slots[kind].slot == nullptr || slots[kind].ghost == nullptr) {
            missingParts.push_back("achievments/achiev_" + std::to_string(kind + 1));
        }
    }
    if (!missingParts.empty()) {
        std::string names;
        for (const std::string& name : missingParts) {
            // Names are joined with commas into a single warning, such as lacks freeze,
            // left_part/clock.
            names += (names.empty() ? "" : ", ") + name;
        }
        LogWrite("WARNING: the dialog 'hud' lacks %s.", names.c_str());
    }
}

// Frames are numbered from 00 up, and the first missing number ends the list: watch frames 00 to
// 11 with 12 absent give 12 frames. The cap kMaxClockFrames applies to the upgrade frames too.
void KBoard_Hud::CollectFrames(const char* format, std::vector<KCImageHandle>& frames) {
    for (int n = 0; n < kMaxClockFrames; ++n) {
        char id[32];
        std::snprintf(id, sizeof(id), format, n);
        KCImageHandle handle = FindImage(id);
        if (handle.IsEmpty()) {
            return;
        }
        frames.push_back(handle);
    }
}

void KBoard_Hud::AddChild(const std::string& name, KCCandyWidget* child) {
    // The base dialog gets every child first; the maps here only index it.
    KCDialog::AddChild(name, child);
    if (child == nullptr) {
        return;
    }
    // rfind from position 0 is a prefix test: any name starting with tutorial goes to the tutorial
    // maps and is not indexed as a part.
    if (name.rfind("tutorial", 0) == 0) {
        // A name given twice keeps the later widget in the map; both stay in the list.
        tutorialWidgets[name] = child;
        tutorialList.push_back(child);
        return;
    }
    // Other names are indexed only when kDirectParts lists them.
    if (std::find_if(std::begin(kDirectParts), std::end(kDirectParts),
                     [&](const char* part) { return name == part; }) == std::end(kDirectParts)) {
        return;
    }
    parts[name] = child;
    if (name == "globalclean") {
        SetBurstScale(child, kCleanBursts);
    } else if (name == "freeze") {
        SetBurstScale(child, kFreezeBursts);
    }
}

void KBoard_Hud::LoadFromXml(XmlNode node) {
    // Nested parts are bound after the base load, once their parents' children exist.
    KCDialog::LoadFromXml(node);
    BindNested();
}

void KBoard_Hud::BindNested() {
    for (const NestedPart& part : kNestedParts) {
        KCCandyWidget* owner = part.parent != nullptr ? Part(part.parent) : this;
        if (owner == nullptr) {
            continue;
        }
        if (KCCandyWidget* child = owner->FindChild(part.name)) {
            // A child that is not found leaves its key unbound, which the constructor then
            // reports.
            parts[part.key] = child;
        }
    }
    KCCandyWidget* panel = Part("achievments");
    if (panel == nullptr) {
        return;
    }
    // Slot kind k is the panel child achiev_(k+1) with its twin achiev_(k+1)_ghost, each holding
    // an achiev_nm number child and an achiev_pr progress child.
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
        KCAchSlot& slot = slots[kind];
        const std::string name = "achiev_" + std::to_string(kind + 1);
        slot.slot = panel->FindChild(name);
        slot.ghost = panel->FindChild(name + "_ghost");
        if (slot.slot != nullptr) {
            slot.slotNumber = slot.slot->FindChild("achiev_nm");
            slot.slotProgress = slot.slot->FindChild("achiev_pr");
        }
        if (slot.ghost != nullptr) {
            slot.ghostNumber = slot.ghost->FindChild("achiev_nm");
            slot.ghostProgress = slot.ghost->FindChild("achiev_pr");
        }
    }
}

KCCandyWidget* KBoard_Hud::Part(const char* name) const {
    const auto found = parts.find(name);
    return found != parts.end() ? found->second : nullptr;
}

KCCandyWidget* KBoard_Hud::GetPart(const std::string& name) const {
    return Part(name.c_str());
}

// Unknown names are ignored, here and in SetPartVisible.
void KBoard_Hud::ShowPart(const char* name, bool on) {
    if (KCCandyWidget* widget = Part(name)) {
        if (on) {
            widget->Show();
        } else {
            widget->Hide();
        }
    }
}

void KBoard_Hud::SetPartVisible(const char* name, bool visible) {
    if (KCCandyWidget* widget = Part(name)) {
        widget->SetVisible(visible);
    }
}

void KBoard_Hud::ShowGoalDisplay(bool on) {
    for (const char* name : kGoalDisplay) {
        ShowPart(name, on);
    }
}

void KBoard_Hud::ShowExpertDisplay(bool on) {
    for (const char* name : kExpertDisplay) {
        ShowPart(name, on);
    }
}

void KBoard_Hud::SetMode(bool survival) {
    for (const char* name : kSplashes) {
        SetPartVisible(name, false);
    }
    survivalMode = survival;
    // lastClockFrame -1 forces the next UpdateClock to set an image, and alarmPending lets the
    // career alarm show once more.
    lastClockFrame = -1;
    alarmPending = true;
    ShowGoalDisplay(true);
    ShowPart("right_part", true);
    if (survival) {
        ShowPart("survival_life", true);
        ShowPart("left_survival_part", true);
    } else {
        ShowPart("left_part", true);
    }
    // The achievement panel shows only in a career and is laid out afresh for the current tasks.
    LayoutAchievements();
    for (const char* name : kSmiles) {
        SetPartVisible(name, false);
    }
}

void KBoard_Hud::Reset() {
    for (int life = 0; life < kLifeCount - 1; ++life) {
        SetPartVisible(kLives[life], false);
    }
    // shownLife returns to 0, so the next ShowLives hides life_0 first.
    shownLife = 0;
    SetPartVisible("left_part", false);
    SetPartVisible("left_survival_part", false);
    for (const char* name : kSplashes) {
        if (KCCandyWidget* splash = Part(name)) {
            splash->SetVisible(false);
            splash->HideChildren();
        }
    }
    for (const char* name : kGoalDisplay) {
        SetPartVisible(name, false);
    }
    for (const char* name : kExpertDisplay) {
        SetPartVisible(name, false);
    }
    SetPartVisible("survival_life", false);
    ShowUpgradeButton(false);
    SetPartVisible("right_part", false);
    // Tutorial widgets are made invisible along with the rest.
    for (KCCandyWidget* widget : tutorialList) {
        widget->SetVisible(false);
    }
}

void KBoard_Hud::ShowGoalReached() {
    ShowWithChildren(Part("goal_splash"));
    PlayChainSound("goal");
    // A survival run keeps its goal display; a career swaps it for the expert target.
    if (survivalMode) {
        return;
    }
    ShowGoalDisplay(false);
    ShowExpertDisplay(true);
}

void KBoard_Hud::ShowExpertReached() {
    ShowWithChildren(Part("expert_splash"));
    PlayChainSound("expert");
}

void KBoard_Hud::ShowSplash(const std::string& name) {
    KCCandyWidget* splash = Part(name.c_str());
    if (splash == nullptr) {
        return;
    }
    // Made invisible first so that Show starts from a hidden state even when the splash is already
    // up.
    splash->SetVisible(false);
    ShowWithChildren(splash);
}

void KBoard_Hud::ShowLives(int n) {
    // Example: with life_0 shown, ShowLives(2) hides life_0 and shows life_2; repeating 2, or an
    // index outside the lives, does nothing.
    if (n < 0 || n >= kLifeCount || n == shownLife) {
        return;
    }
    ShowPart(kLives[shownLife], false);
    ShowPart(kLives[n], true);
    shownLife = n;
}

void KBoard_Hud::ShowUpgradeButton(bool on) {
    ShowPart("upgrade_btn", on);
    ShowPart("upgrade_back", on);
}

void KBoard_Hud::ShowCleanBonus() {
    ShowWithChildren(Part("globalclean"));
}

void KBoard_Hud::ShowFreeze(float seconds) {
    // The countdown decides when Update takes the picture away again.
    freezeCountdown.Set(seconds);
    ShowWithChildren(Part("freeze"));
}

void KBoard_Hud::ShowSmiles() {
    for (const char* name : kSmiles) {
        if (KCCandyWidget* smile = Part(name)) {
            // Textures restart so each smile plays from its start; Update hides a smile once its
            // texture stops.
            smile->RestartTextures();
            smile->Show();
        }
    }
}

void KBoard_Hud::ShowTutorialWidget(const std::string& name, bool on) {
    const auto found = tutorialWidgets.find(name);
    if (found == tutorialWidgets.end()) {
        return;
    }
    if (on) {
        found->second->Show();
    } else {
        found->second->Hide();
    }
}

KCCandyWidget* KBoard_Hud::GetTutorialWidget(const std::string& name) const {
    const auto found = tutorialWidgets.find(name);
    return found != tutorialWidgets.end() ? found->second : nullptr;
}

void KBoard_Hud::RaiseTutorialWidgets() {
    for (KCCandyWidget* widget : tutorialList) {
        // Each widget goes to the front of its own parent, so tutorial widgets end up above their
        // siblings in list order.
        if (widget->mParent != nullptr) {
            widget->mParent->BringToFront(widget);
        }
    }
}

void KBoard_Hud::HideTutorialWidgets() {
    // A hidden hint would still play its hide effect.
    for (KCCandyWidget* widget : tutorialList) {
        if (widget->mVisible || widget->IsShowing()) {
            widget->Hide();
        }
    }
}

void KBoard_Hud::OnShow() {
    if (mParent != nullptr) {
        mParent->BringToFront(this);
    }
}

void KBoard_Hud::LockFrames(bool lock) {
    // Locking touches only the list ModeFrames returns for the current mode; unlocking releases
    // both lists.
    for (std::vector<KCImageHandle>* frames : {&clockFrames, &upgradeFrames}) {
        const bool used = frames == &ModeFrames();
        for (KCImageHandle& frame : *frames) {
            if (lock && used) {
                frame.Lock();
            } else if (!lock) {
                frame.Unlock();
            }
        }
    }
}

void KBoard_Hud::Activate() {
    KCDialog::Activate();
    LockFrames(true);
    // A survival run hides the achievement panel, a career hides the closed sign until the clock
    // reaches its last frame.
    SetPartVisible(survivalMode ? "achievments" : "closed", false);
}

void KBoard_Hud::Deactivate() {
    KCDialog::Deactivate();
    LockFrames(false);
}

void KBoard_Hud::OnButtonClick(std::intptr_t id) {
    // One action per click; a click on any other button is ignored.
    if (IsButton(Part("menu_btn"), id)) {
        ChainHost().ShowPauseMenu();
    } else if (IsButton(Part("upgrade_btn"), id)) {
        ChainHost().ShowUpgradeShop();
    } else if (IsButton(Part("skip"), id)) {
        ChainHost().StopTutorial();
    }
}

void KBoard_Hud::Update() {
    KCDialog::Update();
    // An invisible HUD skips all per-frame work after the base update.
    if (!mVisible) {
        return;
    }
    KCChainHost& host = ChainHost();
    // A penalty took the money below the goal again: the goal display comes back and the goal
    // splash may show a second time.
    KCCandyWidget* expertText = Part("expert_text");
    if (expertText != nullptr && expertText->mVisible && host.GetMoney() < host.GetGoalMoney()) {
        ShowGoalDisplay(true);
        ShowExpertDisplay(false);
        host.ClearGoalShown();
    }
    for (const char* name : kSmiles) {
        KCCandyWidget* smile = Part(name);
        // A smile stays until its texture animation ends.
        if (smile != nullptr && smile->mVisible && !smile->IsTexturePlaying()) {
            smile->SetVisible(false);
        }
    }
    UpdateClock();
    KCCandyWidget* freezePicture = Part("freeze");
    // The freeze picture and its bursts go away once the countdown from ShowFreeze has run out.
    if (freezePicture != nullptr && freezePicture->mVisible && !freezeCountdown.IsRunning()) {
        freezePicture->HideChildren();
        freezePicture->Hide();
    }
}

void KBoard_Hud::UpdateClock() {
    KCCandyWidget* clock = Part("clock");
    const std::vector<KCImageHandle>& frames = ModeFrames();
    // Without frames the clock is left alone.
    if (clock == nullptr || !clock->mVisible || frames.empty()) {
        return;
    }
    // A survival payment that passes two targets leaves the progress above 1 until the next
    // money change; a NaN counts as 0.
    float progress = ChainHost().GetProgress();
    progress = progress > 0.0f ? std::min(progress, 1.0f) : 0.0f;
    // Example: 12 frames give last 11; progress 0.5 gives frame 5 (5.5 truncated), and progress 1
    // gives frame 11.
    const int last = static_cast<int>(frames.size()) - 1;
    const int frame = static_cast<int>(static_cast<float>(last) * progress);
    KCCandyWidget* shown = survivalMode ? Part("survival_clock") : clock;
    if (survivalMode) {
        if (ChainHost().HasPendingUpgrades()) {
            // The upgrade button stands in its place.
            if (shown != nullptr) {
                shown->SetVisible(false);
            }
            return;
        }
        // The image is set only when the frame number changes.
        if (frame != lastClockFrame && shown != nullptr) {
            lastClockFrame = frame;
            SetClockImage(shown, frames[frame]);
            shown->SetVisible(true);
        }
        return;
    }
    if (frame != lastClockFrame) {
        lastClockFrame = frame;
        SetClockImage(clock, frames[frame]);
    }
    // The alarm stays hidden until the last frame; there the alarm and the closed sign show once,
    // until SetMode sets alarmPending again.
    if (frame != last) {
        ShowPart("alarm", false);
    } else if (alarmPending) {
        ShowPart("alarm", true);
        ShowPart("closed", true);
        alarmPending = false;
    }
}

void KBoard_Hud::SetClockImage(KCCandyWidget* clock, const KCImageHandle& frame) {
    if (KCTexture* texture = clock->GetTexture()) {
        // The frame is fitted to the widget's whole size.
        texture->SetImage(frame, Zest::Rect(0, 0, clock->mWidth, clock->mHeight));
    }
}

void KBoard_Hud::LayoutAchievements() {
    KCCandyWidget* panel = Part("achievments");
    if (survivalMode) {
        if (panel != nullptr) {
            panel->SetVisible(false);
        }
        return;
    }
    if (panel != nullptr) {
        panel->SetVisible(true);
    }
    // Every slot is placed on a grid of the first slot's width, or of kCellWidth when that slot is
    // missing.
    const int width = slots[0].slot != nullptr ? slots[0].slot->mWidth : kCellWidth;
    std::array<int, kBonusKindCount> x{};
    std::array<bool, kBonusKindCount> used{};
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
        // The slot's width comes from the description and the start from the effects.
        x[kind] = Zest::TruncToInt(static_cast<float>(int64_t{width} * kind) + gMatch3PosX);
        // A kind with no initial count hides its slot, and every ghost starts hidden.
        used[kind] = gAchTasks.GetInitialCount(kind) > 0;
        if (slots[kind].slot != nullptr) {
            slots[kind].slot->SetVisible(used[kind]);
        }
        if (slots[kind].ghost != nullptr) {
            slots[kind].ghost->SetVisible(false);
        }
    }
    // Pack the used slots to the right end.
    int free = -1;
    // Walking from the right, free marks the rightmost unused column still open, and each used
    // slot moves into it. Example with four kinds where kinds 0 and 2 are used: kind 3 frees
    // column 3, kind 2 moves there, kind 1 is skipped, and kind 0 moves to column 2.
    for (int kind = kBonusKindCount - 1; kind >= 0; --kind) {
        if (!used[kind]) {
            if (free < 0) {
                free = kind;
            }
            continue;
        }
        int place = kind;
        if (free >= 0) {
            place = free--;
        }
        // Slot and ghost share the same column.
        for (KCCandyWidget* widget : {slots[kind].slot, slots[kind].ghost}) {
            if (widget != nullptr) {
                widget->Move(x[place], 0);
            }
        }
    }
    RefreshAchievements();
}

void KBoard_Hud::RefreshAchievements() {
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
        const int initial = gAchTasks.GetInitialCount(kind);
        const int remaining = gAchTasks.GetRemainingCount(kind);
        const KCAchSlot& slot = slots[kind];
        // Progress cells are set only for kinds in use; number cells are set for every kind.
        if (initial > 0) {
            const Zest::Point2I cell = KCImageGrid::ProgressCell(remaining, initial, kind);
            SetCell(slot.slotProgress, cell.x, cell.y);
            SetCell(slot.ghostProgress, cell.x, cell.y);
        }
        // The sheet draws the counts 1 to 5; a larger count shows as 5.
        const Zest::Point2I number =
            remaining > 0 ? Zest::Point2I{std::min(remaining, kNumberColumns) - 1, kNumberRow}
                          : Zest::Point2I{0, kCheckRow};
        SetCell(slot.slotNumber, number.x, number.y);
        SetCell(slot.ghostNumber, number.x, number.y);
    }
}

void KBoard_Hud::SetCell(KCCandyWidget* widget, int column, int row) {
    // Null widgets and widgets without a texture are skipped.
    if (widget == nullptr) {
        return;
    }
    if (KCTexture* texture = widget->GetTexture()) {
        texture->SetImage(achievementSheet, achievementGrid.Cell(column, row));
    }
}

void KBoard_Hud::FlashGhost(int kind) {
    if (KCCandyWidget* ghost = GetGhostWidget(kind)) {
        // As with splashes, the ghost is made invisible first so that Show starts it afresh.
        ghost->SetVisible(false);
        ghost->Show();
    }
}

KCCandyWidget* KBoard_Hud::GetSlotWidget(int kind) const {
    // An unknown kind gives null instead of indexing past the slots.
    return KCAchTasks::IsKind(kind) ? slots[kind].slot : nullptr;
}

KCCandyWidget* KBoard_Hud::GetGhostWidget(int kind) const {
    return KCAchTasks::IsKind(kind) ? slots[kind].ghost : nullptr;
}

/*
 * Keeps the global achievement state. Reset raises both no-loss flags at level start, and
 * LoadAchParams fills the per-kind task counts from a level. CompleteTask counts one kind down per
 * landed run. IsGoalReached combines the flags, the counts and the chain host's money into an
 * answer per award type.
 */
#include "game/world/AchTasks.h"

#include <algorithm>

#include "engine/core/EngineUtil.h"
#include "game/world/ChainHost.h"
#include "game/world/Hud.h"

KCAchTasks gAchTasks;

namespace {

// The attributes of `achparams`, in the order of the bonus kinds.
constexpr const wchar_t* kTaskAttributes[kBonusKindCount] = {L"coin", L"happy", L"clean", L"speed",
                                                             L"ice"};

}  // namespace

void KCAchTasks::Reset() {
    noClientLost = 1;
    noWorkerBroke = 1;
}

void KCAchTasks::ClearTasks() {
    initialCounts.fill(0);
    remainingCounts.fill(0);
}

void KCAchTasks::LoadAchParams(XmlNode level) {
    // Clearing first means a level without achparams leaves every count at 0, so AllTasksDone
    // holds at once.
    ClearTasks();
    const XmlNode params = level.child("achparams");
    if (!params) {
        LogWrite("WARNING: no 'achparams'  in level.");
        return;
    }
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
        int count = 0;
        // A missing attribute only logs; the loop still stores count for that kind.
        if (!XmlGetAttrInt(params, kTaskAttributes[kind], count)) {
            LogWrite("WARNING: no attribute '%ls' in 'achparams'.", kTaskAttributes[kind]);
        }
        // A negative count would make the task done from the start and give the display
        // negative cells.
        initialCounts[kind] = std::max(count, 0);
        remainingCounts[kind] = initialCounts[kind];
    }
}

void KCAchTasks::CompleteTask(int kind) {
    // An unknown kind or a count already at 0 is ignored, so extra landings neither go below 0 nor
    // replay the sound; e.g. 2 → 1 is silent, 1 → 0 plays it.
    if (IsKind(kind) && remainingCounts[kind] > 0) {
        if (--remainingCounts[kind] == 0) {
            PlayChainSound("task_complete");
        }
    }
    // The HUD refresh runs even for ignored kinds and is skipped when there is no HUD.
    if (KBoard_Hud* hud = ChainHost().GetHud()) {
        hud->RefreshAchievements();
    }
}

bool KCAchTasks::AllTasksDone() const {
    return std::all_of(remainingCounts.begin(), remainingCounts.end(),
                       [](int count) { return count <= 0; });
}

bool KCAchTasks::IsGoalReached(int type) const {
    switch (type) {
        case kFlash:
            return noClientLost != 0;
        case kClean:
            return noWorkerBroke != 0;
        case kExpert:
            return ChainHost().GetMoney() >= ChainHost().GetExpertMoney();
        case kMatch:
            return AllTasksDone();
        case kMega:
            // The && chain stops at the first award not reached.
            return IsGoalReached(kFlash) && IsGoalReached(kClean) && IsGoalReached(kExpert) &&
                   IsGoalReached(kMatch);
        default:
            return false;
    }
}

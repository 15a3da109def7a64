/*
 * Presses the tutorial's hint buttons for a simulated player and measures what ran while a hint
 * stayed up. Press looks up each hint the script can show and, once the optional hold and the
 * shared pace allow it, releases the hint's "ok" button. During a hold, LookAtHeldClocks snapshots
 * plan time, guests' patience and workers' work left, and SimHeldMoves::Add sums the changes
 * between consecutive snapshots. Per-hint state in mShown and mPressed is dropped when the hint
 * goes down. Press must run on every update for the snapshots to follow the hold.
 */
#include "tools/level-sim/SimHints.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/ui/Dialog.h"
#include "game/world/Boss.h"
#include "game/world/Client.h"
#include "game/world/Hud.h"
#include "game/world/Item.h"
#include "game/world/RulesBoard.h"
#include "game/world/Tutorial.h"
#include "game/world/Worker.h"
#include "tools/level-sim/SimPlayer.h"

// A widget still visible but already hiding counts as down.
bool IsWidgetUp(const KCCandyWidget& widget) {
    return (widget.mVisible || widget.IsShowing()) && !widget.IsHiding();
}

namespace {

// Half of one 10 ms update.
constexpr double kHalfUpdate = 0.005;

// Every hint the script may show, by name.
std::set<std::string> HintNames(const KCTutorialScript& script) {
    // The set drops duplicates, so a hint shown by several rules or alternatives is visited once,
    // in name order.
    std::set<std::string> names;
    std::vector<std::string> pieces;
    for (const KCTutorialRule& rule : script.rules) {
        SplitList(rule.show, ';', pieces);
        names.insert(pieces.begin(), pieces.end());
        for (const KCTutorialRule& alternative : rule.alternatives) {
            SplitList(alternative.show, ';', pieces);
            names.insert(pieces.begin(), pieces.end());
        }
    }
    return names;
}

}  // namespace

// A guest who is not present adds no patience and a worker who is not working adds no work left,
// so the totals hold only running clocks. Plan time stays 0 without a rules board.
SimHeldLook LookAtHeldClocks() {
    SimHeldLook look;
    SimHeldClocks& clocks = look.totals;
    if (gRulesBoard != nullptr) {
        clocks.planTime = gRulesBoard->GetPlan().GetPlanTime();
    }
    for (const auto& item : gItemList) {
        if (const auto* client = dynamic_cast<const KCClient*>(item.get())) {
            const double patience = client->IsPresent() ? client->GetPatience() : 0.0;
            clocks.patience += patience;
            look.items[client] = {false, client->GetState(), patience};
        } else if (const auto* worker = dynamic_cast<const KCWorker*>(item.get())) {
            const double left =
                worker->GetState() == KCWorker::kWorking ? worker->GetWorkTimeLeft() : 0.0;
            clocks.workLeft += left;
            look.items[worker] = {true, worker->GetState(), left};
        }
    }
    return look;
}

// Plan time is summed over the whole hold. An item missing from the earlier snapshot adds nothing.
// For one present in both, a state change counts as acted on, and otherwise its clock difference
// is added. For example, work left falling from 3.00 to 2.90 adds -0.10.
void SimHeldMoves::Add(const SimHeldLook& before, const SimHeldLook& after, double gameTime) {
    ran.planTime += after.totals.planTime - before.totals.planTime;
    for (const auto& [item, now] : after.items) {
        const auto it = before.items.find(item);
        if (it == before.items.end()) {
            continue;
        }
        const SimHeldLook::Item& then = it->second;
        if (then.state != now.state) {
            // A changed state adds no clock difference, because the clock then belongs to another
            // state.
            ++(now.worker ? workersActedOn : guestsActedOn);
            if (firstAct < 0.0) {
                firstAct = gameTime;
            }
        } else if (now.worker) {
            ran.workLeft += now.clock - then.clock;
        } else {
            ran.patience += now.clock - then.clock;
        }
    }
}

// A null pace becomes a default SimPace, so Press can always consult one.
SimHintPresser::SimHintPresser(std::FILE* trace, double waitSeconds, std::shared_ptr<SimPace> pace)
    : mTrace(trace),
      mWait(waitSeconds),
      mPace(pace != nullptr ? std::move(pace) : std::make_shared<SimPace>()) {}

bool SimHintPresser::Press(double gameTime) {
    // Nothing to press: false, nothing waiting.
    if (gRulesBoard == nullptr || !gTutorial.IsRunning()) {
        return false;
    }
    KBoard_Hud& hud = *gRulesBoard->GetHud();
    bool waiting = false;
    for (const std::string& name : HintNames(*gTutorial.GetScript())) {
        auto* hint = dynamic_cast<KCTutorialDialog*>(hud.GetTutorialWidget(name));
        if (hint == nullptr) {
            continue;
        }
        // Forgetting both entries lets a hint that is shown again be held and pressed anew.
        if (!IsWidgetUp(*hint)) {
            mPressed.erase(name);
            mShown.erase(name);
            continue;
        }
        KCCandyWidget* button = hint->FindChild("ok");
        // A pressed hint that is still up is not pressed again.
        if (button == nullptr || mPressed.contains(name)) {
            continue;
        }
        // true tells the caller that an up hint is still held, either by the wait or by the pace.
        if (!WaitIsOver(name, gameTime) || !mPace->IsReady(gameTime)) {
            waiting = true;
            continue;
        }
        // Recording the press spaces the player's next action behind it.
        mPace->Acted(gameTime);
        mPressed.insert(name);
        // The hold is traced and forgotten before the press, which may end the script.
        TraceRelease(name, gameTime);
        if (mTrace != nullptr) {
            std::fprintf(mTrace, "hint    %7.2f s %s, boss at %s\n", gameTime, name.c_str(),
                         gBoss != nullptr ? gBoss->GetCurrentPoint().c_str() : "-");
        }
        // The button's address, as an integer, is what ButtonReleased takes to identify the
        // button.
        hint->ButtonReleased(reinterpret_cast<std::intptr_t>(button));
        // The press may end the script, and with it the list of names.
        if (!gTutorial.IsRunning()) {
            return waiting;
        }
    }
    return waiting;
}

bool SimHintPresser::WaitIsOver(const std::string& name, double gameTime) {
    if (mWait <= 0.0) {
        return true;
    }
    SimHeldLook look = LookAtHeldClocks();
    const SimHeldClocks clocks = look.totals;
    // try_emplace inserts only on the first look, so shown.time is the moment the hold began and
    // the first snapshot is the start of the comparison.
    const auto [it, added] = mShown.try_emplace(name, Shown{gameTime, std::move(look), {}});
    Shown& shown = it->second;
    if (added && mTrace != nullptr) {
        std::fprintf(mTrace, "hold    %7.2f s %s: plan %.2f s, patience %.2f, work left %.2f s\n",
                     gameTime, name.c_str(), clocks.planTime, clocks.patience, clocks.workLeft);
    }
    if (!added) {
        // Later looks add the changes since the previous snapshot.
        Follow(shown, gameTime);
    }
    // Half an update of slack: the game time is a sum of float steps.
    return gameTime >= shown.time + mWait - kHalfUpdate;
}

void SimHintPresser::Follow(Shown& shown, double gameTime) {
    SimHeldLook look = LookAtHeldClocks();
    shown.moves.Add(shown.last, look, gameTime);
    shown.last = std::move(look);
}

void SimHintPresser::TraceRelease(const std::string& name, double gameTime) {
    const auto it = mShown.find(name);
    if (it == mShown.end()) {
        return;
    }
    // Copied before erase, which invalidates it.
    const Shown shown = it->second;
    mShown.erase(it);
    if (mTrace == nullptr) {
        return;
    }
    const SimHeldMoves& moves = shown.moves;
    std::fprintf(mTrace,
                 "held    %7.2f s %s for %.2f s, moved: plan %.2f s, patience %.2f, work left "
                 "%.2f s\n",
                 gameTime, name.c_str(), gameTime - shown.time, moves.ran.planTime,
                 moves.ran.patience, moves.ran.workLeft);
    // The second line appears only when the boss acted during the hold, which also means firstAct
    // is set.
    if (moves.workersActedOn > 0 || moves.guestsActedOn > 0) {
        std::fprintf(mTrace,
                     "held    %7.2f s %s: the boss acted on %d worker(s), %d guest(s) meanwhile, "
                     "first at %.2f s\n",
                     gameTime, name.c_str(), moves.workersActedOn, moves.guestsActedOn,
                     moves.firstAct);
    }
}

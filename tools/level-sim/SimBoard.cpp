#include "tools/level-sim/SimBoard.h"

#include "game/world/Boss.h"
#include "game/world/ClientParams.h"
#include "game/world/MoveItem.h"
#include "game/world/PeriodItemParams.h"
#include "game/world/PersParams.h"
#include "game/world/RulesHooks.h"
#include "game/world/WorkerParams.h"

void SimBoard::LoadLevelParams(XmlNode, XmlNode level) {
    const XmlNode params = level.child("params");
    mGoal = params.attribute("normal").as_int();
    mExpertGoal = params.attribute("expert").as_int();
    mArrivals.clear();
    mGameTime = 0.0;
    mFinished = false;
    mLoadFailed = false;
}

void SimBoard::OnLevelUnloaded() {
    mArrivals.clear();
}

void SimBoard::LoadConfig(XmlNode cfgRoot) {
    LoadMoveParams(cfgRoot);
    LoadWorkerParams(cfgRoot);
    LoadClientParams(cfgRoot);
    LoadPeriodItemParams(cfgRoot);
    LoadPersParams(cfgRoot);
}

void SimBoard::FreeConfig() {
    FreeMoveParams();
    ClearWorkerParams();
    ClearClientParams();
    ClearPeriodItemParams();
    ClearPersParams();
}

void SimBoard::OnItemClicked(KCPickItem* item) {
    // The boss walks to every click; nothing is held back as a tutorial would.
    if (gBoss != nullptr) {
        gBoss->AddTarget(item);
        Rules().OnTutorialEvent(kTutorialTargetTaken);
    }
}

bool SimBoard::SpawnClient(const std::shared_ptr<KCClientEvent>& event) {
    // No guests exist yet: every arrival is accepted as it comes due.
    mArrivals.push_back({mGameTime, event});
    return true;
}

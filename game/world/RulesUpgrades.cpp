// The upgrade half of the rules board: the lists of the configuration, the owned bytes, the
// offers, and the per-level overrides of the parameter records.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/core/EngineUtil.h"
#include "game/screens/ProfileStore.h"
#include "game/world/ClientParams.h"
#include "game/world/Hud.h"
#include "game/world/Item.h"
#include "game/world/MoveItem.h"
#include "game/world/PersParams.h"
#include "game/world/RulesBoard.h"
#include "game/world/Worker.h"
#include "game/world/WorkerParams.h"
#include "game/world/WorldXml.h"

// A career day owns upgrades through the profile's bytes, a survival run through its own.
static_assert(std::is_same_v<UpgradeFlagTable, decltype(KCPlayerProfile::upgrades)>);

namespace {

// The shop shows at most this many offers: GetUpgradeOffer stops collecting once it holds six.
constexpr std::size_t kMaxOffers = 6;

// Every upgrade object except the bonus and the boss names a worker, so only those are looked up
// among the worker parameter records.
bool IsWorkerObject(const std::string& object) {
    return object != "bonus" && object != "boss";
}

}  // namespace

void KCBoard_Game3::LoadUpgrades(XmlNode cfgRoot) {
    ReadUpgradeLists(cfgRoot, mFunctionalUpgrades, mVisualUpgrades);
}

// A level without a params element gets goals of 0 and a warning; otherwise normal and expert are
// read into the money and expert goals.
void KCBoard_Game3::LoadGoals(XmlNode level) {
    const XmlNode params = level.child("params");
    if (!params) {
        LogWrite("WARNING: Level %d has no 'params' element", GetLevel());
        mLevelParams.moneyGoal = 0;
        mLevelParams.expertGoal = 0;
        return;
    }
    XmlGetAttrInt(params, L"normal", mLevelParams.moneyGoal);
    XmlGetAttrInt(params, L"expert", mLevelParams.expertGoal);
}

// A missing param element only logs a warning: both skin names are still read from the node for
// later re-skinning.
void KCBoard_Game3::LoadSkins(XmlNode sceneRoot) {
    const XmlNode param = sceneRoot.child("param");
    if (!param) {
        LogWrite("WARNING: The scene of level %d has no 'param' element", GetLevel());
    }
    mLevelParams.upgradeSkin = XmlGetAttrText(param, L"upgrade_skin");
    mLevelParams.defaultSkin = XmlGetAttrText(param, L"default_skin");
}

// Called per level: survival rebuilds its stage list, a career day takes its one offer kind, and
// both then rebind the upgrades to the table IsSurvival now selects.
void KCBoard_Game3::LoadStages(XmlNode level) {
    if (IsSurvival()) {
        // Each run reads its own stages: entries of an earlier run would stand in front.
        mStageUpgrades.clear();
        mStageCursor = 0;
        // A stage element whose upgrade attribute parses to no kind is dropped, so only stages
        // that earn something enter the list.
        for (XmlNode stage : level.child("stages").children("stage")) {
            KCStageUpgrade entry;
            XmlGetAttrInt(stage, L"num", entry.stage);
            entry.kind = ParseUpgradeKind(XmlGetAttrText(stage, L"upgrade"));
            if (entry.kind != kUpgradeNone) {
                mStageUpgrades.push_back(entry);
            }
        }
    } else {
        // In a career day GetUpgradeOffer offers this kind directly; in survival it takes the kind
        // from the pending queue instead.
        mOfferKind = ParseUpgradeKind(XmlGetAttrText(level, L"upgrade"));
    }
    ReapplyUpgrades();
}

// The static_assert above makes both tables index alike; in survival this accessor never reaches
// the profile's bytes.
UpgradeFlagTable& KCBoard_Game3::GetUpgradeFlags() {
    return IsSurvival() ? mSurvivalUpgradeFlags : gProfileStore.GetProfile().upgrades;
}

const UpgradeFlagTable& KCBoard_Game3::GetUpgradeFlags() const {
    return IsSurvival() ? mSurvivalUpgradeFlags : gProfileStore.GetProfile().upgrades;
}

WorkerParams* KCBoard_Game3::FindUpgradeWorker(const std::string& object) {
    return IsWorkerObject(object) ? FindWorkerParams(object) : nullptr;
}

KCItem* KCBoard_Game3::FindWorkerItem(const std::string& type) {
    // The worker bound to the type's record when the level's states were loaded; else the
    // scene's "worker..." item that wears the type as its skin.
    if (const WorkerParams* record = FindWorkerParams(type); record && record->worker) {
        return record->worker;
    }
    for (const auto& [name, item] : gItemMap) {
        if (item->NameStartsWith("worker") && item->GetSkin() == type) {
            return item;
        }
    }
    return nullptr;
}

// Functional upgrades of a worker object find their byte by the worker record's id; all others use
// position 0. The answer is ownership in the table now in use.
bool KCBoard_Game3::BindUpgradeFlag(KCUpgradeInfo& upgrade) {
    int position = 0;
    if (upgrade.kind == kUpgradeFunctional) {
        // Cleared each time, so a target from an earlier level never carries into a level without
        // that worker.
        upgrade.target = nullptr;
        if (WorkerParams* record = FindUpgradeWorker(upgrade.object)) {
            position = record->id;
            upgrade.target = FindWorkerItem(upgrade.object);
        }
    }
    const std::optional<int> flag = UpgradeFlagIndex(upgrade, position);
    // The missing byte is logged once per upgrade, and only while it has never had one.
    if (!flag && !upgrade.flag && !upgrade.noFlagLogged) {
        LogWrite("Upgrade '%s' of '%s' has no owned byte", upgrade.name.c_str(),
                 upgrade.object.c_str());
        upgrade.noFlagLogged = true;
    }
    // A byte found earlier is kept when this level yields none, so ownership still reads that
    // earlier byte.
    if (flag) {
        upgrade.flag = flag;
    }
    return IsUpgradeOwned(upgrade);
}

// An upgrade without a byte is never owned; otherwise any nonzero byte in the current table
// counts.
bool KCBoard_Game3::IsUpgradeOwned(const KCUpgradeInfo& upgrade) const {
    return upgrade.flag && GetUpgradeFlags()[*upgrade.flag] != 0;
}

// Both bounds are inclusive: with minLevel 2 and maxLevel 3, cafes 2 and 3 qualify and cafe 1 does
// not.
bool KCBoard_Game3::IsInCafeRange(const KCUpgradeInfo& upgrade) const {
    const int cafe = GetCafe();
    return upgrade.minLevel <= cafe && cafe <= upgrade.maxLevel;
}

// Functional upgrades are only rebound. Owned visual upgrades of this cafe put the upgrade skin on
// each named item found; missing items are skipped without a log, and items of unowned upgrades
// keep the skin they have.
void KCBoard_Game3::ReapplyUpgrades() {
    for (KCUpgradeInfo& upgrade : mFunctionalUpgrades) {
        BindUpgradeFlag(upgrade);
    }
    for (KCUpgradeInfo& upgrade : mVisualUpgrades) {
        if (!BindUpgradeFlag(upgrade) || !IsInCafeRange(upgrade)) {
            continue;
        }
        for (const std::string& name : upgrade.itemNames) {
            if (KCItem* item = FindItem(name)) {
                item->ApplyUpgradeSkin(mLevelParams.upgradeSkin);
            }
        }
    }
}

// Each named item switches to the upgrade or default skin and fires on_upgrade or on_downgrade; a
// missing item is logged and skipped while the others still change.
void KCBoard_Game3::ApplyVisualUpgrade(const KCUpgradeInfo& upgrade, bool on) {
    for (const std::string& name : upgrade.itemNames) {
        KCItem* item = FindItem(name);
        if (item == nullptr) {
            LogWrite("ERROR: Cannot find upgrade item '%s'", name.c_str());
            continue;
        }
        // The player sees the change behind the shop: only what the new look changes plays in,
        // over the item as it was.
        item->KeepLooksForChange();
        item->ApplyUpgradeSkin(on ? mLevelParams.upgradeSkin : mLevelParams.defaultSkin);
        item->TriggerEffect(on ? "on_upgrade" : "on_downgrade");
    }
}

// Writes 1 or 0 into the current table, then follows with the looks; a functional upgrade with no
// bound worker (absent from the level) changes only its byte.
void KCBoard_Game3::SetUpgrade(KCUpgradeInfo& upgrade, bool on) {
    // Without a byte there is nothing to own; the looks still follow the choice.
    if (upgrade.flag) {
        GetUpgradeFlags()[*upgrade.flag] = on ? 1 : 0;
    }
    if (upgrade.kind == kUpgradeVisual) {
        ApplyVisualUpgrade(upgrade, on);
    } else if (upgrade.kind == kUpgradeFunctional && upgrade.target != nullptr) {
        upgrade.target->ApplyUpgradeSkin("");
    }
}

// Every item of an in-range visual upgrade is stepped, owned or not, so an effect started by
// giving an upgrade back also plays to its end.
void KCBoard_Game3::UpdateUpgradeEffects(float step) {
    // An item named by two upgrades of the cafe plays on once.
    std::vector<KCItem*> items;
    for (const KCUpgradeInfo& upgrade : mVisualUpgrades) {
        if (!IsInCafeRange(upgrade)) {
            continue;
        }
        for (const std::string& name : upgrade.itemNames) {
            KCItem* item = FindItem(name);
            if (item != nullptr && std::find(items.begin(), items.end(), item) == items.end()) {
                items.push_back(item);
            }
        }
    }
    for (KCItem* item : items) {
        item->UpdateEffect(step);
    }
}

// The functional list is searched before the visual one and the first upgrade with that object and
// name decides; no match means not owned.
bool KCBoard_Game3::HasUpgrade(const std::string& object, const std::string& name) const {
    for (const auto* list : {&mFunctionalUpgrades, &mVisualUpgrades}) {
        for (const KCUpgradeInfo& upgrade : *list) {
            if (upgrade.object == object && upgrade.name == name) {
                return IsUpgradeOwned(upgrade);
            }
        }
    }
    return false;
}

// In survival each call takes the next pending kind and hides the shop button once the queue
// empties. Example: pending functional then visual: the first call offers functional and keeps the
// button, the second offers visual and hides it.
int KCBoard_Game3::GetUpgradeOffer(std::vector<KCUpgradeInfo*>& offers) {
    if (IsSurvival()) {
        if (mPendingUpgradeKinds.empty()) {
            mOfferKind = kUpgradeNone;
        } else {
            mOfferKind = mPendingUpgradeKinds.front();
            mPendingUpgradeKinds.pop_front();
        }
        if (mPendingUpgradeKinds.empty()) {
            mHud->ShowUpgradeButton(false);
        }
    }
    offers.clear();
    // Any kind other than functional or visual has no list: offers stay empty and 0 is answered.
    std::vector<KCUpgradeInfo>* list = mOfferKind == kUpgradeFunctional ? &mFunctionalUpgrades
                                       : mOfferKind == kUpgradeVisual   ? &mVisualUpgrades
                                                                        : nullptr;
    if (list == nullptr) {
        return 0;
    }
    // Upgrades are taken in list order, skipping owned ones and those outside the cafe range,
    // until six are held.
    for (KCUpgradeInfo& upgrade : *list) {
        if (offers.size() >= kMaxOffers) {
            break;
        }
        if (IsUpgradeOwned(upgrade) || !IsInCafeRange(upgrade)) {
            continue;
        }
        // A worker's functional upgrade is offered only while its item is in the level and
        // visible; bonus, boss and unknown objects have no record and pass.
        if (upgrade.kind == kUpgradeFunctional) {
            const WorkerParams* record = FindUpgradeWorker(upgrade.object);
            if (record != nullptr) {
                const KCItem* worker = FindWorkerItem(upgrade.object);
                if (worker == nullptr || !worker->IsVisible()) {
                    continue;
                }
            }
        }
        offers.push_back(&upgrade);
    }
    return static_cast<int>(offers.size());
}

namespace {

// A worker's tidiness is a gauge from 0 to 100: a start value outside it is brought into it, and
// one that is no number counts as absent (a full gauge).
float ReadStartTidiness(XmlNode node) {
    float value = 100.0f;
    XmlGetAttrFloat(node, L"worker_start_stamina", value);
    return std::isnan(value) ? 100.0f : std::clamp(value, 0.0f, 100.0f);
}

// Answers the record's name when it was overridden, empty otherwise.
std::string OverrideWorker(XmlNode node) {
    std::string name = XmlGetAttrText(node, L"name");
    // An unknown record name overrides nothing and answers empty, so LoadOverrides records no
    // name.
    WorkerParams* record = FindWorkerParams(name);
    if (record == nullptr) {
        return {};
    }
    // A second override of the same record must not save the values of the first.
    if (!record->overridden) {
        record->overridden = true;
        record->savedWorkTime = record->work_time;
        record->savedTidinessUp = record->tidiness_up;
        record->savedTidinessDown = record->tidiness_down;
    }
    // The level's attributes are read over the record's current values; the start tidiness is set
    // afresh on each override.
    XmlGetAttrFloat(node, L"work_time", record->work_time);
    XmlGetAttrFloat(node, L"tidiness_up", record->tidiness_up);
    XmlGetAttrFloat(node, L"tidiness_down", record->tidiness_down);
    record->startTidiness = ReadStartTidiness(node);
    return name;
}

std::string OverrideClient(XmlNode node) {
    std::string name = XmlGetAttrText(node, L"name");
    ClientParams* record = FindClientParams(name);
    if (record == nullptr) {
        return {};
    }
    if (!record->overridden) {
        record->overridden = true;
        record->savedPatienceSpeed = record->client_patience_speed;
        record->savedMoneyG = record->client_money01_g;
        record->savedMoneyY = record->client_money01_y;
        record->savedMoneyR = record->client_money01_r;
        record->savedLossesMoney = record->client_losses_money;
    }
    XmlGetAttrFloat(node, L"client_patience_speed", record->client_patience_speed);
    XmlGetAttrInt(node, L"client_money01_g", record->client_money01_g);
    XmlGetAttrInt(node, L"client_money01_y", record->client_money01_y);
    XmlGetAttrInt(node, L"client_money01_r", record->client_money01_r);
    XmlGetAttrInt(node, L"client_losses_money", record->client_losses_money);
    record->client_losses_money = ClampLossesMoney(record->client_losses_money);
    // Reset to a full 100 before reading, so a level without the attribute does not inherit an
    // earlier override's start patience.
    record->startPatience = 100.0f;
    XmlGetAttrFloat(node, L"client_start_stamina", record->startPatience);
    return name;
}

// Acts only when override_boss_speed is present and both boss records exist; the saved speed lives
// on the person record though the speed belongs to the move record.
void OverrideBossSpeed(XmlNode level) {
    float speed = 0.0f;
    if (!XmlGetAttrFloat(level, L"override_boss_speed", speed)) {
        return;
    }
    PersParams* boss = FindPersParams("boss");
    KCMoveParams* move = FindMoveParams("boss");
    if (boss == nullptr || move == nullptr) {
        LogWrite("ERROR: override_boss_speed without the 'boss' records; ignored");
        return;
    }
    if (!boss->overridden) {
        boss->overridden = true;
        boss->savedSpeed = move->moveSpeed;
    }
    move->moveSpeed = speed;
}

}  // namespace

// Each overridden name is appended, so a record overridden twice is listed twice; RestoreOverrides
// skips the second through the cleared flag.
void KCBoard_Game3::LoadOverrides(XmlNode level) {
    for (XmlNode node : level.child("override_workers").children("worker")) {
        if (std::string name = OverrideWorker(node); !name.empty()) {
            mOverriddenWorkers.push_back(std::move(name));
        }
    }
    for (XmlNode node : level.child("override_clients").children("client")) {
        if (std::string name = OverrideClient(node); !name.empty()) {
            mOverriddenClients.push_back(std::move(name));
        }
    }
    OverrideBossSpeed(level);
}

// Puts back the saved values, clears each overridden flag and empties both name lists.
void KCBoard_Game3::RestoreOverrides() {
    for (const std::string& name : mOverriddenWorkers) {
        WorkerParams* record = FindWorkerParams(name);
        if (record == nullptr || !record->overridden) {
            continue;
        }
        record->work_time = record->savedWorkTime;
        record->tidiness_up = record->savedTidinessUp;
        record->tidiness_down = record->savedTidinessDown;
        record->overridden = false;
    }
    mOverriddenWorkers.clear();
    for (const std::string& name : mOverriddenClients) {
        ClientParams* record = FindClientParams(name);
        if (record == nullptr || !record->overridden) {
            continue;
        }
        record->client_patience_speed = record->savedPatienceSpeed;
        record->client_money01_g = record->savedMoneyG;
        record->client_money01_y = record->savedMoneyY;
        record->client_money01_r = record->savedMoneyR;
        record->client_losses_money = record->savedLossesMoney;
        record->overridden = false;
    }
    mOverriddenClients.clear();
    PersParams* boss = FindPersParams("boss");
    if (boss == nullptr || !boss->overridden) {
        return;
    }
    // Without the move record the speed stays as it is, but the flag is still cleared so the next
    // override saves afresh.
    if (KCMoveParams* move = FindMoveParams("boss")) {
        move->moveSpeed = boss->savedSpeed;
    }
    boss->overridden = false;
}

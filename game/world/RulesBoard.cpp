/*
 * Runs the cafe game's rules on the board: level setup, goals, the end of a day, the recording of
 * its result, survival lives and stage upgrades, and the routing of clicks and guests through the
 * tutorial. The constructor registers the board and its bonus chain and tutorial host in globals
 * that the destructor clears only when they still point here. A day runs through LoadConfig,
 * LoadLevelParams and StartLevel, then CheckGoals and IsLevelOver during play, then OnLevelOver
 * and OnLevelFinished or RecordPendingResult. mResultRecorded makes the result count once per
 * level, and StartLevel resets it with the other per-level flags.
 */
#include "game/world/RulesBoard.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "engine/audio/Music.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineUtil.h"
#include "engine/core/LocTable.h"
#include "engine/core/TextVars.h"
#include "engine/fx/AnimController.h"
#include "engine/ui/UiServices.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/Briefing.h"
#include "game/screens/ComixDialog.h"
#include "game/screens/ComixGameHost.h"
#include "game/screens/ConfirmBoxes.h"
#include "game/screens/Debriefing.h"
#include "game/screens/EscapeMenu.h"
#include "game/screens/GameScreenHost.h"
#include "game/screens/ProfileStore.h"
#include "game/world/AchTasks.h"
#include "game/world/ActiveClients.h"
#include "game/world/ClientParams.h"
#include "game/world/ClientStart.h"
#include "game/world/Hud.h"
#include "game/world/MiniGame.h"
#include "game/world/MoveItem.h"
#include "game/world/PeriodItemParams.h"
#include "game/world/PersParams.h"
#include "game/world/RulesScreens.h"
#include "game/world/Tutorial.h"
#include "game/world/UpgradeShop.h"
#include "game/world/WorkerParams.h"
#include "game/world/WorldXml.h"
#include "platform/MainThread.h"

// Set by the constructor and cleared by the destructor only while it still points at that board.
KCBoard_Game3* gRulesBoard = nullptr;
KCRulesScreens* gRulesScreens = nullptr;

namespace {

// The engine's table first, then the UI services' one; either can be null, so callers check.
KCTextVars* TextVars() {
    if (KCTextVars* vars = GetTextVars()) {
        return vars;
    }
    return gUiServices != nullptr ? gUiServices->mTextVars : nullptr;
}

KCLocTable* LocTable() {
    if (KCLocTable* table = GetLocTable()) {
        return table;
    }
    return gUiServices != nullptr ? gUiServices->mLocTable : nullptr;
}

Zest::WidgetManager* WidgetManager() {
    return gUiServices != nullptr ? gUiServices->mWidgetManager : nullptr;
}

// Does nothing when no text variables exist.
void SetIntVar(const char* name, int value) {
    if (KCTextVars* vars = TextVars()) {
        vars->SetInt(name, value);
    }
}

// Sets the variable to the localised text of the id, and only when both tables exist.
void SetLocalisedVar(const char* name, const char* id) {
    KCTextVars* vars = TextVars();
    KCLocTable* table = LocTable();
    if (vars != nullptr && table != nullptr) {
        vars->Set(name, table->GetText(id));
    }
}

bool IsShown(const KCCandyWidget* widget) {
    return widget != nullptr && widget->mVisible;
}

// Hiding a hidden dialog would still run its hide hook, which resumes the board once too often.
void HideIfShown(KCCandyWidget* widget) {
    if (IsShown(widget)) {
        widget->Hide();
    }
}

std::wstring ProfileName() {
    return gProfileStore.GetProfile().name;
}

}  // namespace

// The tutorial host is built after CreateDialogs because it takes mHud and mMiniGame, which exist
// only from then on.
KCBoard_Game3::KCBoard_Game3(XmlNode uiRoot) {
    gRulesBoard = this;
    InstallChainRulesHooks(&mBonusChain, this);
    InstallChainHost(this);
    CreateDialogs(uiRoot);
    mTutorialHost = KCTutorialBoardHost(mHud, mMiniGame);
    gTutorial.SetHost(&mTutorialHost);
    InstallTutorial();
}

// Each global is reset only when it still holds this board's object, so a registration made by a
// newer board is kept.
KCBoard_Game3::~KCBoard_Game3() {
    if (&gTutorial.Host() == &mTutorialHost) {
        gTutorial.SetHost(nullptr);
    }
    if (KCBonusChain::GetBonusChain() == &mBonusChain) {
        InstallChainRulesHooks(nullptr, nullptr);
    }
    if (&ChainHost() == this) {
        InstallChainHost(nullptr);
    }
    if (gRulesBoard == this) {
        gRulesBoard = nullptr;
    }
}

void KCBoard_Game3::CreateDialogs(XmlNode uiRoot) {
    // The strip's host refers back to this board.
    mComix = new KCComixDialog(this, std::make_unique<KCComixGameHost>(*this));
    mComix->LoadByName(uiRoot, "comix_ui");
    mHud = new KBoard_Hud(this, uiRoot);
    mPauseMenu = new KCBoard_EscapeMenu(nullptr);
    mPauseMenu->SetHost(&GameScreenHost());
    mPauseMenu->LoadByName(uiRoot, KCBoard_EscapeMenu::kNodeName);
    mUpgradeShop = new KCBoard_Upgrade(uiRoot);
    mMiniGame = new KCMiniGame(this, uiRoot);
    mBriefing = new KCBoard_Briefing(nullptr);
    mBriefing->SetHost(&GameScreenHost());
    mBriefing->LoadByName(uiRoot, KCBoard_Briefing::kNodeName);
    mDebriefing = new KCBoard_Debriefing(nullptr, false);
    mFailDebriefing = new KCBoard_Debriefing(nullptr, true);
    // The two debriefings differ only in the constructor flag; each loads the node its own
    // GetNodeName gives.
    for (KCBoard_Debriefing* debriefing : {mDebriefing, mFailDebriefing}) {
        debriefing->SetHost(&GameScreenHost());
        debriefing->LoadByName(uiRoot, debriefing->GetNodeName());
    }

    AddChild("hud", mHud);
    mHud->AddChild("minigame", mMiniGame);
    // Called after the mini game is added to the HUD.
    mHud->RaiseTutorialWidgets();
    // The pause menu is not a child of the board; it goes to the widget manager, or stays with the
    // board when there is none.
    HandPauseMenuToManager();
    AddChild("upgrade", mUpgradeShop);
    AddChild("briefingdlg", mBriefing);
    AddChild("debriefing_dialog", mDebriefing);
    AddChild("debriefing_dialog_fail", mFailDebriefing);
    AddChild("comix", mComix);
}

void KCBoard_Game3::HandPauseMenuToManager() {
    Zest::WidgetManager* manager = WidgetManager();
    if (manager == nullptr) {
        // Without a manager the board owns the menu through mOwnedPauseMenu.
        mOwnedPauseMenu.reset(mPauseMenu);
        return;
    }
    // The board is built on the resource-loading thread while the main thread walks the
    // manager's widgets: the main thread adds the menu itself.
    KCDialog* menu = mPauseMenu;
    // Both pointers are captured by value because the call runs later, on the main thread.
    Plat::RunOnMainThread([manager, menu] { manager->AddWidget(menu); });
}

void KCBoard_Game3::LoadConfig(XmlNode cfgRoot) {
    LoadMoveParams(cfgRoot);
    LoadWorkerParams(cfgRoot);
    LoadClientParams(cfgRoot);
    LoadPeriodItemParams(cfgRoot);
    LoadPersParams(cfgRoot);
    LoadLevelConstants(cfgRoot);
    mBonusChain.Load(cfgRoot);
    LoadUpgrades(cfgRoot);
    // Loading a config also clears the VIP failure and abandonment flags.
    mVipFailed = false;
    mLevelAbandoned = false;
}

void KCBoard_Game3::FreeConfig() {
    FreeMoveParams();
    ClearWorkerParams();
    ClearClientParams();
    ClearPeriodItemParams();
    ClearPersParams();
}

namespace {

// The career's level numbers by range: the cafe, and the day as the level minus an offset.
// A range without a known cafe or day logs its warning and answers the fallback.
struct CafeRange {
    int first;
    int last;
    int cafe;
    bool cafeKnown;
    int dayOffset;
    bool dayKnown;
};
constexpr int kLevelMax = std::numeric_limits<int>::max();
// Level 20 falls in 16-35, giving cafe 2 and day 20 - 15 = 5. Level 150 gives cafe 1, but its day
// is unknown, so GetDay logs and answers 1. Level 70 logs for both and answers cafe 3 and day 1.
constexpr CafeRange kCafeRanges[] = {
    {1, 15, 1, true, 0, true},           {16, 35, 2, true, 15, true},
    {36, 59, 3, true, 35, true},         {60, 99, 3, false, 0, false},
    {100, 199, 1, true, 0, false},       {200, 299, 2, true, 0, false},
    {300, kLevelMax, 3, true, 0, false},
};
// Below 1 no range holds: the first cafe and day.
constexpr CafeRange kNoCafeRange = {0, 0, 1, false, 0, false};

// The ranges do not overlap, so the first match is the only one.
const CafeRange& FindCafeRange(int level) {
    for (const CafeRange& range : kCafeRanges) {
        if (level >= range.first && level <= range.last) {
            return range;
        }
    }
    return kNoCafeRange;
}

}  // namespace

int KCBoard_Game3::GetCafe() const {
    // In survival the level number is the cafe itself.
    if (IsSurvival()) {
        return GetLevel();
    }
    const CafeRange& range = FindCafeRange(GetLevel());
    if (!range.cafeKnown) {
        LogWrite("WARNING: Cafe Detection FAILED for level %d", GetLevel());
    }
    return range.cafe;
}

int KCBoard_Game3::GetDay() const {
    if (IsSurvival()) {
        return GetSurvivalStage();
    }
    const CafeRange& range = FindCafeRange(GetLevel());
    if (!range.dayKnown) {
        LogWrite("WARNING: Day Detection FAILED for level %d", GetLevel());
        return 1;
    }
    return GetLevel() - range.dayOffset;
}

void KCBoard_Game3::LoseLife() {
    if (!IsSurvival()) {
        return;
    }
    // Lives may fall to -1, which IsLevelOver treats as the end; the HUD is not updated for a
    // negative count.
    --mLives;
    if (mLives >= 0) {
        mHud->ShowLives(mLives);
    }
}

void KCBoard_Game3::PlayCafeMusic() {
    mHud->Show();
    mBriefing->Show();
    if (KCMusic* music = GetMusic()) {
        // The track name is "level" followed by the cafe, such as "level2".
        music->Change("level" + std::to_string(GetCafe()));
    }
}

void KCBoard_Game3::PlayComix(const std::string& name) {
    mComix->Load(name, KCComixPurpose::Closing);
    mComix->Show();
}

bool KCBoard_Game3::IsSceneHidden() {
    return IsShown(mComix);
}

void KCBoard_Game3::LoadLevelParams(XmlNode sceneRoot, XmlNode level) {
    if (IsSurvival()) {
        // Survival clears its upgrade flags before the level's data is read.
        mSurvivalUpgradeFlags.fill(0);
    }
    LoadSkins(sceneRoot);
    LoadGoals(level);
    LoadStages(level);
    LoadOverrides(level);
    if (!IsSurvival()) {
        gAchTasks.LoadAchParams(level);
    }
    mMiniGame->LoadParams(level);
    PreloadClientTextures(level);
}

void KCBoard_Game3::OnLevelLoadFailed() {
    if (gRulesScreens != nullptr) {
        gRulesScreens->LevelLoadFailed(IsSurvival());
    }
}

void KCBoard_Game3::OnLevelUnloaded() {
    // Releases the shared client images kept by PreloadClientTextures.
    mClientImageRefs.clear();
    // The bonus item is forgotten here too once it exists.
    gBoss = nullptr;
    RestoreOverrides();
    ForgetWorkers();
}

namespace {

constexpr const char* kStandPrefixes[] = {"client_stand_down", "client_stand_up"};
constexpr const char* kStandStates[] = {"direct_green", "direct_yellow", "discontent", "go_happy",
                                        "go_unhappy",   "idle_green",    "idle_yellow"};
constexpr const char* kSitPrefixes[] = {"client_sitting_up", "client_sitting_down"};
constexpr const char* kSitStates[] = {
    "direct_green", "direct_yellow", "discontent",    "go_happy",       "go_unhappy",
    "idle_green",   "idle_yellow",   "idle_thinking", "eating_process", "scandal"};
constexpr const wchar_t* kPersonAttributes[] = {L"person1", L"person2", L"person3", L"person4"};

}  // namespace

// Body names join prefix, person, "tl" and state; head names come from headFormat with frames 1
// and 2 written as two digits. That is prefixCount * stateCount + 2 * stateCount references: 28
// for a standing guest and 40 for each seated one. snprintf cuts names longer than 511 characters.
void KCBoard_Game3::PreloadPerson(const char* const* prefixes, std::size_t prefixCount,
                                  const char* const* states, std::size_t stateCount,
                                  const char* headFormat, const std::string& person) {
    KCAnimImageHost* images = KCAnimImageHost::Get();
    char name[512];
    for (std::size_t p = 0; p < prefixCount; ++p) {
        for (std::size_t s = 0; s < stateCount; ++s) {
            std::snprintf(name, sizeof(name), "tex\\%s%stl%s", prefixes[p], person.c_str(),
                          states[s]);
            mClientImageRefs.push_back(images->GetSharedImage(name, ""));
        }
    }
    for (int n = 1; n <= 2; ++n) {
        for (std::size_t s = 0; s < stateCount; ++s) {
            std::snprintf(name, sizeof(name), headFormat, person.c_str(), states[s], n);
            mClientImageRefs.push_back(images->GetSharedImage(name, ""));
        }
    }
}

void KCBoard_Game3::PreloadClientTextures(XmlNode level) {
    if (IsSurvival()) {
        return;
    }
    // Only "client" and "family" time points load images: a client uses person1 alone, a family
    // each of person1 to person4 that is present.
    for (XmlNode point : level.child("events_queue").children("time_point")) {
        const std::string type = XmlGetAttrText(point, L"type");
        if (type == "client") {
            if (!XmlGetAttrNode(point, L"person1")) {
                continue;
            }
            PreloadPerson(kStandPrefixes, std::size(kStandPrefixes), kStandStates,
                          std::size(kStandStates), "tex\\client_stand_head%stl%s%02d",
                          XmlGetAttrText(point, L"person1"));
        } else if (type == "family") {
            for (const wchar_t* attribute : kPersonAttributes) {
                if (!XmlGetAttrNode(point, attribute)) {
                    continue;
                }
                PreloadPerson(kSitPrefixes, std::size(kSitPrefixes), kSitStates,
                              std::size(kSitStates), "tex\\client_sitting_head%stl%s%02d",
                              XmlGetAttrText(point, attribute));
            }
        }
    }
}

// Resets every per-level flag, sets the goal text variables for the mode, shows the board, then
// either starts the music and briefing now or leaves them to the opening strip.
void KCBoard_Game3::StartLevel() {
    gAchTasks.Reset();
    mGoalShown = false;
    mExpertShown = false;
    mVipFailed = false;
    mLevelAbandoned = false;
    mLevelOver = false;
    mResultRecorded = false;
    mBonusChain.Reset();
    mHud->SetMode(IsSurvival());
    mMiniGame->Reset();
    if (IsSurvival()) {
        SetIntVar("normal", GetStageTarget());
        mPendingUpgradeKinds.clear();
        mStageCursor = 0;
        mSurvivalUpgradeFlags.fill(0);
        mLives = kSurvivalLives;
        mHud->ShowLives(mLives);
        // Survival has no tutorial, so an open skip-tutorial dialog is closed.
        HideIfShown(mHud->FindChild("skip_tutorial_dlg"));
    } else {
        SetIntVar("normal", mLevelParams.moneyGoal);
        SetIntVar("expert", mLevelParams.expertGoal);
        gTutorial.Start(GetLevel());
    }
    SetIntVar("cafe", GetCafe());
    SetIntVar("day", GetDay());
    Show();
    if (GetOnStartComix().empty()) {
        PlayCafeMusic();
        return;
    }
    // The display and the briefing follow when the strip closes.
    mComix->Load(GetOnStartComix(), KCComixPurpose::Opening);
    mComix->Show();
}

void KCBoard_Game3::CheckGoals() {
    if (IsSurvival()) {
        return;
    }
    const int money = GetMoney();
    // The expert goal is tested only on a later call once the goal is shown: money passing both
    // goals in one step shows the goal now and the expert goal on the next call.
    if (!mGoalShown) {
        if (money >= mLevelParams.moneyGoal) {
            mHud->ShowGoalReached();
            mGoalShown = true;
        }
        return;
    }
    if (!mExpertShown && money >= mLevelParams.expertGoal) {
        mHud->ShowExpertReached();
        mExpertShown = true;
    }
}

void KCBoard_Game3::OnSurvivalStage() {
    mHud->ShowGoalReached();
    SetIntVar("day", GetDay());
    // Only the upgrade at the cursor is compared, and the cursor moves only when its stage
    // matches, so at most one upgrade is queued per stage.
    if (mStageCursor < mStageUpgrades.size() &&
        mStageUpgrades[mStageCursor].stage == GetSurvivalStage()) {
        mPendingUpgradeKinds.push_back(mStageUpgrades[mStageCursor].kind);
        mHud->ShowUpgradeButton(true);
        ++mStageCursor;
    }
}

bool KCBoard_Game3::IsLevelOver() {
    if (IsSurvival()) {
        return mLives < 0;
    }
    // In a career day a VIP failure ends it at once; otherwise the base board's end condition must
    // hold with no guest still active.
    return mVipFailed || (ActiveClients().Empty() && KCBoard_Game::IsLevelOver());
}

void KCBoard_Game3::OnLevelOver() {
    mLevelOver = true;
    // Survival gets its own splash; otherwise a VIP failure comes before missing the money goal,
    // and anything else is a success.
    const char* splash = "success_splash";
    if (IsSurvival()) {
        splash = "surv_end_splash";
    } else if (mVipFailed) {
        splash = "fail_splash";
        SetLocalisedVar("fail_cause", "mn00_debrief_fail_vip");
    } else if (GetMoney() < mLevelParams.moneyGoal) {
        splash = "fail_splash";
        SetLocalisedVar("fail_cause", "mn00_debrief_fail_goal");
    }
    mHud->ShowSplash(splash);
}

void KCBoard_Game3::OnLevelStopped() {
    HideIfShown(mHud);
    mHud->Reset();
    gTutorial.Clear();
    mPendingUpgradeKinds.clear();
}

bool KCBoard_Game3::OffersUpgradeNow() const {
    return !IsSurvival() && mOfferKind != kUpgradeNone &&
           GetLevel() == gProfileStore.GetProfile().highestLevel;
}

// Only a won day opens the shop: a lost one keeps its highest level, and could otherwise be
// replayed to collect upgrades. Once recorded, a won day is no longer the newest.
bool KCBoard_Game3::OpensUpgradeShop() const {
    // Both won results need at least the money goal; a VIP failure counts as a loss whatever the
    // money.
    const int result = GetDayResult();
    return OffersUpgradeNow() && (result == kDayExpert || result == kDayGoal);
}

void KCBoard_Game3::OnLevelFinished() {
    mLevelOver = true;
    if (OpensUpgradeShop()) {
        // The notice is shown in both cases.
        ShowMessage("upgrade");
        // The run ended with the notice up: the day is recorded with the shop's first offer, and
        // no shop opens to give another.
        if (mResultRecorded) {
            return;
        }
        mUpgradeShop->Show();
        return;
    }
    ReportDayResult();
}

int KCBoard_Game3::GetDayResult() const {
    // The order matters: a VIP failure comes first, and the expert goal is tested before the
    // normal one, since money at the expert goal also meets the normal goal.
    if (mVipFailed) {
        return kDayVipFailed;
    }
    if (GetMoney() >= mLevelParams.expertGoal) {
        return kDayExpert;
    }
    if (GetMoney() >= mLevelParams.moneyGoal) {
        return kDayGoal;
    }
    return kDayMissed;
}

void KCBoard_Game3::ReportDayResult() {
    RecordResult();
    if (IsSurvival()) {
        ShowSurvivalResult();
    } else {
        const int result = GetDayResult();
        (result == kDayExpert || result == kDayGoal ? mDebriefing : mFailDebriefing)->Show();
    }
    // The profile is saved after the result is recorded and the debriefing or survival screen is
    // shown.
    gProfileStore.Save();
}

bool KCBoard_Game3::IsResultPending() const {
    // A level that is over, not yet recorded and not abandoned.
    return mLevelOver && !mResultRecorded && !mLevelAbandoned;
}

void KCBoard_Game3::RecordPendingResult() {
    if (!IsResultPending()) {
        return;
    }
    // The shop owns the look chosen in it; before it opens, the one it would choose first.
    if (!IsShown(mUpgradeShop) && OpensUpgradeShop()) {
        std::vector<KCUpgradeInfo*> offers;
        if (GetUpgradeOffer(offers) > 0) {
            // Applies the shop's first offer before recording, so the result is stored with it.
            SetUpgrade(*offers.front(), true);
        }
    }
    RecordResult();
}

void KCBoard_Game3::RecordResult() {
    if (mResultRecorded) {
        return;
    }
    // Set before recording, so the result counts at most once until StartLevel resets it.
    mResultRecorded = true;
    if (IsSurvival()) {
        // The survival place returned here is what ShowSurvivalResult compares with
        // KCProfileStore::kNotEntered.
        mSurvivalPlace = gProfileStore.InsertRecord(1, ProfileName(), GetMoney());
    } else if (gRulesScreens != nullptr) {
        gRulesScreens->RecordLevelResult(GetMoney(), GetDayResult(), GetLevel());
    }
}

void KCBoard_Game3::ShowSurvivalResult() {
    Hide();
    if (gRulesScreens == nullptr) {
        return;
    }
    gRulesScreens->ShowMenuBackground();
    // A place below kNotEntered shows the high scores; otherwise the survival choice.
    if (mSurvivalPlace < KCProfileStore::kNotEntered) {
        gRulesScreens->ShowHiScores();
    } else {
        gRulesScreens->ShowSurvivalChoice();
    }
}

void KCBoard_Game3::OnItemClicked(KCPickItem* item) {
    // Clicks the tutorial does not allow, whether on any event or on this object, are dropped.
    if (!gTutorial.IsEventAllowed(TutorialEvent::kAll) ||
        (item != nullptr && !gTutorial.IsObjectAllowed(item->GetName()))) {
        return;
    }
    if (gBoss == nullptr) {
        // The missing-boss error is logged once per board, since mBossWarned is not cleared in the
        // code shown.
        if (!mBossWarned) {
            LogWrite("ERROR: A click without a boss in the scene is dropped");
            mBossWarned = true;
        }
        return;
    }
    // Each step of the tutorial asks for one visit: a second click on an object the boss is still
    // on her way to (a double-click) is not a step, and would make her fetch or take twice.
    if (gTutorial.IsRunning() &&
        std::ranges::find(gBoss->GetTargets(), item) != gBoss->GetTargets().end()) {
        return;
    }
    gBoss->AddTarget(item);
    // The tutorial hears of the click only after the boss took the target.
    gTutorial.OnEvent(TutorialEvent::kObjectClicked);
}

bool KCBoard_Game3::SpawnClient(const std::shared_ptr<KCClientEvent>& event) {
    // While the tutorial holds the tray's event, no guest arrives.
    if (!gTutorial.IsEventAllowed(TutorialEvent::kTrayUsed)) {
        return false;
    }
    // Types other than "client" and "family" place nothing and return false.
    bool placed = false;
    if (event->type == "client") {
        placed = StartStandingClient(event, 0, kArrivalPatience);
    } else if (event->type == "family") {
        placed = StartSeatedClient(event, 0, kArrivalPatience);
    }
    if (placed) {
        gTutorial.OnEvent(TutorialEvent::kClientArrived);
    }
    return placed;
}

void KCBoard_Game3::UpdateRules() {
    mBonusChain.Update();
    gTutorial.Update();
}

int KCBoard_Game3::NextTutorialSequenceValue() {
    return gTutorial.NextSequenceValue();
}

void KCBoard_Game3::StartBonusScript(int kind) {
    gTutorial.StartBonusScript(kind);
}

void KCBoard_Game3::KeyUp(int vk) {
    if (vk != kKeyEscape) {
        return;
    }
    // Escape opens the pause menu only when none of these dialogs is up; otherwise it closes the
    // pause menu, the briefing and both debriefings, leaving the shop and the strip open.
    KCCandyWidget* const covering[] = {mUpgradeShop, mComix,      mPauseMenu,
                                       mBriefing,    mDebriefing, mFailDebriefing};
    bool anyShown = false;
    for (KCCandyWidget* dialog : covering) {
        anyShown = anyShown || IsShown(dialog);
    }
    if (!anyShown) {
        mPauseMenu->Show();
        return;
    }
    HideIfShown(mPauseMenu);
    HideIfShown(mBriefing);
    HideIfShown(mDebriefing);
    HideIfShown(mFailDebriefing);
}

void KCBoard_Game3::OnShow() {
    // The board takes the manager's focus while shown and releases it when hidden.
    if (mManager != nullptr) {
        mManager->SetFocus(this);
    }
}

void KCBoard_Game3::OnHide() {
    if (mManager != nullptr) {
        mManager->SetFocus(nullptr);
    }
}

void KCBoard_Game3::ShowUpgradeShop() {
    mUpgradeShop->Show();
}

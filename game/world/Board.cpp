/*
 * Implements the shared game board. The constructor registers the board in the process globals;
 * the destructor joins the loader and clears only the globals still pointing at it. While
 * IsRunning holds, each Update runs UpdateGame, which steps the plan, clock, spawning, items,
 * rules, queued clicks and the level-over test in that order. Mouse input only highlights and
 * queues, so clicks take effect inside the game update. Money, survival stages and the nested
 * pause count live here; the rules board supplies the pure virtual steps.
 */
#include "game/world/Board.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/audio/SoundManager.h"
#include "engine/core/CursorManager.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineUtil.h"
#include "engine/core/TextVars.h"
#include "engine/fx/ParticleRegistry.h"
#include "framework/graphics/Graphics.h"
#include "framework/swtri/TriRasterizer.h"
#include "framework/widgets/WidgetManager.h"
#include "game/world/ClientRelease.h"
#include "game/world/Item.h"
#include "game/world/PickItem.h"

KCBoard_Game* gBoard = nullptr;

namespace {

KCSoundManager* SoundManager() {
    return gEngine != nullptr ? gEngine->GetSoundManager() : nullptr;
}

}  // namespace

KCBoard_Game::KCBoard_Game() : KCCandyWidget(nullptr) {
    Zest::TriRasterizer::InitTable();
    gBoard = this;
    Resize(0, 0, kScreenWidth, kScreenHeight);
    for (const char* name : RouteSetNames) {
        mRouteSets.emplace(name, std::make_unique<KCRouteSet>(name));
    }
    mZOrder = std::make_unique<KCZOrder>();
    gZOrder = mZOrder.get();
    gImageKeeper = this;
    gGameBoardHook = this;
    SetMoverHost(this);
}

KCBoard_Game::~KCBoard_Game() {
    // Joining first keeps the loading thread from using the board or the globals cleared below;
    // destroying a joinable std::thread would terminate the program.
    if (mLoader.joinable()) {
        mLoader.join();
    }
    // Each global is cleared only while it still points here, so a board that took it over keeps
    // it.
    if (gGameBoardHook == this) {
        gGameBoardHook = nullptr;
    }
    if (gImageKeeper == this) {
        gImageKeeper = nullptr;
    }
    if (GetMoverHost() == this) {
        SetMoverHost(nullptr);
    }
    if (gZOrder == mZOrder.get()) {
        gZOrder = nullptr;
    }
    gBoard = nullptr;
}

bool KCBoard_Game::IsLevelOver() {
    return mPlan.IsExhausted();
}

void KCBoard_Game::SpawnDueClients() {
    ::SpawnDueClients(
        mPlan, [this](const std::shared_ptr<KCClientEvent>& event) { return SpawnClient(event); });
}

void KCBoard_Game::Update() {
    KCCandyWidget::Update();
    UpdateGame();
}

void KCBoard_Game::Draw(Zest::Graphics& graphics) {
    if (IsSceneHidden()) {
        return;
    }
    // The scene starts from a clean ground each frame: where the floor is see-through (fading
    // in after an upgrade) no earlier frame, shadow or closed dialog shows through it, and the
    // scene's soft shadows are drawn once over it instead of darkening frame after frame.
    graphics.SetColor(Zest::Color(0, 0, 0));
    graphics.FillRect(0, 0, mWidth, mHeight);
    DrawItems(graphics);
}

void KCBoard_Game::DrawItems(Zest::Graphics& graphics) {
    // The dirty flag is handed over and then cleared, so the order is rebuilt once after a
    // movement rather than every frame.
    const std::list<KCItemPart*>& order = mZOrder->GetDrawOrder(mZOrderDirty);
    mZOrderDirty = false;
    for (KCItemPart* part : order) {
        part->Draw(graphics);
    }
}

void KCBoard_Game::OnShow() {
    if (mManager != nullptr) {
        mManager->SetFocus(this);
    }
}

void KCBoard_Game::OnHide() {
    if (mManager != nullptr) {
        mManager->SetFocus(nullptr);
    }
}

void KCBoard_Game::MouseMove(int x, int y) {
    OnMouseMove(x, y);
}

void KCBoard_Game::MouseButtonDown(int x, int y, int button, int clickCount) {
    (void)clickCount;
    if (IsRunning() && button == 0) {
        OnMouseDown(x, y);
    }
}

KCRouteSet* KCBoard_Game::FindRouteSet(const std::string& name) {
    const auto it = mRouteSets.find(name);
    return it == mRouteSets.end() ? nullptr : it->second.get();
}

float KCBoard_Game::UpdatePeriodSeconds() {
    // Without an engine a period of 10 ms is used: 10 / 1000 = 0.01 s per step.
    const int periodMs = gEngine != nullptr ? gEngine->mUpdatePeriodMs : 10;
    return static_cast<float>(periodMs) / 1000.0f;
}

bool KCBoard_Game::IsRunning() const {
    if (!mRunning || mPauseCount > 0 || !mVisible) {
        return false;
    }
    // Without an application (tests, tools) the board counts as in front and unhindered.
    return gEngine == nullptr || (gEngine->mActive && !gEngine->mModalLoop);
}

void KCBoard_Game::UpdateGame() {
    if (!IsRunning()) {
        // A zero step while stopped lets anything reading gGameStep advance by nothing.
        gGameStep = 0.0f;
        return;
    }
    gGameStep = UpdatePeriodSeconds();
    // The level-over test comes last, so it sees the spawns, rules and clicks of this same step.
    mPlan.Step();
    KCGameClock::Advance();
    SpawnDueClients();
    UpdateItems();
    UpdateRules();
    HandleClicks();
    CheckLevelOver();
}

void KCBoard_Game::HandleClicks() {
    while (!mClickQueue.empty()) {
        OnItemClicked(mClickQueue.front());
        mClickQueue.pop_front();
    }
}

void KCBoard_Game::CheckLevelOver() {
    // Once the test has fired, IsLevelOver is not asked again; the level runs on until the delay
    // ends, then finishes.
    if (mLevelOverPending) {
        if (!mLevelOverDelay.IsRunning()) {
            FinishLevel();
        }
        return;
    }
    if (IsLevelOver()) {
        mLevelOverPending = true;
        mLevelOverDelay.Set(kLevelOverDelay);
        OnLevelOver();
    }
}

void KCBoard_Game::OnMouseMove(int x, int y) {
    if (!IsRunning()) {
        return;
    }
    const KCPoint point{x, y};
    KCPickItem* found = nullptr;
    // Items are walked from the map's end backwards; only the first hit is highlighted, every
    // other visible item is unhighlighted, and the first that reports itself clickable becomes the
    // hovered one.
    for (auto it = gPickItemMap.rbegin(); it != gPickItemMap.rend(); ++it) {
        KCPickItem* item = it->second;
        const bool highlight = item->HitTest(point) && found == nullptr;
        if (item->IsVisible()) {
            item->SetHighlight(point, highlight);
        }
        if (found == nullptr && item->IsClickable(highlight)) {
            found = item;
        }
    }
    mHoveredItem = found;
    KCCursorManager* cursors = gEngine != nullptr ? gEngine->GetCursorManager() : nullptr;
    if (cursors != nullptr) {
        cursors->SetMode(found != nullptr ? "active" : "normal");
    }
}

void KCBoard_Game::OnMouseDown(int x, int y) {
    // The hovered item is rechecked against the press position and its current state, since it was
    // chosen at the last move.
    if (!IsRunning() || mHoveredItem == nullptr || !mHoveredItem->IsVisible() ||
        !mHoveredItem->IsActive() || !mHoveredItem->HitTest({x, y})) {
        return;
    }
    QueueClick(mHoveredItem);
}

void KCBoard_Game::QueueClick(KCPickItem* item) {
    // Clicks are only queued here; HandleClicks handles them in arrival order during the next
    // running update.
    item->AddPendingClick();
    if (KCSoundManager* sounds = SoundManager()) {
        sounds->PlaySound("click");
    }
    mClickQueue.push_back(item);
}

void KCBoard_Game::BeginLevel() {
    gGameStep = 0.0f;
    mStageCounter = 1;
    mLevelOverPending = false;
    mNextStageRecord = 0;
    KCGameClock::Reset();
    ActivateItems();
    mClickQueue.clear();
    mPlan.Reset();
    if (gParticleRegistry != nullptr) {
        gParticleRegistry->ResetAll();
    }
    mMoney = 0;
    mStageStartMoney = 0;
    mStageProgressValid = true;
    // AddMoney(0) publishes the cleared money, runs the goal check and, in survival, the first
    // stage test.
    AddMoney(0);
    StartLevel();
    // The level counts as running only after StartLevel has set it up.
    mRunning = true;
}

void KCBoard_Game::StopLevel() {
    // A second stop does nothing, so FinishLevel after an earlier stop calls OnLevelFinished but
    // not OnLevelStopped again.
    if (!mRunning) {
        return;
    }
    mRunning = false;
    mHoveredItem = nullptr;
    DeactivateItems();
    OnLevelStopped();
}

void KCBoard_Game::FinishLevel() {
    StopLevel();
    OnLevelFinished();
}

int KCBoard_Game::AddMoney(int amount) {
    // Example: money 2147483000 plus 1000 sums to 2147484000 in 64 bits and is clamped to
    // 2147483647.
    if (mSurvival && amount < 0) {
        amount = 0;
    }
    // Amounts come from data: add wide so that a large payment cannot overflow.
    const std::int64_t sum = static_cast<std::int64_t>(mMoney) + amount;
    mMoney = static_cast<int>(std::clamp<std::int64_t>(sum, 0, std::numeric_limits<int>::max()));
    // At most one stage advances per call, even when the money passes several targets.
    if (mSurvival && mMoney >= mPlan.GetStageTarget()) {
        AdvanceSurvivalStage();
    }
    CheckGoals();
    SetTextVar("money", mMoney);
    return mMoney;
}

void KCBoard_Game::AdvanceSurvivalStage() {
    mStageStartMoney = mPlan.GetStageTarget();
    ++mStageCounter;
    // Records are used in order: only the next one can match, and only when its num equals the new
    // counter; a miss makes survival progress read 0 until the next BeginLevel.
    if (mNextStageRecord < mStageRecords.size() &&
        mStageRecords[mNextStageRecord].num == mStageCounter) {
        for (KCItem* item : mStageRecords[mNextStageRecord].items) {
            item->SetActive(true);
            item->Activate(true);
            item->TriggerEffect("on_add");
        }
        ++mNextStageRecord;
    } else {
        mStageProgressValid = false;
    }
    mPlan.AdvanceStage();
    SetTextVar("normal", mPlan.GetStageTarget());
    OnSurvivalStage();
}

float KCBoard_Game::GetProgress() const {
    if (!mSurvival) {
        return mPlan.GetProgress();
    }
    if (!mStageProgressValid) {
        return 0.0f;
    }
    // Stage targets come from the level file: the differences are taken wide.
    const int64_t span = int64_t{mPlan.GetStageTarget()} - mStageStartMoney;
    // Example: stage start 100, target 300, money 200 give span 200 and progress 100 / 200 = 0.5;
    // an empty or inverted span gives 0.
    if (span <= 0 || mMoney <= mStageStartMoney) {
        return 0.0f;
    }
    return static_cast<float>(int64_t{mMoney} - mStageStartMoney) / static_cast<float>(span);
}

int KCBoard_Game::Pause() {
    // Only the 0 → 1 step pauses the sound group and calls OnPause; two calls return 0, then 1.
    const int before = mPauseCount++;
    if (before == 0) {
        if (KCSoundManager* sounds = SoundManager()) {
            sounds->PauseGroup("game");
        }
        OnPause();
    }
    return before;
}

int KCBoard_Game::Resume() {
    const int before = mPauseCount;
    if (before <= 0) {
        LogWrite("Board: Resume without a matching Pause ignored");
        return before;
    }
    --mPauseCount;
    // Only the 1 → 0 step restarts the sound group and calls OnResume.
    if (before == 1) {
        if (KCSoundManager* sounds = SoundManager()) {
            sounds->ResumeGroup("game");
        }
        OnResume();
    }
    return before;
}

void KCBoard_Game::SetTextVar(const std::string& name, int value) {
    KCTextVars* vars = gEngine != nullptr ? gEngine->GetTextVars() : nullptr;
    if (vars != nullptr) {
        vars->SetInt(name, value);
    }
}

// The rules board: the game board of this game. It owns the dialogs around the play area (comic
// player, head-up display, pause menu, upgrade shop, mini-game, briefing and the two
// debriefings), reads the game section of the configuration, turns a loaded level into a career
// day or a survival run, judges when and how the level ends, records the result, and keeps the
// upgrades: the lists of the configuration, the owned bytes (the profile's in a career day, the
// run's own in survival), the offers and the per-level overrides of the parameter records.
//
// Exactly one exists, gRulesBoard (the same object as gBoard). It is built on the
// resource-loading thread; its level values are read on the level-loading thread while it is
// hidden; everything else runs on the main thread. It installs itself as the rules hooks of the
// cafe's characters (with the bonus chain and the day's counters in front) and as the host of the
// head-up display, the chain and the mini-game.
#pragma once

#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/fx/GameClock.h"
#include "engine/ui/Dialog.h"
#include "framework/graphics/SharedImageHandle.h"
#include "game/world/Board.h"
#include "game/world/BonusChain.h"
#include "game/world/ChainHost.h"
#include "game/world/LevelParams.h"
#include "game/world/RulesHooks.h"
#include "game/world/TutorialBoardHost.h"

class KCBoard_Briefing;
class KCBoard_Debriefing;
class KCBoard_EscapeMenu;
class KCComixDialog;
class KBoard_Hud;
class KCBoard_Upgrade;
class KCMiniGame;
struct WorkerParams;

class KCBoard_Game3 : public KCBoard_Game, public RulesHooks, public KCChainHost {
public:
    // Virtual-key code of Esc.
    static constexpr int kKeyEscape = 27;
    // Lives of a survival run.
    static constexpr int kSurvivalLives = 3;
    // Starting patience of an arriving guest.
    static constexpr float kArrivalPatience = 100.0f;

    // Builds the dialogs from the root of the user-interface description.
    explicit KCBoard_Game3(XmlNode uiRoot);
    ~KCBoard_Game3() override;

    // Widget slots.
    void KeyUp(int vk) override;
    // The keyboard goes to the board while it is shown, so that Esc reaches it.
    void OnShow() override;
    void OnHide() override;
    bool IsSceneHidden() override;

    // Board slots.
    bool IsLevelOver() override;
    void OnLevelOver() override;
    void StartLevel() override;
    void OnLevelFinished() override;
    void OnLevelStopped() override;
    void LoadLevelParams(XmlNode sceneRoot, XmlNode level) override;
    // Back to the screen the level was started from.
    void OnLevelLoadFailed() override;
    void OnLevelUnloaded() override;
    void OnItemClicked(KCPickItem* item) override;
    void UpdateRules() override;
    void LoadConfig(XmlNode cfgRoot) override;
    void FreeConfig() override;
    void CheckGoals() override;
    void OnSurvivalStage() override;
    bool SpawnClient(const std::shared_ptr<KCClientEvent>& event) override;
    void OnPause() override {}
    void OnResume() override {}

    // Rules hooks of the characters.
    bool HasUpgrade(const std::string& object, const std::string& name) const override;
    // Survival: one life less; the display follows while lives remain. Nothing in a career day.
    void LoseLife() override;
    void SetVipFailed() override { mVipFailed = true; }
    bool IsFreezeRunning() const override { return mFreezeTimer.IsRunning(); }
    float ClientPause() const override { return gLevelConstants.client_pause; }

    // What the display, the chain and the mini-game ask of the board.
    int GetMoney() const override { return KCBoard_Game::GetMoney(); }
    int GetGoalMoney() const override { return mLevelParams.moneyGoal; }
    int GetExpertMoney() const override { return mLevelParams.expertGoal; }
    // The display clears it when the money falls below the goal again.
    void ClearGoalShown() override { mGoalShown = false; }
    float GetProgress() const override { return KCBoard_Game::GetProgress(); }
    bool HasPendingUpgrades() const override { return !mPendingUpgradeKinds.empty(); }
    bool IsLevelLoading() const override { return mLoading; }
    void ShowPauseMenu() override;
    bool IsPauseMenuVisible() const override;
    void ShowUpgradeShop() override;
    // A link of the chain: the tutorial's scripted kind, or a drawn one, while it allows bonuses.
    void SpawnBonusItem() override;
    // A run of `kind` pays with `strength` (its length - 2).
    void ApplyBonus(int kind, int strength) override;
    KBoard_Hud* GetHud() override { return mHud; }
    // The tutorial's scripted bonus kinds and its bonus explanations.
    int NextTutorialSequenceValue() override;
    void StartBonusScript(int kind) override;

    // Cafe 1-3 and the day within it (the stage in survival); numbers outside the career ranges
    // log a warning and fall back.
    int GetCafe() const;
    int GetDay() const;
    // Shows the display and the briefing and starts the cafe's music.
    void PlayCafeMusic();
    // Plays the level's closing comic strip over the board; closing it goes on to the next day.
    void PlayComix(const std::string& name);
    // Records the result of the finished level (unless already recorded) and opens what follows
    // it; the store is written.
    void ReportDayResult();
    // The run ends (a quit, the end of the session): a level that is over and whose result is
    // still to be recorded (during its closing splash, the notice of an improvement or the
    // improvements shop) has it recorded now, as its end would record it. A won day that opens
    // the shop owns the look chosen there, or the shop's first offer when the shop has not opened
    // yet. The store is not written here.
    void RecordPendingResult();
    // The loaded career day offers an upgrade and is the profile's newest day.
    bool OffersUpgradeNow() const;
    // Takes the client images of the day's arrivals into the shared-image cache (career only).
    void PreloadClientTextures(XmlNode level);
    // The result a career day ends with now.
    int GetDayResult() const;

    // Upgrades.
    void LoadUpgrades(XmlNode cfgRoot);
    void LoadGoals(XmlNode level);
    void LoadSkins(XmlNode sceneRoot);
    // Reads the survival stages that earn upgrades (or the career day's kind), then re-applies
    // what is owned.
    void LoadStages(XmlNode level);
    void ReapplyUpgrades();
    // Binds the upgrade to its byte and (workers) its target; answers the byte.
    bool BindUpgradeFlag(KCUpgradeInfo& upgrade);
    bool IsUpgradeOwned(const KCUpgradeInfo& upgrade) const;
    void SetUpgrade(KCUpgradeInfo& upgrade, bool on);
    // Plays the effects of this cafe's visually upgradable items on by the step, in seconds: the
    // board stands still under the upgrade shop, and the change of look just chosen (or given
    // back) must not stop where it began.
    void UpdateUpgradeEffects(float step);
    // Up to six upgrades of the offered kind that can be bought now; the count.
    int GetUpgradeOffer(std::vector<KCUpgradeInfo*>& offers);
    void LoadOverrides(XmlNode level);
    void RestoreOverrides();

    // The owned bytes in use: the run's in survival, the profile's otherwise.
    UpgradeFlagTable& GetUpgradeFlags();
    const UpgradeFlagTable& GetUpgradeFlags() const;

    KCComixDialog* GetComix() const { return mComix; }
    KCBoard_EscapeMenu* GetPauseMenu() const { return mPauseMenu; }
    KCBoard_Upgrade* GetUpgradeShop() const { return mUpgradeShop; }
    KCMiniGame* GetMiniGame() const { return mMiniGame; }
    KCBonusChain& GetBonusChain() { return mBonusChain; }
    KCBoard_Briefing* GetBriefing() const { return mBriefing; }
    KCBoard_Debriefing* GetDebriefing() const { return mDebriefing; }
    KCBoard_Debriefing* GetFailDebriefing() const { return mFailDebriefing; }
    const KCLevelParams& GetLevelParams() const { return mLevelParams; }
    std::vector<KCUpgradeInfo>& GetFunctionalUpgrades() { return mFunctionalUpgrades; }
    std::vector<KCUpgradeInfo>& GetVisualUpgrades() { return mVisualUpgrades; }
    const std::vector<KCStageUpgrade>& GetStageUpgrades() const { return mStageUpgrades; }
    const std::deque<int>& GetPendingUpgradeKinds() const { return mPendingUpgradeKinds; }
    const std::list<Zest::SharedImageHandle>& GetClientImageRefs() const {
        return mClientImageRefs;
    }
    KCCountdown& GetFreezeTimer() { return mFreezeTimer; }
    int GetOfferKind() const { return mOfferKind; }
    int GetLives() const { return mLives; }
    bool IsGoalShown() const { return mGoalShown; }
    bool IsExpertShown() const { return mExpertShown; }
    bool IsVipFailed() const { return mVipFailed; }
    bool IsLevelAbandoned() const { return mLevelAbandoned; }
    // A level has begun and not stopped, paused or not.
    bool IsLevelRunning() const { return mRunning; }
    // The pause menu sets it before it restarts the level or quits to the menu.
    void SetLevelAbandoned(bool abandoned) { mLevelAbandoned = abandoned; }

private:
    void CreateDialogs(XmlNode uiRoot);
    void HandPauseMenuToManager();
    // The level is over and its result is yet to be recorded (nor was the level abandoned).
    bool IsResultPending() const;
    // Enters the finished level's result into the profile store, once per level: a career day's
    // into the career, a survival run's money into its table.
    void RecordResult();
    // A won career day that is the profile's newest offers an improvement: the shop opens.
    bool OpensUpgradeShop() const;
    void ShowSurvivalResult();
    // The worker parameter record an upgrade's object names, or null.
    static WorkerParams* FindUpgradeWorker(const std::string& object);
    // The worker item of that type in the loaded level, or null.
    static KCItem* FindWorkerItem(const std::string& type);
    bool IsInCafeRange(const KCUpgradeInfo& upgrade) const;
    void ApplyVisualUpgrade(const KCUpgradeInfo& upgrade, bool on);
    void PreloadPerson(const char* const* prefixes, std::size_t prefixCount,
                       const char* const* states, std::size_t stateCount, const char* headFormat,
                       const std::string& person);

    KCComixDialog* mComix = nullptr;
    KBoard_Hud* mHud = nullptr;
    KCBoard_EscapeMenu* mPauseMenu = nullptr;
    // The pause menu while no widget manager took it (tests, tools).
    std::unique_ptr<KCDialog> mOwnedPauseMenu;
    KCBoard_Upgrade* mUpgradeShop = nullptr;
    KCMiniGame* mMiniGame = nullptr;
    KCBoard_Briefing* mBriefing = nullptr;
    KCBoard_Debriefing* mDebriefing = nullptr;
    KCBoard_Debriefing* mFailDebriefing = nullptr;

    std::list<Zest::SharedImageHandle> mClientImageRefs;
    KCBonusChain mBonusChain;
    bool mGoalShown = false;
    bool mExpertShown = false;
    KCLevelParams mLevelParams;
    KCCountdown mFreezeTimer{true};
    bool mVipFailed = false;
    bool mLevelAbandoned = false;
    // The level-over test fired (or the level finished) in this level.
    bool mLevelOver = false;
    // This level's result is in the profile store.
    bool mResultRecorded = false;
    // The row the survival run's money took in its table (KCProfileStore::kNotEntered: none).
    int mSurvivalPlace = 0;
    int mLives = 0;
    std::vector<KCStageUpgrade> mStageUpgrades;
    std::size_t mStageCursor = 0;
    std::deque<int> mPendingUpgradeKinds;
    std::vector<KCUpgradeInfo> mFunctionalUpgrades;
    std::vector<KCUpgradeInfo> mVisualUpgrades;
    UpgradeFlagTable mSurvivalUpgradeFlags{};
    int mOfferKind = kUpgradeNone;
    bool mBossWarned = false;
    // The parameter records this level overrides, restored when it unloads.
    std::vector<std::string> mOverriddenWorkers;
    std::vector<std::string> mOverriddenClients;
    KCTutorialBoardHost mTutorialHost;
};

// The one rules board; null while none exists.
extern KCBoard_Game3* gRulesBoard;

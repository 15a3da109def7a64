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
// cafe's characters.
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
#include "game/world/LevelParams.h"
#include "game/world/RulesHooks.h"
#include "game/world/TutorialBoardHost.h"

class KCCoveringDialog;
class KCRulesHud;
class KCBoard_Upgrade;
struct WorkerParams;

class KCBoard_Game3 : public KCBoard_Game, public RulesHooks {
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

    // Cafe 1-3 and the day within it (the stage in survival); numbers outside the career ranges
    // log a warning and fall back.
    int GetCafe() const;
    int GetDay() const;
    // Shows the display and the briefing and starts the cafe's music.
    void PlayCafeMusic();
    // Plays a comic strip over the board.
    void PlayComix(const std::string& name);
    // Records the result of the finished level and opens what follows it.
    void ReportDayResult();
    // A link of the bonus chain drops an item into the mini-game: the tutorial's scripted kind
    // while it has one, else one drawn by the weights.
    void SpawnBonusItem();
    // A run of the mini-game pays its bonus; the first bonus of a kind explains itself.
    void ApplyBonus(int kind, int strength);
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
    // Up to six upgrades of the offered kind that can be bought now; the count.
    int GetUpgradeOffer(std::vector<KCUpgradeInfo*>& offers);
    void LoadOverrides(XmlNode level);
    void RestoreOverrides();
    void ShowUpgradeShop();

    // The owned bytes in use: the run's in survival, the profile's otherwise.
    UpgradeFlagTable& GetUpgradeFlags();
    const UpgradeFlagTable& GetUpgradeFlags() const;

    KCRulesHud* GetHud() const { return mHud; }
    KCCoveringDialog* GetComix() const { return mComix; }
    KCCoveringDialog* GetPauseMenu() const { return mPauseMenu; }
    KCBoard_Upgrade* GetUpgradeShop() const { return mUpgradeShop; }
    KCDialog* GetMiniGame() const { return mMiniGame; }
    KCCoveringDialog* GetBriefing() const { return mBriefing; }
    KCCoveringDialog* GetDebriefing() const { return mDebriefing; }
    KCCoveringDialog* GetFailDebriefing() const { return mFailDebriefing; }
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
    // The pause menu sets it before it restarts the level or quits to the menu.
    void SetLevelAbandoned(bool abandoned) { mLevelAbandoned = abandoned; }
    // The display clears it when the money falls below the goal again.
    void ClearGoalShown() { mGoalShown = false; }

private:
    void CreateDialogs(XmlNode uiRoot);
    void HandPauseMenuToManager();
    void ReportSurvivalResult();
    void ReportCareerResult();
    // The worker parameter record an upgrade's object names, or null.
    static WorkerParams* FindUpgradeWorker(const std::string& object);
    // The worker item of that type in the loaded level, or null.
    static KCItem* FindWorkerItem(const std::string& type);
    bool IsInCafeRange(const KCUpgradeInfo& upgrade) const;
    void ApplyVisualUpgrade(const KCUpgradeInfo& upgrade, bool on);
    void PreloadPerson(const char* const* prefixes, std::size_t prefixCount,
                       const char* const* states, std::size_t stateCount, const char* headFormat,
                       const std::string& person);

    KCCoveringDialog* mComix = nullptr;
    KCRulesHud* mHud = nullptr;
    KCCoveringDialog* mPauseMenu = nullptr;
    // The pause menu while no widget manager took it (tests, tools).
    std::unique_ptr<KCDialog> mOwnedPauseMenu;
    KCBoard_Upgrade* mUpgradeShop = nullptr;
    KCDialog* mMiniGame = nullptr;
    KCCoveringDialog* mBriefing = nullptr;
    KCCoveringDialog* mDebriefing = nullptr;
    KCCoveringDialog* mFailDebriefing = nullptr;

    std::list<Zest::SharedImageHandle> mClientImageRefs;
    bool mGoalShown = false;
    bool mExpertShown = false;
    KCLevelParams mLevelParams;
    KCCountdown mFreezeTimer{true};
    bool mVipFailed = false;
    bool mLevelAbandoned = false;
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

// The game board: the widget on which a level is played, and the base of the rules board. It
// owns what a level needs apart from the cafe rules: the client-event plan, one route set per
// mover, the z-order solver, the queue of clicked pick items, the hover test with the cursor
// modes, the money of the running level, the survival stage counter, the nested pause with the
// "game" sound group, and the fixed order of one game update. The rules board fills in the pure
// operations (level start and end, rules, goals, spawning of clients).
//
// One board exists at a time; gBoard points to it, and only the board writes gGameStep. Every
// operation here runs on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Xml.h"
#include "engine/fx/GameClock.h"
#include "engine/ui/CandyWidget.h"
#include "framework/graphics/SharedImageHandle.h"
#include "game/world/Boss.h"
#include "game/world/ClientEvent.h"
#include "game/world/ClientPlan.h"
#include "game/world/ClientSit.h"
#include "game/world/ClientStand.h"
#include "game/world/ItemBonus.h"
#include "game/world/ItemPart.h"
#include "game/world/MoveItem.h"
#include "game/world/PeriodItem.h"
#include "game/world/PickItem.h"
#include "game/world/RouteSet.h"
#include "game/world/SmallItems.h"
#include "game/world/StatusIndicators.h"
#include "game/world/Worker.h"
#include "game/world/ZOrder.h"

class KCItem;
class KCPickItem;

// The items that come into play when a survival run reaches stage num.
struct KCStageRecord {
    int num = 0;
    std::vector<KCItem*> items;
};

// The movers that get a route set.
inline constexpr const char* RouteSetNames[] = {"boss"};

// The classes of scene objects, in lookup order; a class without a row yields no item.
inline constexpr ItemFactoryEntry ItemFactory[] = {{"item", &CreateItem},
                                                   kPickItemFactoryRow,
                                                   {"boss", &CreateBoss},
                                                   {"worker", &CreateWorker},
                                                   {"tray", &CreateTray},
                                                   {"status_bubble", &CreateStatusBubble},
                                                   {"trash_bin", &CreateTrash},
                                                   {"status_hp_worker", &CreateStatusHpWorker},
                                                   {"status_hp_client", &CreateStatusHpClient},
                                                   {"period_item", &CreatePeriodItem},
                                                   {"client", &CreateClientStand},
                                                   {"client_sit", &CreateClientSit},
                                                   {"item_bonus", &CreateItemBonus}};

// The scene objects bound to globals by their names.
inline constexpr ItemSingletonEntry ItemSingletons[] = {{"boss", &BindBoss},
                                                        {"bonus", &BindBonusItem}};

// A path from data may not be absolute nor climb out of the game's folder with "..".
bool IsDataRelativePath(std::string_view path);

class KCBoard_Game : public KCCandyWidget,
                     public KCMoverHost,
                     public KCGameBoardHook,
                     public KCImageKeeper {
public:
    // How long the level stays on after its level-over test fired, in game seconds.
    static constexpr float kLevelOverDelay = 2.0f;

    KCBoard_Game();
    ~KCBoard_Game() override;

    // The longest scene document path a level may name.
    static constexpr std::size_t kMaxDocPath = 259;

    virtual bool IsSceneHidden() { return false; }
    // Reads the level and its scene (loading thread). False, with an "ERROR: ..." line and
    // everything made so far unloaded, when either file, its element or a sound "doc" is missing.
    virtual bool LoadLevelFile(int level, bool survival);
    // KCGameBoardHook: joins the loading thread, then begins the level or, after a failed load,
    // leaves the board hidden and calls OnLevelLoadFailed (main thread).
    bool IsLevelLoadPending() override { return mLoading; }
    void OnLoadFinished() override;
    virtual void OnLevelLoadFailed() {}
    virtual void LoadLevelParams(XmlNode sceneRoot, XmlNode level) = 0;
    virtual void OnLevelUnloaded() = 0;
    virtual void LoadConfig(XmlNode cfgRoot) = 0;
    virtual void FreeConfig() = 0;
    // Base: both queues of the plan are used up.
    virtual bool IsLevelOver();
    virtual void OnLevelOver() {}
    virtual void StartLevel() = 0;
    virtual void OnLevelFinished() = 0;
    virtual void OnLevelStopped() = 0;
    virtual void OnItemClicked(KCPickItem* item) = 0;
    virtual void UpdateRules() = 0;
    virtual void CheckGoals() = 0;
    virtual void OnSurvivalStage() = 0;
    virtual bool SpawnClient(const std::shared_ptr<KCClientEvent>& event) = 0;
    virtual void OnPause() = 0;
    virtual void OnResume() = 0;
    // Hands the plan's due events to SpawnClient.
    virtual void SpawnDueClients();

    // The widget update, then one game update.
    void Update() override;
    // The scene unless the comic strip covers it.
    void Draw(Zest::Graphics& graphics) override;
    // Showing takes the keyboard focus, so that the rules board gets the keys; hiding leaves it
    // with nobody.
    void OnShow() override;
    void OnHide() override;
    void MouseMove(int x, int y) override;
    // Only the left button of a running level clicks.
    void MouseButtonDown(int x, int y, int button, int clickCount) override;

    // KCMoverHost.
    KCRouteSet* FindRouteSet(const std::string& name) override;
    void SetZOrderDirty() override { mZOrderDirty = true; }

    // A level runs, nothing pauses it, the application is active, the board shows and no
    // message box runs its own loop.
    bool IsRunning() const;
    // The game time of one update of the application, in seconds.
    static float UpdatePeriodSeconds();
    void UpdateGame();
    // Every part in the solver's order; a mover that moved makes it rebuild the order first.
    void DrawItems(Zest::Graphics& graphics);
    void OnMouseMove(int x, int y);
    void OnMouseDown(int x, int y);
    void QueueClick(KCPickItem* item);

    // Hides the board and loads on a thread of its own; refused with a log line while a load
    // runs.
    void StartLoadThread(int level, bool survival);
    void RestartLevel() { StartLoadThread(mLoadedLevel, mSurvival); }
    // The loading thread has set its last flag (also without an application).
    bool IsLoadDone() const { return mLoadDone; }
    void UnloadLevel();
    void Shutdown();
    // Hands the root of "cfg\cfg.xml" to LoadConfig; logs and passes nothing without one.
    void LoadGameConfig();
    void LoadStageRecords(XmlNode level);
    // KCImageKeeper: frame images given up by the parts of an unloaded level, kept until the
    // next level has taken its own.
    void KeepImageHandle(const Zest::SharedImageHandle& handle) override;
    void ReleaseImageHandles() { mKeptImageHandles.clear(); }

    void BeginLevel();
    void StopLevel();
    void FinishLevel();

    // Adds in 64 bits and keeps the result within the int range, never below 0; in a survival
    // run a loss counts as nothing. Returns the new money.
    int AddMoney(int amount);
    void AdvanceSurvivalStage();
    // 0..1 for the day clock.
    float GetProgress() const;

    // Both return the count before the call. The first pause stops the "game" sound group; the
    // last resume starts it again. A resume with nothing paused does nothing and logs.
    int Pause();
    int Resume();

    int GetMoney() const { return mMoney; }
    int GetSurvivalStage() const { return mStageCounter; }
    int GetStageTarget() const { return mPlan.GetStageTarget(); }
    int GetLevel() const { return mLoadedLevel; }
    bool IsSurvival() const { return mSurvival; }
    int GetPauseCount() const { return mPauseCount; }
    bool IsZOrderDirty() const { return mZOrderDirty; }
    const std::string& GetOnStartComix() const { return mOnStartComix; }
    const std::string& GetOnFinishComix() const { return mOnFinishComix; }
    KCPickItem* GetHoveredItem() const { return mHoveredItem; }
    const std::list<KCPickItem*>& GetClickQueue() const { return mClickQueue; }
    KCClientPlan& GetPlan() { return mPlan; }
    std::vector<KCStageRecord>& GetStageRecords() { return mStageRecords; }

protected:
    void LoaderThreadProc(int level, bool survival);
    bool ReadLevel(XmlNode level, bool survival);
    bool FailLoad(const char* what);
    // The level-over test of step nine of the update.
    void CheckLevelOver();
    void HandleClicks();
    // Publishes an integer text variable when the engine keeps them.
    static void SetTextVar(const std::string& name, int value);

    bool mRunning = false;
    int mPauseCount = 0;
    int mLoadedLevel = 0;
    bool mSurvival = false;
    bool mLevelOverPending = false;
    KCCountdown mLevelOverDelay{true};
    std::list<KCPickItem*> mClickQueue;
    KCPickItem* mHoveredItem = nullptr;
    bool mZOrderDirty = false;
    int mMoney = 0;
    int mStageStartMoney = 0;
    int mStageCounter = 0;
    bool mStageProgressValid = false;
    std::vector<KCStageRecord> mStageRecords;
    std::size_t mNextStageRecord = 0;
    std::map<std::string, std::unique_ptr<KCRouteSet>> mRouteSets;
    KCClientPlan mPlan;
    std::unique_ptr<KCZOrder> mZOrder;
    std::list<Zest::SharedImageHandle> mKeptImageHandles;
    std::string mOnStartComix;
    std::string mOnFinishComix;
    std::thread mLoader;
    std::atomic<bool> mLoading{false};
    std::atomic<bool> mLoadDone{false};
    std::atomic<bool> mLoadFailed{false};
};

// The one board; null while none exists.
extern KCBoard_Game* gBoard;

// Workers: the staff at the cafe's workplaces. The boss starts a worker at its table; it works
// for its type's work time, then holds the finished product at the table until the boss takes
// it. Working makes it dirty; when its tidiness runs out it breaks down and stops until the boss
// cleans it with the brush. The dirt and the cleaning animation are parts of its table, the
// item "table" with the worker's suffix ("worker01" works at "table01").
//
// Workers are created, loaded and unloaded on the level-loading thread while the board is hidden
// (that is when the worker map changes); activation, updates and exchanges run on the main
// thread. Nothing is locked: the board's hand-over after loading keeps the two apart.
#pragma once

#include <memory>
#include <string>

#include "engine/fx/GameClock.h"
#include "game/world/Boss.h"
#include "game/world/Item.h"
#include "game/world/StatDetail.h"
#include "game/world/StatSrc.h"
#include "game/world/WorkerParams.h"

class KCItemPart;
class KCSoundChannel;

class KCWorker : public KCItem, public KIStatSrc, public KIStatDetail, public KCIWorkerPlace {
public:
    static constexpr int kIdle = 0;
    static constexpr int kBroken = 1;
    static constexpr int kReady = 2;
    static constexpr int kWorking = 3;
    // The tidiness of a table just cleaned, and the most it can be.
    static constexpr float kFullTidiness = 100.0f;

    KCWorker();
    ~KCWorker() override;

    // On: a fresh start, idle and clean (or at the level's start tidiness), upgrades applied.
    // Off does nothing.
    void Activate(bool on) override;
    // Ends of the "worker_up" part's animations move the worker on.
    void OnAnimationFinished(KCItemPart* part, const std::string& animation) override;
    // Broken or working.
    bool IsBusy() const override;
    // Hovering an idle worker plays "direct_character" and holds it; a ready one shows its
    // product off.
    void SetHighlight(KCPoint point, bool on) override;
    // Also the type's record, the work sound, the idle animations and the table's parts.
    void LoadState(XmlNode node) override;
    void ResetParts() override;
    // Also entered in the worker map.
    void LoadFromXml(XmlNode node) override;
    // Also removed from the worker map and unbound from its record.
    void Unload() override;
    void Update() override;
    bool Interact(KCItem* other, bool testOnly) override { return OnBossClick(other, testOnly); }
    // KCIUpgrade: the skin stays; the type's upgrades are read anew.
    void ApplyUpgradeSkin(const std::string&) override { ApplyUpgrade(); }

    // The exchange with the boss at the worker's table: cleaning with the brush, starting an
    // idle worker, handing over a ready product she can hold. False after performing.
    bool OnBossClick(KCItem* other, bool testOnly);
    // True while the ice bonus holds the workers.
    virtual bool IsFrozen() const;
    // The owned "tidiness" and "speed" upgrades of the worker's type, and their parts shown.
    void ApplyUpgrade();

    // KIStatSrc.
    bool IsPresent() const override;
    bool IsFlagged() const override { return false; }
    bool GetGauge(float& out) const override;
    bool GetBubbleText(std::string& out) const override;
    bool GetBubbleStyle(std::string& out) const override;
    bool GetProductCode(std::string& out) const override;

    // KCIWorkerPlace.
    int GetWorkState() const override { return state; }
    ProductCode GetWorkProduct() const override { return Params().product; }

    // Plays what the change from the current state calls for, then stores the state. A call
    // made while any worker's SetState runs is ignored.
    void SetState(int newState);
    // Gains are always taken (up to 100); losses only while not frozen and allowed by the
    // tutorial (down to 0). The dirt follows. Returns the tidiness.
    float ChangeTidiness(float delta);
    // The table's cleaning animation; a broken worker goes back to work.
    void StartCleaning();
    // The worker's product joins what it holds.
    void MakeProduct();
    // Seconds one product takes; 0 when that is not positive, and then work is done at once.
    float GetWorkTime() const;
    // -1 unless working; else the share of the work time left (1 at the start, 0 at the end).
    float GetWorkProgress() const override;
    int GetState() const { return state; }
    // What the worker holds does not join with its own product.
    bool HasNoJoinableProduct() const;

    float GetTidiness() const { return tidiness; }
    bool HasTidinessUpgrade() const { return tidinessUpgrade; }
    bool HasSpeedUpgrade() const { return speedUpgrade; }
    bool IsHoverHold() const { return hoverHold; }
    float GetWorkTimeLeft() const { return workTimer.Remaining(); }
    KCSoundChannel* GetWorkSound() const { return workSound.get(); }
    KCItem* GetTable() const { return table; }
    KCItemPart* GetCleaningPart() const { return cleaningPart; }
    // The type's record; an all-zero one before the level state names the type.
    const WorkerParams& Params() const;

private:
    // The state change itself, run under the guard.
    void ApplyState(int newState);
    // The dirt parts: white, more opaque the lower the tidiness.
    void UpdateDirt();
    void FindTableParts();
    // Out of the worker map and unbound from its record.
    void Forget();
    void PlayWorkAnimation(const char* name);

    int state = kIdle;
    const WorkerParams* params = nullptr;
    float tidiness = 0.0f;
    KCCountdown workTimer{true};
    std::unique_ptr<KCSoundChannel> workSound;
    KCItem* table = nullptr;
    KCItemPart* soilingTable = nullptr;
    KCItemPart* soilingFloor = nullptr;
    KCItemPart* soilingFront = nullptr;
    KCItemPart* cleaningPart = nullptr;
    KCItemPart* upgradePart1 = nullptr;
    KCItemPart* upgradePart2 = nullptr;
    bool tidinessUpgrade = false;
    bool speedUpgrade = false;
    bool highlighted = false;
    bool hoverHold = false;
};

std::unique_ptr<KCItem> CreateWorker();

// The worker of that item name in the loaded level, or null.
KCWorker* FindWorker(const std::string& name);
// Mode 1 (the mini-game's cleaning bonus): every active worker gains the amount of tidiness and
// plays its cleaning. Other modes do nothing.
void ApplyTidinessToWorkers(int mode, float amount);

// The mini-game: a tray of up to 18 bonus items along the bottom of the head-up display that
// slide towards its left end. Whenever three or more items of one kind come to rest side by
// side, they leave the tray and the rules board applies the bonus of that kind with the strength
// (run length - 2); in a career day a run whose achievement task is still open flies to the
// task's slot on the display and counts there when it lands. The player clicks items out of the
// tray to close gaps.
//
// The dialog description "minigame" gives the widgets: buttons whose names begin with "tray" and
// effect elements beginning with "effect_elem" (an item holds one of each for its lifetime, so
// the tray holds as many items as there are pairs, at most 18), and texts beginning with
// "coin_anim" whose texture animation plays over a coin run. The engine parent is the rules
// board; the container is the head-up display. Both lie at (0, 0): runs fly from tray
// coordinates to slot coordinates as they are.
//
// LoadParams runs on the level-loading thread while the board is hidden and touches only the
// weights, the speed and the images; everything else runs on the main thread.
#pragma once

#include <array>
#include <atomic>
#include <deque>
#include <list>
#include <vector>

#include "engine/core/ImageRegistry.h"
#include "engine/ui/Dialog.h"

class KCButton;

// The three pictures of a kind: the item, the item highlighted, and the spark of its run.
struct KCBonusImages {
    int kind = -1;
    KCImageHandle normal;
    KCImageHandle highlighted;
    KCImageHandle spark;
};

// An item in the tray.
struct KCTrayItem {
    float x = 0.0f;
    KCButton* button = nullptr;
    KCCandyWidget* effect = nullptr;
    KCBonusImages images;
    int kind = -1;
};

// One widget of a run on its way from the tray to its achievement slot.
struct KCFlyEntry {
    KCCandyWidget* widget = nullptr;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct KCFlyGroup {
    float elapsed = 0.0f;
    int kind = -1;
    std::vector<KCFlyEntry> entries;
    // The run's buttons, back to the pool when the group lands.
    std::vector<KCButton*> buttons;
};

class KCMiniGame : public KCDialog {
public:
    static constexpr int kMaxItems = 18;
    // The y of every tray button and the x at which the leftmost item rests.
    static constexpr int kTrayY = 715;
    static constexpr int kFirstRestX = 17;
    // RemoveItem's modes: hidden at once, clicked, and part of a run of each kind.
    enum RemoveMode : int {
        kRemoveHide = 0,
        kRemoveClick = 1,
        kRemoveCoin = 2,
        kRemoveClean = 3,
        kRemoveIce = 4,
        kRemoveHappy = 5,
        kRemoveSpeed = 6
    };

    // Builds the pools from the dialog description "minigame" below the root.
    KCMiniGame(KCCandyWidget* parent, XmlNode uiRoot);

    // First the flying groups move on by the update period, also while the board stands still.
    // Then, while the tutorial allows the bonus event: refill, slide, take one run.
    void Update() override;
    void Activate() override;
    void Deactivate() override;
    void AddChild(const std::string& name, KCCandyWidget* child) override;
    void OnButtonClick(std::intptr_t id) override;

    // The weights and the tray speed of `partparams` of the level node.
    virtual void LoadParams(XmlNode level);

    // Draws a kind by the weights and pushes it; the kind, or -1 when no kind has a weight.
    int SpawnItem();
    // The number of kinds with a weight; `only` becomes the last of them.
    int CountCandidates(int& only) const;
    void PushKind(int kind, bool enabled, bool atLeft);
    // Images without a kind are refused.
    void PushItem(const KCBonusImages& images, bool enabled, bool atLeft);
    // Brings waiting kinds back at the left end while there is room.
    void Refill();
    // Takes the item of the button out of the tray; false, changing nothing but the places of
    // effect elements, when no item holds the button.
    bool RemoveItem(KCButton* button, int mode, bool fly);
    // The tutorial makes the n-th item from the left (1-based) clickable, or every item.
    void EnableItem(int n);
    void EnableAll();
    // Empties the tray and the waiting queue; flying groups and coin animations go on.
    void Reset();

    const std::list<KCTrayItem>& GetTrayItems() const { return trayItems; }
    const std::deque<int>& GetWaitingKinds() const { return waitingKinds; }
    const std::list<KCFlyGroup>& GetFlyGroups() const { return flyGroups; }
    std::array<float, 5> GetWeights() const;
    float GetTraySpeed() const { return traySpeed.load(std::memory_order_relaxed); }
    std::size_t GetFreeButtons() const { return buttonPool.size(); }
    std::size_t GetFreeEffects() const { return effectPool.size(); }
    const std::deque<KCCandyWidget*>& GetCoinAnims() const { return coinAnims; }

private:
    void LookUpImages();
    void UpdateFlyGroups();
    void LandGroup(const KCFlyGroup& group);
    void UpdateTray();
    void TakeRun(std::list<KCTrayItem>::iterator start, int length, int kind);
    void PlayCoinAnim(int x, int y, int length);
    // The kind the next draw may not give, or -1.
    int ExcludedKind() const;

    std::list<KCTrayItem> trayItems;
    std::deque<KCButton*> buttonPool;
    std::deque<KCCandyWidget*> effectPool;
    std::deque<KCCandyWidget*> coinAnims;
    std::deque<int> waitingKinds;
    std::list<KCFlyGroup> flyGroups;
    // Written by LoadParams on the loading thread while the display may update.
    std::array<std::atomic<float>, 5> weights{};
    std::atomic<float> traySpeed{0.0f};
    std::array<KCBonusImages, 5> kindImages;
};

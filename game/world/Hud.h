// The head-up display over the scene while a level runs: the money goal and, once it is reached,
// the expert goal; the career clock or the survival stage progress with the upgrade button; the
// survival lives; the five achievement tasks of a career day; the splashes for goal, expert,
// success, failure and the survival end; the pictures of the clean, ice and happy bonuses; the
// tutorial's hint widgets; and the button that opens the pause menu. It holds the mini-game as
// its child "minigame".
//
// The layout comes entirely from the dialog description "hud"; the display finds its parts by
// name. A part the description lacks is skipped wherever it is used, and named in one warning
// when the display loads. The rules board is reached through ChainHost(). Main thread only.
#pragma once

#include <array>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "engine/core/ImageRegistry.h"
#include "engine/fx/GameClock.h"
#include "engine/ui/Dialog.h"

// A sheet of equal cells: cell (c, r) is the rectangle (c w, r h, w, h).
class KCImageGrid {
public:
    KCImageGrid(int cellWidth, int cellHeight) : mCellWidth(cellWidth), mCellHeight(cellHeight) {}

    Zest::Rect Cell(int column, int row) const {
        return Zest::Rect(column * mCellWidth, row * mCellHeight, mCellWidth, mCellHeight);
    }
    // The progress picture of task `kind` with `remaining` of `initial` runs left: column kind,
    // row 7 with nothing done down to row 2 when the task is complete.
    static Zest::Point2I ProgressCell(int remaining, int initial, int kind) {
        return {kind,
                static_cast<int>(
                    static_cast<float>(remaining) * 5.0f / static_cast<float>(initial) + 0.5f) +
                    2};
    }

private:
    int mCellWidth;
    int mCellHeight;
};

// A task's slot on the display and its ghost, each with a number and a progress picture.
struct KCAchSlot {
    KCCandyWidget* slot = nullptr;
    KCCandyWidget* ghost = nullptr;
    KCCandyWidget* slotNumber = nullptr;
    KCCandyWidget* slotProgress = nullptr;
    KCCandyWidget* ghostNumber = nullptr;
    KCCandyWidget* ghostProgress = nullptr;
};

class KBoard_Hud : public KCDialog {
public:
    static constexpr int kSplashCount = 5;
    static constexpr int kLifeCount = 4;
    static constexpr int kSmileCount = 3;
    static constexpr int kGoalWidgets = 5;
    // The achievement sheet's cells, and the rows of the numbers and of the check mark.
    static constexpr int kCellWidth = 60;
    static constexpr int kCellHeight = 90;
    static constexpr int kNumberRow = 1;
    static constexpr int kCheckRow = 8;
    static constexpr int kNumberColumns = 5;
    // The scale the bonus pictures' bursts start from.
    static constexpr float kBurstScale = 5.12f;

    // Loads the dialog description "hud" below the root and collects the clock frames.
    KBoard_Hud(KCCandyWidget* parent, XmlNode uiRoot);

    void Update() override;
    // Brings the display to the front of its parent.
    void OnShow() override;
    void OnHide() override {}
    void Activate() override;
    void Deactivate() override;
    void AddChild(const std::string& name, KCCandyWidget* child) override;
    void LoadFromXml(XmlNode node) override;
    void OnButtonClick(std::intptr_t id) override;
    // Level start: splashes gone, the goal display and the panels of the mode shown.
    virtual void SetMode(bool survival);
    // Level stop: every panel, splash, life and hint hidden.
    virtual void Reset();

    void ShowGoalReached();
    void ShowExpertReached();
    // An end-of-level splash: made invisible at once, so that its show effect starts over, then
    // shown with its children. A name the description lacks shows nothing.
    void ShowSplash(const std::string& name);
    // One life widget at a time; n is 0..3 (others are ignored).
    void ShowLives(int n);
    void ShowUpgradeButton(bool on);
    void ShowCleanBonus();
    void ShowFreeze(float seconds);
    // The three smiles restart their animations and show.
    void ShowSmiles();
    void ShowTutorialWidget(const std::string& name, bool on);
    void RaiseTutorialWidgets();
    // Every tutorial widget hidden (the player skipped the tutorial).
    void HideTutorialWidgets();
    void LayoutAchievements();
    void RefreshAchievements();
    // The ghost of the task's slot is hidden and shown again, so that its show effect plays.
    void FlashGhost(int kind);

    KCCandyWidget* GetSlotWidget(int kind) const;
    KCCandyWidget* GetGhostWidget(int kind) const;
    // A bound widget by its name in the table of parts; null when unbound or unknown.
    KCCandyWidget* GetPart(const std::string& name) const;
    KCCandyWidget* GetTutorialWidget(const std::string& name) const;
    bool IsSurvivalMode() const { return survivalMode; }
    int GetShownLife() const { return shownLife; }
    int GetLastClockFrame() const { return lastClockFrame; }
    std::size_t GetClockFrameCount() const { return clockFrames.size(); }
    std::size_t GetUpgradeFrameCount() const { return upgradeFrames.size(); }
    // The names of the table's parts the description lacks.
    const std::vector<std::string>& GetMissingParts() const { return missingParts; }

private:
    void BindNested();
    void CollectFrames(const char* format, std::vector<KCImageHandle>& frames);
    KCCandyWidget* Part(const char* name) const;
    void ShowPart(const char* name, bool on);
    void SetPartVisible(const char* name, bool visible);
    void ShowGoalDisplay(bool on);
    void ShowExpertDisplay(bool on);
    void UpdateClock();
    void SetCell(KCCandyWidget* widget, int column, int row);
    static void SetClockImage(KCCandyWidget* clock, const KCImageHandle& frame);
    void LockFrames(bool lock);
    std::vector<KCImageHandle>& ModeFrames() { return survivalMode ? upgradeFrames : clockFrames; }

    // The bound parts by their names in the table ("clock" is the career clock,
    // "survival_clock" the survival one).
    std::map<std::string, KCCandyWidget*> parts;
    std::array<KCAchSlot, 5> slots{};

    bool survivalMode = false;
    std::vector<KCImageHandle> clockFrames;
    std::vector<KCImageHandle> upgradeFrames;
    int lastClockFrame = -1;
    bool alarmPending = false;
    KCCountdown freezeCountdown{true};
    std::map<std::string, KCCandyWidget*> tutorialWidgets;
    std::list<KCCandyWidget*> tutorialList;
    KCImageHandle achievementSheet;
    KCImageGrid achievementGrid{kCellWidth, kCellHeight};
    int shownLife = 0;
    std::vector<std::string> missingParts;
};

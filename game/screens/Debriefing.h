// The debriefing of a career day: one dialog for a won day ("debriefing_dialog") and one for a
// lost day ("debriefing_dialog_fail"). It reveals the day's earned awards one by one (the first
// after DebriefingFirstAchievementDelay seconds, each further one DebriefingNextAchievementDelay
// later), describes an award in its two labels while the mouse is over it, and leads on to the
// next day, the same day again or the main menu. The board stays paused while it is shown.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/screens/LevelDialog.h"

class KCButton;
class KCText;

// Writes an award's title and description into the debriefing's two labels; with empty keys it
// clears them to a single space.
class KCSetAchDescTask : public KCTask {
public:
    void Run() override;
    void Set(KCText* titleText, KCText* descText, std::string titleKey, std::string descKey);

    KCText* mTitleText = nullptr;
    KCText* mDescText = nullptr;
    std::string mTitleKey;
    std::string mDescKey;
};

class KCBoard_Debriefing : public KCLevelDialog {
public:
    static constexpr const char* kWonNodeName = "debriefing_dialog";
    static constexpr const char* kFailNodeName = "debriefing_dialog_fail";
    static constexpr int kAwards = 5;
    // The last career day; finishing it returns to the main menu.
    static constexpr int kLastDay = 59;
    // The update period the reveal counts down by.
    static constexpr int kUpdateMs = 10;
    // The awards in award order, as widget names and as text keys.
    static constexpr std::array<const char*, kAwards> kAwardNames = {"flash", "clean", "expert",
                                                                     "match", "mega"};
    static constexpr std::array<const char*, kAwards> kAwardKeys = {"flash", "clean", "expert",
                                                                    "mach", "mega"};

    KCBoard_Debriefing(KCCandyWidget* parent, bool fail);

    // The node this instance loads from.
    const char* GetNodeName() const { return mFail ? kFailNodeName : kWonNodeName; }
    bool IsFail() const { return mFail; }

    void Update() override;
    void OnShow() override;
    void OnHide() override;
    void AddChild(const std::string& name, KCCandyWidget* child) override;
    // Loads the dialog, then binds the award widgets.
    void LoadFromXml(XmlNode node) override;
    void OnButtonClick(std::intptr_t id) override;

    // Goes on after the day: the same day again when replaying, else the next one; after the last
    // day back to the main menu.
    void NextDay(bool replay);
    void ReturnToMenu();
    // Gives the award widgets their description tasks; a missing active or inactive widget is
    // logged and stops the reveal.
    void BindAchievements();

    int GetEarnedCount() const { return static_cast<int>(mEarned.size()); }
    int GetRevealedCount() const { return mRevealed; }
    bool AreAllAwardsFound() const { return mAllFound; }

private:
    struct AwardWidgets {
        KCCandyWidget* active = nullptr;
        KCCandyWidget* inactive = nullptr;
        KCCandyWidget* ghost = nullptr;
    };

    void RevealNext();
    // "start" on the lost newest day would open a day the player has not reached: it replays.
    bool IsNextDayOpen();

    bool mFail;
    KCButton* mStart = nullptr;
    KCButton* mMenu = nullptr;
    KCButton* mReplay = nullptr;
    KCText* mOutroText = nullptr;
    std::array<AwardWidgets, kAwards> mAwards;
    // Per award the task of its active widget, then of its inactive widget; the last one clears.
    std::array<KCSetAchDescTask, 2 * kAwards + 1> mTasks;
    // Kept in whole milliseconds, so that the update period adds up to the delays exactly.
    int mRevealTimerMs = 0;
    std::vector<int> mEarned;
    int mRevealed = 0;
    bool mAllFound = false;
};

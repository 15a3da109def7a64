// The career map: the book spread from which the player starts career days. 59 days in three
// cafes (days 1-15, 16-35 and 36-59). The left page shows the current cafe's day buttons with a
// mark for each day won (goal or expert); the right page shows the selected day's briefing
// text, picture, best score and awards. A day is playable when its number is at most the
// profile's highest level. The map also records each career day's result into the profile and
// the career hi-score table, and resets the career on request.
#pragma once

#include <functional>
#include <string>

#include "engine/core/ImageRegistry.h"
#include "engine/core/Xml.h"
#include "engine/ui/Dialog.h"

class KCButton;
class KCText;

class KCBoard_Career : public KCDialog {
public:
    static constexpr int kLastDay = 59;
    static constexpr int kMaxDaysPerCafe = 24;
    static constexpr int kAwardCount = 5;
    static constexpr int kNoDay = -1;

    explicit KCBoard_Career(XmlNode root);

    // The cafe (1-3) of a level, and the first level before it and its day count.
    static int CafeOfLevel(int level);
    static int CafeOffset(int cafe);
    static int CafeDayCount(int cafe);

    void OnShow() override;
    void AddChild(const std::string& name, KCCandyWidget* child) override;
    void OnButtonClick(std::intptr_t id) override;

    // Starts the day, at most the current profile's highest open one.
    void PlayLevel(int level);
    // Result 0 expert goal reached, 1 goal reached, 2 goal missed, 3 failed.
    void RecordLevelResult(int money, int result, int level);
    void ShowLocation(bool resetDay);
    void ShowCurrentLocation();
    void ShowCafeTabs();
    void HideCafeTabs(bool alsoTools);
    void UpdateDayPage(bool animate, bool markDone);
    void ShowAwards(int level, bool spare);
    void TurnToCafe(int cafe);
    // The map opens at the newest day next time (another profile was selected).
    void ForgetSelectedDay() { mSelectedDay = kNoDay; }

    int GetPage() const { return mPage; }
    int GetOffset() const { return mOffset; }
    int GetDayCount() const { return mDayCount; }
    int GetSelectedDay() const { return mSelectedDay; }
    int GetLastOpenDay() const { return mLastOpenDay; }
    const std::string& GetBriefingPicture() const { return mBriefingName; }
    const std::string& GetCafePhoto() const { return mCafePhotoName; }

    // Whether award n (flash, clean, expert, match, mega) was earned on the day just played;
    // installed by the achievement counters. Without it no award is earned.
    std::function<bool(int award)> mAwardTest;

private:
    struct DayWidgets {
        KCButton* button = nullptr;
        KCCandyWidget* text = nullptr;
        KCCandyWidget* goal = nullptr;
        KCCandyWidget* expert = nullptr;
    };
    struct Spread {
        KCDialog* dialog = nullptr;
        KCCandyWidget* leftPage = nullptr;
        KCCandyWidget* rightPage = nullptr;
        KCText* photoCafe = nullptr;
        KCCandyWidget* dayMark = nullptr;
        KCText* photoBriefing = nullptr;
        DayWidgets days[kMaxDaysPerCafe];
        KCCandyWidget* awards[kAwardCount] = {};
    };

    void BindSpread(KCCandyWidget* dialog, Spread& spread);
    void FollowLevel(int level);
    void PlaceDayMark(Spread& spread);
    void ShowDayMarks(const DayWidgets& day, int level, bool animate) const;
    std::wstring BriefingText(int level) const;
    bool IsNewestDay(int level) const;
    void SetCafeWidgets(bool tabsVisible);
    int HighestLevel() const;
    // The page's open days: every day up to the highest level, at most the cafe's day count.
    int OpenDaysOfPage() const;
    bool IsButton(std::intptr_t id, const KCButton* button) const;

    Spread mReal;
    Spread mFake;
    KCButton* mBackButton = nullptr;
    KCButton* mPlayButton = nullptr;
    KCButton* mRestartButton = nullptr;
    KCButton* mCafeButtons[3] = {};
    KCCandyWidget* mCafeLabels[3] = {};
    KCButton* mResetButton = nullptr;
    KCButton* mCurrentDayButton = nullptr;
    KCCandyWidget* mBriefText = nullptr;

    int mPage = 1;
    int mOffset = 0;
    int mDayCount = 15;
    int mSelectedDay = kNoDay;
    int mLastOpenDay = 1;
    int mSelectedCafe = 1;
    int mLastMoney = 0;
    std::string mBriefingName = "briefing_00";
    KCImageHandle mBriefingImage;
    std::string mCafePhotoName = "cafe_01";
    KCImageHandle mCafePhoto;
};

/*
 * Drives the career map: a book spread of days split among three cafes, one page per cafe, with a
 * day mark, score marks, awards and the selected day's briefing. Progress is read from and written
 * to gProfileStore's current profile; mPage, mOffset and mDayCount describe the cafe shown, while
 * mSelectedDay and mLastOpenDay are days within it. A spare spread (mFake) copies the page being
 * left so the real one can turn over it in TurnToCafe. RecordLevelResult feeds a finished level
 * back into the profile and redraws the map.
 */
#include "game/screens/Career.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "engine/audio/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/core/LocTable.h"
#include "engine/core/TextVars.h"
#include "engine/fx/EffectFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/app/IntConversion.h"
#include "framework/app/Log.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/ConfirmBoxes.h"
#include "game/screens/Engine3.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MenuScreens.h"
#include "game/screens/ProfileStore.h"

namespace {

// Cafe n starts after kCafeOffsets[n-1] levels and has kCafeDays[n-1] days: cafe 1 covers levels
// 1-15, cafe 2 16-35, cafe 3 36-59.
constexpr int kCafeCount = 3;
constexpr int kCafeOffsets[kCafeCount] = {0, 15, 35};
constexpr int kCafeDays[kCafeCount] = {15, 20, 24};
constexpr const char* kAwardNames[KCBoard_Career::kAwardCount] = {
    "achiev_flash_active", "achiev_clean_active", "achiev_expert_active", "achiev_match_active",
    "achiev_mega_active"};
// The mega award keeps the place the description gives it.
constexpr int kPlacedAwards = 4;

std::string Numbered(const char* format, int n) {
    // snprintf cuts a longer result to the 63 characters the buffer holds.
    char name[64];
    std::snprintf(name, sizeof(name), format, n);
    return name;
}

void ShowWidget(KCCandyWidget* widget) {
    if (widget != nullptr) {
        widget->Show();
    }
}

void HideWidget(KCCandyWidget* widget) {
    if (widget != nullptr) {
        widget->Hide();
    }
}

std::wstring LocText(const std::string& id) {
    KCLocTable* table = GetLocTable();
    // Without a loc table the id is shown after "$", its bytes widened one by one, so a missing
    // string stays visible.
    return table != nullptr ? table->GetText(id) : L"$" + std::wstring(id.begin(), id.end());
}

void SetVar(const std::string& name, const std::wstring& text) {
    if (KCTextVars* vars = GetTextVars()) {
        vars->Set(name, text);
    }
}

void SetVarInt(const std::string& name, int value) {
    if (KCTextVars* vars = GetTextVars()) {
        vars->SetInt(name, value);
    }
}

KCImageHandle ImageHandle(const std::string& id) {
    KCImageRegistry* images = GetImageRegistry();
    return images != nullptr ? images->GetHandle(id) : KCImageHandle();
}

void SetPicture(KCText* widget, const KCImageHandle& image) {
    if (widget != nullptr) {
        widget->SetImageAll(image);
    }
}

}  // namespace

KCBoard_Career::KCBoard_Career(XmlNode root) : KCDialog(nullptr) {
    // The dialog has no parent and builds itself from the "career_menu" node of the given
    // description.
    LoadByName(root, "career_menu");
}

int KCBoard_Career::CafeOfLevel(int level) {
    // The boundaries match kCafeOffsets: 15 is cafe 1, 16 and 35 are cafe 2, 36 is cafe 3; zero or
    // negative levels fall into cafe 1.
    if (level <= 15) {
        return 1;
    }
    return level > 35 ? 3 : 2;
}

int KCBoard_Career::CafeOffset(int cafe) {
    // Out-of-range cafe numbers are clamped before indexing, so 0 reads cafe 1 and 7 reads cafe 3.
    return kCafeOffsets[std::clamp(cafe, 1, kCafeCount) - 1];
}

int KCBoard_Career::CafeDayCount(int cafe) {
    return kCafeDays[std::clamp(cafe, 1, kCafeCount) - 1];
}

int KCBoard_Career::HighestLevel() const {
    return gProfileStore.GetProfile().highestLevel;
}

void KCBoard_Career::BindSpread(KCCandyWidget* dialog, Spread& spread) {
    // Both spreads share one layout, so the same child names are looked up in each; dialog must
    // not be null.
    spread.dialog = dialog->AsDialog();
    spread.leftPage = dialog->FindChild("left_page");
    spread.rightPage = dialog->FindChild("right_page");
    spread.photoCafe = FindChildAs<KCText>(spread.leftPage, "photo_cafe");
    spread.dayMark = FindChildAs<KCCandyWidget>(spread.leftPage, "day_mark");
    spread.photoBriefing = FindChildAs<KCText>(spread.rightPage, "photo_briefing");
    for (int d = 1; d <= kMaxDaysPerCafe; ++d) {
        DayWidgets& day = spread.days[d - 1];
        day.button = FindChildAs<KCButton>(spread.leftPage, Numbered("day_button_%02d", d).c_str());
        day.text =
            FindChildAs<KCCandyWidget>(spread.leftPage, Numbered("day_text_%02d", d).c_str());
        day.goal = FindChildAs<KCCandyWidget>(spread.leftPage, Numbered("goal_%02d", d).c_str());
        day.expert =
            FindChildAs<KCCandyWidget>(spread.leftPage, Numbered("expert_%02d", d).c_str());
    }
    for (int i = 0; i < kAwardCount; ++i) {
        spread.awards[i] = FindChildAs<KCCandyWidget>(spread.rightPage, kAwardNames[i]);
    }
}

void KCBoard_Career::AddChild(const std::string& name, KCCandyWidget* child) {
    // The base dialog takes every child first; a null child is then skipped before any binding.
    KCDialog::AddChild(name, child);
    if (child == nullptr) {
        return;
    }
    // The real spread also carries the navigation buttons and the briefing text, the spare one
    // only the page contents.
    if (name == "career_dlg") {
        BindSpread(child, mReal);
        mBackButton = FindChildAs<KCButton>(mReal.leftPage, "back_button");
        mPlayButton = FindChildAs<KCButton>(mReal.rightPage, "play_button");
        mRestartButton = FindChildAs<KCButton>(mReal.rightPage, "restart_button");
        mBriefText = FindChildAs<KCCandyWidget>(mReal.rightPage, "brief_debrief");
    } else if (name == "career_dlg_fake") {
        BindSpread(child, mFake);
    } else if (name == "reset_button") {
        mResetButton = dynamic_cast<KCButton*>(child);
    } else if (name == "current_day") {
        mCurrentDayButton = dynamic_cast<KCButton*>(child);
    }
    // Each name is also compared against the names of the cafe tabs and big labels, "cafe1_button"
    // to "cafe3_text_big".
    for (int cafe = 1; cafe <= kCafeCount; ++cafe) {
        if (name == Numbered("cafe%d_button", cafe)) {
            mCafeButtons[cafe - 1] = dynamic_cast<KCButton*>(child);
        } else if (name == Numbered("cafe%d_text_big", cafe)) {
            mCafeLabels[cafe - 1] = child;
        }
    }
}

void KCBoard_Career::SetCafeWidgets(bool tabsVisible) {
    for (int i = 0; i < kCafeCount; ++i) {
        SetWidgetVisible(mCafeButtons[i], tabsVisible);
        SetWidgetVisible(mCafeLabels[i], tabsVisible);
    }
}

void KCBoard_Career::OnShow() {
    SetCafeWidgets(false);
    // kNoDay marks a map never shown, which opens on the profile's newest day; later shows keep
    // the day chosen before.
    if (mSelectedDay == kNoDay) {
        ShowCurrentLocation();
    }
    UpdateDayPage(true, false);
    ShowWidget(mReal.dayMark);
    if (KCSoundManager* sounds = GetSoundManager()) {
        sounds->PlaySound("briefing_show");
    }
    if (gEngine3 != nullptr && gEngine3->mMainMenu != nullptr) {
        gEngine3->mMainMenu->TurnBookPage(mReal.dialog, false, kBookTargetCareer);
    }
    ShowAwards(mOffset + mSelectedDay, false);
}

void KCBoard_Career::FollowLevel(int level) {
    // One level fixes page, selected cafe, offset and day count together.
    mPage = CafeOfLevel(level);
    mSelectedCafe = mPage;
    mOffset = CafeOffset(mPage);
    mDayCount = CafeDayCount(mPage);
}

void KCBoard_Career::ShowCurrentLocation() {
    const int highest = HighestLevel();
    FollowLevel(highest);
    // Highest level 20 gives cafe 2, offset 15, day 5; highest level 60, after the last day, gives
    // cafe 3 with min(25, 24) = 24.
    mSelectedDay = std::min(highest - mOffset, mDayCount);
    mLastOpenDay = mSelectedDay;
    ShowAwards(mOffset + mSelectedDay, false);
}

int KCBoard_Career::OpenDaysOfPage() const {
    const int highest = HighestLevel();
    // Days open on the current page: with highest level 20, page 1 gives all 15 and page 2 gives
    // 5.
    return highest < mOffset + mDayCount ? highest - mOffset : mDayCount;
}

void KCBoard_Career::ShowLocation(bool resetDay) {
    const int highest = HighestLevel();
    // All tabs start enabled; the checks below disable the cafes still locked.
    for (int i = 0; i < kCafeCount; ++i) {
        SetWidgetEnabled(mCafeButtons[i], true);
    }
    // The order of raising sets the stacking: the real spread, then the other cafes' tabs, then
    // the current-day and reset buttons on top.
    BringWidgetToFront(mReal.dialog);
    for (int cafe = 1; cafe <= kCafeCount; ++cafe) {
        if (cafe != mPage) {
            BringWidgetToFront(mCafeButtons[cafe - 1]);
        }
    }
    BringWidgetToFront(mCurrentDayButton);
    BringWidgetToFront(mResetButton);
    SetWidgetVisible(mFake.dialog, false);
    // Cafe 3 opens once the highest level passes 35 and cafe 2 once it passes 15, the last levels
    // of the cafes before them.
    if (highest <= 35) {
        SetWidgetEnabled(mCafeButtons[2], false);
    }
    if (highest <= 15) {
        SetWidgetEnabled(mCafeButtons[1], false);
    }
    mOffset = CafeOffset(mPage);
    mDayCount = CafeDayCount(mPage);
    if (resetDay) {
        mSelectedDay = OpenDaysOfPage();
        mLastOpenDay = mSelectedDay;
    }
    const std::string photo = Numbered("cafe_%d", mPage);
    // The cafe photo is fetched and set only when the page's name changes.
    if (photo != mCafePhotoName) {
        mCafePhotoName = photo;
        mCafePhoto = ImageHandle(photo);
        SetPicture(mReal.photoCafe, mCafePhoto);
    }
    SetVarInt("cafe", mPage);
}

void KCBoard_Career::PlaceDayMark(Spread& spread) {
    if (spread.dayMark == nullptr || mSelectedDay < 1 || mSelectedDay > kMaxDaysPerCafe) {
        return;
    }
    // The real spread's day buttons place the mark for either spread, as both share one layout.
    const KCButton* button = mReal.days[mSelectedDay - 1].button;
    if (button == nullptr) {
        return;
    }
    KCCandyWidget* mark = spread.dayMark;
    // Sizes and places come from the description: the centre is worked out wide.
    const int64_t x = int64_t{button->mX} + button->mWidth / 2 - mark->mWidth / 2 - 2;
    const int64_t y = int64_t{button->mY} + button->mHeight / 2 - mark->mHeight / 2 - 4;
    // The mark is hidden while it moves and its textures are rewound; callers show it afterwards.
    mark->SetVisible(false);
    mark->Move(Zest::ClampToInt(x), Zest::ClampToInt(y));
    mark->RewindTextures();
}

void KCBoard_Career::ShowDayMarks(const DayWidgets& day, int level, bool animate) const {
    const KCPlayerProfile& profile = gProfileStore.GetProfile();
    // A best score of zero means the day was never won, so no mark shows; an expert win shows the
    // expert mark instead of the goal mark.
    if (profile.bestScores[level] == 0) {
        return;
    }
    KCCandyWidget* mark = profile.expert[level] != 0 ? day.expert : day.goal;
    if (mark == nullptr) {
        return;
    }
    mark->SetVisible(true);
    if (animate) {
        mark->TriggerEffect("onshow");
    }
}

bool KCBoard_Career::IsNewestDay(int level) const {
    // The newest open day has its own "qq" briefing text and picture instead of the numbered ones.
    return level == HighestLevel();
}

std::wstring KCBoard_Career::BriefingText(int level) const {
    return LocText(IsNewestDay(level) ? std::string("breif_qq") : Numbered("breif_l%d", level));
}

void KCBoard_Career::UpdateDayPage(bool animate, bool markDone) {
    PlaceDayMark(mReal);
    ShowWidget(mReal.dayMark);
    for (int d = 1; d <= kMaxDaysPerCafe; ++d) {
        const DayWidgets& day = mReal.days[d - 1];
        // Days past the cafe's count are hidden; visible days past mLastOpenDay stay disabled and
        // show no marks.
        SetWidgetVisible(day.button, d <= mDayCount);
        SetWidgetVisible(day.text, d <= mDayCount);
        SetWidgetVisible(day.goal, false);
        SetWidgetVisible(day.expert, false);
        const bool open = d <= mLastOpenDay;
        SetWidgetEnabled(day.button, open);
        SetWidgetEnabled(day.text, open);
        if (!open) {
            continue;
        }
        ShowDayMarks(day, mOffset + d, animate);
        // markDone plays "onleveldone" on the shown marks of the last open day.
        if (markDone && d == mLastOpenDay) {
            for (KCCandyWidget* mark : {day.goal, day.expert}) {
                if (mark != nullptr && mark->mVisible) {
                    mark->TriggerEffect("onleveldone");
                }
            }
        }
    }
    // The clamp keeps indexing of the profile arrays within 1..kLastDay whatever mSelectedDay
    // holds.
    const int level = std::clamp(mOffset + mSelectedDay, 1, kLastDay);
    SetVarInt("day", mSelectedDay);
    SetVar("brief_debrief", BriefingText(level));
    if (mBriefText != nullptr) {
        mBriefText->TriggerEffect("onshow");
    }
    SetVarInt("level_score", gProfileStore.GetProfile().bestScores[level]);
    ShowAwards(level, false);

    const std::string picture =
        IsNewestDay(level) ? std::string("briefing_qq") : Numbered("briefing_%02d", level);
    // The picture is fetched again only when its name changes; a missing numbered picture falls
    // back to "briefing_00".
    if (picture == mBriefingName) {
        return;
    }
    mBriefingName = picture;
    mBriefingImage = ImageHandle(picture);
    if (mBriefingImage.IsEmpty()) {
        mBriefingImage = ImageHandle("briefing_00");
    }
    SetPicture(mReal.photoBriefing, mBriefingImage);
    if (mReal.photoBriefing != nullptr) {
        mReal.photoBriefing->TriggerEffect("onshow");
    }
}

void KCBoard_Career::ShowAwards(int level, bool spare) {
    // Levels outside 1..kLastDay leave the awards as they were.
    if (level < 1 || level > kLastDay) {
        return;
    }
    const Spread& spread = spare ? mFake : mReal;
    const auto& earned = gProfileStore.GetProfile().awards[level];
    // The row's start and step come from the effects' constants.
    const int64_t x = Zest::TruncToInt(gCareerAchievX);
    const int y = Zest::TruncToInt(gCareerAchievY);
    // x and step stay 64 bits wide so x + placed * step cannot overflow before ClampToInt.
    const int64_t step = Zest::TruncToInt(gCareerAchievW);
    int placed = 0;
    for (int i = 0; i < kAwardCount; ++i) {
        KCCandyWidget* award = spread.awards[i];
        if (award == nullptr) {
            continue;
        }
        award->SetVisible(earned[i] != 0);
        // Earned awards among the first kPlacedAwards are packed left in index order: with awards
        // 0 and 2 earned, award 0 goes to x and award 2 to x + step.
        if (earned[i] != 0 && i < kPlacedAwards) {
            award->Move(Zest::ClampToInt(x + placed * step), y);
            ++placed;
        }
    }
}

void KCBoard_Career::ShowCafeTabs() {
    for (int cafe = 1; cafe <= kCafeCount; ++cafe) {
        KCButton* tab = mCafeButtons[cafe - 1];
        KCCandyWidget* label = mCafeLabels[cafe - 1];
        // The current cafe shows its big label in place of its tab; the other cafes show tabs and
        // hide labels.
        if (cafe == mPage) {
            ShowWidget(label);
            BringWidgetToFront(label);
            HideWidget(tab);
            continue;
        }
        if (tab != nullptr && !tab->mVisible) {
            tab->Show();
        }
        if (label != nullptr && label->mVisible) {
            label->Hide();
        }
    }
    ShowWidget(mResetButton);
    ShowWidget(mCurrentDayButton);
}

void KCBoard_Career::HideCafeTabs(bool alsoTools) {
    // mPage must be 1..3 here, as it indexes the arrays directly.
    HideWidget(mCafeLabels[mPage - 1]);
    ShowWidget(mCafeButtons[mPage - 1]);
    if (alsoTools) {
        HideWidget(mResetButton);
        HideWidget(mCurrentDayButton);
    }
}

void KCBoard_Career::TurnToCafe(int cafe) {
    cafe = std::clamp(cafe, 1, kCafeCount);
    // The turn's direction comes from the old page, so mPage must not change before this.
    const bool backward = cafe < mPage;
    HideCafeTabs(false);

    // The spare spread shows the page being left while the real one turns over it.
    const KCPlayerProfile& profile = gProfileStore.GetProfile();
    // The spare spread gets the old page's day, briefing, score, awards, pictures and marks, read
    // while mOffset and mDayCount still describe that page.
    const int level = std::clamp(mOffset + mSelectedDay, 1, kLastDay);
    SetVarInt("selectedday", mSelectedDay);
    SetVar("brief_debrief_fake", BriefingText(level));
    SetVarInt("level_score_fake", profile.bestScores[level]);
    ShowAwards(level, true);
    SetPicture(mFake.photoBriefing, mBriefingImage);
    SetPicture(mFake.photoCafe, mCafePhoto);
    PlaceDayMark(mFake);
    SetWidgetVisible(mFake.dayMark, true);
    for (int d = 1; d <= kMaxDaysPerCafe; ++d) {
        const DayWidgets& day = mFake.days[d - 1];
        SetWidgetVisible(day.text, d <= mDayCount);
        SetWidgetEnabled(day.text, d <= mLastOpenDay);
        SetWidgetVisible(day.goal, false);
        SetWidgetVisible(day.expert, false);
        if (d <= mLastOpenDay) {
            ShowDayMarks(day, mOffset + d, false);
        }
    }

    // Only now does the page switch; ShowLocation(true) recomputes offset and day count and
    // selects the new cafe's newest open day before UpdateDayPage draws it.
    mPage = cafe;
    for (KCButton* tab : mCafeButtons) {
        SetWidgetEnabled(tab, false);
    }
    BringWidgetToFront(mFake.dialog);
    // ShowLocation raises the real spread above the spare one and hides it; the spare is then
    // shown beneath for the turn.
    ShowLocation(true);
    UpdateDayPage(true, false);
    SetWidgetVisible(mFake.dialog, true);
    if (gEngine3 != nullptr && gEngine3->mMainMenu != nullptr) {
        gEngine3->mMainMenu->TurnBookPage(mReal.dialog, backward, kBookTargetCareer);
    }
}

bool KCBoard_Career::IsButton(std::intptr_t id, const KCButton* button) const {
    // A button missing from the description never matches an id.
    return button != nullptr && button->GetId() == id;
}

void KCBoard_Career::OnButtonClick(std::intptr_t id) {
    if (IsButton(id, mBackButton)) {
        if (gEngine3 != nullptr) {
            HideWidget(gEngine3->mGameBoard);
            if (gEngine3->mMainMenu != nullptr) {
                gEngine3->mMainMenu->TurnBookPage(nullptr, true, kBookTargetMainMenu);
            }
        }
        SetCafeWidgets(false);
    } else if (IsButton(id, mPlayButton)) {
        PlayLevel(mOffset + mSelectedDay);
    } else if (IsButton(id, mResetButton)) {
        // Progress is wiped only on an answer of 1, and the map then jumps back to the profile's
        // newest day.
        if (AskConfirm("delcareer") == 1) {
            gProfileStore.ResetProgress();
            ShowCurrentLocation();
            ShowLocation(true);
            UpdateDayPage(false, false);
        }
    } else if (IsButton(id, mCurrentDayButton)) {
        // On the same page the jump just redraws; on another page mPage is set back to the old
        // one, so TurnToCafe fills the spare spread from the page being left and turns the right
        // way.
        const int page = mPage;
        ShowCurrentLocation();
        if (mPage == page) {
            ShowLocation(false);
            UpdateDayPage(false, false);
        } else {
            const int newest = mPage;
            mPage = page;
            TurnToCafe(newest);
        }
    } else {
        for (int cafe = 1; cafe <= kCafeCount; ++cafe) {
            if (IsButton(id, mCafeButtons[cafe - 1])) {
                TurnToCafe(cafe);
                return;
            }
        }
        // Choosing a day only moves the selection; the level starts from the play button.
        for (int d = 1; d <= kMaxDaysPerCafe; ++d) {
            if (IsButton(id, mReal.days[d - 1].button)) {
                mSelectedDay = d;
                mSelectedCafe = mPage;
                UpdateDayPage(false, false);
                ShowAwards(mOffset + d, false);
                return;
            }
        }
    }
}

void KCBoard_Career::PlayLevel(int level) {
    // Only the days the current profile has opened are played.
    level = std::clamp(level, 1, std::clamp(HighestLevel(), 1, kLastDay));
    FollowLevel(level);
    // Level 16 gives cafe 2, offset 15, day 1; with highest level 16 the open days of that page
    // are 1 as well.
    mSelectedDay = level - mOffset;
    // The map reopens on this day's cafe, so its open days follow that cafe: after the last day
    // of a cafe the next cafe's page must not keep the previous page's count of open days.
    mLastOpenDay = std::max(mSelectedDay, OpenDaysOfPage());
    KCEngine3* app = gEngine3;
    // Without a game board the selection is still updated, but nothing is hidden or started.
    if (app == nullptr || app->mGameBoard == nullptr || app->mBoardSeam == nullptr) {
        Zest::LogWrite("No game board: day %d is not started.", level);
        return;
    }
    Hide();
    if (app->mWidgetManager != nullptr) {
        app->mWidgetManager->BringToFront(app->mGameBoard);
    }
    app->StartLevel(level, false);
}

void KCBoard_Career::RecordLevelResult(int money, int result, int level) {
    level = std::clamp(level, 1, kLastDay);
    mLastMoney = money;
    FollowLevel(level);
    KCPlayerProfile& profile = gProfileStore.GetProfile();
    // Results 0 and 1 count as passed, 0 also as an expert pass; any other result only records the
    // money and redraws.
    if (result == 0 || result == 1) {
        // Only passing the newest day opens another, up to one past kLastDay.
        if (level == profile.highestLevel) {
            profile.highestLevel = std::min(profile.highestLevel + 1, kLastDay + 1);
        }
        for (int i = 0; i < kAwardCount; ++i) {
            // mAwardTest, when set, decides each award; here awards are only ever added, never
            // taken away.
            if (mAwardTest && mAwardTest(i)) {
                profile.awards[level][i] = 1;
            }
        }
        if (result == 0) {
            profile.expert[level] = 1;
        }
        // The record entry is written only on a new best for this day and holds the sum of best
        // scores over the opened days.
        if (money > profile.bestScores[level]) {
            profile.bestScores[level] = money;
            // After day 59 the highest level is 60, which is no day.
            const int last = std::min(profile.highestLevel, kLastDay);
            // Scores come from a file the player may edit: the sum saturates.
            int64_t total = 0;
            for (int day = 1; day <= last; ++day) {
                total += profile.bestScores[day];
            }
            total = std::clamp<int64_t>(total, 0, std::numeric_limits<int32_t>::max());
            gProfileStore.InsertRecord(0, profile.name, static_cast<int>(total));
        }
    }
    // ShowLocation(true) moves the selection to the newest open day, so the played day is put back
    // afterwards and stays selected.
    const int selected = mSelectedDay;
    ShowLocation(true);
    mSelectedDay = selected;
    UpdateDayPage(false, true);
    SetVarInt("debrief_money", money);
}

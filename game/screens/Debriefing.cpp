/*
 * Runs the end-of-day debriefing dialog. It shows the outcome, reveals the day's earned awards one
 * at a time on a timer, sets the award texts through enter and leave tasks, and sends the player
 * to the next day, a replay, the finishing strip or the main menu. LoadFromXml binds the award
 * widgets and their tasks, OnShow resets the awards and collects the earned ones, and Update then
 * shows each in turn. OnShow holds the board's pause and OnHide releases it.
 */
#include "game/screens/Debriefing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/fx/EffectFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/app/Log.h"
#include "game/screens/ProfileStore.h"

namespace {

// An empty key sets a single space instead of looking a text up; this is how the clearing task
// blanks both labels.
void SetLabelOrSpace(KCText* text, const std::string& key) {
    if (text != nullptr) {
        text->SetLabel(key.empty() ? std::wstring(L" ") : KCScreen::Localised(key));
    }
}

// Delays come from the effect description; a value out of any sensible range is clamped.
int ToMilliseconds(float seconds) {
    // E.g. 1.5 gives 1500, while -2 and NaN both give 0; anything past an hour gives 3600000.
    constexpr float kMaxSeconds = 3600.0f;
    const float clamped = std::isnan(seconds) ? 0.0f : std::clamp(seconds, 0.0f, kMaxSeconds);
    return static_cast<int>(std::lround(clamped * 1000.0f));
}

}  // namespace

void KCSetAchDescTask::Run() {
    SetLabelOrSpace(mTitleText, mTitleKey);
    SetLabelOrSpace(mDescText, mDescKey);
}

void KCSetAchDescTask::Set(KCText* titleText, KCText* descText, std::string titleKey,
                           std::string descKey) {
    mTitleText = titleText;
    mDescText = descText;
    mTitleKey = std::move(titleKey);
    mDescKey = std::move(descKey);
}

KCBoard_Debriefing::KCBoard_Debriefing(KCCandyWidget* parent, bool fail)
    : KCLevelDialog(parent), mFail(fail) {}

void KCBoard_Debriefing::Update() {
    KCLevelDialog::Update();
    // The reveal runs only while the dialog is shown, every active and inactive award widget was
    // found, and earned awards remain to be shown.
    if (!IsVisibleInTree() || !mAllFound || mRevealed >= GetEarnedCount()) {
        return;
    }
    // Counts down by one update's length per call.
    mRevealTimerMs -= kUpdateMs;
    if (mRevealTimerMs <= 0) {
        RevealNext();
    }
}

void KCBoard_Debriefing::RevealNext() {
    PlaySound("debriefing_awards");
    // mEarned holds award indices in ascending order, so awards appear in table order.
    const AwardWidgets& award = mAwards[mEarned[mRevealed]];
    for (KCCandyWidget* widget : {award.active, award.ghost}) {
        if (widget != nullptr) {
            widget->Show();
        }
    }
    // Every award after the first waits the next-award delay rather than the first delay.
    mRevealTimerMs = ToMilliseconds(gDebriefingNextAchievementDelay);
    ++mRevealed;
}

void KCBoard_Debriefing::OnShow() {
    // The first award waits the first delay after the dialog shows.
    mRevealTimerMs = ToMilliseconds(gDebriefingFirstAchievementDelay);
    mRevealed = 0;
    mEarned.clear();
    for (int i = 0; i < kAwards; ++i) {
        // Every award starts as its inactive picture; the active and ghost pictures appear only
        // when the reveal reaches that award.
        SetShown(mAwards[i].active, false);
        SetShown(mAwards[i].inactive, true);
        SetShown(mAwards[i].ghost, false);
        if (Host().IsAwardEarned(i)) {
            mEarned.push_back(i);
        }
    }
    // The outro tells why the day was lost; a won day keeps the text its dialog was made with.
    if (mFail && mOutroText != nullptr) {
        mOutroText->SetLabel(
            Localised(Host().IsVipFailed() ? "mn00_debrief_fail_vip" : "mn00_debrief_fail_goal"));
    }
    const int level = Host().GetLevel();
    SetTextVar("level_briefing",
               Localised(Host().IsSurvival() ? NumberedId("ebreif_text_l%02d", level)
                                             : NumberedId("breif_l%d", level)));
    PublishCafeAndDay();
    HoldBoardPause();
    PlaySound(mFail ? "bad_debriefing_show" : "good_debriefing_show");
    // The menu button is disabled after a won day that has a finishing strip; Start then plays the
    // strip.
    SetEnabled(mMenu, mFail || !Host().HasFinishComix());
}

void KCBoard_Debriefing::OnHide() {
    // Releases the pause that OnShow holds.
    ReleaseBoardPause();
}

void KCBoard_Debriefing::AddChild(const std::string& name, KCCandyWidget* child) {
    if (name == "start") {
        Bind(mStart, child);
    } else if (name == "menu") {
        Bind(mMenu, child);
    } else if (name == "replay") {
        Bind(mReplay, child);
    } else if (name == "level_outro_text") {
        Bind(mOutroText, child);
    }
    KCLevelDialog::AddChild(name, child);
}

void KCBoard_Debriefing::LoadFromXml(XmlNode node) {
    KCLevelDialog::LoadFromXml(node);
    // Runs after the base class has loaded the children, since it looks them up by name.
    BindAchievements();
}

void KCBoard_Debriefing::BindAchievements() {
    KCCandyWidget* title = FindChild("label_achiev");
    KCCandyWidget* description = FindChild("label_achiev_about");
    KCText* titleText = title != nullptr ? title->AsText() : nullptr;
    KCText* descText = description != nullptr ? description->AsText() : nullptr;
    // Cleared below by any missing active or inactive widget, which stops the reveal; the ghost
    // widget is optional.
    mAllFound = true;
    if (titleText != nullptr && descText != nullptr) {
        for (int i = 0; i < kAwards; ++i) {
            // Tasks 0 to kAwards-1 set an award's active text, the next kAwards set its inactive
            // text, and the last one blanks both labels.
            const std::string key = std::string("mn00_achiev_") + kAwardKeys[i];
            mTasks[i].Set(titleText, descText, key, key + "_active");
            mTasks[kAwards + i].Set(titleText, descText, key, key + "_inactive");
        }
        mTasks[2 * kAwards].Set(titleText, descText, "", "");
    }
    KCSetAchDescTask* clear = &mTasks[2 * kAwards];
    for (int i = 0; i < kAwards; ++i) {
        const std::string base = std::string("achiev_") + kAwardNames[i];
        AwardWidgets& award = mAwards[i];
        award = {FindChild(base + "_active"), FindChild(base + "_inactive"),
                 FindChild(base + "_active_ghost")};
        const std::pair<KCCandyWidget*, const char*> described[] = {{award.active, "_active"},
                                                                    {award.inactive, "_inactive"}};
        for (const auto& [widget, suffix] : described) {
            if (widget == nullptr) {
                Zest::LogWrite("WARNING: Can not find element '%s' in debriefing dialog",
                               (base + suffix).c_str());
                mAllFound = false;
                continue;
            }
            // Entering a widget runs its award's active or inactive description task; leaving any
            // of them runs the shared clearing task.
            widget->mEnterTask = &mTasks[widget == award.active ? i : kAwards + i];
            widget->mLeaveTask = clear;
        }
    }
}

void KCBoard_Debriefing::OnButtonClick(std::intptr_t id) {
    if (IsButton(mStart, id)) {
        Hide();
        // A failed day is replayed unless the next day is already open; a won day goes on, or
        // first plays the finishing strip when there is one.
        if (mFail || !Host().HasFinishComix()) {
            NextDay(mFail && !IsNextDayOpen());
        } else {
            Host().PlayFinishComix();
        }
    } else if (IsButton(mReplay, id)) {
        // The finishing strip belongs to the end of the day; a replay skips it.
        Hide();
        NextDay(true);
    } else if (IsButton(mMenu, id)) {
        ReturnToMenu();
    } else {
        KCLevelDialog::OnButtonClick(id);
    }
}

bool KCBoard_Debriefing::IsNextDayOpen() {
    // The next day counts as open once the profile's highest level is past the current career day.
    return gProfileStore.GetProfile().highestLevel > Host().GetCareerLevel();
}

void KCBoard_Debriefing::NextDay(bool replay) {
    const int level = Host().GetCareerLevel();
    // At the last day a win ends the career: the day is cleared and the main menu returns.
    if (level < kLastDay || replay) {
        Host().PlayLevel(replay ? level : level + 1);
        return;
    }
    Host().ClearCareerDay();
    ReturnToMenu();
}

// The level stops before the menus show, as when the pause menu quits.
void KCBoard_Debriefing::ReturnToMenu() {
    Hide();
    Host().HideBoard();
    Host().StopLevel();
    Host().ShowMainMenu();
}

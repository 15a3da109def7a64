/*
 * Maps a level to the cafe and day that the level dialogs show, and keeps those dialogs modal, in
 * front and focused while active, handing the focus back to the board when they deactivate.
 */
#include "game/screens/LevelDialog.h"

#include <cstdio>

KCLevelDialog::CafeAndDay KCLevelDialog::GetCafeAndDay(int level, bool survival) {
    if (survival) {
        return {level, level};
    }
    // Career level 20 gives cafe 2, day 5, and level 40 gives cafe 3, day 5.
    if (level <= kLastDayOfCafe1) {
        return {1, level};
    }
    if (level <= kLastDayOfCafe2) {
        return {2, level - kLastDayOfCafe1};
    }
    return {3, level - kLastDayOfCafe2};
}

void KCLevelDialog::Activate() {
    KCScreen::Activate();
    RaiseToFront(this);
    SetModal(true);
    GiveFocus(this);
}

void KCLevelDialog::Deactivate() {
    KCScreen::Deactivate();
    if (mParent != nullptr) {
        mParent->BringToBack(this);
    }
    Host().FocusBoard();
}

void KCLevelDialog::PublishCafeAndDay() {
    const CafeAndDay place = GetCafeAndDay(Host().GetLevel(), Host().IsSurvival());
    const std::wstring cafe = Localised(std::to_string(place.cafe));
    const std::wstring day = Localised(std::to_string(place.day));
    SetTextVar("currentcafe", cafe);
    SetTextVar("cafe", cafe);
    SetTextVar("currentday", day);
    SetTextVar("day", day);
}

std::string KCLevelDialog::NumberedId(const char* format, int n) {
    char id[64];
    // An id longer than 63 characters is cut off by snprintf.
    std::snprintf(id, sizeof(id), format, n);
    return id;
}

/*
 * Covering dialogs count their shows and hides and pause or resume the board, when one exists.
 */
#include "game/world/RulesHud.h"

#include "game/world/Board.h"

void KCCoveringDialog::OnShow() {
    ++mShows;
    if (gBoard != nullptr) {
        gBoard->Pause();
    }
}

void KCCoveringDialog::OnHide() {
    ++mHides;
    if (gBoard != nullptr) {
        gBoard->Resume();
    }
}

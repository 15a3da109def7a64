// The dialogs of the rules board as plain dialogs loaded from their descriptions, until the full
// screens exist. The screens that cover the level (comic player, pause menu, briefing,
// debriefings) pause the board while they are shown, as the full screens do.
#pragma once

#include "engine/ui/Dialog.h"

// A screen over the level: showing it pauses the board, hiding it resumes the board.
class KCCoveringDialog : public KCDialog {
public:
    using KCDialog::KCDialog;

    void OnShow() override;
    void OnHide() override;

    int GetShowCount() const { return mShows; }
    int GetHideCount() const { return mHides; }

private:
    int mShows = 0;
    int mHides = 0;
};

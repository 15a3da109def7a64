/*
 * Runs the help book. Showing it brings it to the front with the focus, starts at page 0 as a
 * forward turn and plays the opening sound. Pages are collected as children are added. Each page
 * change asks the host to turn the book to that page, raises the three buttons above it and
 * updates the paging buttons. Closing turns back to the main menu when no level runs, or to the
 * pause menu's spread when one does.
 */
#include "game/screens/Help.h"

#include "engine/ui/Button.h"
#include "game/screens/EscapeMenu.h"

void KCBoard_Help::OnShow() {
    RaiseToFront(this);
    GiveFocus(this);
    // Every show starts as a forward turn, whatever direction the last page change used.
    mBackward = false;
    ShowPage(0);
    PlaySound("window_open");
}

void KCBoard_Help::OnHide() {
    ReturnFocusToLevel();
}

void KCBoard_Help::AddChild(const std::string& name, KCCandyWidget* child) {
    if (name == "prev_btn") {
        Bind(mPrev, child);
    } else if (name == "next_btn") {
        Bind(mNext, child);
    } else if (name == "close") {
        Bind(mClose, child);
    } else if (name.find("page_") != std::string::npos && child != nullptr) {
        mPages.push_back(child);
    }
    KCScreen::AddChild(name, child);
}

void KCBoard_Help::OnButtonClick(std::intptr_t id) {
    if (IsButton(mNext, id)) {
        NextPage();
    } else if (IsButton(mPrev, id)) {
        PrevPage();
    } else if (IsButton(mClose, id)) {
        Close();
    } else {
        KCScreen::OnButtonClick(id);
    }
}

void KCBoard_Help::ShowPage(int n) {
    // mPage is stored even when it is out of range. In that case nothing turns and both paging
    // buttons end up disabled: with 3 pages, ShowPage(3) leaves mPage at 3 and no page turned.
    mPage = n;
    if (n >= 0 && n < GetPageCount()) {
        Host().TurnBookPage(mPages[n], mBackward, KCBookTarget::kHelp);
    }
    // These are raised after the turn is asked for, so the buttons lie over the page that was just
    // turned in.
    for (KCButton* button : {mPrev, mNext, mClose}) {
        if (button != nullptr) {
            RaiseToFront(button);
        }
    }
    UpdatePagingButtons();
}

void KCBoard_Help::UpdatePagingButtons() {
    // Without pages the paging buttons are hidden, not just disabled.
    if (mPages.empty()) {
        SetShown(mPrev, false);
        SetShown(mNext, false);
        return;
    }
    const bool inRange = mPage >= 0 && mPage < GetPageCount();
    // With 3 pages: on page 0 only Next is enabled, on page 2 only Prev is enabled, and with a
    // single page both are disabled.
    SetEnabled(mPrev, inRange && mPage != 0);
    SetEnabled(mNext, inRange && mPage != GetPageCount() - 1);
}

void KCBoard_Help::NextPage() {
    mBackward = false;
    ShowPage(mPage + 1);
}

void KCBoard_Help::PrevPage() {
    mBackward = true;
    ShowPage(mPage - 1);
}

void KCBoard_Help::HidePages() {
    for (KCCandyWidget* page : mPages) {
        page->Hide();
    }
}

// Opened from the pause menu (a level runs), the book turns back to the menu's spread, which
// hides the book screens at its end without their hide hooks; the keys go back to the menu here.
void KCBoard_Help::Close() {
    // The menu is fetched before the level check but is only used when a level runs.
    KCBoard_EscapeMenu* menu = Host().GetEscapeMenu();
    if (!Host().IsLevelRunning()) {
        // A null page makes the main menu turn back to its own spread.
        Host().TurnBookPage(nullptr, true, KCBookTarget::kMainMenu);
        return;
    }
    KCCandyWidget* spread = menu != nullptr ? menu->GetSpread() : nullptr;
    if (spread == nullptr) {
        // No spread to turn back to: the screen closes at once.
        Hide();
        return;
    }
    Host().TurnBookPage(spread, true, KCBookTarget::kNone);
    TriggerEffect("onshiftleft");
    menu->TriggerEffect("onshiftleft");
    // Both screens fire "onshiftleft" together, and the pause menu gets the keys back because the
    // turn's end hides help without its OnHide.
    GiveFocus(menu);
}

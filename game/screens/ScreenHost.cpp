/*
 * Defines the host defaults declared out of line and the helpers every screen shares. The helpers
 * reach sounds, texts, text variables and the widget manager through gUiServices, and do nothing
 * when a service is missing. mPausedBoard makes sure a board pause is taken at most once and
 * resumed only when it was taken.
 */
#include "game/screens/ScreenHost.h"

#include "engine/core/Engine.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/LocTable.h"
#include "engine/core/TextVars.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiServices.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/ConfirmBoxes.h"
#include "game/screens/EscapeMenu.h"
#include "game/screens/Help.h"
#include "game/screens/Options.h"
#include "game/screens/ProfileStore.h"

int KCScreenHost::AskConfirm(const std::string& key) {
    return ::AskConfirm(key);
}

bool KCScreenHost::IsWindowed() {
    // Without an engine, the windowed setting stored in the profile header is the answer, so a
    // host can answer before the engine exists.
    return gEngine != nullptr ? gEngine->mWindowed : gProfileStore.GetHeader().windowed;
}

void KCScreenHost::CloseBoxesOverTheLevel() {
    if (KCBoard_Options* options = GetOptions()) {
        options->Dismiss();
    }
    // The options are dismissed whenever they are present; the rest runs only for a visible help,
    // so a hidden one leaves any page turn and the pause menu's effect untouched.
    KCBoard_Help* help = GetHelp();
    if (help == nullptr || !help->mVisible) {
        return;
    }
    // A turn to a help page (or back from one) would show the help again at its end.
    FinishBookTurn();
    help->Hide();
    // The pause menu slid aside for the help: it slides back for its next show.
    if (KCBoard_EscapeMenu* menu = GetEscapeMenu()) {
        menu->TriggerEffect("onshiftleft");
    }
}

KCScreenHost& KCScreen::Host() const {
    // One default host, built on first use, answers for every screen that has no host installed,
    // so each call through Host() has a target.
    static KCScreenHost defaults;
    return mHost != nullptr ? *mHost : defaults;
}

KCCandyWidget* KCScreen::FindPath(KCCandyWidget* from, std::initializer_list<const char*> path) {
    // Each name goes down one level; a missing child stops the walk with null, and an empty path
    // returns from itself.
    for (const char* name : path) {
        if (from == nullptr) {
            return nullptr;
        }
        from = from->FindChild(name);
    }
    return from;
}

void KCScreen::HoldBoardPause() {
    if (!mPausedBoard) {
        // The flag records only a pause the board took: when PauseBoard returns false, a later
        // call tries again and ReleaseBoardPause resumes nothing.
        mPausedBoard = Host().PauseBoard();
    }
}

void KCScreen::ReleaseBoardPause() {
    if (mPausedBoard) {
        mPausedBoard = false;
        Host().ResumeBoard();
    }
}

void KCScreen::ReturnFocusToLevel() {
    KCBoard_EscapeMenu* menu = Host().GetEscapeMenu();
    if (menu != nullptr && menu->IsVisibleInTree()) {
        GiveFocus(menu);
    } else {
        Host().FocusBoard();
    }
}

void KCScreen::PlaySound(const char* name) {
    if (gUiServices != nullptr && gUiServices->mSounds != nullptr) {
        gUiServices->mSounds->PlaySound(name);
    }
}

std::wstring KCScreen::Localised(const std::string& id) {
    if (gUiServices == nullptr || gUiServices->mLocTable == nullptr) {
        // Without a table the id itself is shown, each char widened to one wide character.
        return std::wstring(id.begin(), id.end());
    }
    return gUiServices->mLocTable->GetText(id);
}

void KCScreen::SetTextVar(const std::string& name, const std::wstring& text) {
    if (gUiServices != nullptr && gUiServices->mTextVars != nullptr) {
        gUiServices->mTextVars->Set(name, text);
    }
}

void KCScreen::GiveFocus(Zest::Widget* widget) {
    if (gUiServices != nullptr && gUiServices->mWidgetManager != nullptr) {
        gUiServices->mWidgetManager->SetFocus(widget);
    }
}

void KCScreen::RaiseToFront(Zest::Widget* widget) {
    if (widget != nullptr && widget->mParent != nullptr) {
        widget->mParent->BringToFront(widget);
    }
}

bool KCScreen::IsButton(const KCButton* button, std::intptr_t id) {
    return button != nullptr && button->GetId() == id;
}

void KCScreen::SetEnabled(Zest::Widget* widget, bool enabled) {
    if (widget != nullptr) {
        widget->SetDisabled(!enabled);
    }
}

void KCScreen::SetShown(KCCandyWidget* widget, bool visible) {
    if (widget != nullptr) {
        widget->SetVisible(visible);
    }
}

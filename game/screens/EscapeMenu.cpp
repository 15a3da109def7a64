#include "game/screens/EscapeMenu.h"

#include "engine/ui/Button.h"
#include "game/screens/Help.h"
#include "game/screens/Options.h"

void KCBoard_EscapeMenu::KeyUp(int vk) {
    if (vk == kVkEscape) {
        Hide();
        return;
    }
    KCScreen::KeyUp(vk);
}

void KCBoard_EscapeMenu::OnShow() {
    HoldBoardPause();
    PlaySound("window_open");
    GiveFocus(this);
}

// Whatever closes the menu (its buttons, Esc, the level's end), the options and the help opened
// from it go with it; a hide of the hidden menu leaves boxes of the main menu alone.
void KCBoard_EscapeMenu::OnHide() {
    if (mVisible) {
        Host().CloseBoxesOverTheLevel();
    }
    Host().FocusBoard();
    ReleaseBoardPause();
}

void KCBoard_EscapeMenu::Activate() {
    KCScreen::Activate();
    RaiseToFront(this);
}

void KCBoard_EscapeMenu::AddChild(const std::string& name, KCCandyWidget* child) {
    if (name == "escape_dlg" && mSpread == nullptr) {
        mSpread = child;
    }
    KCScreen::AddChild(name, child);
}

void KCBoard_EscapeMenu::LoadFromXml(XmlNode node) {
    KCScreen::LoadFromXml(node);
    const auto button = [this](const char* name) {
        return FindPathAs<KCButton>(mSpread, {"right_page", name});
    };
    mRestart = button("restart");
    mResume = button("resume");
    mSettings = button("settings");
    mHelp = button("help");
    mQuit = button("quit");
}

void KCBoard_EscapeMenu::OnButtonClick(std::intptr_t id) {
    if (IsButton(mRestart, id)) {
        Restart();
    } else if (IsButton(mResume, id)) {
        Hide();
    } else if (IsButton(mSettings, id)) {
        if (KCBoard_Options* options = Host().GetOptions()) {
            options->Show();
        }
    } else if (IsButton(mHelp, id)) {
        OpenHelp();
    } else if (IsButton(mQuit, id)) {
        QuitToMenu();
    } else {
        KCScreen::OnButtonClick(id);
    }
}

void KCBoard_EscapeMenu::Restart() {
    if (Host().AskConfirm("restlvl") != 1) {
        return;
    }
    Host().AbandonLevel();
    Hide();
    Host().RestartLevel();
    Host().HideUpgradeShop();
}

void KCBoard_EscapeMenu::OpenHelp() {
    TriggerEffect("onshiftright");
    if (KCBoard_Help* help = Host().GetHelp()) {
        help->Show();
        help->TriggerEffect("onshiftright");
    }
}

// The level stops before the menus show, so that the main menu's show meets a board that no
// longer runs.
void KCBoard_EscapeMenu::QuitToMenu() {
    if (Host().AskConfirm("exitmenu") != 1) {
        return;
    }
    Host().AbandonLevel();
    Hide();
    Host().HideBoard();
    Host().HideUpgradeShop();
    Host().StopLevel();
    Host().ShowMainMenu();
}

// The pause menu of a running level (dialog "escape_menu"): restart, resume, options, help and
// quit to the main menu, on the right page of its spread "escape_dlg". Showing it pauses the game
// board and hiding it resumes the board, once each, whatever shows or hides it; Esc closes it.
// The options and the help opened from it close with it.
#pragma once

#include "game/screens/ScreenHost.h"

class KCButton;

class KCBoard_EscapeMenu : public KCScreen {
public:
    static constexpr const char* kNodeName = "escape_menu";
    static constexpr int kVkEscape = 27;

    using KCScreen::KCScreen;

    void KeyUp(int vk) override;
    void OnShow() override;
    void OnHide() override;
    void Activate() override;
    void AddChild(const std::string& name, KCCandyWidget* child) override;
    // Loads the dialog, then binds the buttons of "escape_dlg/right_page".
    void LoadFromXml(XmlNode node) override;
    void OnButtonClick(std::intptr_t id) override;

    KCCandyWidget* GetSpread() const { return mSpread; }

private:
    void Restart();
    void OpenHelp();
    void QuitToMenu();

    KCCandyWidget* mSpread = nullptr;
    KCButton* mRestart = nullptr;
    KCButton* mResume = nullptr;
    KCButton* mSettings = nullptr;
    KCButton* mHelp = nullptr;
    KCButton* mQuit = nullptr;
};

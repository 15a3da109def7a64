// The survival choice (dialog "survival_menu"): one of three cafes for an endless run, picked
// with the cafe buttons or the small photos on the left page of "survival_dlg" and started with
// "play_button". Cafe 1 is always open, cafe 2 once career day 15 is won (highest level 16), cafe
// 3 once day 35 is won (highest level 36); a locked selection falls back to cafe 1. The page
// describes only the selected cafe, which is always open; a locked cafe says when it opens in its
// "cafeK_locked" text on the left page, shown in place of its small photo.
#pragma once

#include <array>

#include "game/screens/ScreenHost.h"

class KCButton;

class KCBoard_Survival : public KCScreen {
public:
    static constexpr const char* kNodeName = "survival_menu";
    static constexpr int kCafes = 3;
    // The highest career level that opens cafe 2 and cafe 3.
    static constexpr int kCafe2Level = 16;
    static constexpr int kCafe3Level = 36;

    using KCScreen::KCScreen;

    void OnShow() override;
    void OnHide() override {}
    void AddChild(const std::string& name, KCCandyWidget* child) override;
    // Loads the dialog, then binds the widgets of both pages.
    void LoadFromXml(XmlNode node) override;
    void OnButtonClick(std::intptr_t id) override;

    // Opens the cafes the current profile has reached and shows the selected one.
    void UpdateCafeButtons();

    int GetSelectedCafe() const { return mSelected; }

    // The widgets of one cafe; any may be missing.
    struct Cafe {
        KCButton* button = nullptr;
        KCCandyWidget* text = nullptr;
        KCButton* smallPhoto = nullptr;
        KCCandyWidget* photo = nullptr;
        KCCandyWidget* head = nullptr;
        KCCandyWidget* desc = nullptr;
        KCCandyWidget* locked = nullptr;
    };
    const Cafe& GetCafe(int cafe) const { return mCafes[cafe - 1]; }

private:
    void OpenCafe(Cafe& cafe);

    KCCandyWidget* mSpread = nullptr;
    KCButton* mPlay = nullptr;
    KCButton* mCancel = nullptr;
    std::array<Cafe, kCafes> mCafes;
    int mSelected = 1;
};

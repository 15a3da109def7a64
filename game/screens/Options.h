// The options (dialog "options"): sound and music volume sliders, mute and full-screen boxes.
// While the options are visible the volumes and mute follow the widgets at once, through the
// profile store's header and its settings target; "cancel" puts back the values the options
// opened with, "apply" keeps the current ones, switches the window mode and saves "pref.dat".
// The full-screen box acts only on "apply".
#pragma once

#include "game/screens/ScreenHost.h"

class KCButton;
class KCCheckBox;
class KCSlider;

class KCBoard_Options : public KCScreen {
public:
    static constexpr const char* kNodeName = "options";
    static constexpr int kVolumeMax = 100;

    using KCScreen::KCScreen;

    void Update() override;
    void OnShow() override;
    void OnHide() override;
    void Activate() override;
    void AddChild(const std::string& name, KCCandyWidget* child) override;
    // Loads the dialog, then gives both sliders the maximum 100.
    void LoadFromXml(XmlNode node) override;
    void OnButtonClick(std::intptr_t id) override;

    // Brings the store's mute flag and volumes, and the sound and music volumes, in line with
    // the widgets. Nothing is written to the file.
    void ApplyLive();
    // Closed without a choice (its level ends under it): as "cancel", when visible.
    void Dismiss();

private:
    // The values "cancel" goes back to.
    struct Remembered {
        int sound = kVolumeMax;
        int music = kVolumeMax;
        bool fullScreen = false;
        bool mute = false;
    };

    void RememberWidgets();
    void Cancel();
    void Apply();

    KCButton* mApply = nullptr;
    KCButton* mCancel = nullptr;
    KCCheckBox* mMuteBox = nullptr;
    KCCheckBox* mFullScreenBox = nullptr;
    KCSlider* mSoundSlider = nullptr;
    KCSlider* mMusicSlider = nullptr;
    Remembered mRemembered;
};

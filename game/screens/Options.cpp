/*
 * Runs the options dialog against the profile store's header. OnShow loads the widgets from the
 * header and the host's window mode, then remembers them as the values cancel returns to. While
 * the dialog is visible, every Update pushes any widget change into the header and the sound and
 * music volumes through ApplyLive. Cancel puts the remembered values back into the widgets and
 * applies them live; Apply copies the widgets into the header, including the window mode, applies
 * the sound settings and saves. Both buttons close the dialog.
 */
#include "game/screens/Options.h"

#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Slider.h"
#include "game/screens/ProfileStore.h"

namespace {

// With no settings target the header still changes, but no volume is set.
void SetSoundVolume(int volume) {
    if (KCProfileSettingsTarget* target = gProfileStore.GetSettingsTarget()) {
        target->SetSoundVolume(volume);
    }
}

void SetMusicVolume(int volume) {
    if (KCProfileSettingsTarget* target = gProfileStore.GetSettingsTarget()) {
        target->SetMusicVolume(volume);
    }
}

}  // namespace

void KCBoard_Options::Update() {
    KCScreen::Update();
    if (IsVisibleInTree()) {
        ApplyLive();
    }
}

void KCBoard_Options::OnShow() {
    if (mParent != nullptr) {
        RaiseToFront(this);
        GiveFocus(this);
    }
    const KCPrefHeader& header = gProfileStore.GetHeader();
    if (mFullScreenBox != nullptr) {
        mFullScreenBox->SetChecked(!Host().IsWindowed());
    }
    if (mMuteBox != nullptr) {
        mMuteBox->SetChecked(header.muted);
    }
    if (mSoundSlider != nullptr) {
        mSoundSlider->SetValue(header.soundVolume);
    }
    if (mMusicSlider != nullptr) {
        mMusicSlider->SetValue(header.musicVolume);
    }
    // Replaces the snapshot Activate took from the header with the values just loaded into the
    // widgets, so cancel returns to what the dialog opened showing.
    RememberWidgets();
    PlaySound("window_open");
}

// Opened from the pause menu, the keys go back to the menu so that Esc still closes it.
void KCBoard_Options::OnHide() {
    if (Host().IsLevelRunning()) {
        ReturnFocusToLevel();
    }
}

void KCBoard_Options::Activate() {
    KCScreen::Activate();
    const KCPrefHeader& header = gProfileStore.GetHeader();
    // Fields whose widget is missing keep these header values, because RememberWidgets leaves them
    // untouched.
    mRemembered = {header.soundVolume, header.musicVolume, !Host().IsWindowed(), header.muted};
}

void KCBoard_Options::AddChild(const std::string& name, KCCandyWidget* child) {
    if (name == "apply") {
        Bind(mApply, child);
    } else if (name == "cancel") {
        Bind(mCancel, child);
    } else if (name == "mute_checkbox") {
        Bind(mMuteBox, child);
    } else if (name == "fullscreen_checkbox") {
        Bind(mFullScreenBox, child);
    } else if (name == "sndvol_slider") {
        Bind(mSoundSlider, child);
    } else if (name == "musvol_slider") {
        Bind(mMusicSlider, child);
    }
    KCScreen::AddChild(name, child);
}

void KCBoard_Options::LoadFromXml(XmlNode node) {
    KCScreen::LoadFromXml(node);
    for (KCSlider* slider : {mSoundSlider, mMusicSlider}) {
        if (slider != nullptr) {
            slider->SetMax(kVolumeMax);
        }
    }
}

void KCBoard_Options::OnButtonClick(std::intptr_t id) {
    // Cancel and apply both end by hiding the dialog; any other button goes to the base class and
    // leaves it open.
    if (IsButton(mCancel, id)) {
        Cancel();
    } else if (IsButton(mApply, id)) {
        Apply();
    } else {
        KCScreen::OnButtonClick(id);
        return;
    }
    Hide();
}

void KCBoard_Options::Dismiss() {
    if (!mVisible) {
        return;
    }
    Cancel();
    Hide();
}

void KCBoard_Options::ApplyLive() {
    KCPrefHeader& header = gProfileStore.GetHeader();
    // Mute is handled first: checking it sets both volumes to 0, and unchecking restores the
    // header's volumes; for example, sound 40 muted gives 0, and unmuted gives 40 again.
    if (mMuteBox != nullptr && mMuteBox->IsChecked() != header.muted) {
        header.muted = mMuteBox->IsChecked();
        SetSoundVolume(header.muted ? 0 : header.soundVolume);
        SetMusicVolume(header.muted ? 0 : header.musicVolume);
    }
    // A slider moved while muted updates the header only; the volume stays 0 until mute is
    // cleared.
    if (mSoundSlider != nullptr && mSoundSlider->GetValue() != header.soundVolume) {
        header.soundVolume = mSoundSlider->GetValue();
        if (!header.muted) {
            SetSoundVolume(header.soundVolume);
        }
    }
    if (mMusicSlider != nullptr && mMusicSlider->GetValue() != header.musicVolume) {
        header.musicVolume = mMusicSlider->GetValue();
        if (!header.muted) {
            SetMusicVolume(header.musicVolume);
        }
    }
}

void KCBoard_Options::RememberWidgets() {
    if (mSoundSlider != nullptr) {
        mRemembered.sound = mSoundSlider->GetValue();
    }
    if (mMusicSlider != nullptr) {
        mRemembered.music = mMusicSlider->GetValue();
    }
    if (mFullScreenBox != nullptr) {
        mRemembered.fullScreen = mFullScreenBox->IsChecked();
    }
    if (mMuteBox != nullptr) {
        mRemembered.mute = mMuteBox->IsChecked();
    }
}

// The full-screen box is reset here only as a widget; the window mode changes only on apply, so
// nothing else has to be undone.
void KCBoard_Options::Cancel() {
    if (mMusicSlider != nullptr) {
        mMusicSlider->SetValue(mRemembered.music);
    }
    if (mSoundSlider != nullptr) {
        mSoundSlider->SetValue(mRemembered.sound);
    }
    if (mFullScreenBox != nullptr) {
        mFullScreenBox->SetChecked(mRemembered.fullScreen);
    }
    if (mMuteBox != nullptr) {
        mMuteBox->SetChecked(mRemembered.mute);
    }
    ApplyLive();
}

void KCBoard_Options::Apply() {
    // The widgets are read first, so the header takes exactly what is shown. The header stores
    // windowed, the inverse of the full-screen box.
    RememberWidgets();
    KCPrefHeader& header = gProfileStore.GetHeader();
    header.musicVolume = mRemembered.music;
    header.soundVolume = mRemembered.sound;
    header.windowed = !mRemembered.fullScreen;
    header.muted = mRemembered.mute;
    gProfileStore.ApplySoundSettings();
    gProfileStore.Save();
}

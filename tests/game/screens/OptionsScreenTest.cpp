// The options: volumes and mute follow the widgets at once through the store's header and its
// settings target, "cancel" puts back what the options opened with, and only "apply" switches
// the window mode and writes the header of "pref.dat".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/ui/CheckBox.h"
#include "engine/ui/Slider.h"
#include "game/screens/Options.h"
#include "game/screens/ProfileStore.h"
#include "tests/game/screens/ProfileStoreFixture.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

// This is a minimal options dialog holding just the widgets the screen binds, two checkboxes, two
// sliders and the two buttons.
constexpr const char* kUi = R"(<root>
  <element type="kcdialog" name="options" x="262" y="184" width="500" height="400">
    <element type="kccheckbox" name="mute_checkbox" x="150" y="220" width="32" height="32" visible="1"/>
    <element type="kccheckbox" name="fullscreen_checkbox" x="150" y="270" width="32" height="32"
             visible="1"/>
    <element type="kcslider" name="sndvol_slider" x="150" y="100" width="300" height="32"
             mz_width="300" mz_height="32" visible="1"/>
    <element type="kcslider" name="musvol_slider" x="150" y="160" width="300" height="32"
             mz_width="300" mz_height="32" visible="1"/>
    <element type="kcbutton" name="apply" x="90" y="336" width="140" height="40" visible="1"/>
    <element type="kcbutton" name="cancel" x="270" y="336" width="140" height="40" visible="1"/>
  </element>
</root>)";

// The target records every value the store passes on, in order, so the tests check both the values
// and how many calls were made.
class RecordingTarget : public KCProfileSettingsTarget {
public:
    void SetSoundVolume(int volume) override { mSound.push_back(volume); }
    void SetMusicVolume(int volume) override { mMusic.push_back(volume); }
    void ToggleScreenMode(bool windowed) override { mModes.push_back(windowed); }
    std::vector<int> mSound;
    std::vector<int> mMusic;
    std::vector<bool> mModes;
};

class OptionsScreen : public ScreenTest::ScreenFixture {
protected:
    // The header gets known values (sound 80, music 60, unmuted, windowed) before loading, so
    // opening the options reads them. Registering mTarget routes every live change to it. Hiding
    // the dialog makes Open's Show a fresh showing.
    OptionsScreen() {
        gProfileStore.Reset();
        KCPrefHeader& header = gProfileStore.GetHeader();
        header.soundVolume = 80;
        header.musicVolume = 60;
        header.muted = false;
        header.windowed = true;
        gProfileStore.SetSettingsTarget(&mTarget);
        mOptions = Load<KCBoard_Options>(kUi, "options");
        mOptions->SetVisible(false);
        mSound = dynamic_cast<KCSlider*>(mOptions->FindChild("sndvol_slider"));
        mMusic = dynamic_cast<KCSlider*>(mOptions->FindChild("musvol_slider"));
        mMute = dynamic_cast<KCCheckBox*>(mOptions->FindChild("mute_checkbox"));
        mFullScreen = dynamic_cast<KCCheckBox*>(mOptions->FindChild("fullscreen_checkbox"));
    }
    // The target is unregistered before mTarget dies, and the shared global store is reset so the
    // next test starts clean.
    ~OptionsScreen() override {
        gProfileStore.SetSettingsTarget(nullptr);
        gProfileStore.Reset();
    }

    // The frame after Show gives the screen its first update, as the game would.
    void Open() {
        mOptions->Show();
        mManager.UpdateFrame();
    }
    // The path lies under the temporary folder that mDataHome sets as XDG_DATA_HOME.
    std::string PrefPath() const { return mTemp.Path() + "/Korvel Games/Pralin2/pref.dat"; }

    TestSupport::TempFolder mTemp;
    // Member order matters here: mTemp is built first, so its path exists when mDataHome takes it.
    ProfileTest::ScopedDataHome mDataHome{mTemp.Path()};
    RecordingTarget mTarget;
    KCBoard_Options* mOptions = nullptr;
    KCSlider* mSound = nullptr;
    KCSlider* mMusic = nullptr;
    KCCheckBox* mMute = nullptr;
    KCCheckBox* mFullScreen = nullptr;
};

TEST_F(OptionsScreen, VolumesAndMuteFollowTheWidgetsAtOnce) {
    ASSERT_NE(mSound, nullptr);
    EXPECT_EQ(mSound->GetMax(), 100);
    EXPECT_EQ(mMusic->GetMax(), 100);
    Open();
    EXPECT_EQ(mSound->GetValue(), 80);
    EXPECT_EQ(mMusic->GetValue(), 60);
    // A windowed header shows as an unchecked full-screen box.
    EXPECT_FALSE(mFullScreen->IsChecked());
    EXPECT_EQ(Played("window_open"), 1);
    // Opening only fills the widgets from the header and passes nothing to the target.
    EXPECT_TRUE(mTarget.mSound.empty());  // nothing changed yet

    mSound->SetValue(30);
    mManager.UpdateFrame();
    EXPECT_EQ(gProfileStore.GetHeader().soundVolume, 30);
    EXPECT_EQ(mTarget.mSound, (std::vector<int>{30}));

    mMute->SetChecked(true);
    mMusic->SetValue(10);  // kept, but silent while muted
    mManager.UpdateFrame();
    EXPECT_TRUE(gProfileStore.GetHeader().muted);
    EXPECT_EQ(gProfileStore.GetHeader().musicVolume, 10);
    // Muting sends 0 for both volumes, so sound reads 30 then 0. The music set to 10 is stored in
    // the header but sent as 0.
    EXPECT_EQ(mTarget.mSound, (std::vector<int>{30, 0}));
    EXPECT_EQ(mTarget.mMusic, (std::vector<int>{0}));

    mMute->SetChecked(false);
    mManager.UpdateFrame();
    // Unmuting sends the stored volumes again: 30 for sound and 10 for music.
    EXPECT_EQ(mTarget.mSound.back(), 30);
    EXPECT_EQ(mTarget.mMusic.back(), 10);
    EXPECT_TRUE(mTarget.mModes.empty());
    // Live changes neither switch the window mode nor write the file.
    EXPECT_FALSE(std::filesystem::exists(PrefPath()));

    // Hidden options leave the widgets alone.
    mOptions->SetVisible(false);
    // With the options hidden, the frame no longer reads the slider, so the header keeps 30.
    mSound->SetValue(5);
    mManager.UpdateFrame();
    EXPECT_EQ(gProfileStore.GetHeader().soundVolume, 30);
}

TEST_F(OptionsScreen, CancelPutsBackTheOpeningValues) {
    Open();
    mSound->SetValue(20);
    mMusic->SetValue(90);
    mMute->SetChecked(true);
    mFullScreen->SetChecked(true);
    mManager.UpdateFrame();

    // Cancel hides the options and puts back the values from the opening: 80 and 60, unmuted and
    // windowed. It also sends the volumes to the target again.
    Click(mOptions->FindChild("cancel"));
    EXPECT_FALSE(mOptions->mVisible);
    const KCPrefHeader& header = gProfileStore.GetHeader();
    EXPECT_EQ(header.soundVolume, 80);
    EXPECT_EQ(header.musicVolume, 60);
    EXPECT_FALSE(header.muted);
    EXPECT_TRUE(header.windowed);
    EXPECT_EQ(mTarget.mSound.back(), 80);
    EXPECT_EQ(mTarget.mMusic.back(), 60);
    // The full-screen box is reset too, and no mode switch or file write happens.
    EXPECT_FALSE(mFullScreen->IsChecked());
    EXPECT_TRUE(mTarget.mModes.empty());
    EXPECT_FALSE(std::filesystem::exists(PrefPath()));
}

TEST_F(OptionsScreen, ApplySavesTheHeaderAndSwitchesTheWindowOnlyThen) {
    Open();
    mFullScreen->SetChecked(true);
    mMute->SetChecked(true);
    mSound->SetValue(25);
    mMusic->SetValue(35);
    mManager.UpdateFrame();
    EXPECT_TRUE(mTarget.mModes.empty());
    // Checking full screen leaves header.windowed at true until apply.
    EXPECT_TRUE(gProfileStore.GetHeader().windowed);

    Click(mOptions->FindChild("apply"));
    EXPECT_FALSE(mOptions->mVisible);
    // Apply switches the mode once, with windowed false because the full-screen box was checked.
    EXPECT_EQ(mTarget.mModes, (std::vector<bool>{false}));
    std::ifstream in(PrefPath(), std::ios::binary);
    const ProfileTest::Bytes bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
    // The size must be at least kPrefHeaderSize before the fixed offsets up to byte 29 are read.
    ASSERT_GE(bytes.size(), kPrefHeaderSize);
    // The little-endian ints sit at offset 20 for music and 24 for sound, as in
    // ProfileTest::HeaderFile.
    EXPECT_EQ(ProfileTest::GetInt(bytes, 20), 35);  // music
    EXPECT_EQ(ProfileTest::GetInt(bytes, 24), 25);  // sound
    // Byte 28 is the windowed flag, so 0 means full screen.
    EXPECT_EQ(bytes[28], 0);                        // full screen
    EXPECT_EQ(bytes[29], 1);                        // muted

    // The next opening remembers the applied values for its cancel.
    mHost.mWindowed = false;
    Open();
    EXPECT_TRUE(mFullScreen->IsChecked());
    mSound->SetValue(70);
    mManager.UpdateFrame();
    Click(mOptions->FindChild("cancel"));
    // Cancel returns to 25, the value applied at this opening, not the first opening's 80.
    EXPECT_EQ(gProfileStore.GetHeader().soundVolume, 25);
}

TEST_F(OptionsScreen, HidingGivesTheKeysToARunningLevelOnly) {
    // Both cases run on the same fixture, and the calls are cleared each round so every count
    // covers one opening and closing.
    for (const bool running : {false, true}) {
        mHost.mCalls.clear();
        mHost.mLevelRunning = running;
        Open();
        Click(mOptions->FindChild("cancel"));
        // "focus board" is recorded once when a level runs and not at all otherwise.
        EXPECT_EQ(std::count(mHost.mCalls.begin(), mHost.mCalls.end(), "focus board"),
                  running ? 1 : 0);
    }
}

}  // namespace

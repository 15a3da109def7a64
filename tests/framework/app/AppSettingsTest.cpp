/*
 * Tests AppSettings loading and saving through Registry values kept in a temporary folder, and the
 * mute counting that drives a mocked music interface. Stored reads values back through a new
 * Registry on the same key and folder, as a later run would. Volumes are stored as whole
 * percentages truncated from the fraction. Stored values outside the range are clamped on load.
 * Muting by hand (argument false) and automatic muting (true) add to one count, but only the
 * by-hand part is saved.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "framework/app/AppSettings.h"
#include "framework/app/Registry.h"
#include "framework/audio/MusicInterface.h"
#include "tests/support/TempFolder.h"

namespace Zest {
namespace {

// The part before the backslash becomes a folder and the rest a file named with .settings, as
// TheDefaultStoreLivesInTheUsersConfigFolder checks.
constexpr const char* kKey = "Korvel Games\\Pralin Cafe";

using TestSupport::TempFolder;

// MuteTest wraps this in StrictMock, so any SetMasterVolume call the test does not expect fails
// it.
class MockMusic : public MusicInterface {
public:
    MOCK_METHOD(void, SetMasterVolume, (double volume), (override));
};

class SettingsTest : public ::testing::Test {
protected:
    // The values as another program (or the next run) would find them.
    int Stored(const char* name) {
        // A value a failed read leaves behind. EXPECT_TRUE reports the missing name as well.
        int value = -12345;
        EXPECT_TRUE(Raw().RegistryReadInteger(name, value)) << name;
        return value;
    }
    // Uses the same key and folder that mSettings is loaded with.
    Registry Raw() { return Registry(kKey, mTemp.Path()); }

    // Declared before mSettings because members are built in declaration order, so the folder
    // exists when mSettings receives its path.
    TempFolder mTemp;
    AppSettings mSettings{mTemp.Path()};
};

TEST_F(SettingsTest, AFirstRunKeepsTheDefaultsAndMarksItselfInProgress) {
    mSettings.LoadSettings(kKey);
    EXPECT_TRUE(mSettings.mSettingsLoaded);
    EXPECT_DOUBLE_EQ(mSettings.GetMusicVolume(), 0.85);
    EXPECT_DOUBLE_EQ(mSettings.GetSfxVolume(), 0.85);
    EXPECT_EQ(mSettings.mPreferredX, -1);
    EXPECT_FALSE(mSettings.IsMuted());
    // Loading marks the run as in progress; SaveSettings(true) clears the mark back to 0.
    EXPECT_EQ(Stored("InProgress"), 1);

    mSettings.SaveSettings(true);
    EXPECT_EQ(Stored("InProgress"), 0);
    EXPECT_EQ(Stored("MusicVolume"), 85);
    EXPECT_EQ(Stored("SfxVolume"), 85);
    EXPECT_EQ(Stored("Muted"), 0);
    EXPECT_EQ(Stored("ScreenMode"), 0);
    EXPECT_EQ(Stored("PreferredX"), -1);
    EXPECT_EQ(Stored("PreferredY"), -1);
    EXPECT_EQ(Stored("CustomCursors"), 0);
    EXPECT_EQ(Stored("WaitForVSync"), 0);
    // The argument decides ScreenMode: true stores 0, false stores 1.
    mSettings.SaveSettings(false);
    EXPECT_EQ(Stored("ScreenMode"), 1);
}

TEST_F(SettingsTest, EverySettingRoundTripsThroughTheNextRun) {
    mSettings.LoadSettings(kKey);
    mSettings.SetMusicVolume(0.57);  // 56.99999999999999 percent, cut to 56
    mSettings.SetSfxVolume(0.3);
    mSettings.mPreferredX = 125;
    mSettings.mPreferredY = 85;
    mSettings.EnableCustomCursors(true);
    mSettings.mWaitForVSync = true;
    mSettings.SaveSettings(true);
    EXPECT_EQ(Stored("MusicVolume"), 56);
    EXPECT_EQ(Stored("SfxVolume"), 30);

    AppSettings next(mTemp.Path());
    next.LoadSettings(kKey);
    // The stored 56 is read back as 0.56, so the truncation survives the round trip.
    EXPECT_DOUBLE_EQ(next.GetMusicVolume(), 0.56);
    EXPECT_DOUBLE_EQ(next.GetSfxVolume(), 0.30);
    EXPECT_EQ(next.mPreferredX, 125);
    EXPECT_EQ(next.mPreferredY, 85);
    EXPECT_TRUE(next.mCustomCursorsEnabled);
    EXPECT_TRUE(next.mWaitForVSync);
}

TEST_F(SettingsTest, OnlyDwordValuesAreReadAndMissingOnesLeaveTheMember) {
    Registry raw = Raw();
    // A string value is ignored and MusicVolume keeps its default. PreferredX is absent, so the
    // 300 set before loading stays. A dword of 7 reads as enabled.
    ASSERT_TRUE(raw.RegistryWriteString("MusicVolume", "50"));
    ASSERT_TRUE(raw.RegistryWriteInteger("SfxVolume", 40));
    ASSERT_TRUE(raw.RegistryWriteInteger("CustomCursors", 7));
    mSettings.mPreferredX = 300;
    mSettings.LoadSettings(kKey);
    EXPECT_DOUBLE_EQ(mSettings.GetMusicVolume(), 0.85);
    EXPECT_DOUBLE_EQ(mSettings.GetSfxVolume(), 0.40);
    EXPECT_EQ(mSettings.mPreferredX, 300);
    EXPECT_TRUE(mSettings.mCustomCursorsEnabled);
}

TEST_F(SettingsTest, StoredValuesOutOfRangeAreClampedWhenRead) {
    struct Case {
        int stored;
        double volume;
        int muteCount;
    };
    const Case cases[] = {
        {-1, 0.0, 0},  // 0xFFFFFFFF written by another tool
        {200000000, 1.0, kMaxStoredMuteCount},
        {INT32_MIN, 0.0, 0},
        {100, 1.0, kMaxStoredMuteCount},
        {2, 0.02, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // A new AppSettings for every case, so each one starts from the defaults.
        Registry raw = Raw();
        ASSERT_TRUE(raw.RegistryWriteInteger("MusicVolume", c.stored));
        ASSERT_TRUE(raw.RegistryWriteInteger("SfxVolume", c.stored));
        ASSERT_TRUE(raw.RegistryWriteInteger("Muted", c.stored));
        AppSettings next(mTemp.Path());
        next.LoadSettings(kKey);
        EXPECT_DOUBLE_EQ(next.GetMusicVolume(), c.volume);
        EXPECT_DOUBLE_EQ(next.GetSfxVolume(), c.volume);
        EXPECT_EQ(next.mMuteCount, c.muteCount);
        EXPECT_EQ(next.IsMuted(), c.muteCount > 0);
    }
}

TEST_F(SettingsTest, AnEmptyRegistryKeyReadsAndWritesNothing) {
    // An empty key still marks the settings loaded, but saving creates no file. Reads fail and
    // leave their output, 9 here, unchanged.
    mSettings.LoadSettings("");
    EXPECT_TRUE(mSettings.mSettingsLoaded);
    mSettings.SaveSettings(true);
    EXPECT_TRUE(std::filesystem::is_empty(mTemp.Path()));
    Registry none("", mTemp.Path());
    int value = 9;
    EXPECT_FALSE(none.RegistryWriteInteger("MusicVolume", 1));
    EXPECT_FALSE(none.RegistryReadInteger("MusicVolume", value));
    EXPECT_EQ(value, 9);
}

TEST_F(SettingsTest, RegistryAccessorsKeepTypesAndSubKeys) {
    Registry raw = Raw();
    ASSERT_TRUE(raw.RegistryWriteString("Test3D\\RuntimeError", "device lost"));
    ASSERT_TRUE(raw.RegistryWriteInteger("A\\B\\C", 42));
    ASSERT_TRUE(raw.RegistryWriteBoolean("Is3D", true));

    // The sub-key is a key of its own: the same values are found there without the prefix.
    Registry sub(std::string(kKey) + "\\Test3D", mTemp.Path());
    char text[32] = {};
    std::size_t size = sizeof text;
    Plat::SettingType type = Plat::SettingType::Binary;
    // type and size go in and come out: size carries the buffer size in and the value's length
    // out.
    ASSERT_TRUE(sub.RegistryReadValue("RuntimeError", type, text, size));
    EXPECT_EQ(type, Plat::SettingType::String);
    EXPECT_EQ(std::string(text, size), "device lost");
    Registry deeper(std::string(kKey) + "\\A\\B", mTemp.Path());
    int value = 0;
    EXPECT_TRUE(deeper.RegistryReadInteger("C", value));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(raw.RegistryReadInteger("A\\B\\C", value));

    // A dword read of a string fails and leaves the output alone; a small buffer gets nothing.
    value = -7;
    EXPECT_FALSE(raw.RegistryReadInteger("Test3D\\RuntimeError", value));
    EXPECT_EQ(value, -7);
    char small[4] = {'x', 'x', 'x', 'x'};
    size = sizeof small;
    EXPECT_FALSE(raw.RegistryReadValue("Test3D\\RuntimeError", type, small, size));
    // "device lost" is 11 characters and no terminator is counted. A buffer that is too small gets
    // nothing but the needed size.
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(small[0], 'x');
    size = 0;
    // A null buffer with size 0 succeeds and only reports the size.
    EXPECT_TRUE(raw.RegistryReadValue("Test3D\\RuntimeError", type, nullptr, size));
    EXPECT_EQ(size, 11u);

    bool is3D = false;
    EXPECT_TRUE(raw.RegistryReadBoolean("Is3D", is3D));
    EXPECT_TRUE(is3D);
    raw.RegistryDeleteValue("Is3D");
    EXPECT_FALSE(raw.RegistryReadBoolean("Is3D", is3D));
    raw.RegistryDeleteValue("Is3D");  // already gone: silent
}

TEST_F(SettingsTest, ATrailingSeparatorOnTheKeyNamesTheSameKey) {
    Registry slash(std::string(kKey) + "\\", mTemp.Path());
    ASSERT_TRUE(slash.RegistryWriteInteger("MusicVolume", 12));
    EXPECT_EQ(Stored("MusicVolume"), 12);
}

TEST_F(SettingsTest, TheDefaultStoreLivesInTheUsersConfigFolder) {
    const char* old = getenv("XDG_CONFIG_HOME");
    const std::string saved = old != nullptr ? old : "";
    // The variable is set only around building and loading the settings, then restored before the
    // checks, so later tests see the original environment.
    setenv("XDG_CONFIG_HOME", mTemp.Path().c_str(), 1);
    AppSettings settings;
    settings.LoadSettings(kKey);
    if (old != nullptr) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_TRUE(std::filesystem::exists(mTemp.Path() + "/Korvel Games/Pralin Cafe.settings"));
    EXPECT_EQ(Stored("InProgress"), 1);
}

TEST_F(SettingsTest, ACorruptStoreReadsAsDefaults) {
    std::filesystem::create_directories(mTemp.Path() + "/Korvel Games");
    // The file holds one well-formed line followed by invalid bytes, and even that line is not
    // applied.
    std::ofstream(mTemp.Path() + "/Korvel Games/Pralin Cafe.settings")
        << "MusicVolume=dword:10\n\xFF\xFE garbage";
    mSettings.LoadSettings(kKey);
    EXPECT_DOUBLE_EQ(mSettings.GetMusicVolume(), 0.85);
    EXPECT_EQ(Stored("InProgress"), 1);  // and the file is usable again
}

class MuteTest : public SettingsTest {
protected:
    void SetUp() override {
        mSettings.LoadSettings(kKey);
        // The mock is attached after loading, so only the test's own calls are checked against it.
        mSettings.mMusicInterface = &mMusic;
    }
    ::testing::StrictMock<MockMusic> mMusic;
};

TEST_F(MuteTest, MutingSilencesTheMusicAndUnmutingRestoresIt) {
    ::testing::InSequence order;
    // SetMusicVolume gives 0.5. The by-hand and automatic mutes each set 0.0. The automatic unmute
    // sets 0.0 again while the by-hand mute remains. The by-hand unmute restores 0.5, and the
    // final unmute makes no call at all.
    EXPECT_CALL(mMusic, SetMasterVolume(0.5));
    EXPECT_CALL(mMusic, SetMasterVolume(0.0)).Times(2);
    EXPECT_CALL(mMusic, SetMasterVolume(0.0));
    EXPECT_CALL(mMusic, SetMasterVolume(0.5));
    mSettings.SetMusicVolume(0.5);
    mSettings.Mute(false);
    mSettings.Mute(true);
    EXPECT_TRUE(mSettings.IsMuted());
    mSettings.Unmute(true);  // still muted by hand
    EXPECT_TRUE(mSettings.IsMuted());
    mSettings.Unmute(false);
    EXPECT_FALSE(mSettings.IsMuted());
    mSettings.Unmute(false);  // nothing left to undo
    EXPECT_DOUBLE_EQ(mSettings.GetMusicVolume(), 0.5);
}

TEST_F(MuteTest, OnlyTheUsersOwnMutingIsSaved) {
    EXPECT_CALL(mMusic, SetMasterVolume(::testing::_)).Times(::testing::AnyNumber());
    mSettings.Mute(true);
    mSettings.SaveSettings(true);
    // An automatic mute alone saves 0. After the by-hand mute the count is 2, yet 1 is saved.
    EXPECT_EQ(Stored("Muted"), 0);
    mSettings.Mute(false);
    mSettings.SaveSettings(true);
    EXPECT_EQ(Stored("Muted"), 1);
}

TEST_F(MuteTest, AStoredMuteCountOfTwoNeedsTwoUnmutes) {
    EXPECT_CALL(mMusic, SetMasterVolume(::testing::_)).Times(::testing::AnyNumber());
    ASSERT_TRUE(Raw().RegistryWriteInteger("Muted", 2));
    AppSettings next(mTemp.Path());
    next.LoadSettings(kKey);
    next.mMusicInterface = &mMusic;
    // A stored 2 restores a count of 2, so it takes two by-hand unmutes to clear it.
    EXPECT_EQ(next.mMuteCount, 2);
    next.Unmute(false);
    EXPECT_TRUE(next.IsMuted());
    next.Unmute(false);
    EXPECT_FALSE(next.IsMuted());
}

TEST_F(MuteTest, AnAutomaticUnmuteWithoutItsMuteKeepsTheUsersMute) {
    // Only one SetMasterVolume(0.0) is allowed across the automatic unmute and the volume change.
    EXPECT_CALL(mMusic, SetMasterVolume(0.0));
    ASSERT_TRUE(Raw().RegistryWriteInteger("Muted", 1));
    AppSettings next(mTemp.Path());
    next.LoadSettings(kKey);
    next.mMusicInterface = &mMusic;
    next.Unmute(true);  // the window gaining focus for the first time
    EXPECT_TRUE(next.IsMuted());
    next.SetMusicVolume(0.7);
    next.SaveSettings(true);
    // The automatic unmute had no automatic mute to undo, so the loaded mute is still saved.
    EXPECT_EQ(Stored("Muted"), 1);
}

}  // namespace
}  // namespace Zest

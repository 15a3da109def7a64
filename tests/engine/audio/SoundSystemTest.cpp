/*
 * Tests the sound library's lifetime and its file access: SoundSystemAddRef and SoundSystemRelease
 * keep a count that starts and stops the library, with gSoundReady and Plat::SoundIsReady checked
 * to agree at each step. Loading goes through the pak-aware file layer, so the tests build
 * archives and loose files in the per-test folder of Zest::DataFolderTest and ask
 * Plat::SampleLoadFile for them. The SoundFile functions keep a table of open files addressed by
 * small integer indexes, checked for reuse, seeking, reading and unknown indexes.
 */
#include "engine/audio/SoundSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/SoundFiles.h"
#include "framework/files/PakInterface.h"
#include "framework/files/PakWriter.h"
#include "platform/Sound.h"
#include "tests/framework/files/TestFolder.h"
#include "tests/support/SoundFileWriter.h"

namespace {

// Each test runs in its own game folder, with SDL's silent audio driver unless it says otherwise.
class SoundSystem : public Zest::DataFolderTest {
protected:
    // The bytes of a short WAV file.
    std::vector<uint8_t> WavBytes() {
        // Writes 100 mono samples of value 0.5 at 44100 Hz as a 16-bit WAV, then reads the file
        // back as bytes for archives and copies.
        const std::string path = mFolder.Path() + "/made.wav";
        EXPECT_TRUE(TestSupport::WriteSoundFile(path, TestSupport::kWav16, 44100, 1,
                                                std::vector<float>(100, 0.5f)));
        const std::string bytes = mFolder.Read("made.wav");
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
};

TEST_F(SoundSystem, TheFirstAddRefStartsTheLibraryAndTheLastReleaseEndsIt) {
    EXPECT_FALSE(gSoundReady);
    SoundSystemAddRef(nullptr);
    EXPECT_TRUE(gSoundReady);
    EXPECT_TRUE(Plat::SoundIsReady());
    SoundSystemAddRef(nullptr);
    SoundSystemRelease();
    EXPECT_TRUE(gSoundReady);
    EXPECT_TRUE(Plat::SoundIsReady());
    SoundSystemRelease();
    EXPECT_FALSE(gSoundReady);
    EXPECT_FALSE(Plat::SoundIsReady());

    // A release with the count already at zero changes nothing, and the next AddRef starts the
    // library afresh.
    SoundSystemRelease();  // one too many: nothing to undo
    SoundSystemAddRef(nullptr);
    EXPECT_TRUE(gSoundReady);
    // Pausing and resuming the whole system leaves the library ready.
    SoundSystemPause(true);
    SoundSystemPause(false);
    SoundSystemRelease();
    EXPECT_FALSE(gSoundReady);
}

TEST_F(SoundSystem, WithoutAnAudioDeviceTheLibraryStaysUnready) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // The driver variable is saved and restored right after AddRef, before any expectation, so
    // later tests get their usual driver even when this one fails.
    const std::string previous = driver != nullptr ? driver : "";
    setenv("SDL_AUDIODRIVER", "none-such", 1);
    SoundSystemAddRef(nullptr);
    if (driver != nullptr) {
        setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    EXPECT_FALSE(gSoundReady);
    EXPECT_FALSE(Plat::SoundIsReady());
    SoundSystemPause(true);
    mFolder.Write("click.wav", WavBytes());
    // With the library unready a load returns 0 even for a valid file.
    EXPECT_EQ(Plat::SampleLoadFile("click.wav", nullptr), 0);
    SoundSystemRelease();
    EXPECT_FALSE(gSoundReady);
}

// The library reads through the pak-aware file functions: archive entries first, then the game's
// folder by the game's path rules, never outside it.
TEST_F(SoundSystem, SoundsComeFromTheArchivesAndTheGameFolder) {
    const std::vector<uint8_t> wav = WavBytes();
    Zest::PakWriter writer;
    // The entry is stored with a backslash, yet below it is found under upper case and forward
    // slashes, so lookups ignore case and separator.
    ASSERT_TRUE(writer.AddFile("sounds\\click.wav", wav));
    mFolder.Write("data.pak", writer.Build());
    mFolder.Write("Music/Theme.WAV", wav);
    Zest::PakInterface pak;
    ASSERT_TRUE(pak.OpenPakArchive("data.pak"));

    SoundSystemAddRef(nullptr);
    ASSERT_TRUE(gSoundReady);
    const int click = Plat::SampleLoadFile("SOUNDS/click.wav", nullptr);
    EXPECT_GT(click, 0);
    EXPECT_GT(Plat::SampleLoadFile("music\\theme.wav", nullptr), 0);
    EXPECT_EQ(Plat::SampleLoadFile("sounds\\missing.wav", nullptr), 0);
    // A path that climbs out of the game folder loads nothing, though the file exists there.
    EXPECT_EQ(Plat::SampleLoadFile("..\\made.wav", nullptr), 0);
    Plat::SoundPlay play;
    play.loop = true;
    EXPECT_EQ(Plat::ChannelStatus(Plat::SamplePlay(click, play)), Plat::kChannelPlaying);
    SoundSystemRelease();
}

// Open files are numbered by small indexes, reused once closed; unknown indexes do nothing.
TEST_F(SoundSystem, OpenFilesAreNumberedBySmallIndexes) {
    mFolder.Write("ten.bin", std::string("0123456789"));
    // A missing file or a null name gives -1.
    EXPECT_EQ(SoundFileOpen("missing.bin"), -1);
    EXPECT_EQ(SoundFileOpen(nullptr), -1);
    const int first = SoundFileOpen("ten.bin");
    // The upper-case name opens the same file; indexes are handed out from 0 upward.
    const int second = SoundFileOpen("TEN.BIN");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    SoundFileClose(first);
    // Index 0 was freed by the close, so the next open takes it again.
    EXPECT_EQ(SoundFileOpen("ten.bin"), 0);

    // Seek returns the new position: 10 at the end, then 10 - 4 = 6.
    EXPECT_EQ(SoundFileSeek(second, 0, SEEK_END), 10);
    EXPECT_EQ(SoundFileSeek(second, -4, SEEK_END), 6);
    char buffer[16] = {};
    // The buffer was zeroed, so the four bytes read from position 6 form a terminated string; the
    // next read is at the end and returns 0.
    EXPECT_EQ(SoundFileRead(second, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "6789");
    EXPECT_EQ(SoundFileRead(second, buffer, sizeof buffer), 0);

    // Only 0 and 1 are open here, so 2 is as unknown as -1 and 99.
    for (const int unknown : {-1, 2, 99}) {
        EXPECT_EQ(SoundFileSeek(unknown, 0, SEEK_SET), -1) << unknown;
        EXPECT_EQ(SoundFileRead(unknown, buffer, sizeof buffer), 0) << unknown;
        SoundFileClose(unknown);
    }
    SoundFileClose(0);
    SoundFileClose(second);
    // Closing an index twice does nothing the second time; with both closed, the next open gets 0
    // again.
    SoundFileClose(second);
    EXPECT_EQ(SoundFileOpen("ten.bin"), 0);
    SoundFileClose(0);
}

}  // namespace

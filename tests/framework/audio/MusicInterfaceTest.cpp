/*
 * Checks that the music back ends run without sound. The base MusicInterface refuses a load and
 * never reports playing. BassMusicInterface built with nullptr accepts a load, even of a missing
 * file, yet still reports nothing playing. The remaining calls only need to return.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/audio/BassMusicInterface.h"
#include "framework/audio/MusicInterface.h"

namespace Zest {
namespace {

TEST(MusicInterface, TheBaseDoesNothingAndPlaysNothing) {
    MusicInterface music;
    EXPECT_FALSE(music.LoadMusic(1, "music/theme.ogg"));
    music.PlayMusic(1, 0, false);
    music.FadeIn(1, 0, 0.01, true);
    EXPECT_FALSE(music.IsPlaying(1));
    music.SetMasterVolume(0.5);
    music.FadeOutAll(true, 0.01);
    music.Update();
    music.StopAllMusic();
}

TEST(MusicInterface, TheSilentPlayerAcceptsLoadsButNeverPlays) {
    std::unique_ptr<MusicInterface> music = std::make_unique<BassMusicInterface>(nullptr);
    EXPECT_TRUE(music->LoadMusic(3, "no/such/file.ogg"));
    music->PlayMusic(3, 0, false);
    EXPECT_FALSE(music->IsPlaying(3));
    music->SetVolume(3, 1.0);
    music->StopMusic(3);
}

}  // namespace
}  // namespace Zest

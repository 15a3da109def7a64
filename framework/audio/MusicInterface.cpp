/*
 * Default bodies for the music player: every operation does nothing, LoadMusic reports failure and
 * IsPlaying reports that nothing plays, so a subclass overrides only what it really supports.
 */
#include "framework/audio/MusicInterface.h"

namespace Zest {

// Returning false tells callers the piece was not loaded; BassMusicInterface overrides this to
// return true.
bool MusicInterface::LoadMusic(int, const std::string&) {
    return false;
}
void MusicInterface::PlayMusic(int, int, bool) {}
void MusicInterface::StopMusic(int) {}
void MusicInterface::PauseMusic(int) {}
void MusicInterface::ResumeMusic(int) {}
void MusicInterface::StopAllMusic() {}
void MusicInterface::FadeIn(int, int, double, bool) {}
void MusicInterface::FadeOut(int, bool, double) {}
void MusicInterface::FadeOutAll(bool, double) {}
void MusicInterface::SetVolume(int, double) {}
bool MusicInterface::IsPlaying(int) {
    return false;
}
void MusicInterface::SetMasterVolume(double) {}
void MusicInterface::Update() {}

}  // namespace Zest

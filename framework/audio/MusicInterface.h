// The framework's music player interface. The application owns one, updates it every fixed step,
// sets its master volume (0 while muted) and stops it at shutdown. Every operation does nothing
// here; variants override what they play.
#pragma once

#include <string>

namespace Zest {

class MusicInterface {
public:
    virtual ~MusicInterface() = default;

    virtual bool LoadMusic(int musicId, const std::string& fileName);
    virtual void PlayMusic(int musicId, int offset, bool noLoop);
    virtual void StopMusic(int musicId);
    virtual void PauseMusic(int musicId);
    virtual void ResumeMusic(int musicId);
    virtual void StopAllMusic();
    virtual void FadeIn(int musicId, int offset, double speed, bool noLoop);
    virtual void FadeOut(int musicId, bool stopWhenDone, double speed);
    virtual void FadeOutAll(bool stopWhenDone, double speed);
    virtual void SetVolume(int musicId, double volume);
    virtual bool IsPlaying(int musicId);
    // Volume 0.0-1.0 applied over every piece of music.
    virtual void SetMasterVolume(double volume);
    // Once per fixed update of the application.
    virtual void Update();
};

}  // namespace Zest

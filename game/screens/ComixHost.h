// What the comic-strip player asks of the rest of the program: image files, localised texts,
// sound channels and music tracks, the application's focus, size and update period, whether a
// question box runs its own loop, and the steps of the game around a strip (the board's pause,
// the music, the start of play and the next day). The rules board gives its player the adapter
// over the engine and itself (ComixGameHost.h); tools and tests hand the player their own.
#pragma once

#include <memory>
#include <string>

namespace Zest {
class Image;
}

// Image files as the atlas packs and the strip's pictures load them.
class KCImageLoader {
public:
    virtual ~KCImageLoader() = default;
    // The file (a data path) loaded with its pixels committed, owned by the caller; null when it
    // cannot be read or decoded.
    virtual std::unique_ptr<Zest::Image> GetImage(const std::string& fileName) = 0;
};

// A sound effect's channel as a strip's sound object drives it; deleting it stops the sound.
class KCComixChannel {
public:
    virtual ~KCComixChannel() = default;
    // Starts or restarts the sound.
    virtual void Play() = 0;
    virtual void Stop() = 0;
    // 0 to 100, used as an integer.
    virtual void SetPan(float pan) = 0;
    virtual void SetVolume(float volume) = 0;
};

// A single music track as a strip's music object drives it. It belongs to the music manager.
class KCComixTrack {
public:
    virtual ~KCComixTrack() = default;
    // At full level at once.
    virtual void Play() = 0;
    // At once, without a fade.
    virtual void Stop() = 0;
    virtual void SetPan(float pan) = 0;
    virtual void SetVolume(int volume) = 0;
};

class KCComixHost : public KCImageLoader {
public:
    // The localised text of the id ("$" and the id when there is none).
    virtual std::wstring GetText(const std::string& id) = 0;
    // A new channel of the named sound effect; null for an unknown name or without sound.
    virtual std::unique_ptr<KCComixChannel> CreateChannel(const std::string& soundId) = 0;
    // The track of a music id that has exactly one track, else null.
    virtual KCComixTrack* GetSingleTrack(const std::string& musicId) = 0;

    // True while the application has the input focus.
    virtual bool IsAppActive() = 0;
    // True while a confirmation box runs its own loop of application steps.
    virtual bool IsModalLoopRunning() = 0;
    // The application's update period in milliseconds.
    virtual int GetUpdatePeriod() { return 10; }
    virtual int GetAppWidth() { return 1024; }
    virtual int GetAppHeight() { return 768; }

    // The steps around a strip: the music stops, the options and the help opened over the
    // level close and the board pauses while a strip shows; the opening strip's end begins play
    // (head-up display, briefing, the cafe's music); the closing strip's end asks the success
    // debriefing for the next day. A strip played on its own (a tool) has nothing around it:
    // each does nothing by default.
    virtual void StopMusic() {}
    virtual void CloseBoxesOverTheLevel() {}
    virtual void PauseBoard() {}
    virtual void ResumeBoard() {}
    virtual void PlayCafeMusic() {}
    virtual void NextDay() {}
};

// One music file of a stream, played looping on the music channel group (-1). Fades run on the
// sound library's worker timing: the fade-in worker raises the channel's volume by a twentieth of
// the music volume every 50 ms (one second in all), the fade-out worker lowers it every 100 ms (two
// seconds) and then stops the channel and frees the sample, so the file is read again at the
// track's next play.
//
// Threads: the main thread plays and stops tracks while the library's worker thread runs their
// fades. Every track operation holds the library's lock, which the library also holds around each
// worker call, so the two never interleave (a play that reads its file holds it too, so fades
// pause for that moment). A track has at most one channel and one fade on it: a play while its channel
// still sounds (playing, fading in, or fading out) first ends that fade and that channel but
// keeps the sample, so only the incoming play is heard and a stop reaches it. Destroying a track removes its worker, stops its channel and frees its
// sample, so no worker is ever called with a track that is gone.
#pragma once

#include <atomic>
#include <string>
#include <utility>

// The volume of the music (0-100, 100 at start), which every fade step scales by.
extern std::atomic<int> gMusicVolume;

class KCMusicTrack {
public:
    explicit KCMusicTrack(std::string path) : mPath(std::move(path)) {}
    ~KCMusicTrack();
    KCMusicTrack(const KCMusicTrack&) = delete;
    KCMusicTrack& operator=(const KCMusicTrack&) = delete;

    // Loads the file at the first play (and after a finished fade-out) and starts a new looping
    // channel: silent with a fade-in to follow, or at full volume.
    void Play(bool fade);
    // Fades the channel out, or stops it at once.
    void Stop(bool fade);
    void Pause();
    void Resume();
    // Handed to the library even while it is not ready. The pan is truncated.
    void SetPan(float pan);
    void SetVolume(int volume);

    const std::string& GetPath() const { return mPath; }
    int GetSample() const;
    int GetChannel() const;
    float GetFadeLevel() const;

private:
    enum class Fade { None, In, Out };

    friend int MusicFadeInWorker(int channel, void* user);
    friend int MusicFadeOutWorker(int channel, void* user);

    // Removes a running fade and stops the channel (the sample is kept).
    void EndChannel();

    std::string mPath;
    int mSample = 0;
    int mChannel = 0;
    float mFadeLevel = 0.0f;
    Fade mFade = Fade::None;
};

// The channel workers, called by the library with the channel and its track. Both return 1 and
// remove themselves when their fade has reached its end: a level of at least 1, or at most 0
// (never compared for equality, since twenty float steps of 0.05 miss both ends).
int MusicFadeInWorker(int channel, void* user);
int MusicFadeOutWorker(int channel, void* user);

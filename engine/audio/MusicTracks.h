// The track lists of the music streams and their rules for the next track: one after the other
// (KCTracksStepByStep), at random without immediate repeats (KCTracksRandom), or all tracks at
// once in sync (KCTracksSync). A list plays its next track with a fade-in and stops it with a
// fade-out, reporting each track it acts on to the log.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/MusicTrack.h"

class KCTracks {
public:
    virtual ~KCTracks() = default;

    // The next track becomes the current one and fades in.
    virtual void Play();
    // The current track fades out and is forgotten.
    virtual void Stop();
    virtual void Resume();
    virtual void Pause();
    // Appends.
    virtual void AddTrack(std::unique_ptr<KCMusicTrack> track);
    // Null for an empty list.
    virtual KCMusicTrack* NextTrack() = 0;

    const std::vector<std::unique_ptr<KCMusicTrack>>& GetTracks() const { return mTracks; }
    // Null when no track plays.
    KCMusicTrack* GetCurrentTrack() const { return mCurrent; }

protected:
    // Reports "KCTracks::<operation>: Current track is '<path>'"; false when there is none.
    bool ReportCurrent(const char* operation) const;

    std::vector<std::unique_ptr<KCMusicTrack>> mTracks;
    KCMusicTrack* mCurrent = nullptr;
};

// Tracks 1, 2, 3, then 1 again.
class KCTracksStepByStep : public KCTracks {
public:
    KCMusicTrack* NextTrack() override;

private:
    int mIndex = 0;
};

// Every track once in random order (a bag drawn empty on the standard generator), then a new
// cycle that never begins with the track just played. One track always plays itself.
class KCTracksRandom : public KCTracks {
public:
    void AddTrack(std::unique_ptr<KCMusicTrack> track) override;
    KCMusicTrack* NextTrack() override;

private:
    std::vector<KCMusicTrack*> mBag;
};

// Every track plays, stops, pauses and resumes together; no track is the current one.
class KCTracksSync : public KCTracks {
public:
    void Play() override;
    void Stop() override;
    void Resume() override;
    void Pause() override;
    KCMusicTrack* NextTrack() override { return nullptr; }

private:
    // "\nKCTracksSync::<operation>: The tracks are " and each path in quotes on a line of its own.
    void Report(const char* operation) const;
};

/*
 * The base class turns Play, Stop, Pause and Resume into calls on a current track picked by the
 * subclass's NextTrack, logging each through ReportCurrent. The step-by-step and random subclasses
 * only choose the next track. The sync subclass overrides all four to act on every track and never
 * has a current track.
 */
#include "engine/audio/MusicTracks.h"

#include <string>

#include "engine/core/EngineUtil.h"
#include "framework/app/CrtRandom.h"

void KCTracks::Play() {
    // An empty list yields null, so nothing plays and the other operations do nothing. Play does
    // not stop an earlier current track; KCMusic::Change stops it first.
    mCurrent = NextTrack();
    if (ReportCurrent("Play")) {
        mCurrent->Play(true);
    }
}

void KCTracks::Stop() {
    if (ReportCurrent("Stop")) {
        mCurrent->Stop(true);
        // Clearing it means a second Stop, Pause or Resume finds no track.
        mCurrent = nullptr;
    }
}

void KCTracks::Resume() {
    if (ReportCurrent("Resume")) {
        mCurrent->Resume();
    }
}

void KCTracks::Pause() {
    if (ReportCurrent("Pause")) {
        mCurrent->Pause();
    }
}

bool KCTracks::ReportCurrent(const char* operation) const {
    if (mCurrent == nullptr) {
        return false;
    }
    LogWrite("KCTracks::%s: Current track is '%s'", operation, mCurrent->GetPath().c_str());
    return true;
}

void KCTracks::AddTrack(std::unique_ptr<KCMusicTrack> track) {
    mTracks.push_back(std::move(track));
}

KCMusicTrack* KCTracksStepByStep::NextTrack() {
    if (mTracks.empty()) {
        return nullptr;
    }
    // Example with three tracks: after the third, mIndex is 3, so it wraps to 0 and track 1 plays
    // again.
    if (mIndex >= static_cast<int>(mTracks.size())) {
        mIndex = 0;
    }
    return mTracks[mIndex++].get();
}

void KCTracksRandom::AddTrack(std::unique_ptr<KCMusicTrack> track) {
    // The bag holds non-owning pointers, while mTracks owns the tracks.
    mBag.push_back(track.get());
    KCTracks::AddTrack(std::move(track));
}

KCMusicTrack* KCTracksRandom::NextTrack() {
    if (mTracks.empty()) {
        return nullptr;
    }
    if (mTracks.size() == 1) {
        // A single track is returned without touching the bag.
        return mTracks.front().get();
    }
    if (mBag.size() == 1) {
        // The last of a cycle: the next cycle holds every other track, so it cannot begin with
        // this one.
        KCMusicTrack* last = mBag.front();
        mBag.clear();
        for (const auto& track : mTracks) {
            if (track.get() != last) {
                mBag.push_back(track.get());
            }
        }
        return last;
    }
    float r = 1.0f;
    // The float division can round to 1.0. Rejecting it keeps r below 1, so the index stays below
    // the bag size: r = 0.7 in a bag of 3 gives index 2.
    while (r == 1.0f) {
        r = static_cast<float>(Zest::CrtRand()) / static_cast<float>(Zest::kCrtRandMax);
    }
    const auto index = static_cast<std::size_t>(r * static_cast<float>(mBag.size()));
    KCMusicTrack* track = mBag[index];
    mBag.erase(mBag.begin() + static_cast<std::ptrdiff_t>(index));
    return track;
}

void KCTracksSync::Play() {
    for (const auto& track : mTracks) {
        // Each track gets its own channel and fade-in, all started in the same pass.
        track->Play(true);
    }
    Report("Play");
}

void KCTracksSync::Stop() {
    for (const auto& track : mTracks) {
        track->Stop(true);
    }
    Report("Stop");
}

void KCTracksSync::Resume() {
    for (const auto& track : mTracks) {
        track->Resume();
    }
    Report("Resume");
}

void KCTracksSync::Pause() {
    for (const auto& track : mTracks) {
        track->Pause();
    }
    Report("Pause");
}

void KCTracksSync::Report(const char* operation) const {
    std::string paths = "\n";
    for (const auto& track : mTracks) {
        paths += "'" + track->GetPath() + "'\n";
    }
    LogWrite("\nKCTracksSync::%s: The tracks are %s", operation, paths.c_str());
}

/*
 * Drives one looping music channel per track through the sound layer, with fades run by two
 * channel workers. Play ends any earlier channel through EndChannel, loads the sample if needed
 * and starts a silent channel. It then either sets it to full volume or installs the fade-in
 * worker. Stop swaps in the fade-out worker or stops at once. The workers step mFadeLevel, scale
 * it by gMusicVolume and remove themselves at its end. mSample, mChannel, mFadeLevel and mFade are
 * shared by the main thread and the worker and are touched under the layer's lock.
 */
#include "engine/audio/MusicTrack.h"

#include <algorithm>
#include <mutex>

#include "engine/audio/SoundLayer.h"
#include "engine/audio/SoundSystem.h"
#include "framework/app/IntConversion.h"

std::atomic<int> gMusicVolume{100};

namespace {

constexpr int kMusicGroup = -1;
constexpr int kPlayFrequency = 44100;
constexpr int kCenterPan = 50;
constexpr int kFadeInPeriodMs = 50;
constexpr int kFadeOutPeriodMs = 100;
constexpr float kFadeStep = 0.05f;

using LayerLock = std::lock_guard<std::recursive_mutex>;

int FadeVolume(float level) {
    // Example: a level of 0.35 at a music volume of 80 gives 28.
    return static_cast<int>(level * static_cast<float>(gMusicVolume.load()));
}

}  // namespace

KCMusicTrack::~KCMusicTrack() {
    KCSoundLayer& layer = GetSoundLayer();
    // The lock is taken before the readiness check, so no worker step can run between the check
    // and the removal.
    LayerLock lock(layer.Lock());
    if (!gSoundReady) {
        return;
    }
    if (mChannel != 0) {
        layer.ChannelSetWorker(mChannel, nullptr, nullptr, 0);
        layer.ChannelStop(mChannel);
    }
    if (mSample != 0) {
        layer.SampleUnload(mSample);
    }
}

// Runs under the lock that Play holds. With no channel, only the fade state is reset.
void KCMusicTrack::EndChannel() {
    if (mChannel == 0) {
        mFade = Fade::None;
        return;
    }
    KCSoundLayer& layer = GetSoundLayer();
    if (mFade != Fade::None) {
        // Only a running fade has a worker to remove.
        layer.ChannelSetWorker(mChannel, nullptr, nullptr, 0);
    }
    layer.ChannelStop(mChannel);
    mChannel = 0;
    mFade = Fade::None;
}

void KCMusicTrack::Play(bool fade) {
    KCSoundLayer& layer = GetSoundLayer();
    LayerLock lock(layer.Lock());
    EndChannel();
    if (gSoundReady) {
        if (mSample == 0) {
            // The sample is loaded once and kept across plays. A finished fade-out sets mSample
            // back to 0, so the file is read again.
            mSample = layer.SampleLoadFile(mPath.c_str(), nullptr);
        }
        Plat::SoundPlay play;
        play.loop = true;
        play.group = kMusicGroup;
        play.start = true;
        play.priority = 0;
        play.volume = 0;
        play.frequency = kPlayFrequency;
        play.pan = kCenterPan;
        mChannel = layer.SamplePlay(mSample, play);
    }
    if (!fade) {
        mFadeLevel = 1.0f;
        // Without a fade the level is 1 and the channel volume is a fixed 100, not scaled by
        // gMusicVolume.
        layer.ChannelSetVolume(mChannel, 100);
        return;
    }
    // The channel started at volume 0, so the fade-in rises from silence: twenty 50 ms steps of
    // 0.05 take about a second.
    mFadeLevel = 0.0f;
    if (gSoundReady) {
        layer.ChannelSetWorker(mChannel, MusicFadeInWorker, this, kFadeInPeriodMs);
        mFade = Fade::In;
    }
}

void KCMusicTrack::Stop(bool fade) {
    KCSoundLayer& layer = GetSoundLayer();
    LayerLock lock(layer.Lock());
    if (!gSoundReady || mChannel == 0) {
        return;
    }
    if (fade) {
        // Takes the place of a running fade-in, from the level it has reached.
        layer.ChannelSetWorker(mChannel, MusicFadeOutWorker, this, kFadeOutPeriodMs);
        mFade = Fade::Out;
        return;
    }
    // An immediate stop leaves mChannel and mSample set, so the next Play ends that channel and
    // reuses the sample.
    layer.ChannelStop(mChannel);
    mFade = Fade::None;
}

void KCMusicTrack::Pause() {
    KCSoundLayer& layer = GetSoundLayer();
    LayerLock lock(layer.Lock());
    if (gSoundReady) {
        layer.ChannelPause(mChannel, true);
    }
}

void KCMusicTrack::Resume() {
    KCSoundLayer& layer = GetSoundLayer();
    LayerLock lock(layer.Lock());
    if (gSoundReady) {
        layer.ChannelPause(mChannel, false);
    }
}

void KCMusicTrack::SetPan(float pan) {
    KCSoundLayer& layer = GetSoundLayer();
    LayerLock lock(layer.Lock());
    // Truncated, so a pan of 49.9 becomes 49.
    layer.ChannelSetPan(mChannel, Zest::TruncToInt(pan));
}

void KCMusicTrack::SetVolume(int volume) {
    KCSoundLayer& layer = GetSoundLayer();
    LayerLock lock(layer.Lock());
    layer.ChannelSetVolume(mChannel, volume);
}

int KCMusicTrack::GetSample() const {
    // The getters take the lock, so they read the fields between worker steps and never during
    // one.
    LayerLock lock(GetSoundLayer().Lock());
    return mSample;
}

int KCMusicTrack::GetChannel() const {
    LayerLock lock(GetSoundLayer().Lock());
    return mChannel;
}

float KCMusicTrack::GetFadeLevel() const {
    LayerLock lock(GetSoundLayer().Lock());
    return mFadeLevel;
}

int MusicFadeInWorker(int channel, void* user) {
    KCMusicTrack& track = *static_cast<KCMusicTrack*>(user);
    KCSoundLayer& layer = GetSoundLayer();
    LayerLock lock(layer.Lock());
    // Example: from 0.5 the step gives 0.55, which at a music volume of 100 sets the channel to
    // 55.
    track.mFadeLevel += kFadeStep;
    if (gSoundReady) {
        layer.ChannelSetVolume(channel, std::min(100, FadeVolume(track.mFadeLevel)));
    }
    if (track.mFadeLevel >= 1.0f) {
        // The channel keeps sounding at its last volume; only the worker and the fade state are
        // cleared.
        layer.ChannelSetWorker(channel, nullptr, nullptr, 0);
        track.mFade = KCMusicTrack::Fade::None;
    }
    return 1;
}

int MusicFadeOutWorker(int channel, void* user) {
    KCMusicTrack& track = *static_cast<KCMusicTrack*>(user);
    KCSoundLayer& layer = GetSoundLayer();
    LayerLock lock(layer.Lock());
    track.mFadeLevel -= kFadeStep;
    if (gSoundReady) {
        layer.ChannelSetVolume(channel, std::max(0, FadeVolume(track.mFadeLevel)));
    }
    if (track.mFadeLevel <= 0.0f) {
        layer.ChannelSetWorker(channel, nullptr, nullptr, 0);
        // The channel stops and the sample is freed. Both ids go to 0, so the next Play loads the
        // file anew and EndChannel finds no channel.
        layer.ChannelStop(channel);
        track.mChannel = 0;
        layer.SampleUnload(track.mSample);
        track.mSample = 0;
        track.mFade = KCMusicTrack::Fade::None;
    }
    return 1;
}

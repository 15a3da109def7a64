// The sound library as the sound effects and the music see it: the few sample, channel, group and
// worker calls they make, behind one interface. The program runs on the platform's sound library;
// tests install a recording stand-in for the length of a test and step its workers themselves.
//
// The calls keep the library's meanings (platform/Sound.h): ids are positive, id 0 and unknown ids
// do nothing, and workers are called with the library's lock held. Callers still skip every call
// while gSoundReady is false.
#pragma once

#include <mutex>

#include "platform/Sound.h"

class KCSoundLayer {
public:
    virtual ~KCSoundLayer() = default;

    virtual int SampleLoadFile(const char* path, const Plat::SampleDefaults* defaults) = 0;
    virtual int SamplePlay(int sample, const Plat::SoundPlay& play) = 0;
    virtual void SampleStop(int sample) = 0;
    virtual void SamplePause(int sample, bool pause) = 0;
    virtual void SampleUnload(int sample) = 0;

    virtual int ChannelStatus(int channel) = 0;
    virtual void ChannelStart(int channel) = 0;
    virtual void ChannelStop(int channel) = 0;
    virtual void ChannelPause(int channel, bool pause) = 0;
    virtual void ChannelSetPan(int channel, int pan) = 0;
    virtual void ChannelSetVolume(int channel, int volume) = 0;
    // Installs (worker not null) or removes the channel's worker; once a removal returns, the
    // worker is not called again.
    virtual void ChannelSetWorker(int channel, Plat::SoundWorker worker, void* user,
                                  int periodMs) = 0;
    virtual void GroupSetVolume(int group, int volume) = 0;

    // The library's re-entrant lock, held around every worker call: the music holds it for each
    // of its track operations so that they never interleave with a fade.
    virtual std::recursive_mutex& Lock() = 0;
};

// The installed layer, or the platform's sound library when none is installed.
KCSoundLayer& GetSoundLayer();

// Installs a layer for a scope (a test), restoring the previous one afterwards. The caller keeps
// the layer alive while it is installed.
class KCScopedSoundLayer {
public:
    explicit KCScopedSoundLayer(KCSoundLayer& layer);
    ~KCScopedSoundLayer();
    KCScopedSoundLayer(const KCScopedSoundLayer&) = delete;
    KCScopedSoundLayer& operator=(const KCScopedSoundLayer&) = delete;

private:
    KCSoundLayer* mPrevious;
};

/*
 * Supplies the sound layer that the music and sound code reach through GetSoundLayer. By default
 * it is a layer forwarding to the platform library; KCScopedSoundLayer can install another for a
 * scope. The installed pointer is the only shared state, and it is read on the main and worker
 * threads alike.
 */
#include "engine/audio/SoundLayer.h"

#include <atomic>

namespace {

// Every call forwards to the platform's sound library.
class PlatformSoundLayer final : public KCSoundLayer {
public:
    int SampleLoadFile(const char* path, const Plat::SampleDefaults* defaults) override {
        return Plat::SampleLoadFile(path, defaults);
    }
    int SamplePlay(int sample, const Plat::SoundPlay& play) override {
        return Plat::SamplePlay(sample, play);
    }
    void SampleStop(int sample) override { Plat::SampleStop(sample); }
    void SamplePause(int sample, bool pause) override { Plat::SamplePause(sample, pause); }
    void SampleUnload(int sample) override { Plat::SampleUnload(sample); }

    int ChannelStatus(int channel) override { return Plat::ChannelStatus(channel); }
    void ChannelStart(int channel) override { Plat::ChannelStart(channel); }
    void ChannelStop(int channel) override { Plat::ChannelStop(channel); }
    void ChannelPause(int channel, bool pause) override { Plat::ChannelPause(channel, pause); }
    void ChannelSetPan(int channel, int pan) override { Plat::ChannelSetPan(channel, pan); }
    void ChannelSetVolume(int channel, int volume) override {
        Plat::ChannelSetVolume(channel, volume);
    }
    void ChannelSetWorker(int channel, Plat::SoundWorker worker, void* user,
                          int periodMs) override {
        Plat::ChannelSetWorker(channel, worker, user, periodMs);
    }
    void GroupSetVolume(int group, int volume) override { Plat::GroupSetVolume(group, volume); }

    std::recursive_mutex& Lock() override { return Plat::SoundLock(); }
};

// Lives for the whole program, so GetSoundLayer can always return it by reference.
PlatformSoundLayer gPlatformLayer;
// Read by the library's worker thread through the fade workers, so atomic.
std::atomic<KCSoundLayer*> gInstalledLayer{nullptr};

}  // namespace

KCSoundLayer& GetSoundLayer() {
    // Read once into a local, so the null test and the returned layer agree even if the pointer
    // changes between them.
    KCSoundLayer* installed = gInstalledLayer;
    return installed != nullptr ? *installed : gPlatformLayer;
}

KCScopedSoundLayer::KCScopedSoundLayer(KCSoundLayer& layer) : mPrevious(gInstalledLayer) {
    // Remembering the previous layer lets scopes nest: each destructor puts back what was there
    // before it, so scopes must end in reverse order of installation.
    gInstalledLayer = &layer;
}

KCScopedSoundLayer::~KCScopedSoundLayer() {
    gInstalledLayer = mPrevious;
}

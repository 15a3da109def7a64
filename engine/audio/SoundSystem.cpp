/*
 * Keeps one process-wide reference count under a mutex: the first SoundSystemAddRef starts the
 * library and sets gSoundReady from whether that worked, and the release that brings the count
 * back to 0 stops and frees it.
 */
#include "engine/audio/SoundSystem.h"

#include <cstddef>
#include <mutex>

#include "engine/audio/SoundFiles.h"
#include "platform/Sound.h"

std::atomic<bool> gSoundReady{false};

namespace {

constexpr int kSampleRate = 44100;
constexpr int kBitsPerSample = 16;
constexpr int kChannels = 32;
constexpr int kSpeakerMode = 3;

std::mutex gHolderLock;
int gHolderCount = 0;

// The library's memory callbacks: it keeps samples in containers of its own and never calls
// them, but they are handed over as the interface asks.
void* AllocateSoundMemory(std::size_t size) {
    // Zero-size requests get null; blocks come from new[], so the free callback pairs them with
    // delete[].
    return size == 0 ? nullptr : new unsigned char[size];
}

void FreeSoundMemory(void* block) {
    delete[] static_cast<unsigned char*>(block);
}

bool StartLibrary(Plat::Window* window) {
    if (Plat::SoundDeviceCount() == 0) {
        return false;
    }
    Plat::SoundInitParams params;
    params.window = window;
    params.device = 0;
    params.sampleRate = kSampleRate;
    params.bitsPerSample = kBitsPerSample;
    params.channels = kChannels;
    if (Plat::SoundInit(params) < 0) {
        return false;
    }
    Plat::SoundSetSpeakerMode(kSpeakerMode);
    Plat::SoundSetFileCallbacks({SoundFileOpen, SoundFileSeek, SoundFileRead, SoundFileClose});
    Plat::SoundSetMemoryCallbacks({AllocateSoundMemory, FreeSoundMemory});
    return true;
}

}  // namespace

void SoundSystemAddRef(Plat::Window* window) {
    std::lock_guard lock(gHolderLock);
    // The count rises even when starting fails, so each add-ref still needs its release: add, add,
    // release, release starts at the first call and closes at the last.
    if (gHolderCount++ > 0) {
        return;
    }
    gSoundReady = StartLibrary(window);
}

void SoundSystemRelease() {
    std::lock_guard lock(gHolderLock);
    if (gHolderCount == 0 || --gHolderCount > 0) {
        return;
    }
    if (gSoundReady) {
        Plat::SoundStop();
        Plat::SoundFree();
    }
    gSoundReady = false;
}

void SoundSystemPause(bool pause) {
    if (gSoundReady) {
        Plat::SoundPause(pause);
    }
}

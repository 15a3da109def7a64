// The process-wide holder of the sound library: the first add-ref starts the library on the
// system's audio device, the last release closes it, and gSoundReady says whether it runs. The
// sound effects and the music skip every call into the library while it is false, so the game
// runs silently on a machine without a sound device.
#pragma once

#include <atomic>

namespace Plat {
class Window;
}

// Set by the add-ref on the main thread, read by the loading threads: atomic like every flag
// shared between threads.
extern std::atomic<bool> gSoundReady;

// Counted. The first call opens the library (44100 Hz, 16-bit, 32 channels) unless the system
// has no audio device, and routes its file reads through the pak-aware file functions. The
// window is the application's hidden window; the library keeps it only for its place.
void SoundSystemAddRef(Plat::Window* window);
// The last release stops and closes the library. A release without an add-ref does nothing.
void SoundSystemRelease();
// Pauses or resumes the whole output (the application losing and regaining the focus).
void SoundSystemPause(bool pause);

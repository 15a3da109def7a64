// The sound library: sound files in 16-bit stereo at the mixing rate, played on a fixed number of
// live channels that our own mixer sums into one stereo stream for the audio device, with channel
// groups, pausing and timed channel workers.
//
// Short files (up to 4 seconds) are decoded whole at load. Longer ones (music) are streamed:
// loading reads only the file's header, and each channel of such a sample decodes the file on the
// library's stream thread as it plays, about a second ahead, so that neither the load nor the play
// waits for the decoding. A streamed channel exists from its play on (volume, pan, workers and
// status reach it) and is silent until its first frames are decoded; it loops by decoding the file
// again from its start.
//
// Every call may come from any thread; each takes the library's re-entrant lock, which SoundLock
// offers to callers that must make several calls as one step (the music code around its fades).
// The audio device's callback only mixes, under a second short lock of its own.
//
// Ids: samples and channels get positive ids that are never given out again while the process
// runs, so a channel that has ended, been stopped or lost its sample reports status 0 for good.
// Id 0, unknown ids and every call before SoundInit or after SoundFree do nothing (answers are 0).
//
// Levels: volumes run 0-100 and are linear (50 is half the amplitude). Pan runs 0-100 with a
// balance law: 50 plays both sides at the full level; below 50 the right side fades linearly to
// silence at 0 while the left stays full, above 50 the left fades the same way toward 100.
// A group volume is not a factor: it sets the volume of every live channel of the group, since
// each play already carries the volume it should have. Values outside 0-100 are clamped.
//
// Pausing: a channel is silent and keeps its place while it is paused by its own pause or by its
// sample's. Pausing a sample pauses the channels it has at that moment (a later play of it starts
// unpaused); resuming it lifts that hold from every channel of it. The global pause silences the
// whole output, plays made during it included, until it is lifted.
//
// Workers: a channel's worker is called every period on the library's worker thread, under the
// library's lock, so it may call the library itself (stop its channel, unload its sample, remove
// itself). Once ChannelSetWorker (channel, null) returns, that worker is not called again. A worker
// that returns 0 is removed. Periods are measured on the platform clock; with manual timing no
// thread runs and SoundRunWorkers calls the workers that are due, which is how tests step them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace Plat {

// Where the mixed sound goes: to the system's audio device, or nowhere until the caller pulls
// frames with SoundRender (tests, and tools that render to a file).
enum class SoundOutput { Device, Pull };
// Who calls the channel workers: the library's own thread, or the caller through SoundRunWorkers.
enum class SoundWorkerTiming { Thread, Manual };

struct SoundInitParams {
    const void* window = nullptr;  // accepted for its place; the device belongs to no window here
    int device = 0;                // accepted for its place; the system's default output is used
    int sampleRate = 44100;        // the mixing rate; every sample is converted to it at load
    int bitsPerSample = 16;        // the mix is always 16-bit
    int channels = 32;             // the most live channels; a further play returns 0
    SoundOutput output = SoundOutput::Device;
    SoundWorkerTiming workers = SoundWorkerTiming::Thread;
};

inline constexpr int kSoundOk = 0;
inline constexpr int kSoundFailed = -1;

// Files are read through these when they are set, otherwise opened from disk by their path.
struct SoundFileCallbacks {
    int (*open)(const char* name) = nullptr;                      // handle >= 0, or -1
    long (*seek)(int handle, long offset, int origin) = nullptr;  // the position after the seek
    long (*read)(int handle, void* buffer, long size) = nullptr;  // bytes read
    void (*close)(int handle) = nullptr;
};

// Accepted for the interface's sake: samples live in the library's own containers.
struct SoundMemoryCallbacks {
    void* (*allocate)(std::size_t size) = nullptr;
    void (*release)(void* block) = nullptr;
};

// Kept with a sample for its place in the interface; every play names its own values.
struct SampleDefaults {
    int group = 0;
    int priority = 0;
    int frequency = 0;
    int volume = 100;
    int pan = 50;
    float minDistance = 1.0f;
    float maxDistance = 1.0e9f;
};

struct SoundPlay {
    bool loop = false;
    int group = 0;      // any number; the music uses -1, the sound effects 1, 2 ...
    bool start = true;  // false: the channel waits, paused, for ChannelStart
    int priority = 0;   // ignored: a play beyond the channel limit fails instead
    int volume = 100;
    int frequency = 0;  // ignored: samples play at their own rate
    int pan = 50;
};

// Channel statuses.
inline constexpr int kChannelGone = 0;
inline constexpr int kChannelPlaying = 1;
inline constexpr int kChannelPaused = 2;

using SoundWorker = int (*)(int channel, void* user);

// Output devices present; 0 when the system has no audio at all, 1 when it cannot tell.
int SoundDeviceCount();
// kSoundOk, or kSoundFailed when the device cannot be opened, the rate is unusable or the
// library already runs.
int SoundInit(const SoundInitParams& params);
bool SoundIsReady();
// Accepted for its place: the output is always stereo.
void SoundSetSpeakerMode(int mode);
void SoundSetFileCallbacks(const SoundFileCallbacks& callbacks);
void SoundSetMemoryCallbacks(const SoundMemoryCallbacks& callbacks);
// Ends every channel.
void SoundStop();
// Ends every channel, frees every sample, closes the device and stops the worker thread. Never
// called from a worker.
void SoundFree();
void SoundPause(bool pause);

// Decodes a short file whole, or reads a long one's header for streaming. 0 when it cannot be read,
// is not a sound file the library decodes (WAV, Ogg Vorbis and the other formats of libsndfile),
// is cut short, or is longer than 30 minutes. A streamed file whose data end early is found out
// only as it plays: its channel plays what there is.
int SampleLoadFile(const char* path, const SampleDefaults* defaults);
// A new channel, or 0 when the sample is unknown or every channel is in use.
int SamplePlay(int sample, const SoundPlay& play);
// Ends every channel of the sample.
void SampleStop(int sample);
void SamplePause(int sample, bool pause);
// Ends its channels and frees it; its id is not given out again.
void SampleUnload(int sample);

int ChannelStatus(int channel);
// Plays the channel again from its beginning, lifting its own pause.
void ChannelStart(int channel);
void ChannelStop(int channel);
void ChannelPause(int channel, bool pause);
void ChannelSetPan(int channel, int pan);
void ChannelSetVolume(int channel, int volume);
// Installs (worker not null) or removes the channel's worker; the first call is one period after
// this one. A period below 1 ms counts as 1 ms.
void ChannelSetWorker(int channel, SoundWorker worker, void* user, int periodMs);
void GroupSetVolume(int group, int volume);

// The library's re-entrant lock, held by every call above and around every worker call.
std::recursive_mutex& SoundLock();
// With manual worker timing: calls each worker that is due on the platform clock, once.
void SoundRunWorkers();
// With pulled output: mixes the next frames (interleaved stereo, frameCount × 2 values).
void SoundRender(std::int16_t* frames, std::size_t frameCount);
// Waits until the stream thread has nothing left to do: every streamed channel then holds at least
// half a second of decoded frames, or all it has left. Pulled output that renders no more than
// that between two waits never runs a stream dry, whatever the speed of the machine.
void SoundWaitStreams();

}  // namespace Plat

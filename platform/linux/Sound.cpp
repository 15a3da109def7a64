#include "platform/Sound.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/System.h"
#include "platform/Thread.h"
#include "platform/linux/SoundDecode.h"
#include "platform/linux/SoundMixer.h"

namespace Plat {
namespace {

constexpr int kMaxChannels = 256;
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;
constexpr Uint16 kDeviceFrames = 512;
// The worker thread looks again at least this often, so that a clock a test installs is noticed.
constexpr std::uint32_t kLongestWaitMs = 50;
// Files that play longer than this are streamed: each channel decodes its own copy as it plays.
// Shorter ones (the sound effects, played often and several at once) are decoded whole at load.
constexpr int kStreamAboveSeconds = 4;
// How far a streamed channel is decoded ahead of what it plays; the stream thread fills it up
// again once it is half empty.
constexpr int kStreamAheadMs = 1000;
// Frames a stream decodes at a time, outside the locks.
constexpr std::size_t kStreamChunkFrames = 4096;

struct Sample {
    std::vector<std::int16_t> frames;
    SampleDefaults defaults;
    // Not empty for a streamed sample, whose frames are decoded by its channels.
    std::string streamPath;
};

// A channel of a streamed sample. What the play sets is only read afterwards; the decoder belongs
// to the stream thread; the rest is changed under the mix lock.
struct Stream {
    std::string path;
    SoundFileCallbacks files;
    int rate = 0;
    bool loop = false;

    std::unique_ptr<SoundStream> decoder;
    bool opened = false;
    std::int64_t passFrames = 0;  // frames decoded since the last rewind

    StreamRing ring;
    bool closed = false;       // its channel is gone: the stream thread deletes it
    bool restart = false;      // decode again from the first frame
    unsigned generation = 0;   // frames decoded before a restart are dropped
};

// What the library keeps of a channel beside the voice the mixer plays.
struct ChannelInfo {
    int id = 0;
    int sample = 0;
    int group = 0;
    bool ownPause = false;
    bool samplePause = false;
    SoundWorker worker = nullptr;
    void* user = nullptr;
    std::uint32_t periodMs = 0;
    std::uint32_t dueMs = 0;
    Stream* stream = nullptr;  // a streamed sample's channel
};

bool IsDue(std::uint32_t now, std::uint32_t due) {
    return static_cast<std::int32_t>(now - due) >= 0;
}

class CallbackSource : public SoundSource {
public:
    CallbackSource(const SoundFileCallbacks& callbacks, int handle)
        : mCallbacks(callbacks), mHandle(handle) {}
    ~CallbackSource() override { mCallbacks.close(mHandle); }
    long Read(void* buffer, long size) override { return mCallbacks.read(mHandle, buffer, size); }
    long Seek(long offset, int origin) override { return mCallbacks.seek(mHandle, offset, origin); }

private:
    SoundFileCallbacks mCallbacks;
    int mHandle;
};

// Opens a file through the callbacks when they are set, else from disk; null when it cannot be
// opened or is no sound file the library decodes.
std::unique_ptr<SoundStream> OpenFile(const char* path, const SoundFileCallbacks& callbacks,
                                      int rate) {
    std::unique_ptr<SoundSource> source;
    if (callbacks.open != nullptr && callbacks.seek != nullptr && callbacks.read != nullptr &&
        callbacks.close != nullptr) {
        const int handle = callbacks.open(path);
        if (handle < 0) {
            return nullptr;
        }
        source = std::make_unique<CallbackSource>(callbacks, handle);
    } else {
        std::FILE* file = std::fopen(path, "rb");
        if (file == nullptr) {
            return nullptr;
        }
        source = std::make_unique<FileSoundSource>(file);
    }
    return SoundStream::Open(std::move(source), rate);
}

// Reads the file's header: a long file becomes a streamed sample, a short one is decoded whole.
// Null when the file cannot be opened or decoded.
std::unique_ptr<Sample> LoadSample(const char* path, const SoundFileCallbacks& callbacks,
                                   int rate) {
    const std::unique_ptr<SoundStream> stream = OpenFile(path, callbacks, rate);
    if (stream == nullptr) {
        return nullptr;
    }
    auto sample = std::make_unique<Sample>();
    if (stream->OutputFrames() > std::int64_t{kStreamAboveSeconds} * rate) {
        sample->streamPath = path;
        return sample;
    }
    std::vector<std::int16_t>& frames = sample->frames;
    frames.resize(static_cast<std::size_t>(stream->OutputFrames()) * 2);
    frames.resize(stream->Read(frames.data(), frames.size() / 2) * 2);
    return stream->Complete() ? std::move(sample) : nullptr;
}

// The whole state of the library. Lock order: the API lock, then the mix lock, then the stream
// lock. Everything is changed under the API lock; what the mixer reads (the voices, the rings of
// the streams, the global pause) is changed under the mix lock as well. The mixer itself writes
// only the voices' positions, ends and rings. The stream thread takes the mix lock alone, to fill
// the rings with what it decoded outside every lock.
class Library {
public:
    // A library still running at exit is closed down before its state goes.
    ~Library() {
        mReady = false;
        Free();
    }

    std::recursive_mutex api;

    // Init and Free run one at a time, under this lock and not the API lock.
    std::mutex lifecycle;

    int Init(const SoundInitParams& params);
    // With the API lock held: from here on every call does nothing.
    void BeginFree() { mReady = false; }
    // With no lock but the lifecycle lock held: the worker thread needs the API lock to finish.
    void Free();
    bool Ready() const { return mReady; }
    const SoundFileCallbacks& FileCallbacks() const { return mFiles; }
    int Rate() const { return mParams.sampleRate; }

    void SetFileCallbacks(const SoundFileCallbacks& callbacks) { mFiles = callbacks; }
    void SetMemoryCallbacks(const SoundMemoryCallbacks& callbacks) { mMemory = callbacks; }
    void StopAll();
    void Pause(bool pause);

    int AddSample(std::unique_ptr<Sample> sample);
    int Play(int sample, const SoundPlay& play);
    void StopSample(int sample);
    void PauseSample(int sample, bool pause);
    void UnloadSample(int sample);

    int Status(int channel);
    void Start(int channel);
    void Stop(int channel);
    void PauseChannel(int channel, bool pause);
    void SetPan(int channel, int pan);
    void SetVolume(int channel, int volume);
    void SetWorker(int channel, SoundWorker worker, void* user, int periodMs);
    void SetGroupVolume(int group, int volume);

    void RunDueWorkers();
    void Render(std::int16_t* frames, std::size_t frameCount);
    void WaitStreams();
    bool Pulled() const { return mReady && mParams.output == SoundOutput::Pull; }
    bool ManualWorkers() const { return mReady && mParams.workers == SoundWorkerTiming::Manual; }

private:
    static void SDLCALL AudioCallback(void* user, Uint8* stream, int length);
    bool OpenDevice();
    void CloseDevice();
    void StartWorkerThread();
    void StopWorkerThread();
    void WorkerThreadBody();
    std::uint32_t WaitBeforeNextPass();
    void WakeWorkerThread();

    void StartStreamThread();
    void StopStreamThread();
    void StreamThreadBody();
    // With the mix lock held, or none: asks the stream thread for a pass.
    void WakeStreamThread();
    // One pass of the stream thread: deletes the streams whose channels are gone and fills the
    // others' rings.
    void FillStreams();
    void FillStream(Stream& stream);
    std::unique_ptr<Stream> NewStream(const Sample& sample, bool loop) const;

    // With the mix lock held: the index of a live channel, or -1.
    int FindLive(int channel) const;
    // With the API lock held (the mixer never adds or removes channels): the record or null.
    ChannelInfo* FindInfo(int channel);
    void RemoveAt(std::size_t index);
    void RemoveEnded();
    void RemoveChannelsOf(int sample);
    void UpdatePaused(std::size_t index);
    // Runs the action on the index of a live channel, under the mix lock; nothing for another id.
    template <typename Action>
    void WithLive(int channel, Action action);

    bool mReady = false;
    SoundInitParams mParams;
    SoundFileCallbacks mFiles;
    SoundMemoryCallbacks mMemory;
    std::map<int, std::unique_ptr<Sample>> mSamples;
    int mNextSample = 1;
    int mNextChannel = 1;
    SDL_AudioDeviceID mDevice = 0;

    std::mutex mMix;
    std::vector<MixVoice> mVoices;  // index for index with mChannels
    std::vector<ChannelInfo> mChannels;
    bool mPaused = false;

    Thread mWorkerThread;
    std::mutex mWakeMutex;
    std::condition_variable mWake;
    bool mWoken = false;
    bool mStopping = false;

    // Under the mix lock; deleted only by the stream thread (and by Free once it has ended).
    std::vector<std::unique_ptr<Stream>> mStreams;
    Thread mStreamThread;
    std::mutex mStreamMutex;
    std::condition_variable mStreamWake;
    std::condition_variable mStreamIdle;
    bool mStreamWork = false;
    bool mStreamBusy = false;
    bool mStreamStopping = false;
    std::vector<std::int16_t> mStreamChunk;  // the stream thread's
};

Library& Lib() {
    static Library library;
    return library;
}

int Library::Init(const SoundInitParams& params) {
    if (mReady || params.sampleRate < kMinRate || params.sampleRate > kMaxRate) {
        return kSoundFailed;
    }
    mParams = params;
    mParams.channels = std::clamp(params.channels, 1, kMaxChannels);
    mVoices.reserve(static_cast<std::size_t>(mParams.channels));
    mChannels.reserve(static_cast<std::size_t>(mParams.channels));
    if (mParams.output == SoundOutput::Device && !OpenDevice()) {
        return kSoundFailed;
    }
    mReady = true;
    if (mParams.workers == SoundWorkerTiming::Thread) {
        StartWorkerThread();
    }
    StartStreamThread();
    if (mDevice != 0) {
        SDL_PauseAudioDevice(mDevice, 0);
    }
    return kSoundOk;
}

bool Library::OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = mParams.sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = AudioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (mDevice == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void Library::CloseDevice() {
    if (mDevice == 0) {
        return;
    }
    SDL_CloseAudioDevice(mDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mDevice = 0;
}

void Library::Free() {
    StopWorkerThread();
    StopStreamThread();
    CloseDevice();
    std::map<int, std::unique_ptr<Sample>> samples;
    std::vector<std::unique_ptr<Stream>> streams;
    std::lock_guard apiLock(api);
    {
        std::lock_guard mixLock(mMix);
        mVoices.clear();
        mChannels.clear();
        mPaused = false;
        streams.swap(mStreams);
    }
    samples.swap(mSamples);
    mFiles = {};
    mMemory = {};
}

void SDLCALL Library::AudioCallback(void* user, Uint8* stream, int length) {
    static_cast<Library*>(user)->Render(reinterpret_cast<std::int16_t*>(stream),
                                        static_cast<std::size_t>(length) / 4);
}

void Library::Render(std::int16_t* frames, std::size_t frameCount) {
    std::lock_guard mixLock(mMix);
    if (mPaused) {
        std::fill_n(frames, frameCount * 2, std::int16_t{0});
        return;
    }
    MixVoices(mVoices, std::span(frames, frameCount * 2));
    for (const MixVoice& voice : mVoices) {
        if (voice.ring != nullptr && !voice.ring->finished &&
            voice.ring->count < voice.ring->Capacity() / 2) {
            WakeStreamThread();
            return;
        }
    }
}

void Library::StartStreamThread() {
    {
        std::lock_guard streamLock(mStreamMutex);
        mStreamStopping = false;
        mStreamWork = false;
        mStreamBusy = false;
    }
    mStreamThread.Start([this] { StreamThreadBody(); });
}

void Library::StopStreamThread() {
    {
        std::lock_guard streamLock(mStreamMutex);
        mStreamStopping = true;
    }
    mStreamWake.notify_all();
    mStreamIdle.notify_all();
    mStreamThread.Join();
}

void Library::WakeStreamThread() {
    {
        std::lock_guard streamLock(mStreamMutex);
        if (mStreamWork) {
            return;
        }
        mStreamWork = true;
    }
    mStreamWake.notify_all();
}

void Library::WaitStreams() {
    std::unique_lock streamLock(mStreamMutex);
    mStreamIdle.wait(streamLock,
                     [this] { return mStreamStopping || (!mStreamWork && !mStreamBusy); });
}

void Library::StreamThreadBody() {
    for (;;) {
        {
            std::unique_lock streamLock(mStreamMutex);
            mStreamBusy = false;
            mStreamIdle.notify_all();
            mStreamWake.wait(streamLock, [this] { return mStreamStopping || mStreamWork; });
            if (mStreamStopping) {
                return;
            }
            mStreamWork = false;
            mStreamBusy = true;
        }
        FillStreams();
    }
}

void Library::FillStreams() {
    std::vector<std::unique_ptr<Stream>> closed;
    std::vector<Stream*> open;
    {
        std::lock_guard mixLock(mMix);
        for (std::unique_ptr<Stream>& stream : mStreams) {
            if (stream->closed) {
                closed.push_back(std::move(stream));
            } else {
                open.push_back(stream.get());
            }
        }
        std::erase(mStreams, nullptr);
    }
    // Their files close here, outside the locks.
    closed.clear();
    for (Stream* stream : open) {
        FillStream(*stream);
    }
}

// Decodes a chunk at a time outside the locks and puts it into the ring under the mix lock, until
// the ring is full, the channel is gone or the file has ended. A looping stream rewinds at the
// end; one whose whole pass gave nothing ends instead.
void Library::FillStream(Stream& stream) {
    if (!stream.opened) {
        stream.opened = true;
        stream.decoder = OpenFile(stream.path.c_str(), stream.files, stream.rate);
    }
    mStreamChunk.resize(kStreamChunkFrames * 2);
    for (;;) {
        std::size_t room = 0;
        unsigned generation = 0;
        bool rewind = false;
        {
            std::lock_guard mixLock(mMix);
            if (stream.closed || stream.ring.finished) {
                return;
            }
            if (stream.decoder == nullptr) {
                stream.ring.finished = true;
                return;
            }
            rewind = stream.restart;
            stream.restart = false;
            generation = stream.generation;
            room = stream.ring.Capacity() - stream.ring.count;
        }
        bool ended = rewind && !stream.decoder->Rewind();
        if (rewind) {
            stream.passFrames = 0;
        }
        if (room == 0 && !ended) {
            return;
        }
        std::size_t got = 0;
        if (!ended) {
            const std::size_t want = std::min(room, kStreamChunkFrames);
            got = stream.decoder->Read(mStreamChunk.data(), want);
            stream.passFrames += static_cast<std::int64_t>(got);
            if (got < want) {
                ended = !stream.loop || stream.passFrames == 0 || !stream.decoder->Rewind();
                stream.passFrames = 0;
            }
        }
        std::lock_guard mixLock(mMix);
        if (stream.closed || generation != stream.generation) {
            continue;
        }
        StreamRing& ring = stream.ring;
        for (std::size_t i = 0; i < got; ++i) {
            const std::size_t at = (ring.start + ring.count) % ring.Capacity();
            ring.frames[at * 2] = mStreamChunk[i * 2];
            ring.frames[at * 2 + 1] = mStreamChunk[i * 2 + 1];
            ++ring.count;
        }
        ring.finished = ended;
    }
}

std::unique_ptr<Stream> Library::NewStream(const Sample& sample, bool loop) const {
    auto stream = std::make_unique<Stream>();
    stream->path = sample.streamPath;
    stream->files = mFiles;
    stream->rate = mParams.sampleRate;
    stream->loop = loop;
    const auto frames = static_cast<std::size_t>(
        std::max<std::int64_t>(std::int64_t{mParams.sampleRate} * kStreamAheadMs / 1000,
                               kStreamChunkFrames));
    stream->ring.frames.assign(frames * 2, 0);
    return stream;
}

void Library::StartWorkerThread() {
    {
        std::lock_guard wakeLock(mWakeMutex);
        mStopping = false;
    }
    mWorkerThread.Start([this] { WorkerThreadBody(); });
}

void Library::StopWorkerThread() {
    {
        std::lock_guard wakeLock(mWakeMutex);
        mStopping = true;
    }
    mWake.notify_all();
    mWorkerThread.Join();
}

void Library::WakeWorkerThread() {
    {
        std::lock_guard wakeLock(mWakeMutex);
        mWoken = true;
    }
    mWake.notify_all();
}

void Library::WorkerThreadBody() {
    for (;;) {
        RunDueWorkers();
        const std::uint32_t wait = WaitBeforeNextPass();
        std::unique_lock wakeLock(mWakeMutex);
        mWake.wait_for(wakeLock, std::chrono::milliseconds(wait),
                       [this] { return mStopping || mWoken; });
        mWoken = false;
        if (mStopping) {
            return;
        }
    }
}

// Time until the earliest worker is due, on the platform clock.
std::uint32_t Library::WaitBeforeNextPass() {
    std::lock_guard apiLock(api);
    const std::uint32_t now = TickCount();
    std::uint32_t wait = kLongestWaitMs;
    for (const ChannelInfo& info : mChannels) {
        if (info.worker != nullptr) {
            const std::int32_t left = static_cast<std::int32_t>(info.dueMs - now);
            wait = std::min<std::uint32_t>(wait, static_cast<std::uint32_t>(std::max(left, 1)));
        }
    }
    return wait;
}

void Library::RunDueWorkers() {
    std::lock_guard apiLock(api);
    if (!mReady) {
        return;
    }
    const std::uint32_t now = TickCount();
    std::vector<int> due;
    {
        std::lock_guard mixLock(mMix);
        RemoveEnded();
        for (const ChannelInfo& info : mChannels) {
            if (info.worker != nullptr && IsDue(now, info.dueMs)) {
                due.push_back(info.id);
            }
        }
    }
    // Each call may stop channels, unload samples or change workers, so the record is looked up
    // again before and after it.
    for (const int channel : due) {
        ChannelInfo* info = FindInfo(channel);
        if (info == nullptr || info->worker == nullptr || !IsDue(now, info->dueMs)) {
            continue;
        }
        const SoundWorker worker = info->worker;
        void* const user = info->user;
        info->dueMs += info->periodMs;
        if (IsDue(now, info->dueMs)) {
            // Far behind: carry on from now rather than calling again and again to catch up.
            info->dueMs = now + info->periodMs;
        }
        if (worker(channel, user) != 0) {
            continue;
        }
        info = FindInfo(channel);
        if (info != nullptr && info->worker == worker && info->user == user) {
            info->worker = nullptr;
        }
    }
}

int Library::FindLive(int channel) const {
    if (channel <= 0) {
        return -1;
    }
    for (std::size_t i = 0; i < mChannels.size(); ++i) {
        if (mChannels[i].id == channel) {
            return mVoices[i].ended ? -1 : static_cast<int>(i);
        }
    }
    return -1;
}

ChannelInfo* Library::FindInfo(int channel) {
    auto found = std::find_if(mChannels.begin(), mChannels.end(),
                              [channel](const ChannelInfo& info) { return info.id == channel; });
    return found == mChannels.end() ? nullptr : &*found;
}

void Library::RemoveAt(std::size_t index) {
    if (Stream* stream = mChannels[index].stream) {
        // The stream thread deletes it and closes its file.
        stream->closed = true;
        WakeStreamThread();
    }
    mVoices[index] = mVoices.back();
    mVoices.pop_back();
    mChannels[index] = mChannels.back();
    mChannels.pop_back();
}

void Library::RemoveEnded() {
    for (std::size_t i = mVoices.size(); i-- > 0;) {
        if (mVoices[i].ended) {
            RemoveAt(i);
        }
    }
}

void Library::RemoveChannelsOf(int sample) {
    for (std::size_t i = mChannels.size(); i-- > 0;) {
        if (mChannels[i].sample == sample) {
            RemoveAt(i);
        }
    }
}

void Library::UpdatePaused(std::size_t index) {
    mVoices[index].paused = mChannels[index].ownPause || mChannels[index].samplePause;
}

template <typename Action>
void Library::WithLive(int channel, Action action) {
    if (!mReady) {
        return;
    }
    std::lock_guard mixLock(mMix);
    const int index = FindLive(channel);
    if (index >= 0) {
        action(static_cast<std::size_t>(index));
    }
}

void Library::StopAll() {
    if (!mReady) {
        return;
    }
    std::lock_guard mixLock(mMix);
    while (!mChannels.empty()) {
        RemoveAt(mChannels.size() - 1);
    }
}

void Library::Pause(bool pause) {
    if (!mReady) {
        return;
    }
    std::lock_guard mixLock(mMix);
    mPaused = pause;
}

int Library::AddSample(std::unique_ptr<Sample> sample) {
    if (!mReady || mNextSample == INT_MAX) {
        return 0;
    }
    const int id = mNextSample++;
    mSamples.emplace(id, std::move(sample));
    return id;
}

int Library::Play(int sample, const SoundPlay& play) {
    const auto found = mSamples.find(sample);
    if (!mReady || found == mSamples.end() || mNextChannel == INT_MAX) {
        return 0;
    }
    // A streamed channel starts with an empty ring, silent until the stream thread has decoded
    // its first frames: the play returns at once.
    std::unique_ptr<Stream> stream;
    if (!found->second->streamPath.empty()) {
        stream = NewStream(*found->second, play.loop);
    }
    std::lock_guard mixLock(mMix);
    RemoveEnded();
    if (mVoices.size() >= static_cast<std::size_t>(mParams.channels)) {
        return 0;
    }
    const std::vector<std::int16_t>& frames = found->second->frames;
    MixVoice voice;
    voice.frames = frames.data();
    voice.frameCount = frames.size() / 2;
    voice.ring = stream != nullptr ? &stream->ring : nullptr;
    voice.volume = std::clamp(play.volume, 0, 100);
    voice.pan = std::clamp(play.pan, 0, 100);
    voice.loop = play.loop;
    voice.paused = !play.start;
    ChannelInfo info;
    info.id = mNextChannel++;
    info.sample = sample;
    info.group = play.group;
    info.ownPause = !play.start;
    info.stream = stream.get();
    mVoices.push_back(voice);
    mChannels.push_back(info);
    if (stream != nullptr) {
        mStreams.push_back(std::move(stream));
        WakeStreamThread();
    }
    return info.id;
}

void Library::StopSample(int sample) {
    if (!mReady) {
        return;
    }
    std::lock_guard mixLock(mMix);
    RemoveChannelsOf(sample);
}

void Library::PauseSample(int sample, bool pause) {
    if (!mReady) {
        return;
    }
    std::lock_guard mixLock(mMix);
    for (std::size_t i = 0; i < mChannels.size(); ++i) {
        if (mChannels[i].sample == sample) {
            mChannels[i].samplePause = pause;
            UpdatePaused(i);
        }
    }
}

void Library::UnloadSample(int sample) {
    const auto found = mSamples.find(sample);
    if (!mReady || found == mSamples.end()) {
        return;
    }
    {
        std::lock_guard mixLock(mMix);
        RemoveChannelsOf(sample);
    }
    mSamples.erase(found);
}

int Library::Status(int channel) {
    int status = kChannelGone;
    WithLive(channel, [&](std::size_t index) {
        status = mVoices[index].paused ? kChannelPaused : kChannelPlaying;
    });
    return status;
}

void Library::Start(int channel) {
    WithLive(channel, [&](std::size_t index) {
        if (Stream* stream = mChannels[index].stream) {
            stream->ring.start = 0;
            stream->ring.count = 0;
            stream->ring.finished = false;
            stream->restart = true;
            ++stream->generation;
            WakeStreamThread();
        }
        mVoices[index].position = 0;
        mChannels[index].ownPause = false;
        UpdatePaused(index);
    });
}

void Library::Stop(int channel) {
    WithLive(channel, [&](std::size_t index) { RemoveAt(index); });
}

void Library::PauseChannel(int channel, bool pause) {
    WithLive(channel, [&](std::size_t index) {
        mChannels[index].ownPause = pause;
        UpdatePaused(index);
    });
}

void Library::SetPan(int channel, int pan) {
    WithLive(channel, [&](std::size_t index) { mVoices[index].pan = std::clamp(pan, 0, 100); });
}

void Library::SetVolume(int channel, int volume) {
    WithLive(channel,
             [&](std::size_t index) { mVoices[index].volume = std::clamp(volume, 0, 100); });
}

void Library::SetWorker(int channel, SoundWorker worker, void* user, int periodMs) {
    WithLive(channel, [&](std::size_t index) {
        ChannelInfo& info = mChannels[index];
        info.worker = worker;
        info.user = user;
        info.periodMs = static_cast<std::uint32_t>(std::max(periodMs, 1));
        info.dueMs = TickCount() + info.periodMs;
    });
    if (worker != nullptr && mParams.workers == SoundWorkerTiming::Thread) {
        WakeWorkerThread();
    }
}

void Library::SetGroupVolume(int group, int volume) {
    if (!mReady) {
        return;
    }
    std::lock_guard mixLock(mMix);
    for (std::size_t i = 0; i < mChannels.size(); ++i) {
        if (mChannels[i].group == group) {
            mVoices[i].volume = std::clamp(volume, 0, 100);
        }
    }
}

// Every entry point takes the API lock for the whole call.
template <typename Call>
auto Locked(Call call) {
    Library& library = Lib();
    std::lock_guard apiLock(library.api);
    return call(library);
}

}  // namespace

int SoundDeviceCount() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return 0;
    }
    const int count = SDL_GetNumAudioDevices(0);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return count < 0 ? 1 : count;
}

int SoundInit(const SoundInitParams& params) {
    std::lock_guard lifecycleLock(Lib().lifecycle);
    return Locked([&](Library& library) { return library.Init(params); });
}

bool SoundIsReady() {
    return Locked([](Library& library) { return library.Ready(); });
}

void SoundSetSpeakerMode(int) {}

void SoundSetFileCallbacks(const SoundFileCallbacks& callbacks) {
    Locked([&](Library& library) {
        if (library.Ready()) {
            library.SetFileCallbacks(callbacks);
        }
    });
}

void SoundSetMemoryCallbacks(const SoundMemoryCallbacks& callbacks) {
    Locked([&](Library& library) {
        if (library.Ready()) {
            library.SetMemoryCallbacks(callbacks);
        }
    });
}

void SoundStop() {
    Locked([](Library& library) { library.StopAll(); });
}

void SoundFree() {
    Library& library = Lib();
    std::lock_guard lifecycleLock(library.lifecycle);
    const bool wasReady = Locked([](Library& library) {
        const bool ready = library.Ready();
        library.BeginFree();
        return ready;
    });
    if (wasReady) {
        library.Free();
    }
}

void SoundPause(bool pause) {
    Locked([&](Library& library) { library.Pause(pause); });
}

// Reading the file runs without the lock, and workers go on meanwhile.
int SampleLoadFile(const char* path, const SampleDefaults* defaults) {
    SoundFileCallbacks files;
    int rate = 0;
    const bool ready = Locked([&](Library& library) {
        files = library.FileCallbacks();
        rate = library.Rate();
        return library.Ready();
    });
    std::unique_ptr<Sample> sample =
        ready && path != nullptr ? LoadSample(path, files, rate) : nullptr;
    if (sample == nullptr) {
        return 0;
    }
    if (defaults != nullptr) {
        sample->defaults = *defaults;
    }
    return Locked([&](Library& library) { return library.AddSample(std::move(sample)); });
}

int SamplePlay(int sample, const SoundPlay& play) {
    return Locked([&](Library& library) { return library.Play(sample, play); });
}

void SampleStop(int sample) {
    Locked([&](Library& library) { library.StopSample(sample); });
}

void SamplePause(int sample, bool pause) {
    Locked([&](Library& library) { library.PauseSample(sample, pause); });
}

void SampleUnload(int sample) {
    Locked([&](Library& library) { library.UnloadSample(sample); });
}

int ChannelStatus(int channel) {
    return Locked([&](Library& library) { return library.Status(channel); });
}

void ChannelStart(int channel) {
    Locked([&](Library& library) { library.Start(channel); });
}

void ChannelStop(int channel) {
    Locked([&](Library& library) { library.Stop(channel); });
}

void ChannelPause(int channel, bool pause) {
    Locked([&](Library& library) { library.PauseChannel(channel, pause); });
}

void ChannelSetPan(int channel, int pan) {
    Locked([&](Library& library) { library.SetPan(channel, pan); });
}

void ChannelSetVolume(int channel, int volume) {
    Locked([&](Library& library) { library.SetVolume(channel, volume); });
}

void ChannelSetWorker(int channel, SoundWorker worker, void* user, int periodMs) {
    Locked([&](Library& library) { library.SetWorker(channel, worker, user, periodMs); });
}

void GroupSetVolume(int group, int volume) {
    Locked([&](Library& library) { library.SetGroupVolume(group, volume); });
}

std::recursive_mutex& SoundLock() {
    return Lib().api;
}

void SoundRunWorkers() {
    Locked([](Library& library) {
        if (library.ManualWorkers()) {
            library.RunDueWorkers();
        }
    });
}

void SoundWaitStreams() {
    Lib().WaitStreams();
}

void SoundRender(std::int16_t* frames, std::size_t frameCount) {
    Locked([&](Library& library) {
        if (library.Pulled()) {
            library.Render(frames, frameCount);
        } else {
            std::fill_n(frames, frameCount * 2, std::int16_t{0});
        }
    });
}

}  // namespace Plat

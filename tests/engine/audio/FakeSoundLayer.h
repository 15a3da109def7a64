// A recording stand-in for the sound library: every call is written down as text
// ("ChannelSetVolume(3, 60)") and acted out on a small model of samples and channels, and the
// channel workers are called by RunWorkers when they are due on the platform clock, under the
// layer's lock, as the library's worker thread would call them.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/MusicTrack.h"
#include "engine/audio/SoundLayer.h"
#include "platform/System.h"

namespace TestSupport {

class FakeSoundLayer : public KCSoundLayer {
public:
    // Ended channels stay in the map with live false, so ids are never reused and Volume still
    // reports an ended channel's last volume.
    struct Channel {
        int sample = 0;
        int group = 0;
        int volume = 0;
        bool live = true;
        // Kept apart from samplePaused, so ChannelStart does not undo a sample pause;
        // ChannelStatus reports paused if either is set.
        bool paused = false;        // its own pause
        bool samplePaused = false;  // its sample's pause
        Plat::SoundWorker worker = nullptr;
        void* user = nullptr;
        std::uint32_t periodMs = 0;
        // Tick at which the worker is next due; it advances by periodMs after each call.
        std::uint32_t dueMs = 0;
    };

    // Every call so far.
    std::vector<std::string> calls;
    // Paths whose loading fails.
    std::set<std::string> missingFiles;
    // Keyed by channel id, counting from 1, since SamplePlay returns 0 for failure.
    std::map<int, Channel> channels;
    std::set<int> samples;
    Plat::SampleDefaults lastDefaults;
    // Worker calls made by RunWorkers.
    int workerCalls = 0;

    // The calls whose text begins with the prefix, in order.
    std::vector<std::string> Calls(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const std::string& call : calls) {
            if (call.starts_with(prefix)) {
                found.push_back(call);
            }
        }
        return found;
    }
    // Swapping empties the record, so the next look sees only later calls.
    std::vector<std::string> TakeCalls() {
        std::lock_guard lock(mLock);
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    // Calls each worker that is due, once.
    void RunWorkers() {
        // The lock is recursive, so a worker that calls back into the layer on this thread can
        // take it again.
        std::lock_guard lock(mLock);
        const std::uint32_t now = Plat::TickCount();
        // Due ids are collected first and each is looked up again before its call, since a worker
        // may end its own or another channel before that channel's turn.
        std::vector<int> due;
        for (const auto& [id, channel] : channels) {
            if (channel.worker != nullptr && IsDue(now, channel.dueMs)) {
                due.push_back(id);
            }
        }
        for (const int id : due) {
            Channel* channel = Find(id);
            if (channel == nullptr || channel->worker == nullptr) {
                continue;
            }
            // The due time moves by one period from its old value, not from now: with period 10,
            // due 100 and now 135, it becomes 110, so one run calls each worker at most once and
            // the next run finds it due again.
            channel->dueMs += channel->periodMs;
            const Plat::SoundWorker worker = channel->worker;
            ++workerCalls;
            // A worker returning 0 loses its worker, unless it ended its own channel.
            if (worker(id, channel->user) == 0 && (channel = Find(id)) != nullptr) {
                channel->worker = nullptr;
            }
        }
    }

    int Volume(int channel) const {
        const auto entry = channels.find(channel);
        // -1 for an id never handed out.
        return entry != channels.end() ? entry->second.volume : -1;
    }
    bool HasWorker(int channel) const {
        const auto entry = channels.find(channel);
        return entry != channels.end() && entry->second.worker != nullptr;
    }

    // Returns 0 for a file in missingFiles, otherwise a new id counting from 1; lastDefaults
    // changes only when defaults are given.
    int SampleLoadFile(const char* path, const Plat::SampleDefaults* defaults) override {
        std::lock_guard lock(mLock);
        std::string call = std::string("SampleLoadFile(") + path;
        if (defaults != nullptr) {
            lastDefaults = *defaults;
            call += ", group=" + std::to_string(defaults->group);
        }
        calls.push_back(call + ")");
        if (missingFiles.contains(path)) {
            return 0;
        }
        samples.insert(mNextSample);
        return mNextSample++;
    }
    // The call is recorded even for an unknown sample, which gets 0 and no channel; a new channel
    // starts live, unpaused and without a worker.
    int SamplePlay(int sample, const Plat::SoundPlay& play) override {
        std::lock_guard lock(mLock);
        calls.push_back(
            "SamplePlay(" + std::to_string(sample) + ", loop=" + std::to_string(play.loop) +
            ", group=" + std::to_string(play.group) + ", start=" + std::to_string(play.start) +
            ", priority=" + std::to_string(play.priority) + ", volume=" +
            std::to_string(play.volume) + ", frequency=" + std::to_string(play.frequency) +
            ", pan=" + std::to_string(play.pan) + ")");
        if (!samples.contains(sample)) {
            return 0;
        }
        Channel channel;
        channel.sample = sample;
        channel.group = play.group;
        channel.volume = play.volume;
        channels[mNextChannel] = channel;
        return mNextChannel++;
    }
    void SampleStop(int sample) override {
        Record("SampleStop", sample);
        // Ends every channel of the sample, including ones already ended.
        EndChannelsOf(sample);
    }
    void SamplePause(int sample, bool pause) override {
        Record("SamplePause", sample, pause);
        for (auto& [id, channel] : channels) {
            // Only live channels take the sample pause.
            if (channel.sample == sample && channel.live) {
                channel.samplePaused = pause;
            }
        }
    }
    void SampleUnload(int sample) override {
        Record("SampleUnload", sample);
        // Its channels end before the id is dropped, so a later SamplePlay of it returns 0.
        EndChannelsOf(sample);
        samples.erase(sample);
    }

    int ChannelStatus(int channel) override {
        std::lock_guard lock(mLock);
        const Channel* found = Find(channel);
        if (found == nullptr) {
            // Ended and unknown channels both read as gone.
            return Plat::kChannelGone;
        }
        return found->paused || found->samplePaused ? Plat::kChannelPaused : Plat::kChannelPlaying;
    }
    void ChannelStart(int channel) override {
        Record("ChannelStart", channel);
        if (Channel* found = Find(channel)) {
            found->paused = false;
        }
    }
    void ChannelStop(int channel) override {
        Record("ChannelStop", channel);
        if (Channel* found = Find(channel)) {
            End(*found);
        }
    }
    void ChannelPause(int channel, bool pause) override {
        Record("ChannelPause", channel, pause);
        if (Channel* found = Find(channel)) {
            found->paused = pause;
        }
    }
    // Only recorded; pan is not kept in the model.
    void ChannelSetPan(int channel, int pan) override { Record("ChannelSetPan", channel, pan); }
    void ChannelSetVolume(int channel, int volume) override {
        Record("ChannelSetVolume", channel, volume);
        if (Channel* found = Find(channel)) {
            found->volume = volume;
        }
    }
    void ChannelSetWorker(int channel, Plat::SoundWorker worker, void* user,
                          int periodMs) override {
        std::lock_guard lock(mLock);
        // The period appears only with a worker: "ChannelSetWorker(2, fade-in, 50)" or
        // "ChannelSetWorker(2, none)".
        calls.push_back("ChannelSetWorker(" + std::to_string(channel) + ", " + WorkerName(worker) +
                        (worker != nullptr ? ", " + std::to_string(periodMs) : "") + ")");
        Channel* found = Find(channel);
        if (found == nullptr) {
            return;
        }
        found->worker = worker;
        found->user = user;
        found->periodMs = static_cast<std::uint32_t>(periodMs);
        // The first call falls one period after now; a null worker simply clears the channel's
        // worker.
        found->dueMs = Plat::TickCount() + found->periodMs;
    }
    void GroupSetVolume(int group, int volume) override {
        Record("GroupSetVolume", group, volume);
        for (auto& [id, channel] : channels) {
            // Only live channels of the group are changed; a later ChannelSetVolume on one channel
            // overrides it.
            if (channel.group == group && channel.live) {
                channel.volume = volume;
            }
        }
    }

    std::recursive_mutex& Lock() override { return mLock; }

private:
    static bool IsDue(std::uint32_t now, std::uint32_t due) {
        // The signed difference handles clock wrap: now 5 against due 0xFFFFFFF0 gives 21, so the
        // worker is due, as long as the two are within 2^31 ms.
        return static_cast<std::int32_t>(now - due) >= 0;
    }
    // Known fade workers are named by comparing the pointer with MusicFadeInWorker and
    // MusicFadeOutWorker; any other is "other".
    static std::string WorkerName(Plat::SoundWorker worker) {
        if (worker == nullptr) {
            return "none";
        }
        if (worker == MusicFadeInWorker) {
            return "fade-in";
        }
        return worker == MusicFadeOutWorker ? "fade-out" : "other";
    }

    // Writes "Name(id)" or "Name(id, value)"; bools passed as values appear as 0 or 1.
    void Record(const char* name, int id) {
        std::lock_guard lock(mLock);
        calls.push_back(std::string(name) + "(" + std::to_string(id) + ")");
    }
    void Record(const char* name, int id, int value) {
        std::lock_guard lock(mLock);
        calls.push_back(std::string(name) + "(" + std::to_string(id) + ", " +
                        std::to_string(value) + ")");
    }
    // A live channel; null for an ended or unknown one.
    Channel* Find(int channel) {
        const auto entry = channels.find(channel);
        return entry != channels.end() && entry->second.live ? &entry->second : nullptr;
    }
    // The entry is kept but ended, and its worker is dropped so RunWorkers skips it.
    static void End(Channel& channel) {
        channel.live = false;
        channel.worker = nullptr;
    }
    void EndChannelsOf(int sample) {
        for (auto& [id, channel] : channels) {
            if (channel.sample == sample) {
                End(channel);
            }
        }
    }

    std::recursive_mutex mLock;
    // Sample and channel ids start at 1 because 0 is the failure result.
    int mNextSample = 1;
    int mNextChannel = 1;
};

}  // namespace TestSupport

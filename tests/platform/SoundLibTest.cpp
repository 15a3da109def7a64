/*
 * Tests the sound library in a deterministic setup: pulled output, so mixing happens only inside
 * SoundRender, and manual worker timing, so workers run only in SoundRunWorkers against a clock
 * the test advances. Helpers write small WAV files whose frames hold a constant level or the ramp
 * 1, 2, 3 and so on, so rendered frames can be compared sample by sample. The tests cover volume
 * and pan arithmetic, channel and sample lifetimes and id allocation, pausing per channel, per
 * sample and globally, and group volume. They also cover the 32-channel limit, calls that have no
 * effect, decoding failures, conversion to stereo at the mixing rate, resampling, file callbacks
 * and worker scheduling.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "SoundMixReference.h"
#include "platform/Sound.h"
#include "platform/System.h"
#include "platform/linux/SoundDecode.h"
#include "tests/support/SoundFileWriter.h"

namespace {

using PlatTest::Constant;
using Samples = std::vector<std::int16_t>;
using TestSupport::kOggVorbis;
using TestSupport::kWav16;
using TestSupport::WriteSoundFile;

// Files written at this rate play one file frame per output frame, so output frames match file
// frames one to one.
constexpr int kRate = 44100;

// The library with pulled output and manual worker timing on a stepped clock: every frame and
// every worker call happens when the test asks for it.
class SoundLib : public ::testing::Test {
protected:
    // Also called from inside a test, to start the library again after SoundFree.
    void SetUp() override {
        ASSERT_FALSE(mFolder.Path().empty());
        Plat::SoundInitParams params;
        params.output = Plat::SoundOutput::Pull;
        params.workers = Plat::SoundWorkerTiming::Manual;
        ASSERT_EQ(Plat::SoundInit(params), Plat::kSoundOk);
    }
    void TearDown() override { Plat::SoundFree(); }

    std::string PathOf(const std::string& name) const { return mFolder.Path() + "/" + name; }

    // A mono WAV file at the mixing rate whose every frame holds the value.
    int LoadLevel(float value, std::size_t frames = 1000) {
        // mFiles gives each file a new name, so a later load never overwrites the file of an
        // earlier sample.
        const std::string path = PathOf("level" + std::to_string(mFiles++) + ".wav");
        // A value of 0.5 becomes 16384 in 16-bit samples, as the tests' comments note.
        EXPECT_TRUE(WriteSoundFile(path, kWav16, kRate, 1, std::vector<float>(frames, value)));
        return Plat::SampleLoadFile(path.c_str(), nullptr);
    }
    // A mono WAV file whose frame i holds the value i + 1.
    int LoadRamp(std::size_t frames) {
        std::vector<float> samples(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            // (i + 1) / 32768 becomes the integer i + 1 in 16 bits, so at full volume frame i
            // renders as i + 1 and a rendered value tells how far a channel has played.
            samples[i] = static_cast<float>(i + 1) / 32768.0f;
        }
        const std::string path = PathOf("ramp" + std::to_string(mFiles++) + ".wav");
        EXPECT_TRUE(WriteSoundFile(path, kWav16, kRate, 1, samples));
        return Plat::SampleLoadFile(path.c_str(), nullptr);
    }

    // Defaults are full volume, centre pan, no loop and group 1.
    static int Play(int sample, int volume = 100, int pan = 50, bool loop = false, int group = 1) {
        Plat::SoundPlay play;
        play.loop = loop;
        play.group = group;
        play.volume = volume;
        play.pan = pan;
        return Plat::SamplePlay(sample, play);
    }
    static Samples Render(std::size_t frames) {
        // The buffer is filled with 12345 first, so a frame the render failed to write shows up
        // instead of passing as silence.
        Samples out(frames * 2, 12345);
        Plat::SoundRender(out.data(), frames);
        return out;
    }
    // Silence means zero on both sides of every frame.
    static bool Silent(std::size_t frames) { return Render(frames) == Constant(frames, 0, 0); }

    PlatTest::TempDir mFolder;
    int mFiles = 0;
};

TEST_F(SoundLib, PlaysAtTheChannelsVolumeAndPan) {
    const int sample = LoadLevel(0.5f);  // 16384
    ASSERT_GT(sample, 0);
    struct Case {
        int volume, pan;
        std::int16_t left, right;
    };
    // Centre pan leaves both sides at the channel volume; moving towards one side lowers only the
    // other, to half at 25 and to zero at 100: volume 50 at pan 25 gives 8192 left and 4096 right.
    const Case cases[] = {{100, 50, 16384, 16384}, {50, 25, 8192, 4096}, {100, 100, 0, 16384}};
    for (const Case& c : cases) {
        const int channel = Play(sample, c.volume, c.pan);
        ASSERT_GT(channel, 0);
        EXPECT_EQ(Render(10), Constant(10, c.left, c.right)) << c.volume << "/" << c.pan;
        // Stopping before the next case keeps the channels' levels from adding up.
        Plat::ChannelStop(channel);
    }
    const int channel = Play(sample);
    Plat::ChannelSetVolume(channel, 25);
    Plat::ChannelSetPan(channel, 0);
    // 25% of 16384 is 4096, all of it on the left at pan 0.
    EXPECT_EQ(Render(2), Constant(2, 4096, 0));
}

TEST_F(SoundLib, FinishedChannelsAreGoneForGoodAndIdsAreNotReused) {
    const int sample = LoadRamp(100);
    const int first = Play(sample);
    EXPECT_EQ(Plat::ChannelStatus(first), Plat::kChannelPlaying);
    // A 100-frame sample is still playing after 99 frames and gone right after the 100th.
    Render(99);
    EXPECT_EQ(Plat::ChannelStatus(first), Plat::kChannelPlaying);
    Render(1);
    EXPECT_EQ(Plat::ChannelStatus(first), Plat::kChannelGone);
    const int second = Play(sample);
    // Ids only grow, so the ended channel's id is never handed out again.
    EXPECT_GT(second, first);
    Plat::ChannelStart(first);  // a gone channel stays gone
    EXPECT_EQ(Plat::ChannelStatus(first), Plat::kChannelGone);

    const int looping = Play(sample, 100, 50, true);
    // 250 frames outlast the 100-frame sample, but looping keeps the channel alive.
    Render(250);
    EXPECT_EQ(Plat::ChannelStatus(looping), Plat::kChannelPlaying);

    // Unloading ends every channel of the sample, looping ones included, and its id can no longer
    // be played.
    Plat::SampleUnload(sample);
    EXPECT_EQ(Plat::ChannelStatus(second), Plat::kChannelGone);
    EXPECT_EQ(Plat::ChannelStatus(looping), Plat::kChannelGone);
    EXPECT_EQ(Play(sample), 0);
    EXPECT_TRUE(Silent(10));
    // Sample ids grow too: a new load gets an id above the unloaded one.
    EXPECT_GT(LoadRamp(10), sample);
}

TEST_F(SoundLib, StartingALiveChannelPlaysItAgainFromTheBeginning) {
    const int sample = LoadRamp(100);
    const int channel = Play(sample);
    Render(40);
    Plat::ChannelPause(channel, true);
    // Start on a paused channel both resumes and rewinds it: the next frames hold 1 and 2, not 41
    // and 42 after the 40 frames already rendered.
    Plat::ChannelStart(channel);
    EXPECT_EQ(Plat::ChannelStatus(channel), Plat::kChannelPlaying);
    EXPECT_EQ(Render(2), (Samples{1, 1, 2, 2}));

    Plat::SoundPlay waiting;
    // With start false the channel is created paused, at its first frame.
    waiting.start = false;
    const int later = Plat::SamplePlay(sample, waiting);
    EXPECT_EQ(Plat::ChannelStatus(later), Plat::kChannelPaused);
    Plat::ChannelStop(channel);
    EXPECT_TRUE(Silent(5));
    Plat::ChannelStart(later);
    EXPECT_EQ(Render(1), (Samples{1, 1}));
}

TEST_F(SoundLib, PausingHoldsTheChannelsPlace) {
    const int sample = LoadRamp(100);
    const int channel = Play(sample);
    // Frames with values 1 to 3 are played, then 50 paused frames consume nothing, so playback
    // resumes at value 4.
    Render(3);
    Plat::ChannelPause(channel, true);
    EXPECT_EQ(Plat::ChannelStatus(channel), Plat::kChannelPaused);
    EXPECT_TRUE(Silent(50));
    Plat::ChannelPause(channel, false);
    EXPECT_EQ(Render(1), (Samples{4, 4}));
}

TEST_F(SoundLib, PausingASamplePausesItsChannelsOfThatMoment) {
    const int sample = LoadLevel(0.25f);  // 8192
    const int other = LoadLevel(0.125f);  // 4096
    const int before = Play(sample, 100, 50, true);
    const int unrelated = Play(other, 100, 50, true);
    // A sample pause reaches only the channels that exist at that moment; a channel of another
    // sample keeps playing.
    Plat::SamplePause(sample, true);
    EXPECT_EQ(Plat::ChannelStatus(before), Plat::kChannelPaused);
    EXPECT_EQ(Plat::ChannelStatus(unrelated), Plat::kChannelPlaying);
    const int after = Play(sample, 100, 50, true);
    EXPECT_EQ(Plat::ChannelStatus(after), Plat::kChannelPlaying);
    // before is paused, so the mix is after's 8192 plus unrelated's 4096.
    EXPECT_EQ(Render(1), Constant(1, 8192 + 4096, 8192 + 4096));

    // The channel's own pause outlasts the sample's.
    Plat::ChannelPause(after, true);
    Plat::SamplePause(sample, false);
    EXPECT_EQ(Plat::ChannelStatus(before), Plat::kChannelPlaying);
    EXPECT_EQ(Plat::ChannelStatus(after), Plat::kChannelPaused);
    // Now before plays and after is paused, which gives the same total.
    EXPECT_EQ(Render(1), Constant(1, 8192 + 4096, 8192 + 4096));

    // SampleStop ends all channels of that sample, paused or not, and none of any other.
    Plat::SampleStop(sample);
    EXPECT_EQ(Plat::ChannelStatus(before), Plat::kChannelGone);
    EXPECT_EQ(Plat::ChannelStatus(after), Plat::kChannelGone);
    EXPECT_EQ(Plat::ChannelStatus(unrelated), Plat::kChannelPlaying);
}

TEST_F(SoundLib, TheGlobalPauseSilencesEverythingNewPlaysIncluded) {
    const int sample = LoadRamp(100);
    const int channel = Play(sample);
    // Frames with values 1 to 5 have been played.
    Render(5);
    Plat::SoundPause(true);
    const int during = Play(sample);
    EXPECT_GT(during, 0);
    EXPECT_TRUE(Silent(200));
    // The global pause leaves each channel's own status as playing.
    EXPECT_EQ(Plat::ChannelStatus(channel), Plat::kChannelPlaying);
    Plat::SoundPause(false);
    // channel resumes at value 6 and the one started during the pause begins at 1, so the 200
    // paused frames advanced neither: 6 + 1.
    EXPECT_EQ(Render(1), (Samples{6 + 1, 6 + 1}));
}

TEST_F(SoundLib, AGroupVolumeSetsTheGroupsLiveChannels) {
    const int sample = LoadLevel(0.5f);
    const int music = Play(sample, 80, 50, true, -1);
    const int effect = Play(sample, 80, 0, true, 1);
    Plat::GroupSetVolume(-1, 25);
    // Group volume replaces the channel volume rather than scaling it: the group -1 channel goes
    // from 80 to 25, which is 4096 on each side, while the group 1 effect keeps 80, which is 13107
    // on the left only.
    EXPECT_EQ(Render(1), Constant(1, 4096 + 13107, 4096));
    Plat::GroupSetVolume(-1, 100);
    Plat::ChannelStop(effect);
    EXPECT_EQ(Render(1), Constant(1, 16384, 16384));
    // Not a factor: a later play keeps its own volume.
    Plat::ChannelStop(music);
    Play(sample, 50, 50, true, -1);
    EXPECT_EQ(Render(1), Constant(1, 8192, 8192));
}

TEST_F(SoundLib, ThirtyTwoLiveChannelsAtMost) {
    // A ten-frame sample, so the channels that do not loop end after one short render.
    const int sample = LoadLevel(0.01f, 10);
    std::vector<int> channels;
    for (int i = 0; i < 32; ++i) {
        // Only the first channel loops, so it alone survives the render below.
        channels.push_back(Play(sample, 100, 50, i == 0));
        ASSERT_GT(channels.back(), 0) << i;
    }
    // The 33rd live channel is refused with id 0.
    EXPECT_EQ(Play(sample), 0);
    // Stopping one channel frees exactly one place.
    Plat::ChannelStop(channels[5]);
    EXPECT_GT(Play(sample), 0);
    EXPECT_EQ(Play(sample), 0);
    Render(10);  // every channel but the looping one ends
    // After the others end, 31 places are free, the looping channel holding the 32nd.
    for (int i = 0; i < 31; ++i) {
        EXPECT_GT(Play(sample), 0) << i;
    }
    EXPECT_EQ(Play(sample), 0);
}

// Every call on a sample and a channel, none of which may have an effect.
void CallEverything(int sample, int channel) {
    // {} plays with default parameters.
    Plat::SamplePlay(sample, {});
    Plat::SampleStop(sample);
    Plat::SamplePause(sample, true);
    Plat::SampleUnload(sample);
    Plat::ChannelStart(channel);
    Plat::ChannelPause(channel, true);
    Plat::ChannelSetPan(channel, 10);
    Plat::ChannelSetVolume(channel, 10);
    Plat::ChannelSetWorker(
        channel, [](int, void*) { return 1; }, nullptr, 10);
    Plat::ChannelStop(channel);
    Plat::GroupSetVolume(1, 0);
    // Every caller passes ids the library does not know, or calls after SoundFree, so the channel
    // always reads as gone.
    EXPECT_EQ(Plat::ChannelStatus(channel), Plat::kChannelGone);
    Plat::SoundRunWorkers();
}

TEST(SoundLibUnready, CallsBeforeTheStartDoNothing) {
    EXPECT_FALSE(Plat::SoundIsReady());
    CallEverything(1, 1);
    Plat::SoundStop();
    Plat::SoundPause(true);
    Plat::SoundFree();
    // Loading before the start fails even for a path that can be opened.
    EXPECT_EQ(Plat::SampleLoadFile("/dev/null", nullptr), 0);
    std::int16_t frame[2] = {7, 7};
    // Rendering before the start overwrites the buffer with silence rather than leaving the 7s.
    Plat::SoundRender(frame, 1);
    EXPECT_EQ(frame[0] | frame[1], 0);

    Plat::SoundInitParams params;
    params.output = Plat::SoundOutput::Pull;
    // Zero, negative, 1000 and 1000000 are all refused, and a refused start leaves the library not
    // ready.
    for (const int rate : {0, -44100, 1000, 1000000}) {
        params.sampleRate = rate;
        EXPECT_EQ(Plat::SoundInit(params), Plat::kSoundFailed) << rate;
    }
    EXPECT_FALSE(Plat::SoundIsReady());
}

// Id 0, unknown ids, and everything after SoundFree does nothing.
TEST_F(SoundLib, IdZeroAndCallsOutsideTheLibrarysLifeDoNothing) {
    const int sample = LoadLevel(0.5f);
    // The channel is in group 2, so the GroupSetVolume(1, 0) in CallEverything cannot touch it.
    const int channel = Play(sample, 100, 50, true, 2);
    CallEverything(0, 0);
    CallEverything(sample + 100, channel + 100);
    EXPECT_EQ(Plat::SampleLoadFile(nullptr, nullptr), 0);
    // Full level on both sides shows that none of the calls above paused, stopped or changed the
    // live channel.
    EXPECT_EQ(Render(1), Constant(1, 16384, 16384));

    Plat::SoundFree();
    EXPECT_FALSE(Plat::SoundIsReady());
    CallEverything(sample, channel);
    // A second SoundFree is accepted as a no-op.
    Plat::SoundFree();
    Plat::SoundStop();
    Plat::SoundPause(true);
    Plat::SoundSetFileCallbacks({});
    // level0.wav was written by the first LoadLevel, so this load fails only because the library
    // is freed.
    EXPECT_EQ(Plat::SampleLoadFile(PathOf("level0.wav").c_str(), nullptr), 0);
    EXPECT_TRUE(Silent(4));

    // A second start while running fails and changes nothing.
    SetUp();
    EXPECT_EQ(Plat::SoundInit({}), Plat::kSoundFailed);
    // Ids keep growing across a restart: the new sample's id is above the one loaded before
    // SoundFree.
    EXPECT_GT(LoadLevel(0.5f), sample);
}

TEST_F(SoundLib, BadFilesLoadAsFailedSamples) {
    const std::string wav = PathOf("tone.wav");
    const std::string ogg = PathOf("tone.ogg");
    const std::vector<float> tone = TestSupport::Tone(440, kRate, 1.0, 0.5);
    ASSERT_TRUE(WriteSoundFile(wav, kWav16, kRate, 1, tone));
    ASSERT_TRUE(WriteSoundFile(ogg, kOggVorbis, kRate, 1, tone));
    EXPECT_GT(Plat::SampleLoadFile(wav.c_str(), nullptr), 0);
    EXPECT_GT(Plat::SampleLoadFile(ogg.c_str(), nullptr), 0);
    EXPECT_EQ(Plat::SampleLoadFile(PathOf("missing.wav").c_str(), nullptr), 0);

    const std::string wavBytes = PlatTest::ReadFile(wav);
    const std::string oggBytes = PlatTest::ReadFile(ogg);
    // Files cut short anywhere fail as a whole rather than loading the part that decoded.
    const std::map<std::string, std::string> cases = {
        {"empty", ""},
        {"text", "not a sound file at all"},
        {"wav header", wavBytes.substr(0, 30)},
        {"wav half", wavBytes.substr(0, wavBytes.size() / 2)},
        {"wav last byte", wavBytes.substr(0, wavBytes.size() - 1)},
        {"ogg half", oggBytes.substr(0, oggBytes.size() / 2)},
        {"ogg last byte", oggBytes.substr(0, oggBytes.size() - 1)},
        {"ogg header", oggBytes.substr(0, 60)},
        {"ogg without its last page", oggBytes.substr(0, oggBytes.rfind("OggS"))},
    };
    for (const auto& [name, bytes] : cases) {
        // Every case reuses one path, overwritten before each load.
        const std::string path = PathOf("bad.bin");
        PlatTest::WriteFile(path, bytes);
        EXPECT_EQ(Plat::SampleLoadFile(path.c_str(), nullptr), 0) << name;
    }
}

// Formats, rates and channel layouts all become stereo at the mixing rate.
TEST_F(SoundLib, FilesBecomeStereoAtTheMixingRate) {
    struct Case {
        const char* name;
        int format, rate, channels;
        std::vector<float> samples;
        std::size_t frames;
        Samples first;
    };
    // Mono is copied to both sides, stereo keeps its sides, three channels keep the first two, and
    // a half-rate file gains a frame halfway between each pair: (16384 + 8192) / 2 = 12288.
    const Case cases[] = {
        {"mono.wav", kWav16, kRate, 1, {0.5f, -0.25f}, 2, {16384, 16384, -8192, -8192}},
        {"stereo.wav", kWav16, kRate, 2, {0.5f, -0.25f}, 1, {16384, -8192}},
        {"three.wav", kWav16, kRate, 3, {0.5f, -0.25f, 0.75f}, 1, {16384, -8192}},
        {"half.wav", kWav16, kRate / 2, 1, {0.5f, 0.25f}, 4, {16384, 16384, 12288, 12288}},
    };
    for (const Case& c : cases) {
        const std::string path = PathOf(c.name);
        ASSERT_TRUE(WriteSoundFile(path, c.format, c.rate, c.channels, c.samples)) << c.name;
        const int sample = Plat::SampleLoadFile(path.c_str(), nullptr);
        ASSERT_GT(sample, 0) << c.name;
        const int channel = Play(sample);
        const Samples out = Render(c.frames);
        EXPECT_EQ(Samples(out.begin(), out.begin() + static_cast<long>(c.first.size())), c.first)
            << c.name;
        // Rendering exactly the converted length ends the channel: two frames at half rate become
        // four.
        EXPECT_EQ(Plat::ChannelStatus(channel), Plat::kChannelGone) << c.name;
    }
}

TEST(SoundLibResample, LinearInterpolationBetweenFrames) {
    // Three stereo frames: (0, 100), (100, 0) and (200, 300).
    const Samples ramp = {0, 100, 100, 0, 200, 300};
    // Doubling the rate puts the average of each pair between them, so (0, 100) and (100, 0) give
    // (50, 50); the last frame has nothing after it and is repeated.
    EXPECT_EQ(Plat::ResampleStereo(ramp, 100, 200),
              (Samples{0, 100, 50, 50, 100, 0, 150, 150, 200, 300, 200, 300}));
    // Going from 300 to 100 keeps one frame in three, so three frames become the first one alone.
    EXPECT_EQ(Plat::ResampleStereo(ramp, 300, 100), (Samples{0, 100}));
    // Equal rates return the data unchanged, and empty input stays empty at any rate.
    EXPECT_EQ(Plat::ResampleStereo(ramp, 100, 100), ramp);
    EXPECT_EQ(Plat::ResampleStereo({}, 100, 200), Samples{});
}

// Reads go through the registered callbacks, each opened file is closed again, and a file the
// callbacks cannot open is a failed sample.
TEST_F(SoundLib, FilesAreReadThroughTheFileCallbacks) {
    // The lambdas capture nothing, so they reach the handle table through statics, which are reset
    // here so each run starts empty.
    static std::map<int, std::FILE*> open;
    static int opened = 0;
    open.clear();
    opened = 0;
    Plat::SoundFileCallbacks callbacks;
    callbacks.open = [](const char* name) {
        std::FILE* file = std::fopen(name, "rb");
        if (file == nullptr) {
            // -1 tells the library that the file could not be opened.
            return -1;
        }
        ++opened;
        open[opened] = file;
        // Handles start at 1 and are never reused within the test.
        return opened;
    };
    callbacks.seek = [](int handle, long offset, int origin) {
        std::fseek(open.at(handle), offset, origin);
        // Seek returns the position reached, as ftell reports it.
        return std::ftell(open.at(handle));
    };
    callbacks.read = [](int handle, void* buffer, long size) {
        return static_cast<long>(
            std::fread(buffer, 1, static_cast<std::size_t>(size), open.at(handle)));
    };
    callbacks.close = [](int handle) {
        std::fclose(open.at(handle));
        open.erase(handle);
    };
    Plat::SoundSetFileCallbacks(callbacks);
    EXPECT_GT(LoadLevel(0.5f), 0);
    EXPECT_EQ(Plat::SampleLoadFile(PathOf("missing.wav").c_str(), nullptr), 0);
    PlatTest::WriteFile(PathOf("bad.wav"), "RIFF");
    EXPECT_EQ(Plat::SampleLoadFile(PathOf("bad.wav").c_str(), nullptr), 0);
    // Two opens, the level file and bad.wav; missing.wav failed inside open and was never counted.
    EXPECT_EQ(opened, 2);
    // Every opened file was closed, including bad.wav, whose decoding failed.
    EXPECT_TRUE(open.empty());
}

// Workers on the stepped clock.
class SoundLibWorkers : public SoundLib {
protected:
    void SetUp() override {
        SoundLib::SetUp();
        mSample = LoadLevel(0.5f);
        // A looping channel, so it outlives any number of steps unless something stops it.
        mChannel = Play(mSample, 100, 50, true);
        ASSERT_GT(mChannel, 0);
    }
    // Advancing the clock first lets SoundRunWorkers see which workers have come due.
    void Step(std::uint32_t ms) {
        mClock.Advance(ms);
        Plat::SoundRunWorkers();
    }

    // The clock starts at 5000 ms and is used as the platform clock while the fixture lives.
    Plat::ManualClock mClock{5000};
    Plat::ScopedClock mUseClock{mClock};
    int mSample = 0;
    int mChannel = 0;
};

struct WorkerLog {
    int calls = 0;
    // The default is high enough that only tests which lower it see the removal.
    int removeAfter = 1000;  // calls, then it removes itself
    int sample = 0;          // unloaded with the channel stopped at removal, as a fade-out does
};

int CountingWorker(int channel, void* user) {
    auto& log = *static_cast<WorkerLog*>(user);
    ++log.calls;
    if (log.calls >= log.removeAfter) {
        // Removing itself from inside its own call is allowed; the channel keeps playing unless
        // stopped.
        Plat::ChannelSetWorker(channel, nullptr, nullptr, 0);
        if (log.sample != 0) {
            Plat::ChannelStop(channel);
            Plat::SampleUnload(log.sample);
        }
    }
    // Returning 1 keeps the worker scheduled; the test below shows that returning 0 ends it after
    // that call.
    return 1;
}

TEST_F(SoundLibWorkers, CalledEveryPeriodOnThePlatformClock) {
    WorkerLog log;
    Plat::ChannelSetWorker(mChannel, CountingWorker, &log, 50);
    // Far behind (the step of 500), one call, and the period counts from then.
    const struct {
        std::uint32_t step;
        int calls;
    } steps[] = {{49, 0}, {1, 1}, {50, 2}, {500, 3}, {49, 3}, {1, 4}};
    for (const auto& step : steps) {
        Step(step.step);
        EXPECT_EQ(log.calls, step.calls) << "after " << step.step;
    }
    Plat::ChannelSetWorker(mChannel, nullptr, nullptr, 0);
    // After removal no call follows, even 1000 ms later.
    Step(1000);
    EXPECT_EQ(log.calls, 4);
}

TEST_F(SoundLibWorkers, AWorkerMayRemoveItselfOrReturnZero) {
    WorkerLog log;
    log.removeAfter = 3;
    Plat::ChannelSetWorker(mChannel, CountingWorker, &log, 100);
    for (int i = 0; i < 10; ++i) {
        Step(100);
    }
    // Three calls, then the worker removed itself; removal left the channel playing.
    EXPECT_EQ(log.calls, 3);
    EXPECT_EQ(Plat::ChannelStatus(mChannel), Plat::kChannelPlaying);

    static int zeroCalls;
    zeroCalls = 0;
    // The comma expression counts the call, then returns 0.
    Plat::ChannelSetWorker(
        mChannel, [](int, void*) { return ++zeroCalls, 0; }, nullptr, 10);
    for (int i = 0; i < 5; ++i) {
        Step(10);
    }
    // Returning 0 ended the worker after its first call, over the four steps that followed.
    EXPECT_EQ(zeroCalls, 1);
}

// The way a fade-out ends: the worker removes itself, stops its channel and unloads its sample,
// while another channel's worker of the same pass goes on.
TEST_F(SoundLibWorkers, AWorkerMayStopItsChannelAndUnloadItsSample) {
    const int otherSample = LoadLevel(0.25f);
    const int otherChannel = Play(otherSample, 100, 50, true);
    WorkerLog fading;
    fading.removeAfter = 2;
    fading.sample = mSample;
    WorkerLog steady;
    Plat::ChannelSetWorker(mChannel, CountingWorker, &fading, 100);
    Plat::ChannelSetWorker(otherChannel, CountingWorker, &steady, 100);
    for (int i = 0; i < 4; ++i) {
        Step(100);
    }
    // The fading worker stopped after two calls while the other worker of the same passes went on
    // to four.
    EXPECT_EQ(fading.calls, 2);
    EXPECT_EQ(steady.calls, 4);
    EXPECT_EQ(Plat::ChannelStatus(mChannel), Plat::kChannelGone);
    // The sample the worker unloaded can no longer be played.
    EXPECT_EQ(Play(mSample), 0);
    // Only the other channel, at 0.25, is left in the mix: 8192 on each side.
    EXPECT_EQ(Render(1), Constant(1, 8192, 8192));
}

TEST_F(SoundLibWorkers, AWorkerGoesWithItsChannel) {
    WorkerLog log;
    Plat::ChannelSetWorker(mChannel, CountingWorker, &log, 10);
    Step(10);
    // Stopping the channel drops its worker, so neither this step nor the one after unloading
    // calls it again.
    Plat::ChannelStop(mChannel);
    Step(10);
    Plat::SampleUnload(mSample);
    Step(10);
    EXPECT_EQ(log.calls, 1);
}

}  // namespace

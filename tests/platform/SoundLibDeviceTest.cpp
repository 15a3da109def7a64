#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/Sound.h"
#include "tests/support/SoundFileWriter.h"

namespace {

using PlatTest::ScopedEnv;
using TestSupport::kOggVorbis;
using TestSupport::kWav16;
using TestSupport::WriteSoundFile;

// Waits for something the library's own threads bring about; a limit far above any real wait
// only keeps a broken build from hanging.
template <typename Condition>
bool WaitFor(Condition condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

struct Levels {
    double left = 0;  // root mean square
    double right = 0;
    int crossings = 0;  // sign changes of the left side
    bool silent = true;
};

// The real library on SDL's disk audio driver, which writes the mixed stream to a file
// (16-bit stereo at 44100 Hz, as the library asks), a little faster than real time.
class SoundLibDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mFolder.Path().empty());
        Plat::SoundInitParams params;
        params.workers = Plat::SoundWorkerTiming::Manual;
        ASSERT_EQ(Plat::SoundInit(params), Plat::kSoundOk);
    }
    void TearDown() override { Plat::SoundFree(); }

    std::uintmax_t Written() const {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(mOutput, error);
        return error ? 0 : size;
    }

    // The next frames the device writes after this call. Output that may have been mixed before
    // the call (the driver's buffer and the file's write buffer) is skipped.
    Levels Capture(std::size_t frames = 4410) {
        constexpr std::uintmax_t kSkipBytes = 32768;
        const std::uintmax_t start = (Written() + kSkipBytes) & ~std::uintmax_t{3};
        const std::uintmax_t end = start + frames * 4;
        EXPECT_TRUE(WaitFor([&] { return Written() >= end; }));
        std::vector<std::int16_t> samples(frames * 2);
        std::ifstream in(mOutput, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(start));
        in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(frames * 4));
        Levels levels;
        double left = 0;
        double right = 0;
        for (std::size_t i = 0; i < frames; ++i) {
            const double l = samples[2 * i];
            const double r = samples[2 * i + 1];
            left += l * l;
            right += r * r;
            levels.silent = levels.silent && l == 0 && r == 0;
            if (i > 0 && (samples[2 * i - 2] < 0) != (l < 0)) {
                ++levels.crossings;
            }
        }
        levels.left = std::sqrt(left / static_cast<double>(frames));
        levels.right = std::sqrt(right / static_cast<double>(frames));
        return levels;
    }

    int Load(const char* name, int format, int rate) {
        const std::string path = mFolder.Path() + "/" + name;
        EXPECT_TRUE(WriteSoundFile(path, format, rate, 1, TestSupport::Tone(440, rate, 1.0, 0.5)));
        return Plat::SampleLoadFile(path.c_str(), nullptr);
    }

    PlatTest::TempDir mFolder;
    std::string mOutput = mFolder.Path() + "/out.raw";
    ScopedEnv mDriver{"SDL_AUDIODRIVER", "disk"};
    ScopedEnv mFile{"SDL_DISKAUDIOFILE", mOutput.c_str()};
    ScopedEnv mDelay{"SDL_DISKAUDIODELAY", "1"};
};

// A tone of peak 16384 has a root mean square of 16384 / sqrt(2); 440 Hz crosses zero 88 times in
// a tenth of a second.
constexpr double kFullLevel = 16384 / M_SQRT2;

void ExpectTone(const Levels& levels, double left, double right, double tolerance) {
    EXPECT_NEAR(levels.left, left, left * tolerance + 1);
    EXPECT_NEAR(levels.right, right, right * tolerance + 1);
    EXPECT_NEAR(levels.crossings, 88, 3);
}

TEST_F(SoundLibDevice, AToneFromAWavFilePlaysAtItsLevelAndBalance) {
    const int sample = Load("tone.wav", kWav16, 44100);
    ASSERT_GT(sample, 0);
    EXPECT_TRUE(Capture().silent);

    Plat::SoundPlay play;
    play.loop = true;
    play.pan = 25;
    const int channel = Plat::SamplePlay(sample, play);
    ASSERT_GT(channel, 0);
    ExpectTone(Capture(), kFullLevel, kFullLevel / 2, 0.02);

    Plat::ChannelPause(channel, true);
    EXPECT_TRUE(Capture().silent);
    Plat::ChannelPause(channel, false);
    Plat::ChannelSetVolume(channel, 50);
    ExpectTone(Capture(), kFullLevel / 2, kFullLevel / 4, 0.02);

    Plat::SoundPause(true);
    play.pan = 50;
    EXPECT_GT(Plat::SamplePlay(sample, play), 0);
    EXPECT_TRUE(Capture().silent);
    Plat::SoundPause(false);
    EXPECT_FALSE(Capture().silent);
}

TEST_F(SoundLibDevice, AToneFromAnOggFileAtAnotherRatePlaysAtItsLevelAndBalance) {
    const int sample = Load("tone.ogg", kOggVorbis, 22050);
    ASSERT_GT(sample, 0);
    Plat::SoundPlay play;
    play.loop = true;
    play.volume = 50;
    play.pan = 75;
    const int channel = Plat::SamplePlay(sample, play);
    ExpectTone(Capture(), kFullLevel / 4, kFullLevel / 2, 0.05);

    Plat::SamplePause(sample, true);
    EXPECT_TRUE(Capture().silent);
    Plat::SamplePause(sample, false);
    EXPECT_FALSE(Capture().silent);
    Plat::ChannelStop(channel);
    EXPECT_TRUE(Capture().silent);
}

// The library's own worker thread: once removal returns, the worker is not called again, while
// another channel's worker shows that passes go on.
TEST(SoundLibThread, NoWorkerCallAfterItsRemovalReturned) {
    Plat::SoundInitParams params;
    params.output = Plat::SoundOutput::Pull;
    ASSERT_EQ(Plat::SoundInit(params), Plat::kSoundOk);
    PlatTest::TempDir folder;
    const std::string path = folder.Path() + "/level.wav";
    ASSERT_TRUE(WriteSoundFile(path, kWav16, 44100, 1, std::vector<float>(100, 0.5f)));
    const int sample = Plat::SampleLoadFile(path.c_str(), nullptr);
    Plat::SoundPlay play;
    play.loop = true;
    const int removed = Plat::SamplePlay(sample, play);
    const int marker = Plat::SamplePlay(sample, play);

    struct Counts {
        std::atomic<int> removedCalls{0};
        std::atomic<int> markerCalls{0};
        std::atomic<bool> gone{false};
        std::atomic<int> lateCalls{0};
    } counts;
    Plat::ChannelSetWorker(
        removed,
        [](int, void* user) {
            auto& counts = *static_cast<Counts*>(user);
            ++counts.removedCalls;
            counts.lateCalls += counts.gone ? 1 : 0;
            return 1;
        },
        &counts, 1);
    Plat::ChannelSetWorker(
        marker,
        [](int, void* user) {
            ++static_cast<Counts*>(user)->markerCalls;
            return 1;
        },
        &counts, 1);
    EXPECT_TRUE(WaitFor([&] { return counts.removedCalls >= 3; }));
    Plat::ChannelSetWorker(removed, nullptr, nullptr, 0);
    counts.gone = true;
    const int callsAtRemoval = counts.removedCalls;
    const int markerAtRemoval = counts.markerCalls;
    EXPECT_TRUE(WaitFor([&] { return counts.markerCalls >= markerAtRemoval + 5; }));
    Plat::SoundFree();
    EXPECT_EQ(counts.lateCalls, 0);
    EXPECT_EQ(counts.removedCalls, callsAtRemoval);
}

// Fade-outs as the music does them, on the worker thread while the device mixes: each worker
// lowers its channel, then removes itself, stops the channel and unloads the sample under the
// mixer's feet.
TEST(SoundLibThread, FadeOutsEndWhileTheDeviceMixes) {
    ASSERT_EQ(Plat::SoundInit({}), Plat::kSoundOk);
    PlatTest::TempDir folder;
    const std::string path = folder.Path() + "/tone.wav";
    ASSERT_TRUE(WriteSoundFile(path, kWav16, 44100, 1, TestSupport::Tone(440, 44100, 0.2, 0.5)));
    struct Fade {
        int sample = 0;
        int level = 100;
    };
    std::vector<Fade> fades(8);
    std::vector<int> channels;
    Plat::SoundPlay play;
    play.loop = true;
    for (Fade& fade : fades) {
        fade.sample = Plat::SampleLoadFile(path.c_str(), nullptr);
        channels.push_back(Plat::SamplePlay(fade.sample, play));
        ASSERT_GT(channels.back(), 0);
    }
    for (std::size_t i = 0; i < fades.size(); ++i) {
        Plat::ChannelSetWorker(
            channels[i],
            [](int channel, void* user) {
                auto& fade = *static_cast<Fade*>(user);
                fade.level -= 20;
                Plat::ChannelSetVolume(channel, fade.level);
                if (fade.level <= 0) {
                    Plat::ChannelSetWorker(channel, nullptr, nullptr, 0);
                    Plat::ChannelStop(channel);
                    Plat::SampleUnload(fade.sample);
                }
                return 1;
            },
            &fades[i], 1 + static_cast<int>(i % 3));
    }
    EXPECT_TRUE(WaitFor([&] {
        for (const int channel : channels) {
            if (Plat::ChannelStatus(channel) != Plat::kChannelGone) {
                return false;
            }
        }
        return true;
    }));
    for (const Fade& fade : fades) {
        EXPECT_EQ(Plat::SamplePlay(fade.sample, play), 0);
    }
    Plat::SoundFree();
}

}  // namespace

// Long files are streamed: loading reads the file's header only, a play returns a channel at once,
// and the channel plays, loops and restarts exactly what decoding the whole file gives. The tests
// pull the output and wait for the stream thread between two pieces, so they depend on no timing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/Sound.h"
#include "platform/linux/SoundDecode.h"
#include "platform/linux/SoundMixer.h"
#include "tests/support/SoundFileWriter.h"

namespace {

using Samples = std::vector<std::int16_t>;
using TestSupport::kOggVorbis;
using TestSupport::kWav16;
using TestSupport::WriteSoundFile;

constexpr int kRate = 44100;
// Frames rendered between two waits: less than the half second a wait leaves in every stream.
constexpr std::size_t kPiece = 20000;

class SoundLibStream : public ::testing::Test {
protected:
    void SetUp() override {
        Plat::SoundInitParams params;
        params.output = Plat::SoundOutput::Pull;
        params.workers = Plat::SoundWorkerTiming::Manual;
        ASSERT_EQ(Plat::SoundInit(params), Plat::kSoundOk);
    }
    void TearDown() override { Plat::SoundFree(); }

    // Five seconds (streamed) of two tones, one per side when the file has two channels.
    std::string WriteLong(const std::string& name, int format, int rate, int channels) {
        const std::string path = mFolder.Path() + "/" + name;
        const std::vector<float> left = TestSupport::Tone(440, rate, 5.0, 0.5);
        const std::vector<float> right = TestSupport::Tone(330, rate, 5.0, 0.25);
        std::vector<float> samples;
        for (std::size_t i = 0; i < left.size(); ++i) {
            samples.push_back(left[i]);
            if (channels == 2) {
                samples.push_back(right[i]);
            }
        }
        EXPECT_TRUE(WriteSoundFile(path, format, rate, channels, samples));
        return path;
    }
    // What the file gives decoded whole.
    static Samples DecodeWhole(const std::string& path) {
        Plat::FileSoundSource source(std::fopen(path.c_str(), "rb"));
        Samples frames;
        EXPECT_TRUE(Plat::DecodeSound(source, kRate, frames));
        return frames;
    }
    static int Play(int sample, bool loop) {
        Plat::SoundPlay play;
        play.loop = loop;
        return Plat::SamplePlay(sample, play);
    }
    // Renders the frames in pieces, waiting for the streams before each.
    static Samples Render(std::size_t frames) {
        Samples out;
        while (frames > 0) {
            const std::size_t piece = std::min(frames, kPiece);
            Plat::SoundWaitStreams();
            Samples part(piece * 2, 12345);
            Plat::SoundRender(part.data(), piece);
            out.insert(out.end(), part.begin(), part.end());
            frames -= piece;
        }
        return out;
    }
    // The frames from the whole decode, looped, as a channel at volume 50 and pan 0 plays them.
    static Samples LeftAtHalf(const Samples& whole, std::size_t first, std::size_t frames) {
        const Plat::StereoGain gain = Plat::GainOf(50, 0);
        const std::size_t count = whole.size() / 2;
        Samples out;
        for (std::size_t i = first; i < first + frames; ++i) {
            out.push_back(Plat::Scaled(whole[(i % count) * 2], gain.left));
            out.push_back(Plat::Scaled(whole[(i % count) * 2 + 1], gain.right));
        }
        return out;
    }

    PlatTest::TempDir mFolder;
};

TEST_F(SoundLibStream, ALongFilePlaysLoopsAndRestartsAsItsWholeDecode) {
    struct Case {
        const char* name;
        int format, rate, channels;
    };
    const Case cases[] = {
        {"mono.wav", kWav16, kRate, 1},
        {"stereo-22k.wav", kWav16, kRate / 2, 2},
        {"mono.ogg", kOggVorbis, kRate, 1},
    };
    for (const Case& c : cases) {
        const std::string path = WriteLong(c.name, c.format, c.rate, c.channels);
        const Samples whole = DecodeWhole(path);
        const std::size_t count = whole.size() / 2;
        ASSERT_GT(count, std::size_t{4 * kRate}) << c.name;

        const int sample = Plat::SampleLoadFile(path.c_str(), nullptr);
        ASSERT_GT(sample, 0) << c.name;
        const int channel = Play(sample, true);
        // The channel is there before anything is decoded.
        EXPECT_EQ(Plat::ChannelStatus(channel), Plat::kChannelPlaying) << c.name;
        Plat::ChannelSetVolume(channel, 50);
        Plat::ChannelSetPan(channel, 0);
        const std::size_t played = count + 30000;
        EXPECT_EQ(Render(played), LeftAtHalf(whole, 0, played)) << c.name;

        Plat::ChannelStart(channel);
        EXPECT_EQ(Render(1000), LeftAtHalf(whole, 0, 1000)) << c.name;

        // Without loop the channel ends after the last frame.
        const int once = Play(sample, false);
        Plat::ChannelStop(channel);
        Plat::ChannelSetVolume(once, 50);
        Plat::ChannelSetPan(once, 0);
        EXPECT_EQ(Render(count), LeftAtHalf(whole, 0, count)) << c.name;
        EXPECT_EQ(Render(10), Samples(20, 0)) << c.name;
        EXPECT_EQ(Plat::ChannelStatus(once), Plat::kChannelGone) << c.name;

        const int unloaded = Play(sample, true);
        Render(100);
        Plat::SampleUnload(sample);
        EXPECT_EQ(Plat::ChannelStatus(unloaded), Plat::kChannelGone) << c.name;
        EXPECT_EQ(Render(10), Samples(20, 0)) << c.name;
    }
}

// Files read through counting callbacks, from the test's thread and the stream thread.
struct CountedFiles {
    static inline std::mutex lock;
    static inline std::map<int, std::FILE*> open;
    static inline int opened = 0;
    static inline long bytesRead = 0;

    static std::FILE* File(int handle) {
        std::lock_guard guard(lock);
        return open.at(handle);
    }
    static Plat::SoundFileCallbacks Callbacks() {
        open.clear();
        opened = 0;
        bytesRead = 0;
        Plat::SoundFileCallbacks callbacks;
        callbacks.open = [](const char* name) {
            std::FILE* opening = std::fopen(name, "rb");
            if (opening == nullptr) {
                return -1;
            }
            std::lock_guard guard(lock);
            open[++opened] = opening;
            return opened;
        };
        callbacks.seek = [](int handle, long offset, int origin) {
            std::FILE* file = File(handle);
            std::fseek(file, offset, origin);
            return std::ftell(file);
        };
        callbacks.read = [](int handle, void* buffer, long size) {
            const auto got = static_cast<long>(
                std::fread(buffer, 1, static_cast<std::size_t>(size), File(handle)));
            std::lock_guard guard(lock);
            bytesRead += got;
            return got;
        };
        callbacks.close = [](int handle) {
            std::lock_guard guard(lock);
            std::fclose(open.at(handle));
            open.erase(handle);
        };
        return callbacks;
    }
};

// Loading reads the header and the last bytes of the file, never its frames; the frames are read
// through the callbacks as the channel plays, and every file is closed once its channel is gone.
TEST_F(SoundLibStream, LoadingReadsOnlyTheHeaderAndTheChannelsCloseTheirFiles) {
    using Files = CountedFiles;
    std::mutex& lock = Files::lock;
    const Plat::SoundFileCallbacks callbacks = Files::Callbacks();
    Plat::SoundSetFileCallbacks(callbacks);

    const std::string path = WriteLong("long.wav", kWav16, kRate, 1);  // 441 000 bytes of frames
    const int sample = Plat::SampleLoadFile(path.c_str(), nullptr);
    ASSERT_GT(sample, 0);
    {
        std::lock_guard guard(lock);
        EXPECT_LT(Files::bytesRead, 16 * 1024);
        EXPECT_TRUE(Files::open.empty());
    }
    const int first = Play(sample, true);
    const int second = Play(sample, true);
    Render(3 * kPiece);
    {
        std::lock_guard guard(lock);
        EXPECT_GT(Files::bytesRead, 2 * 3 * static_cast<long>(kPiece) * 2);
        EXPECT_EQ(Files::open.size(), 2u);
        EXPECT_EQ(Files::opened, 3);
    }
    Plat::ChannelStop(first);
    Plat::SoundWaitStreams();
    {
        std::lock_guard guard(lock);
        EXPECT_EQ(Files::open.size(), 1u);
    }
    Plat::SoundStop();
    Plat::SoundWaitStreams();
    std::lock_guard guard(lock);
    EXPECT_TRUE(Files::open.empty());
    EXPECT_EQ(Plat::ChannelStatus(second), Plat::kChannelGone);
}

}  // namespace

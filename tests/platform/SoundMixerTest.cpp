/*
 * Checks the library mixer: the gain worked out from volume and pan, levels of one or more voices
 * with clipping to 16 bits, loop wrapping and one-shot ends, paused and empty voices, and exact
 * agreement with the reference mixer over random voices mixed in random blocks. VoiceOf builds
 * voices that point into sample vectors the test owns. Mix fills the output with a marker value
 * first, so any value the mixer skips shows up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "SoundMixReference.h"
#include "platform/linux/SoundMixer.h"

namespace {

using Plat::MixVoice;
using PlatTest::Constant;
using Samples = std::vector<std::int16_t>;

// The voice points into samples without copying them, so samples must outlive it; two values make
// one frame.
MixVoice VoiceOf(const Samples& samples, int volume = 100, int pan = 50, bool loop = false) {
    MixVoice voice;
    voice.frames = samples.data();
    voice.frameCount = samples.size() / 2;
    voice.volume = volume;
    voice.pan = pan;
    voice.loop = loop;
    return voice;
}

Samples Mix(std::vector<MixVoice>& voices, std::size_t frames) {
    Samples out(frames * 2, 12345);  // every value must be written
    Plat::MixVoices(voices, out);
    return out;
}

TEST(SoundMixerGain, VolumeIsLinearAndPanIsABalance) {
    struct Case {
        int volume, pan;
        std::int32_t left, right;
    };
    // 32768 is full gain. Pan is a balance: at pan 25 the left stays full and the right drops to
    // half (16384). Out-of-range inputs act as their limits: volume 150 with pan -10 gives
    // 32768/0, and volume -5 gives silence.
    const Case cases[] = {
        {100, 50, 32768, 32768}, {50, 50, 16384, 16384},  {100, 0, 32768, 0}, {100, 100, 0, 32768},
        {100, 25, 32768, 16384}, {100, 75, 16384, 32768}, {0, 50, 0, 0},      {150, -10, 32768, 0},
        {-5, 50, 0, 0},          {1, 50, 328, 328},  // 32768 / 100, rounded
    };
    for (const Case& c : cases) {
        const Plat::StereoGain gain = Plat::GainOf(c.volume, c.pan);
        EXPECT_EQ(gain.left, c.left) << c.volume << "/" << c.pan;
        EXPECT_EQ(gain.right, c.right) << c.volume << "/" << c.pan;
    }
}

TEST(SoundMixerLevels, OneVoiceAtVolumeAndPan) {
    const Samples samples = Constant(8, 20000, -20000);
    struct Case {
        int volume, pan;
        std::int16_t left, right;
    };
    // At volume 100 and pan 25 the left 20000 passes unchanged, while the half right gain turns
    // -20000 into -10000.
    const Case cases[] = {
        {100, 50, 20000, -20000}, {50, 50, 10000, -10000}, {100, 25, 20000, -10000},
        {100, 100, 0, -20000},    {0, 50, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<MixVoice> voices{VoiceOf(samples, c.volume, c.pan)};
        const Samples out = Mix(voices, 4);
        EXPECT_EQ(out, Constant(4, c.left, c.right)) << c.volume << "/" << c.pan;
    }
}

TEST(SoundMixerLevels, VoicesAddUpAndClipToSixteenBits) {
    const Samples loud = Constant(4, 30000, -30000);
    const Samples soft = Constant(4, 1000, 1000);
    std::vector<MixVoice> voices{VoiceOf(loud), VoiceOf(loud), VoiceOf(soft)};
    // The left side sums to 30000+30000+1000 = 61000 and clips to 32767; the right sums to -59000
    // and clips to -32768.
    EXPECT_EQ(Mix(voices, 4), Constant(4, 32767, -32768));
    std::vector<MixVoice> quiet{VoiceOf(loud, 50), VoiceOf(soft)};
    // Half of 30000 is 15000, plus 1000 gives 16000; on the right, -15000+1000 gives -14000.
    EXPECT_EQ(Mix(quiet, 4), Constant(4, 16000, -14000));
}

TEST(SoundMixerVoices, LoopWrapsAndOneShotEndsWithSilence) {
    const Samples ramp = {1, -1, 2, -2, 3, -3};
    std::vector<MixVoice> voices{VoiceOf(ramp, 100, 50, true)};
    // Seven frames of a three-frame loop wrap twice and leave position at 7 mod 3 = 1.
    EXPECT_EQ(Mix(voices, 7), (Samples{1, -1, 2, -2, 3, -3, 1, -1, 2, -2, 3, -3, 1, -1}));
    EXPECT_EQ(voices[0].position, 1u);
    EXPECT_FALSE(voices[0].ended);

    std::vector<MixVoice> once{VoiceOf(ramp)};
    EXPECT_EQ(Mix(once, 2), (Samples{1, -1, 2, -2}));
    EXPECT_FALSE(once[0].ended);
    // The third frame plays, then the voice ends and the rest of the block is silence.
    EXPECT_EQ(Mix(once, 3), (Samples{3, -3, 0, 0, 0, 0}));
    EXPECT_TRUE(once[0].ended);

    // Ending exactly at the end of a mix is an end all the same.
    std::vector<MixVoice> exact{VoiceOf(ramp)};
    Mix(exact, 3);
    EXPECT_TRUE(exact[0].ended);
}

TEST(SoundMixerVoices, PausedAndEmptyVoicesPlayNothing) {
    const Samples ramp = {1, 1, 2, 2, 3, 3};
    std::vector<MixVoice> voices{VoiceOf(ramp)};
    voices[0].paused = true;
    EXPECT_EQ(Mix(voices, 2), Constant(2, 0, 0));
    // A paused voice keeps its position, so the next mix starts again from the first frame.
    EXPECT_EQ(voices[0].position, 0u);
    voices[0].paused = false;
    EXPECT_EQ(Mix(voices, 1), (Samples{1, 1}));

    const Samples none;
    // Empty voices end at once, whether they loop or not.
    std::vector<MixVoice> empty{VoiceOf(none, 100, 50, true), VoiceOf(none)};
    EXPECT_EQ(Mix(empty, 3), Constant(3, 0, 0));
    EXPECT_TRUE(empty[0].ended);
    EXPECT_TRUE(empty[1].ended);
}

// Random voices of every kind, mixed in blocks of random sizes: the mixer and the plain reference
// agree on every value, every position and every end.
TEST(SoundMixerReference, AgreesWithThePlainMixer) {
    // A fixed seed makes any failure repeat.
    std::mt19937 random(1234);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 20; ++round) {
        std::vector<Samples> sounds;
        for (int i = 0; i < 32; ++i) {
            // Lengths start at zero, so some sounds are empty.
            Samples sound(static_cast<std::size_t>(pick(0, 700)) * 2);
            for (std::int16_t& value : sound) {
                value = static_cast<std::int16_t>(pick(-32768, 32767));
            }
            sounds.push_back(std::move(sound));
        }
        std::vector<MixVoice> voices;
        for (const Samples& sound : sounds) {
            MixVoice voice = VoiceOf(sound, pick(0, 100), pick(0, 100), pick(0, 1) == 1);
            voice.paused = pick(0, 5) == 0;
            // Start positions up to 10 can lie beyond the end of a short sound, which exercises
            // the wrap or end before the first frame.
            voice.position = voice.frameCount > 0 ? static_cast<std::size_t>(pick(0, 10)) : 0;
            voices.push_back(voice);
        }
        // Each mixer advances its own copy of the voices, while both copies read the same sample
        // data.
        std::vector<MixVoice> reference = voices;
        for (int block = 0; block < 6; ++block) {
            // A block may be zero frames long.
            const std::size_t frames = static_cast<std::size_t>(pick(0, 600));
            Samples out(frames * 2), expected(frames * 2);
            Plat::MixVoices(voices, out);
            PlatTest::MixVoicesReference(reference, expected);
            ASSERT_EQ(out, expected) << "round " << round << " block " << block;
            for (std::size_t i = 0; i < voices.size(); ++i) {
                ASSERT_EQ(voices[i].position, reference[i].position) << i;
                ASSERT_EQ(voices[i].ended, reference[i].ended) << i;
            }
        }
    }
}

}  // namespace

// The sound library's mixer: 32 looping channels at assorted volumes and pans, mixed in 10 ms
// blocks at 44100 Hz, against the plain per-value reference mixer in the same run.
// realtime_fraction is the time mixing takes per unit of playing time (printed with an SI prefix
// and the unit s: "990us" means 990 microseconds of mixing per second of sound).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/linux/SoundMixer.h"
#include "tests/platform/SoundMixReference.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 32;
constexpr std::size_t kBlockFrames = kRate / 100;
constexpr double kBlockSeconds = 0.010;

// Two seconds of noise-like sound per channel, each a different length so the loops drift apart.
struct Scene {
    Scene() {
        std::uint32_t state = 12345;
        for (int c = 0; c < kChannels; ++c) {
            std::vector<std::int16_t> sound(static_cast<std::size_t>(2 * kRate + c * 37) * 2);
            for (std::int16_t& value : sound) {
                state = state * 1664525u + 1013904223u;
                value = static_cast<std::int16_t>(state >> 16);
            }
            sounds.push_back(std::move(sound));
        }
        for (int c = 0; c < kChannels; ++c) {
            Plat::MixVoice voice;
            voice.frames = sounds[static_cast<std::size_t>(c)].data();
            voice.frameCount = sounds[static_cast<std::size_t>(c)].size() / 2;
            voice.volume = 20 + c * 2;
            voice.pan = c * 100 / (kChannels - 1);
            voice.loop = true;
            voices.push_back(voice);
        }
    }
    std::vector<std::vector<std::int16_t>> sounds;
    std::vector<Plat::MixVoice> voices;
};

template <void (*MixFunction)(std::span<Plat::MixVoice>, std::span<std::int16_t>)>
void BM_Mix(benchmark::State& state) {
    Scene scene;
    std::vector<std::int16_t> out(kBlockFrames * 2);
    for (auto _ : state) {
        MixFunction(scene.voices, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["realtime_fraction"] = benchmark::Counter(
        kBlockSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_TEMPLATE(BM_Mix, Plat::MixVoices)->Name("Mixer/32Channels10ms");
BENCHMARK_TEMPLATE(BM_Mix, PlatTest::MixVoicesReference)->Name("Reference/32Channels10ms");

}  // namespace

// The plainest possible mixer: one output value at a time, every voice's gain worked out again
// for each. The sound library's mixer must give the same values; the benchmark measures both.
// Also the frames of a steady level that the sound tests compare with.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/linux/SoundMixer.h"

namespace PlatTest {

void MixVoicesReference(std::span<Plat::MixVoice> voices, std::span<std::int16_t> out);

// Interleaved stereo frames holding the same pair of values throughout.
inline std::vector<std::int16_t> Constant(std::size_t frames, std::int16_t left,
                                          std::int16_t right) {
    std::vector<std::int16_t> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[2 * i] = left;
        samples[2 * i + 1] = right;
    }
    return samples;
}

}  // namespace PlatTest

// The mixing core of the sound library: sums the live channels into interleaved 16-bit stereo.
// It knows nothing of devices, locks or ids, so tests and the benchmark call it directly.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Plat {

// Frames decoded ahead for a streamed voice: a ring that the decoder fills and the mixer empties.
struct StreamRing {
    std::vector<std::int16_t> frames;  // capacity × 2 values, interleaved stereo
    std::size_t start = 0;             // the next frame to play
    std::size_t count = 0;             // frames ready from start on, wrapping at the end
    bool finished = false;             // nothing more will come: the voice ends once it is empty

    std::size_t Capacity() const { return frames.size() / 2; }
};

// One playing channel as the mixer sees it: a whole sample, or a stream's ring. A ring that runs
// dry is silent until its decoder catches up; its loops are the decoder's.
struct MixVoice {
    StreamRing* ring = nullptr;
    const std::int16_t* frames = nullptr;  // interleaved stereo
    std::size_t frameCount = 0;
    std::size_t position = 0;  // the next frame to play
    int volume = 100;          // 0-100, linear
    int pan = 50;              // 0-100, balance law
    bool loop = false;
    bool paused = false;  // silent and holding its place
    bool ended = false;   // set by the mixer once a voice without loop has played its last frame
};

// Gains in 1/32768 (32768 = unity) for one voice.
struct StereoGain {
    std::int32_t left = 0;
    std::int32_t right = 0;
};

inline constexpr int kGainShift = 15;
inline constexpr std::int32_t kGainRound = 1 << (kGainShift - 1);

// Volume is linear; pan is a balance: each side is full from the centre to its own end and fades
// linearly to silence toward the other end. Both rounded to the nearest 1/32768.
constexpr StereoGain GainOf(int volume, int pan) {
    volume = std::clamp(volume, 0, 100);
    pan = std::clamp(pan, 0, 100);
    const auto side = [volume](int weight) {
        return static_cast<std::int32_t>((volume * weight * 32768 + 2500) / 5000);
    };
    return {side(std::min(100 - pan, 50)), side(std::min(pan, 50))};
}

// A voice's contribution to one output value, rounded to nearest.
constexpr std::int32_t Scaled(std::int16_t value, std::int32_t gain) {
    return (value * gain + kGainRound) >> kGainShift;
}

constexpr std::int16_t ClampToSample(std::int32_t sum) {
    return static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
}

// Overwrites out (frame count × 2 values) with the sum of the voices that are not paused or ended,
// each scaled by its gain, clipped to 16 bits. Voices advance and wrap or end.
void MixVoices(std::span<MixVoice> voices, std::span<std::int16_t> out);

}  // namespace Plat

#include "platform/linux/SoundMixer.h"

#include <algorithm>
#include <array>

namespace Plat {
namespace {

// Frames summed in one pass over the voices: the sums stay on the stack and in the cache.
constexpr std::size_t kBlockFrames = 256;

using Block = std::array<std::int32_t, kBlockFrames * 2>;

void AddFrames(const std::int16_t* source, std::size_t run, StereoGain gain,
               std::int32_t* sums) {
    for (std::size_t i = 0; i < run; ++i) {
        sums[2 * i] += Scaled(source[2 * i], gain.left);
        sums[2 * i + 1] += Scaled(source[2 * i + 1], gain.right);
    }
}

// Adds what the ring holds, up to count frames; a finished ring that is empty ends the voice.
void AddStream(MixVoice& voice, std::int32_t* sums, std::size_t count) {
    const StereoGain gain = GainOf(voice.volume, voice.pan);
    StreamRing& ring = *voice.ring;
    while (count > 0 && ring.count > 0) {
        const std::size_t run = std::min({count, ring.count, ring.Capacity() - ring.start});
        AddFrames(ring.frames.data() + ring.start * 2, run, gain, sums);
        ring.start = (ring.start + run) % ring.Capacity();
        ring.count -= run;
        sums += 2 * run;
        count -= run;
    }
    if (ring.count == 0 && ring.finished) {
        voice.ended = true;
    }
}

// Adds up to count frames of the voice into sums, wrapping or ending it at its last frame.
void AddVoice(MixVoice& voice, std::int32_t* sums, std::size_t count) {
    if (voice.ring != nullptr) {
        AddStream(voice, sums, count);
        return;
    }
    const StereoGain gain = GainOf(voice.volume, voice.pan);
    while (count > 0) {
        if (voice.position >= voice.frameCount) {
            if (!voice.loop || voice.frameCount == 0) {
                voice.ended = true;
                return;
            }
            voice.position = 0;
        }
        const std::size_t run = std::min(count, voice.frameCount - voice.position);
        AddFrames(voice.frames + voice.position * 2, run, gain, sums);
        voice.position += run;
        sums += 2 * run;
        count -= run;
    }
    if (voice.position >= voice.frameCount && !voice.loop) {
        voice.ended = true;
    }
}

}  // namespace

void MixVoices(std::span<MixVoice> voices, std::span<std::int16_t> out) {
    Block sums;
    std::size_t frames = out.size() / 2;
    std::int16_t* dest = out.data();
    while (frames > 0) {
        const std::size_t count = std::min(frames, kBlockFrames);
        std::fill_n(sums.begin(), count * 2, 0);
        for (MixVoice& voice : voices) {
            if (!voice.paused && !voice.ended) {
                AddVoice(voice, sums.data(), count);
            }
        }
        for (std::size_t i = 0; i < count * 2; ++i) {
            dest[i] = ClampToSample(sums[i]);
        }
        dest += count * 2;
        frames -= count;
    }
}

}  // namespace Plat

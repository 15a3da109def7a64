/*
 * Mixes voices into interleaved 16-bit stereo one frame at a time, working out each voice's gain
 * again for every frame. Voices add up in 32 bits and are clamped once per side, and positions
 * advance with loops wrapping and one-shots marked ended.
 */
#include "SoundMixReference.h"

namespace PlatTest {

void MixVoicesReference(std::span<Plat::MixVoice> voices, std::span<std::int16_t> out) {
    // Only whole frames are written, so an odd trailing value in out stays as it was.
    for (std::size_t frame = 0; frame < out.size() / 2; ++frame) {
        std::int32_t left = 0;
        std::int32_t right = 0;
        for (Plat::MixVoice& voice : voices) {
            if (voice.paused || voice.ended) {
                continue;
            }
            if (voice.position >= voice.frameCount) {
                // A looping voice with no frames is ended rather than rewound, since it has
                // nothing to play.
                if (!voice.loop || voice.frameCount == 0) {
                    voice.ended = true;
                    continue;
                }
                voice.position = 0;
            }
            const Plat::StereoGain gain = Plat::GainOf(voice.volume, voice.pan);
            left += Plat::Scaled(voice.frames[voice.position * 2], gain.left);
            right += Plat::Scaled(voice.frames[voice.position * 2 + 1], gain.right);
            ++voice.position;
            // A one-shot ends right after its last frame, so finishing exactly at the end of a mix
            // still sets ended.
            if (voice.position >= voice.frameCount && !voice.loop) {
                voice.ended = true;
            }
        }
        out[frame * 2] = Plat::ClampToSample(left);
        out[frame * 2 + 1] = Plat::ClampToSample(right);
    }
}

}  // namespace PlatTest

// Sound files for tests, written by libsndfile: tones and levels generated in the test.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace TestSupport {

inline constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
inline constexpr int kOggVorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;

// Writes interleaved samples (-1..1) as a sound file; false when libsndfile refuses.
inline bool WriteSoundFile(const std::string& path, int format, int rate, int channels,
                           const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    // In pieces: the Vorbis encoder fails on minutes of sound handed over at once.
    constexpr sf_count_t kPiece = 4096;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    bool written = true;
    for (sf_count_t at = 0; at < frames && written; at += kPiece) {
        const sf_count_t count = std::min(kPiece, frames - at);
        written = sf_writef_float(file, samples.data() + at * channels, count) == count;
    }
    return sf_close(file) == 0 && written;
}

// A mono sine tone.
inline std::vector<float> Tone(double frequency, int rate, double seconds, double amplitude) {
    std::vector<float> samples(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(
            amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate));
    }
    return samples;
}

}  // namespace TestSupport

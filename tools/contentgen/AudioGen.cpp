// audiogen: synthesises the sample content's sounds and music as 16-bit mono PCM WAV files.
//   audiogen MANIFEST OUTDIR
// A <sound> is a list of <note>s (wave, frequency, start, length, decay, filter) mixed into one
// buffer; a sound with loop="1" leaves its notes without fades, so whole cycles join seamlessly.
// A <track> is an eight-bar melody over a drone, drawn from a fixed seed: every melody note fades
// to silence within its beat and the drone makes whole cycles, so the end joins the start.
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "GenCommon.h"

namespace {

constexpr int kRate = 22050;
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

// A small linear congruential generator: the noise and the melodies depend on their seed only.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : mState(seed) {}
    uint32_t Next() {
        mState = mState * 1664525u + 1013904223u;
        return mState >> 8;
    }
    float Signed() { return static_cast<float>(Next() & 0xFFFF) / 32768.0f - 1.0f; }

private:
    uint32_t mState;
};

enum class Wave { kSine, kSquare, kBell, kHum, kNoise };

struct WaveName {
    const char* mName;
    Wave mWave;
};

constexpr std::array kWaves{
    WaveName{"sine", Wave::kSine}, WaveName{"square", Wave::kSquare}, WaveName{"bell", Wave::kBell},
    WaveName{"hum", Wave::kHum},   WaveName{"noise", Wave::kNoise},
};

struct Note {
    Wave mWave = Wave::kSine;
    float mFreq = 440.0f;
    int mStart = 0;   // samples
    int mLength = 0;  // samples
    float mGain = 0.5f;
    float mDecay = 0.0f;   // seconds of exponential decay; 0 for none
    float mCutoff = 0.0f;  // low-pass corner of noise in Hz; 0 for none
    bool mFades = true;
};

float Oscillator(Wave wave, float phase) {
    switch (wave) {
        case Wave::kSine:
            return std::sin(kTwoPi * phase);
        case Wave::kSquare:
            return phase - std::floor(phase) < 0.5f ? 0.6f : -0.6f;
        case Wave::kBell:
            return 0.6f * std::sin(kTwoPi * phase) + 0.25f * std::sin(kTwoPi * phase * 2.76f) +
                   0.15f * std::sin(kTwoPi * phase * 5.4f);
        case Wave::kHum:
            return 0.75f * std::sin(kTwoPi * phase) + 0.25f * std::sin(kTwoPi * phase * 2);
        case Wave::kNoise:
            break;
    }
    return 0.0f;
}

// Adds the note to the buffer, which grows to hold it.
void MixNote(std::vector<float>& buffer, const Note& note, Lcg& noise) {
    if (buffer.size() < static_cast<size_t>(note.mStart + note.mLength)) {
        buffer.resize(static_cast<size_t>(note.mStart + note.mLength), 0.0f);
    }
    const int attack = note.mFades ? std::min(note.mLength / 4, kRate / 500) : 0;
    const int release = note.mFades ? std::min(note.mLength / 3, kRate / 100) : 0;
    const float smoothing =
        note.mCutoff > 0 ? 1.0f - std::exp(-kTwoPi * note.mCutoff / kRate) : 1.0f;
    float filtered = 0.0f;
    for (int i = 0; i < note.mLength; ++i) {
        const float t = static_cast<float>(i) / kRate;
        float sample = 0.0f;
        if (note.mWave == Wave::kNoise) {
            filtered += smoothing * (noise.Signed() - filtered);
            sample = filtered;
        } else {
            // Whole cycles over a loop's length keep the phase exact at its end.
            sample = Oscillator(note.mWave, std::fmod(note.mFreq * t, 1.0f));
        }
        float envelope = 1.0f;
        if (i < attack) {
            envelope = static_cast<float>(i) / attack;
        } else if (i >= note.mLength - release) {
            envelope = static_cast<float>(note.mLength - i) / release;
        }
        if (note.mDecay > 0) {
            envelope *= std::exp(-t / note.mDecay);
        }
        buffer[static_cast<size_t>(note.mStart + i)] += sample * envelope * note.mGain;
    }
}

int Samples(float milliseconds) {
    return static_cast<int>(std::lround(milliseconds * kRate / 1000));
}

bool ReadWave(const pugi::xml_node& node, const char* fallback, Wave& wave) {
    const char* name = node.attribute("wave").as_string(fallback);
    for (const WaveName& w : kWaves) {
        if (std::strcmp(w.mName, name) == 0) {
            wave = w.mWave;
            return true;
        }
    }
    std::fprintf(stderr, "unknown wave '%s'\n", name);
    return false;
}

bool WriteWav(const std::string& outDir, const std::string& file,
              const std::vector<float>& buffer) {
    const std::string path = ContentGen::OutputFile(outDir, file);
    if (path.empty()) {
        return false;
    }
    std::vector<short> pcm(buffer.size());
    std::transform(buffer.begin(), buffer.end(), pcm.begin(), [](float s) {
        return static_cast<short>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    });
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
    if (out == nullptr) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    const sf_count_t written = sf_write_short(out, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    sf_close(out);
    return written == static_cast<sf_count_t>(pcm.size());
}

bool GenerateSound(const pugi::xml_node& sound, const std::string& outDir, uint32_t seed) {
    const bool loop = sound.attribute("loop").as_int(0) != 0;
    std::vector<float> buffer(static_cast<size_t>(Samples(sound.attribute("ms").as_float(0))),
                              0.0f);
    Lcg noise(seed);
    int cursor = 0;
    for (const pugi::xml_node& node : sound.children("note")) {
        Note note;
        if (!ReadWave(node, sound.attribute("wave").as_string("sine"), note.mWave)) {
            return false;
        }
        note.mFreq = node.attribute("freq").as_float(440);
        note.mStart = node.attribute("at") ? Samples(node.attribute("at").as_float()) : cursor;
        note.mLength = Samples(node.attribute("ms").as_float(100));
        note.mGain = node.attribute("gain").as_float(sound.attribute("gain").as_float(0.5f));
        note.mDecay = node.attribute("decay").as_float(0) / 1000;
        note.mCutoff = node.attribute("cutoff").as_float(0);
        note.mFades = !loop || node.attribute("fade").as_int(0) != 0;
        if (note.mLength <= 0 || note.mStart < 0) {
            std::fprintf(stderr, "bad note\n");
            return false;
        }
        MixNote(buffer, note, noise);
        cursor = note.mStart + note.mLength;
    }
    return WriteWav(outDir, sound.attribute("file").as_string(), buffer);
}

// Semitones of a major pentatonic scale over two octaves.
constexpr std::array kScale{0, 2, 4, 7, 9, 12, 14, 16, 19, 21};

bool GenerateTrack(const pugi::xml_node& track, const std::string& outDir) {
    const int seconds = track.attribute("seconds").as_int(8);
    const int root = track.attribute("root").as_int(220);
    if (seconds < 8 || seconds > 12 || root < 40 || root > 2000) {
        std::fprintf(stderr, "bad track length or root\n");
        return false;
    }
    Wave wave = Wave::kSine;
    if (!ReadWave(track, "bell", wave)) {
        return false;
    }
    std::vector<float> buffer;
    Lcg noise(1);
    // The drone: half the root and its fifth, whole cycles over the track.
    for (const float freq : {root / 2.0f, std::round(root * 0.75f)}) {
        Note drone;
        drone.mWave = Wave::kHum;
        drone.mFreq = freq;
        drone.mLength = seconds * kRate;
        drone.mGain = 0.12f;
        drone.mFades = false;
        MixNote(buffer, drone, noise);
    }
    // Eight bars of four beats; a step of the melody moves at most two scale degrees.
    Lcg melody(track.attribute("seed").as_uint(1));
    const int beat = seconds * kRate / 32;
    int degree = 2;
    for (int i = 0; i < 32; ++i) {
        const bool rest = i % 8 == 7;
        if (!rest) {
            Note note;
            note.mWave = wave;
            note.mFreq =
                static_cast<float>(root) * std::exp2(kScale[static_cast<size_t>(degree)] / 12.0f);
            note.mStart = i * beat;
            note.mLength = beat * (i % 4 == 3 ? 1 : 9) / 10;
            note.mGain = 0.3f;
            note.mDecay = 0.4f;
            MixNote(buffer, note, noise);
        }
        const int step = static_cast<int>(melody.Next() % 5) - 2;
        degree = std::clamp(degree + step, 0, static_cast<int>(kScale.size()) - 1);
        // The last bar leads back towards the first note.
        if (i >= 28) {
            degree = std::clamp(degree + (degree > 2 ? -1 : 1), 0, 4);
        }
    }
    buffer.resize(static_cast<size_t>(seconds) * kRate, 0.0f);
    return WriteWav(outDir, track.attribute("file").as_string(), buffer);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: audiogen MANIFEST OUTDIR\n");
        return 2;
    }
    pugi::xml_document manifest;
    if (!ContentGen::LoadManifest(argv[1], manifest)) {
        return 1;
    }
    uint32_t seed = 1;
    for (const pugi::xml_node& node : manifest.document_element().children()) {
        bool ok = true;
        if (std::strcmp(node.name(), "sound") == 0) {
            ok = GenerateSound(node, argv[2], seed++);
        } else if (std::strcmp(node.name(), "track") == 0) {
            ok = GenerateTrack(node, argv[2]);
        }
        if (!ok) {
            std::fprintf(stderr, "audiogen: failed at <%s file=\"%s\">\n", node.name(),
                         node.attribute("file").as_string());
            return 1;
        }
    }
    return 0;
}

// A music change with two three-minute Ogg Vorbis tracks, made at start in a temporary folder: the
// time `KCMusic::Change` holds the calling thread while one track plays and the other has been
// faded out and freed before (its file is read again), on the sound library with pulled output.
// Beside it, what decoding such a track whole takes: what a change cost when samples were
// decoded whole at load.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/Music.h"
#include "engine/audio/SoundSystem.h"
#include "engine/core/Xml.h"
#include "platform/Sound.h"
#include "platform/System.h"
#include "platform/linux/SoundDecode.h"
#include "tests/support/SoundFileWriter.h"

namespace {

constexpr int kRate = 44100;
constexpr double kTrackSeconds = 180.0;

// Two tracks in a folder that goes with the program.
class Tracks {
public:
    Tracks() {
        char pattern[] = "/tmp/bench-music-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::abort();
        }
        mFolder = pattern;
        const double roots[] = {220.0, 262.0};
        for (int i = 0; i < 2; ++i) {
            std::vector<float> left = TestSupport::Tone(roots[i], kRate, kTrackSeconds, 0.3);
            const std::vector<float> right =
                TestSupport::Tone(roots[i] * 1.5, kRate, kTrackSeconds, 0.2);
            std::vector<float> stereo;
            stereo.reserve(left.size() * 2);
            for (std::size_t f = 0; f < left.size(); ++f) {
                stereo.push_back(left[f]);
                stereo.push_back(right[f]);
            }
            paths[i] = mFolder + "/track" + std::to_string(i) + ".ogg";
            if (!TestSupport::WriteSoundFile(paths[i], TestSupport::kOggVorbis, kRate, 2,
                                             stereo)) {
                std::abort();
            }
        }
    }
    ~Tracks() {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    std::string paths[2];

private:
    std::string mFolder;
};

const Tracks& GetTracks() {
    static const Tracks tracks;
    return tracks;
}

// Each change fades the playing track out and the other in; between two timed changes the fades
// run to their ends on a stepped clock, so the next change reads its track's file again.
void BM_MusicChange(benchmark::State& state) {
    const Tracks& tracks = GetTracks();
    Plat::ManualClock clock;
    Plat::ScopedClock installed(clock);
    Plat::SoundInitParams params;
    params.output = Plat::SoundOutput::Pull;
    params.workers = Plat::SoundWorkerTiming::Manual;
    if (Plat::SoundInit(params) != Plat::kSoundOk) {
        state.SkipWithError("the sound library did not start");
        return;
    }
    gSoundReady = true;
    const std::string xml = "<root><music><stream name=\"a\"><track path=\"" + tracks.paths[0] +
                            "\"/></stream><stream name=\"b\"><track path=\"" + tracks.paths[1] +
                            "\"/></stream></music></root>";
    XmlDocument document;
    XmlLoadBuffer(xml.data(), xml.size(), document);
    {
        KCMusic music;
        music.LoadMusic(document.document_element());
        const char* ids[] = {"a", "b"};
        int next = 0;
        music.Change(ids[next++ % 2]);
        for (auto _ : state) {
            music.Change(ids[next++ % 2]);
            state.PauseTiming();
            for (int ms = 0; ms < 2500; ms += 50) {
                clock.Advance(50);
                Plat::SoundRunWorkers();
            }
            state.ResumeTiming();
        }
    }
    gSoundReady = false;
    Plat::SoundFree();
}

void BM_WholeDecode(benchmark::State& state) {
    const Tracks& tracks = GetTracks();
    std::vector<std::int16_t> frames;
    for (auto _ : state) {
        Plat::FileSoundSource source(std::fopen(tracks.paths[0].c_str(), "rb"));
        Plat::DecodeSound(source, kRate, frames);
        benchmark::DoNotOptimize(frames.data());
    }
}

BENCHMARK(BM_MusicChange)->Name("Music/ChangeWithThreeMinuteTracks")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeDecode)->Name("Music/WholeDecodeOfAThreeMinuteTrack")->Unit(
    benchmark::kMillisecond)->Iterations(3);

}  // namespace

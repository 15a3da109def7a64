// Decoding of whole sound files into the mixer's format: 16-bit interleaved stereo at the mixing
// rate. The bytes come from a SoundSource, so files read through the program's own file
// functions and files on disk decode alike.
#pragma once

#include <cstdint>
#include <vector>

namespace Plat {

// A readable, seekable stream of bytes.
class SoundSource {
public:
    virtual ~SoundSource() = default;
    // Bytes read, 0 at the end or on failure.
    virtual long Read(void* buffer, long size) = 0;
    // origin as fseek's (0 start, 1 current, 2 end); the position afterwards, or -1.
    virtual long Seek(long offset, int origin) = 0;
};

// The longest sample the library keeps, so that a hostile file cannot fill the memory.
inline constexpr int kMaxSampleSeconds = 30 * 60;

// Decodes the whole stream into frames (interleaved stereo at outputRate): mono plays on both
// sides, files with more channels keep their first two, other rates are converted by linear
// interpolation. False (and frames empty) when the stream is not a sound file libsndfile reads,
// is cut short or is too long.
bool DecodeSound(SoundSource& source, int outputRate, std::vector<std::int16_t>& frames);

// Linear-interpolation rate conversion of interleaved stereo frames.
std::vector<std::int16_t> ResampleStereo(const std::vector<std::int16_t>& frames, int fromRate,
                                         int toRate);

}  // namespace Plat

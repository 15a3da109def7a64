// Decoding of sound files into the mixer's format: 16-bit interleaved stereo at the mixing rate,
// whole at load or piece by piece as a channel plays (SoundStream). The bytes come from a
// SoundSource, so files read through the program's own file functions and files on disk decode
// alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <sndfile.h>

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

// A file on disk read with stdio; the source closes it.
class FileSoundSource : public SoundSource {
public:
    explicit FileSoundSource(std::FILE* file) : mFile(file) {}
    ~FileSoundSource() override { std::fclose(mFile); }
    FileSoundSource(const FileSoundSource&) = delete;
    FileSoundSource& operator=(const FileSoundSource&) = delete;
    long Read(void* buffer, long size) override {
        return static_cast<long>(std::fread(buffer, 1, static_cast<std::size_t>(size), mFile));
    }
    long Seek(long offset, int origin) override {
        return std::fseek(mFile, offset, origin) == 0 ? std::ftell(mFile) : -1;
    }

private:
    std::FILE* mFile;
};

// The longest sample the library keeps, so that a hostile file cannot fill the memory.
inline constexpr int kMaxSampleSeconds = 30 * 60;

// A sound file read piece by piece, giving the frames DecodeSound gives for the whole file.
class SoundStream {
public:
    // Null when the source is not a sound file libsndfile reads, is cut short or is too long
    // (the checks of DecodeSound, which read only the file's header and its last bytes).
    static std::unique_ptr<SoundStream> Open(std::unique_ptr<SoundSource> source, int outputRate);
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Writes up to frameCount frames (interleaved stereo) and returns how many: fewer only at the
    // end of the file, or where its data end before the length its header announces.
    std::size_t Read(std::int16_t* frames, std::size_t frameCount);
    // Back to the first frame; false when the file cannot seek there.
    bool Rewind();
    // The frames of the whole file at the output rate.
    std::int64_t OutputFrames() const { return mOutCount; }
    // After the last frame: whether the file held every frame its header announces (the source
    // frames past those the output needed are read for it).
    bool Complete() { return HoldSourceFrame(mInfo.frames - 1); }

    // The source as libsndfile's virtual I/O sees it; the length is measured once at open.
    struct VirtualFile {
        SoundSource* source = nullptr;
        sf_count_t length = 0;
        sf_count_t position = 0;
    };

private:
    SoundStream(std::unique_ptr<SoundSource> source, int outputRate);
    // Reads source frames until the one at the index is held; false when the data end first.
    bool HoldSourceFrame(std::int64_t index);

    std::unique_ptr<SoundSource> mSource;
    VirtualFile mFile;
    SNDFILE* mSound = nullptr;
    SF_INFO mInfo{};
    int mOutputRate = 0;
    std::int64_t mOutCount = 0;
    std::int64_t mOutIndex = 0;  // the next output frame
    // Source frames at the file's rate, 16-bit stereo, from mHeldBase on.
    std::vector<std::int16_t> mHeld;
    std::int64_t mHeldBase = 0;
    sf_count_t mSourceRead = 0;
    bool mSourceEnded = false;
    std::vector<float> mChunk;
};

// Decodes the whole stream into frames (interleaved stereo at outputRate): mono plays on both
// sides, files with more channels keep their first two, other rates are converted by linear
// interpolation. False (and frames empty) when the stream is not a sound file libsndfile reads,
// is cut short or is too long.
bool DecodeSound(SoundSource& source, int outputRate, std::vector<std::int16_t>& frames);

// Linear-interpolation rate conversion of interleaved stereo frames.
std::vector<std::int16_t> ResampleStereo(const std::vector<std::int16_t>& frames, int fromRate,
                                         int toRate);

}  // namespace Plat

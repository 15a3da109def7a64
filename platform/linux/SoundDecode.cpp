#include "platform/linux/SoundDecode.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

namespace Plat {
namespace {

using VirtualFile = SoundStream::VirtualFile;

sf_count_t VirtualLength(void* user) {
    return static_cast<VirtualFile*>(user)->length;
}

sf_count_t VirtualSeek(sf_count_t offset, int whence, void* user) {
    auto& file = *static_cast<VirtualFile*>(user);
    const long position = file.source->Seek(static_cast<long>(offset), whence);
    if (position >= 0) {
        file.position = position;
    }
    return position;
}

sf_count_t VirtualRead(void* buffer, sf_count_t count, void* user) {
    auto& file = *static_cast<VirtualFile*>(user);
    const long size = static_cast<long>(std::min<sf_count_t>(count, LONG_MAX));
    const long got = file.source->Read(buffer, size);
    if (got <= 0) {
        return 0;
    }
    file.position += got;
    return got;
}

sf_count_t VirtualWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t VirtualTell(void* user) {
    return static_cast<VirtualFile*>(user)->position;
}

SF_VIRTUAL_IO gVirtualIo = {VirtualLength, VirtualSeek, VirtualRead, VirtualWrite, VirtualTell};

std::uint32_t ReadLe32(const unsigned char* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// libsndfile plays a WAV file whose data were cut off as a shorter sound; the RIFF header's size
// says how long the file should be.
bool RiffCutShort(SoundSource& source, sf_count_t length) {
    std::array<unsigned char, 12> header{};
    const bool read = source.Read(header.data(), header.size()) == header.size();
    source.Seek(0, SEEK_SET);
    if (!read || std::memcmp(header.data(), "RIFF", 4) != 0 ||
        std::memcmp(header.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    return ReadLe32(header.data() + 4) + sf_count_t{8} > length;
}

// An Ogg stream ends with a whole page marked as the end of its stream; a file cut short does
// not (and libsndfile's Ogg reader leaks memory on some of those). A page is the capture pattern
// "OggS", 22 further header bytes, the segment count, the segment sizes and the segments.
bool OggCutShort(SoundSource& source, sf_count_t length) {
    constexpr sf_count_t kHeaderBytes = 27;
    constexpr sf_count_t kLongestPage = kHeaderBytes + 255 + 255 * 255;
    std::array<unsigned char, 4> magic{};
    const bool read = source.Read(magic.data(), magic.size()) == magic.size();
    if (!read || std::memcmp(magic.data(), "OggS", 4) != 0) {
        source.Seek(0, SEEK_SET);
        return false;
    }
    const sf_count_t tailSize = std::min(length, kLongestPage);
    std::vector<unsigned char> tail(static_cast<std::size_t>(tailSize));
    const bool tailRead = source.Seek(static_cast<long>(length - tailSize), SEEK_SET) >= 0 &&
                          source.Read(tail.data(), static_cast<long>(tailSize)) == tailSize;
    source.Seek(0, SEEK_SET);
    if (!tailRead) {
        return true;
    }
    // The last page is the one whose sizes reach exactly to the end of the file.
    for (sf_count_t start = tailSize - kHeaderBytes; start >= 0; --start) {
        const unsigned char* page = tail.data() + start;
        if (std::memcmp(page, "OggS", 4) != 0) {
            continue;
        }
        const sf_count_t segments = page[26];
        if (start + kHeaderBytes + segments > tailSize) {
            continue;
        }
        sf_count_t end = start + kHeaderBytes + segments;
        for (sf_count_t i = 0; i < segments; ++i) {
            end += page[kHeaderBytes + i];
        }
        if (end == tailSize) {
            return (page[5] & 0x04) == 0;
        }
    }
    return true;
}

std::int16_t ToSample(float value) {
    return static_cast<std::int16_t>(std::clamp(std::lrint(value * 32768.0f), -32768L, 32767L));
}

// The longest run of source frames read at once.
constexpr sf_count_t kChunkFrames = 4096;

// Passes another source's calls on, so that a stream can read a source its caller owns.
class BorrowedSource : public SoundSource {
public:
    explicit BorrowedSource(SoundSource& source) : mSource(source) {}
    long Read(void* buffer, long size) override { return mSource.Read(buffer, size); }
    long Seek(long offset, int origin) override { return mSource.Seek(offset, origin); }

private:
    SoundSource& mSource;
};

}  // namespace

std::vector<std::int16_t> ResampleStereo(const std::vector<std::int16_t>& frames, int fromRate,
                                         int toRate) {
    const std::int64_t count = static_cast<std::int64_t>(frames.size() / 2);
    if (count == 0 || fromRate == toRate) {
        return frames;
    }
    const std::int64_t outCount = std::max<std::int64_t>(1, count * toRate / fromRate);
    std::vector<std::int16_t> out(static_cast<std::size_t>(outCount) * 2);
    for (std::int64_t i = 0; i < outCount; ++i) {
        const std::int64_t step = i * fromRate;
        const std::int64_t index = step / toRate;
        const std::int64_t next = std::min(index + 1, count - 1);
        const double weight = static_cast<double>(step % toRate) / toRate;
        for (int side = 0; side < 2; ++side) {
            const double a = frames[static_cast<std::size_t>(index * 2 + side)];
            const double b = frames[static_cast<std::size_t>(next * 2 + side)];
            out[static_cast<std::size_t>(i * 2 + side)] =
                static_cast<std::int16_t>(std::lround(a + (b - a) * weight));
        }
    }
    return out;
}

SoundStream::SoundStream(std::unique_ptr<SoundSource> source, int outputRate)
    : mSource(std::move(source)), mOutputRate(outputRate) {
    mFile.source = mSource.get();
}

SoundStream::~SoundStream() {
    if (mSound != nullptr) {
        sf_close(mSound);
    }
}

std::unique_ptr<SoundStream> SoundStream::Open(std::unique_ptr<SoundSource> source,
                                               int outputRate) {
    if (source == nullptr || outputRate <= 0) {
        return nullptr;
    }
    std::unique_ptr<SoundStream> stream(new SoundStream(std::move(source), outputRate));
    SoundSource& file = *stream->mSource;
    const sf_count_t length = file.Seek(0, SEEK_END);
    stream->mFile.length = length;
    if (length <= 0 || file.Seek(0, SEEK_SET) != 0 || RiffCutShort(file, length) ||
        OggCutShort(file, length)) {
        return nullptr;
    }
    SF_INFO& info = stream->mInfo;
    stream->mSound = sf_open_virtual(&gVirtualIo, SFM_READ, &info, &stream->mFile);
    if (stream->mSound == nullptr) {
        return nullptr;
    }
    // An unknown length (SF_COUNT_MAX) is what libsndfile reports for an Ogg stream cut short.
    // A whole decode holds the frames at the file's rate before conversion, so a very high rate
    // counts against the limit as if it were 48 kHz or the mixing rate, whichever is higher.
    const sf_count_t maxFrames = sf_count_t{kMaxSampleSeconds} * std::max(outputRate, 48000);
    const bool usable = info.channels > 0 && info.samplerate > 0 && info.frames >= 0 &&
                        info.frames / info.samplerate < kMaxSampleSeconds &&
                        info.frames <= maxFrames;
    if (!usable) {
        return nullptr;
    }
    stream->mOutCount = info.frames == 0 || info.samplerate == outputRate
                            ? info.frames
                            : std::max<std::int64_t>(1, info.frames * outputRate / info.samplerate);
    stream->mChunk.resize(static_cast<std::size_t>(kChunkFrames * info.channels));
    return stream;
}

bool SoundStream::HoldSourceFrame(std::int64_t index) {
    while (mHeldBase + static_cast<std::int64_t>(mHeld.size() / 2) <= index) {
        if (mSourceEnded || mSourceRead >= mInfo.frames) {
            return false;
        }
        const sf_count_t want = std::min(kChunkFrames, mInfo.frames - mSourceRead);
        const sf_count_t got = sf_readf_float(mSound, mChunk.data(), want);
        if (got <= 0) {
            mSourceEnded = true;
            return false;
        }
        for (sf_count_t i = 0; i < got; ++i) {
            const float* frame = mChunk.data() + i * mInfo.channels;
            mHeld.push_back(ToSample(frame[0]));
            mHeld.push_back(ToSample(frame[mInfo.channels > 1 ? 1 : 0]));
        }
        mSourceRead += got;
    }
    return true;
}

// Output frame i lies at i × from / to source frames: linear interpolation between the source
// frame below and the next, the last one standing in for the next at the end, as ResampleStereo
// computes it.
std::size_t SoundStream::Read(std::int16_t* frames, std::size_t frameCount) {
    const std::int64_t from = mInfo.samplerate;
    const std::int64_t to = mOutputRate;
    std::size_t done = 0;
    while (done < frameCount && mOutIndex < mOutCount) {
        const std::int64_t step = mOutIndex * from;
        const std::int64_t index = step / to;
        const std::int64_t next = std::min<std::int64_t>(index + 1, mInfo.frames - 1);
        // Frames behind the one in use are dropped a chunk at a time.
        if (index - mHeldBase >= kChunkFrames) {
            const std::int64_t drop = std::min<std::int64_t>(
                index - mHeldBase, static_cast<std::int64_t>(mHeld.size() / 2));
            mHeld.erase(mHeld.begin(), mHeld.begin() + static_cast<std::ptrdiff_t>(drop * 2));
            mHeldBase += drop;
        }
        if (!HoldSourceFrame(next)) {
            break;
        }
        const std::int16_t* a = mHeld.data() + (index - mHeldBase) * 2;
        const std::int16_t* b = mHeld.data() + (next - mHeldBase) * 2;
        if (from == to) {
            frames[done * 2] = a[0];
            frames[done * 2 + 1] = a[1];
        } else {
            const double weight = static_cast<double>(step % to) / static_cast<double>(to);
            for (int side = 0; side < 2; ++side) {
                const double low = a[side];
                const double high = b[side];
                frames[done * 2 + static_cast<std::size_t>(side)] =
                    static_cast<std::int16_t>(std::lround(low + (high - low) * weight));
            }
        }
        ++done;
        ++mOutIndex;
    }
    return done;
}

bool SoundStream::Rewind() {
    if (sf_seek(mSound, 0, SEEK_SET) != 0) {
        return false;
    }
    mHeld.clear();
    mHeldBase = 0;
    mSourceRead = 0;
    mSourceEnded = false;
    mOutIndex = 0;
    return true;
}

bool DecodeSound(SoundSource& source, int outputRate, std::vector<std::int16_t>& frames) {
    frames.clear();
    const std::unique_ptr<SoundStream> stream =
        SoundStream::Open(std::make_unique<BorrowedSource>(source), outputRate);
    if (stream == nullptr) {
        return false;
    }
    // A header may announce more than the file holds; room beyond a minute grows as frames come.
    frames.reserve(static_cast<std::size_t>(
                       std::min<std::int64_t>(stream->OutputFrames(), 60 * 48000)) *
                   2);
    constexpr std::size_t kPiece = 4096;
    for (;;) {
        const std::size_t at = frames.size();
        frames.resize(at + kPiece * 2);
        const std::size_t got = stream->Read(frames.data() + at, kPiece);
        frames.resize(at + got * 2);
        if (got < kPiece) {
            break;
        }
    }
    if (!stream->Complete()) {
        frames.clear();
        return false;
    }
    return true;
}

}  // namespace Plat

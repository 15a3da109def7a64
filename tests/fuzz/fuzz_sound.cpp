// Fuzz target: the sound decoder over arbitrary bytes, as a sound file of a mod would reach it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/linux/SoundDecode.h"

namespace {

class MemorySource : public Plat::SoundSource {
public:
    MemorySource(const uint8_t* data, size_t size) : mData(data), mSize(static_cast<long>(size)) {}
    long Read(void* buffer, long size) override {
        // Never more than what is left, and zero for a negative request: with 10 bytes at position
        // 8, a request of 5 gives 2.
        const long count = std::clamp(mSize - mPosition, 0L, std::max(size, 0L));
        std::memcpy(buffer, mData + mPosition, static_cast<size_t>(count));
        mPosition += count;
        return count;
    }
    long Seek(long offset, int origin) override {
        // Any origin other than SEEK_CUR or SEEK_END counts from the start.
        const long base = origin == SEEK_CUR ? mPosition : origin == SEEK_END ? mSize : 0;
        // Only targets from 0 to mSize inclusive are accepted: with 10 bytes, SEEK_END with -11
        // gives -1 and leaves the position alone.
        if (offset < -base || offset > mSize - base) {
            return -1;
        }
        mPosition = base + offset;
        return mPosition;
    }

private:
    const uint8_t* mData;
    long mSize;
    long mPosition = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySource source(data, size);
    std::vector<int16_t> frames;
    // The decoded frames are thrown away; only a crash or a bad read matters.
    Plat::DecodeSound(source, 44100, frames);
    return 0;
}

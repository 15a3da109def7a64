// The JPEG 2000 decoder refuses a picture size or tile grid beyond the limits from the SIZ marker
// alone, before the decoder reads the header (which sets up every tile it claims).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/J2k.h"

namespace Plat {
namespace {

// Bytes in memory; remembers how far into them anything read.
class MemorySource : public J2kSource {
public:
    explicit MemorySource(std::vector<std::uint8_t> bytes) : mBytes(std::move(bytes)) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        const std::size_t read = std::min<std::size_t>(count, mBytes.size() - mAt);
        std::memcpy(buffer, mBytes.data() + mAt, read);
        mAt += read;
        mFurthest = std::max(mFurthest, mAt);
        return read;
    }
    bool Seek(std::uint64_t position) override {
        if (position > mBytes.size()) {
            return false;
        }
        mAt = static_cast<std::size_t>(position);
        return true;
    }
    std::uint64_t Position() override { return mAt; }
    std::uint64_t Size() override { return mBytes.size(); }

    std::size_t mFurthest = 0;

private:
    std::vector<std::uint8_t> mBytes;
    std::size_t mAt = 0;
};

void Put(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// SOC and a SIZ marker of 8-bit components at the origin, then filler standing for the rest of
// a codestream.
std::vector<std::uint8_t> Codestream(std::uint32_t width, std::uint32_t height, std::uint32_t tile,
                                     int components) {
    std::vector<std::uint8_t> bytes;
    Put(bytes, 0xFF4FFF51, 4);
    Put(bytes, 38 + 3 * static_cast<std::uint32_t>(components), 2);
    Put(bytes, 0, 2);
    for (std::uint32_t value : {width, height, 0u, 0u, tile, tile, 0u, 0u}) {
        Put(bytes, value, 4);
    }
    Put(bytes, static_cast<std::uint32_t>(components), 2);
    for (int c = 0; c < components; ++c) {
        Put(bytes, 0x070101, 3);
    }
    bytes.resize(244, 0);
    return bytes;
}

// The codestream in a JP2 file: the signature box, a file-type box, then the codestream box.
std::vector<std::uint8_t> InJp2(const std::vector<std::uint8_t>& codestream) {
    std::vector<std::uint8_t> bytes = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                       0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    Put(bytes, 20, 4);
    bytes.insert(bytes.end(), {'f', 't', 'y', 'p', 'j', 'p', '2', ' '});
    Put(bytes, 0, 4);
    bytes.insert(bytes.end(), {'j', 'p', '2', ' '});
    Put(bytes, static_cast<std::uint32_t>(8 + codestream.size()), 4);
    bytes.insert(bytes.end(), {'j', 'p', '2', 'c'});
    bytes.insert(bytes.end(), codestream.begin(), codestream.end());
    return bytes;
}

std::uint32_t* NoPixels(void* context, int, int) {
    ++*static_cast<int*>(context);
    return nullptr;
}

TEST(J2kSize, ClaimsBeyondTheLimitsAreRefusedBeforeTheDecoderReadsTheHeader) {
    const J2kLimits limits{16384, std::int64_t{1} << 24};
    // SOC, SIZ up to its component count.
    constexpr std::size_t kSizFixedPart = 4 + 2 + 36;
    constexpr std::size_t kJp2Boxes = 12 + 20 + 8;
    struct Case {
        const char* mName;
        std::vector<std::uint8_t> mBytes;
        std::size_t mCodestreamAt;
    };
    const Case cases[] = {
        // Found by fuzzing: the decoder spent seconds and hundreds of megabytes on its tiles.
        {"196616 x 8 in 8 x 8 tiles", Codestream(196616, 8, 8, 3), 0},
        // Within the picture limits, but 128 x 128 tiles of three components.
        {"2048 x 2048 in 16 x 16 tiles", Codestream(2048, 2048, 16, 3), 0},
        {"8192 x 4096 pixels", Codestream(8192, 4096, 8192, 3), 0},
        {"no tile size", Codestream(64, 64, 0, 3), 0},
        {"in a JP2 file", InJp2(Codestream(196616, 8, 8, 3)), kJp2Boxes},
    };
    for (const Case& c : cases) {
        MemorySource source(c.mBytes);
        int allocations = 0;
        EXPECT_FALSE(DecodeJ2k(source, DetectJ2kFormat(c.mBytes.data(), c.mBytes.size()), limits,
                               &NoPixels, &allocations))
            << c.mName;
        EXPECT_EQ(allocations, 0) << c.mName;
        // The decoder reads the stream in large chunks; nothing past the marker was read.
        EXPECT_LE(source.mFurthest, c.mCodestreamAt + kSizFixedPart) << c.mName;
    }
}

}  // namespace
}  // namespace Plat

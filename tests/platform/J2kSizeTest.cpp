// The JPEG 2000 decoder refuses a picture size, tile grid, component count or coding beyond the
// limits from the codestream's markers alone, before the decoder reads the header (which sets up
// every tile it claims) and decodes (which sets up every code-block and walks every packet), and
// refuses headers the decoder would read otherwise than the check does.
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

// SOC and a SIZ marker of 8-bit components at the origin.
std::vector<std::uint8_t> Siz(std::uint32_t width, std::uint32_t height, std::uint32_t tile,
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
    return bytes;
}

// The SIZ marker, then filler standing for the rest of a codestream.
std::vector<std::uint8_t> Codestream(std::uint32_t width, std::uint32_t height, std::uint32_t tile,
                                     int components) {
    std::vector<std::uint8_t> bytes = Siz(width, height, tile, components);
    bytes.resize(244, 0);
    return bytes;
}

// A COD marker (or with a component, a COC marker) of the reversible wavelet: the decomposition
// levels, square code-blocks of 2^block samples a side and, if any are given, one byte of
// precinct sides for each resolution; a COD marker's layers, and the code-block options.
struct Coding {
    int mComponent = -1;
    int mLayers = 1;
    std::uint8_t mBlockOptions = 0;
};

std::vector<std::uint8_t> Style(int levels, int block, std::vector<std::uint8_t> precincts = {},
                                Coding coding = {}) {
    std::vector<std::uint8_t> bytes;
    const std::uint8_t options = precincts.empty() ? 0 : 1;
    if (coding.mComponent < 0) {
        Put(bytes, 0xFF52, 2);
        Put(bytes, static_cast<std::uint32_t>(12 + precincts.size()), 2);
        bytes.insert(bytes.end(), {options, 0});
        Put(bytes, static_cast<std::uint32_t>(coding.mLayers), 2);
        bytes.push_back(0);
    } else {
        Put(bytes, 0xFF53, 2);
        Put(bytes, static_cast<std::uint32_t>(9 + precincts.size()), 2);
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(coding.mComponent), options});
    }
    const auto exponent = static_cast<std::uint8_t>(block - 2);
    bytes.insert(bytes.end(),
                 {static_cast<std::uint8_t>(levels), exponent, exponent, coding.mBlockOptions, 1});
    bytes.insert(bytes.end(), precincts.begin(), precincts.end());
    return bytes;
}

// A POC marker of progression changes over every resolution and component, each walking the
// layers given.
std::vector<std::uint8_t> Progressions(int changes, int layers) {
    std::vector<std::uint8_t> bytes;
    Put(bytes, 0xFF5F, 2);
    Put(bytes, static_cast<std::uint32_t>(2 + 7 * changes), 2);
    for (int i = 0; i < changes; ++i) {
        bytes.insert(bytes.end(), {0, 0});
        Put(bytes, static_cast<std::uint32_t>(layers), 2);
        bytes.insert(bytes.end(), {33, 4, static_cast<std::uint8_t>(i % 5)});
    }
    return bytes;
}

// A marker this decoder does not know, holding the bytes given.
std::vector<std::uint8_t> UnknownMarker(const std::vector<std::uint8_t>& contents) {
    std::vector<std::uint8_t> bytes;
    Put(bytes, 0xFF6F, 2);
    Put(bytes, static_cast<std::uint32_t>(2 + contents.size()), 2);
    bytes.insert(bytes.end(), contents.begin(), contents.end());
    return bytes;
}

std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a,
                                    const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Bytes after a whole codestream, which only a decoder reading the stream in chunks reaches.
constexpr std::size_t kTrailingFiller = 64;

// A whole codestream with no picture data, as small as a file that claims a picture can be: SOC,
// SIZ, the main header's markers, a QCD marker for `levels` levels, one empty tile-part whose
// header holds the tile's markers, and EOC; then filler.
std::vector<std::uint8_t> Claiming(std::uint32_t width, std::uint32_t height, std::uint32_t tile,
                                   int components, int levels,
                                   const std::vector<std::uint8_t>& mainMarkers,
                                   const std::vector<std::uint8_t>& tileMarkers = {}) {
    std::vector<std::uint8_t> bytes = Siz(width, height, tile, components) + mainMarkers;
    // No quantisation: the guard bits, then one exponent for each band.
    Put(bytes, 0xFF5C, 2);
    Put(bytes, static_cast<std::uint32_t>(3 + 3 * levels + 1), 2);
    bytes.insert(bytes.end(), static_cast<std::size_t>(3 * levels + 2), 0x40);
    Put(bytes, 0xFF90000A, 4);
    Put(bytes, 0, 2);
    Put(bytes, static_cast<std::uint32_t>(12 + tileMarkers.size() + 2), 4);
    Put(bytes, 0x0001, 2);
    bytes = bytes + tileMarkers;
    Put(bytes, 0xFF93FFD9, 4);
    bytes.resize(bytes.size() + kTrailingFiller, 0);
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
    const std::vector<std::uint8_t> ordinary = Style(5, 6);
    struct Case {
        const char* mName;
        std::vector<std::uint8_t> mBytes;
        // How far the check may read: the SIZ marker's fixed part, or the whole codestream.
        std::size_t mReadAtMost;
    };
    auto whole = [](const std::vector<std::uint8_t>& bytes) {
        return bytes.size() - kTrailingFiller;
    };
    const std::vector<std::uint8_t> tinyBlocks = Claiming(4096, 4096, 4096, 1, 12, Style(12, 2));
    const std::vector<std::uint8_t> tileStyle =
        Claiming(4096, 4096, 4096, 1, 5, ordinary, Style(12, 2));
    const std::vector<std::uint8_t> componentStyle =
        Claiming(4096, 4096, 4096, 3, 5, ordinary + Style(12, 2, {}, {.mComponent = 2}));
    // Precincts of 2 x 2 samples hold code-blocks of a single sample above the lowest resolution.
    const std::vector<std::uint8_t> smallPrecincts =
        Claiming(4096, 4096, 4096, 1, 5, Style(5, 6, std::vector<std::uint8_t>(6, 0x11)));
    const std::vector<std::uint8_t> noCod = Claiming(64, 64, 64, 1, 5, {});
    const std::vector<std::uint8_t> tooManyLevels = Claiming(64, 64, 64, 1, 5, Style(33, 6));
    const std::vector<std::uint8_t> hugeBlocks = Claiming(64, 64, 64, 1, 5, Style(5, 7));
    const std::vector<std::uint8_t> missingComponent =
        Claiming(64, 64, 64, 3, 5, ordinary + Style(5, 6, {}, {.mComponent = 3}));
    // The decoder applies a COD marker to every component, over a COC marker read before it.
    const std::vector<std::uint8_t> cocBeforeCod =
        Claiming(2048, 2048, 2048, 1, 12, Style(5, 6, {}, {.mComponent = 0}) + Style(12, 2));
    const std::vector<std::uint8_t> tileCocBeforeCod = Claiming(
        2048, 2048, 2048, 1, 12, ordinary, Style(5, 6, {}, {.mComponent = 0}) + Style(12, 2));
    // The decoder looks past a marker it does not know two bytes at a time, and reads the COD
    // marker inside it.
    const std::vector<std::uint8_t> codInUnknown =
        Claiming(4096, 4096, 4096, 1, 12, ordinary + UnknownMarker(Style(12, 2)));
    // Precincts of one sample at the lowest resolution and of 2 x 2 above it: every layer of each
    // is a packet the decoder walks.
    const std::vector<std::uint8_t> smallestPrecincts = {0x00, 0x11, 0x11, 0x11, 0x11, 0x11};
    const std::vector<std::uint8_t> manyLayers =
        Claiming(64, 64, 64, 1, 5, Style(5, 6, smallestPrecincts, {.mLayers = 65535}));
    const std::vector<std::uint8_t> manyProgressions =
        Claiming(64, 64, 64, 1, 5,
                 Style(5, 6, smallestPrecincts, {.mLayers = 2000}) + Progressions(31, 2000));
    const std::vector<std::uint8_t> highThroughput =
        Claiming(64, 64, 64, 3, 5, Style(5, 6, {}, {.mBlockOptions = 0x40}));
    const std::vector<std::uint8_t> highThroughputComponent = Claiming(
        64, 64, 64, 3, 5, ordinary + Style(5, 6, {}, {.mComponent = 1, .mBlockOptions = 0x40}));
    std::vector<std::uint8_t> commentPastTheEnd = Claiming(64, 64, 64, 1, 5, ordinary);
    commentPastTheEnd.resize(Siz(64, 64, 64, 1).size() + ordinary.size());
    commentPastTheEnd = commentPastTheEnd + std::vector<std::uint8_t>{0xFF, 0x64, 0x10, 0x00};
    const Case cases[] = {
        // Found by fuzzing: the decoder spent seconds and hundreds of megabytes on its tiles.
        {"196616 x 8 in 8 x 8 tiles", Codestream(196616, 8, 8, 3), kSizFixedPart},
        // Within the picture limits, but 128 x 128 tiles of three components.
        {"2048 x 2048 in 16 x 16 tiles", Codestream(2048, 2048, 16, 3), kSizFixedPart},
        {"8192 x 4096 pixels", Codestream(8192, 4096, 8192, 3), kSizFixedPart},
        {"no tile size", Codestream(64, 64, 0, 3), kSizFixedPart},
        {"in a JP2 file", InJp2(Codestream(196616, 8, 8, 3)), kJp2Boxes + kSizFixedPart},
        // Files of a few hundred bytes that cost the decoder seconds and gigabytes: code-blocks
        // of 4 x 4 samples over 12 levels, or more components than a pixel has room for.
        {"4 x 4 code-blocks", tinyBlocks, whole(tinyBlocks)},
        {"16 components", Claiming(4096, 4096, 4096, 16, 12, Style(12, 2)), kSizFixedPart},
        {"1000 components", Claiming(4096, 4096, 4096, 1000, 12, Style(12, 2)), kSizFixedPart},
        {"64 x 48 in 16384 components", Claiming(64, 48, 64, 16384, 12, Style(12, 2)),
         kSizFixedPart},
        // The small code-blocks come from a tile's header, a component's style or precincts.
        {"4 x 4 code-blocks of a tile", tileStyle, whole(tileStyle)},
        {"4 x 4 code-blocks of a component", componentStyle, whole(componentStyle)},
        {"2 x 2 precincts", smallPrecincts, whole(smallPrecincts)},
        // Headers the decoder reads otherwise than a marker at a time in the order written.
        {"COC before the COD", cocBeforeCod, whole(cocBeforeCod)},
        {"COC before the COD of a tile", tileCocBeforeCod, whole(tileCocBeforeCod)},
        {"COD inside an unknown marker", codInUnknown, whole(codInUnknown)},
        // Packets: layers times precincts, once more for each progression change.
        {"65535 layers of 2 x 2 precincts", manyLayers, whole(manyLayers)},
        {"31 progression changes", manyProgressions, whole(manyProgressions)},
        // High-throughput code-blocks, on which this decoder may abort.
        {"HT code-blocks", highThroughput, whole(highThroughput)},
        {"HT code-blocks of a component", highThroughputComponent, whole(highThroughputComponent)},
        // Broken main headers.
        {"no COD marker", noCod, whole(noCod)},
        {"33 levels", tooManyLevels, whole(tooManyLevels)},
        {"128 x 128 code-blocks", hugeBlocks, whole(hugeBlocks)},
        {"COC for a fourth of three components", missingComponent, whole(missingComponent)},
        {"comment past the end", commentPastTheEnd, commentPastTheEnd.size()},
    };
    for (const Case& c : cases) {
        MemorySource source(c.mBytes);
        int allocations = 0;
        EXPECT_FALSE(DecodeJ2k(source, DetectJ2kFormat(c.mBytes.data(), c.mBytes.size()), limits,
                               &NoPixels, &allocations))
            << c.mName;
        EXPECT_EQ(allocations, 0) << c.mName;
        // The decoder reads the stream in large chunks; nothing past the header was read.
        EXPECT_LE(source.mFurthest, c.mReadAtMost) << c.mName;
    }
}

// Headers of a largest picture in four components (or three), coded in ordinary ways, pass the
// check: the decoder reads the file (and gives up on a picture without data).
TEST(J2kSize, LargestPicturesInOrdinaryCodingReachTheDecoder) {
    const J2kLimits limits{16384, std::int64_t{1} << 24};
    struct Case {
        const char* mName;
        std::uint32_t mWidth;
        std::uint32_t mHeight;
        std::uint32_t mTile;
        int mComponents;
        std::vector<std::uint8_t> mStyle;
    };
    const std::vector<std::uint8_t> precincts128 = {0x77, 0x77, 0x77, 0x77, 0x77, 0x77};
    const std::vector<std::uint8_t> smallestPrecincts = {0x00, 0x11, 0x11, 0x11, 0x11, 0x11};
    const Case cases[] = {
        {"one tile, 64 x 64 code-blocks", 4096, 4096, 4096, 4, Style(5, 6)},
        {"one tile, 32 x 32 code-blocks", 4096, 4096, 4096, 4, Style(5, 5)},
        {"one tile, 16 x 16 code-blocks", 4096, 4096, 4096, 4, Style(5, 4)},
        {"RGB in one tile, 16 x 16 code-blocks", 4096, 4096, 4096, 3, Style(5, 4)},
        {"4096 x 2160, 16 x 16 code-blocks", 4096, 2160, 4096, 4, Style(5, 4)},
        {"256 x 256 tiles, 32 x 32 code-blocks", 4096, 4096, 256, 4, Style(5, 5)},
        {"128 x 128 tiles, 64 x 64 code-blocks", 4096, 4096, 128, 4, Style(5, 6)},
        {"128 x 128 tiles, 32 x 32 code-blocks", 4096, 4096, 128, 4, Style(5, 5)},
        {"128 x 128 tiles, 16 x 16 code-blocks", 4096, 4096, 128, 4, Style(5, 4)},
        {"64 x 64 tiles", 4096, 4096, 64, 4, Style(5, 6)},
        {"4096 x 2160 in 64 x 64 tiles", 4096, 2160, 64, 4, Style(5, 6, {}, {.mLayers = 3})},
        {"4096 x 2160 in 64 x 64 tiles, 16 x 16 code-blocks", 4096, 2160, 64, 4, Style(5, 4)},
        {"128 x 128 precincts in five layers", 4096, 4096, 4096, 4,
         Style(5, 5, precincts128, {.mLayers = 5})},
        // At the cap on tiles times components: every tile costs the decoder kilobytes, but all
        // of them less than a largest picture.
        {"128 x 128 in 1 x 1 tiles", 128, 128, 1, 1, Style(5, 6)},
        // Layers of the smallest precincts within the budget, where 65535 of them are refused.
        {"64 x 64 in 2000 layers of 2 x 2 precincts", 64, 64, 64, 1,
         Style(5, 6, smallestPrecincts, {.mLayers = 2000})},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes =
            Claiming(c.mWidth, c.mHeight, c.mTile, c.mComponents, 5, c.mStyle);
        MemorySource source(bytes);
        int allocations = 0;
        DecodeJ2k(source, J2kFormat::Codestream, limits, &NoPixels, &allocations);
        EXPECT_EQ(source.mFurthest, bytes.size()) << c.mName;
    }
}

}  // namespace
}  // namespace Plat

// The JPEG 2000 header check refuses at once, from the codestream's markers, what no picture
// needs (a size, tile grid or component count beyond the limits, a coding style beyond the
// codestream's own bounds, headers the decoder would read otherwise than the check does), and
// lets through every coding an encoder may choose, whatever it costs the decoder.
#include <gtest/gtest.h>

#include "platform/J2k.h"
#include "tests/support/J2kCodestreams.h"

namespace Plat {
namespace {

using namespace TestSupport::J2k;

const J2kLimits kLimits{16384, std::int64_t{1} << 24};

// The SIZ marker, then filler standing for the rest of a codestream.
Bytes Codestream(std::uint32_t width, std::uint32_t height, std::uint32_t tile, int components) {
    Bytes bytes = Siz(width, height, tile, components);
    bytes.resize(244, 0);
    return bytes;
}

bool Check(const Bytes& bytes, J2kClaim& claim) {
    return CheckJ2kHeader(bytes.data(), bytes.size(), DetectJ2kFormat(bytes.data(), bytes.size()),
                          kLimits, claim);
}

TEST(J2kHeader, RefusesAtOnceWhatNoPictureNeeds) {
    const Bytes ordinary = Style(5, 6);
    Bytes commentPastTheEnd = Siz(64, 64, 64, 1) + ordinary;
    commentPastTheEnd = commentPastTheEnd + Bytes{0xFF, 0x64, 0x10, 0x00};
    struct Case {
        const char* mName;
        Bytes mBytes;
    };
    const Case cases[] = {
        {"8192 x 4096 pixels", Codestream(8192, 4096, 8192, 3)},
        {"20000 x 8 pixels", Codestream(20000, 8, 20000, 3)},
        {"no tile size", Codestream(64, 64, 0, 3)},
        // Tiles are numbered in 16 bits.
        {"65536 tiles", Codestream(4096, 4096, 16, 1)},
        {"65536 tiles in a JP2 file", InJp2(Codestream(4096, 4096, 16, 1))},
        {"5 components", Claiming(64, 64, 64, 5, 5, ordinary)},
        {"16384 components", Claiming(64, 48, 64, 16384, 5, ordinary)},
        // The decoder applies a COD marker to every component, over a COC marker read before it.
        {"COC before the COD",
         Claiming(2048, 2048, 2048, 1, 12, Style(5, 6, {}, {.mComponent = 0}) + Style(12, 2))},
        {"COC before the COD of a tile",
         Claiming(2048, 2048, 2048, 1, 12, ordinary,
                  Style(5, 6, {}, {.mComponent = 0}) + Style(12, 2))},
        // The decoder looks past a marker it does not know two bytes at a time, and reads the COD
        // marker inside it.
        {"COD inside an unknown marker",
         Claiming(4096, 4096, 4096, 1, 12, ordinary + UnknownMarker(Style(12, 2)))},
        {"tile-part lengths in a tile-part",
         Claiming(64, 64, 64, 1, 5, ordinary, Segment(0xFF55, {0, 0}))},
        {"32 progression changes", Claiming(64, 64, 64, 1, 5, ordinary + Progressions(32, 1))},
        {"no COD marker", Claiming(64, 64, 64, 1, 5, {})},
        {"33 levels", Claiming(64, 64, 64, 1, 5, Style(33, 6))},
        {"128 x 128 code-blocks", Claiming(64, 64, 64, 1, 5, Style(5, 7))},
        {"2048 x 2048 code-blocks", Claiming(64, 64, 64, 1, 5, Style(5, 11))},
        {"empty precincts above the lowest resolution",
         Claiming(64, 64, 64, 1, 5, Style(5, 6, {0x00, 0x00, 0x11, 0x11, 0x11, 0x11}))},
        {"no layers", Claiming(64, 64, 64, 1, 5, Style(5, 6, {}, {.mLayers = 0}))},
        {"COC for a fourth of three components",
         Claiming(64, 64, 64, 3, 5, ordinary + Style(5, 6, {}, {.mComponent = 3}))},
        {"comment past the end", commentPastTheEnd},
        {"a JP2 file without a codestream", InJp2({})},
    };
    for (const Case& c : cases) {
        J2kClaim claim{-1, -1};
        EXPECT_FALSE(Check(c.mBytes, claim)) << c.mName;
        EXPECT_EQ(claim.width, -1) << c.mName;
    }
}

// Every coding reaches the decoder program, however much of its work the header claims: its
// limits, not the check, hold what the decoder spends.
TEST(J2kHeader, LetsEveryCodingThroughWithItsSize) {
    const Bytes smallestPrecincts = {0x00, 0x11, 0x11, 0x11, 0x11, 0x11};
    const Bytes ordinary = Style(5, 6);
    struct Case {
        const char* mName;
        Bytes mBytes;
        int mWidth;
        int mHeight;
    };
    const Case cases[] = {
        {"one tile, 64 x 64 code-blocks", Claiming(4096, 4096, 4096, 4, 5, ordinary), 4096, 4096},
        {"one tile, 16 x 16 code-blocks", Claiming(4096, 4096, 4096, 4, 5, Style(5, 4)), 4096,
         4096},
        {"64 x 64 tiles, 16 x 16 code-blocks", Claiming(4096, 4096, 64, 4, 5, Style(5, 4)), 4096,
         4096},
        {"1024 x 768 in 8 x 8 tiles", Claiming(1024, 768, 8, 4, 2, Style(2, 6)), 1024, 768},
        {"65280 tiles", Claiming(4080, 4096, 16, 1, 0, Style(0, 4)), 4080, 4096},
        {"4 x 4 code-blocks over 12 levels", Claiming(4096, 4096, 4096, 1, 12, Style(12, 2)), 4096,
         4096},
        {"4 x 4 code-blocks of a tile", Claiming(4096, 4096, 4096, 1, 5, ordinary, Style(12, 2)),
         4096, 4096},
        {"65535 layers of 2 x 2 precincts",
         Claiming(64, 64, 64, 1, 5, Style(5, 6, smallestPrecincts, {.mLayers = 65535})), 64, 64},
        {"31 progression changes",
         Claiming(64, 64, 64, 1, 5,
                  Style(5, 6, smallestPrecincts, {.mLayers = 2000}) + Progressions(31, 2000)),
         64, 64},
        {"high-throughput code-blocks",
         Claiming(64, 48, 64, 3, 5, Style(5, 6, {}, {.mBlockOptions = 0x40})), 64, 48},
        {"high-throughput capabilities",
         Claiming(64, 64, 64, 1, 5, Segment(0xFF50, {0, 2, 0, 0, 0, 0}) + ordinary), 64, 64},
        {"in a JP2 file", InJp2(Claiming(640, 480, 640, 3, 5, ordinary)), 640, 480},
    };
    for (const Case& c : cases) {
        J2kClaim claim;
        EXPECT_TRUE(Check(c.mBytes, claim)) << c.mName;
        EXPECT_EQ(claim.width, c.mWidth) << c.mName;
        EXPECT_EQ(claim.height, c.mHeight) << c.mName;
    }
}

}  // namespace
}  // namespace Plat

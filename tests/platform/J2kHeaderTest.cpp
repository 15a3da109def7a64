// The JPEG 2000 header check reads the codestream's SIZ marker (in a JP2 file, through the boxes
// before it) and refuses at once a size, tile grid or component count beyond the limits; what
// follows SIZ, whatever it costs the decoder, is the decoder program's to read under its limits.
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

// SIZ with its length one byte short, then a codestream.
Bytes SizOfTheWrongLength() {
    Bytes bytes = Claiming(64, 64, 64, 1, 5, Style(5, 6));
    bytes[5] = static_cast<std::uint8_t>(bytes[5] - 1);
    return bytes;
}

TEST(J2kHeader, RefusesAtOnceASizeBeyondTheLimits) {
    const Bytes sizOfThree = Siz(64, 64, 64, 3);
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
        {"5 components", Claiming(64, 64, 64, 5, 5, Style(5, 6))},
        {"16384 components", Claiming(64, 48, 64, 16384, 5, Style(5, 6))},
        {"a SIZ marker of another length", SizOfTheWrongLength()},
        {"a SIZ marker cut short", Bytes(sizOfThree.begin(), sizOfThree.end() - 1)},
        {"a JP2 file without a codestream", InJp2({})},
    };
    for (const Case& c : cases) {
        J2kClaim claim{-1, -1};
        EXPECT_FALSE(Check(c.mBytes, claim)) << c.mName;
        EXPECT_EQ(claim.width, -1) << c.mName;
    }
}

// Every coding reaches the decoder program, however much of its work the header claims and
// however its markers after SIZ are written: its limits, not the check, hold what the decoder
// spends, and what it makes of a broken header is its own affair.
TEST(J2kHeader, LetsEveryCodingThroughWithItsSize) {
    const Bytes smallestPrecincts = {0x00, 0x11, 0x11, 0x11, 0x11, 0x11};
    const Bytes ordinary = Style(5, 6);
    Bytes commentPastTheEnd = Siz(64, 64, 64, 1) + ordinary;
    commentPastTheEnd = commentPastTheEnd + Bytes{0xFF, 0x64, 0x10, 0x00};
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
        {"a COC marker before the COD marker",
         Claiming(2048, 2048, 2048, 1, 12, Style(5, 6, {}, {.mComponent = 0}) + Style(12, 2)), 2048,
         2048},
        {"a COD marker inside an unknown marker",
         Claiming(4096, 4096, 4096, 1, 12, ordinary + UnknownMarker(Style(12, 2))), 4096, 4096},
        {"32 progression changes", Claiming(64, 64, 64, 1, 5, ordinary + Progressions(32, 1)), 64,
         64},
        {"no COD marker", Claiming(64, 64, 64, 1, 5, {}), 64, 64},
        {"2048 x 2048 code-blocks", Claiming(64, 64, 64, 1, 5, Style(5, 11)), 64, 64},
        {"no layers", Claiming(64, 64, 64, 1, 5, Style(5, 6, {}, {.mLayers = 0})), 64, 64},
        {"a comment past the end", commentPastTheEnd, 64, 64},
        {"nothing after SIZ", Siz(64, 64, 64, 3), 64, 64},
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

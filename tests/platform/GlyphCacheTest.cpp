// Text rendered from the glyph cache against glyphs rendered afresh, byte for byte, including
// where glyphs overlap and where the map starts part-way along the line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Text.h"

namespace {

// Switches the cache back on at the end of a test.
class CacheGuard {
public:
    ~CacheGuard() { Plat::SetGlyphCacheEnabled(true); }
};

std::vector<uint8_t> RenderLine(Plat::TextFont& font, const std::wstring& text, long left,
                                int width, bool cached) {
    Plat::SetGlyphCacheEnabled(cached);
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * font.Height(), 0);
    font.Render(text, coverage.data(), width, font.Height(), width, left);
    return coverage;
}

struct FontCase {
    const char* face;
    int pixels;
    int weight;
    bool italic;
    bool underline;
};

TEST(GlyphCache, CachedTextMatchesFreshGlyphsInWholeLinesAndSlices) {
    CacheGuard guard;
    const FontCase fonts[] = {{"DejaVu Sans", 16, 400, false, false},
                              {"DejaVu Sans", 31, 700, true, false},  // overhanging italics
                              {"Liberation Serif", 11, 400, true, true},
                              {"DejaVu Sans Mono", 20, 700, false, true}};
    const std::wstring texts[] = {L"Hello, World", L"ffjjfVAVAW//\\\\", L"\xD83D\xDE00 x\xFFFF",
                                  L"   "};
    for (const FontCase& f : fonts) {
        const auto font =
            Plat::TextFont::Create({f.face, f.pixels, f.weight, f.italic, f.underline});
        ASSERT_NE(font, nullptr) << f.face;
        for (const std::wstring& text : texts) {
            const int width = font->Width(text);
            ASSERT_GT(width, 0);
            const auto expected = RenderLine(*font, text, 0, width, false);
            // Twice: the first call fills the cache, the second draws from it.
            EXPECT_EQ(RenderLine(*font, text, 0, width, true), expected) << f.face;
            EXPECT_EQ(RenderLine(*font, text, 0, width, true), expected) << f.face;
            // A map that starts part-way: the same columns.
            for (long left : {1L, 7L, static_cast<long>(width / 2)}) {
                const int sliceWidth = std::max(1, std::min(width - static_cast<int>(left), 13));
                const auto slice = RenderLine(*font, text, left, sliceWidth, true);
                for (int y = 0; y < font->Height(); ++y) {
                    for (int x = 0; x < sliceWidth && left + x < width; ++x) {
                        ASSERT_EQ(slice[static_cast<size_t>(y) * sliceWidth + x],
                                  expected[static_cast<size_t>(y) * width + left + x])
                            << f.face << " left " << left << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

}  // namespace

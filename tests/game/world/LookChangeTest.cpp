#include "game/world/LookChange.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(LookChange, APixelGoesFromOneLookToTheOtherAndOneBothShareStays) {
    const struct {
        const char* what;
        uint32_t from;
        uint32_t to;
        int amount;
        uint32_t mixed;
    } kCases[] = {
        {"shared by both", 0x80123456u, 0x80123456u, 128, 0x80123456u},
        {"not yet on its way", 0xFF102030u, 0xFFF0E0D0u, 0, 0xFF102030u},
        {"all the way", 0xFF102030u, 0xFFF0E0D0u, 256, 0xFFF0E0D0u},
        {"half way between two solid colours", 0xFF000000u, 0xFFFFFFFFu, 128, 0xFF808080u},
        {"a quarter of the way between them", 0xFF000000u, 0xFFFFFFFFu, 64, 0xFF404040u},
        // A pixel only one look has keeps its colour and only fades: it never darkens towards
        // the black of the other look's empty pixel.
        {"coming where nothing was", 0x00000000u, 0xFFC08040u, 64, 0x40C08040u},
        {"going where nothing comes", 0xFFC08040u, 0x00FFFFFFu, 192, 0x40C08040u},
        {"two empty pixels", 0x00FFFFFFu, 0x00000000u, 128, 0x00000000u},
        {"a see-through colour over a solid one", 0x80FF0000u, 0xFF0000FFu, 128, 0xC05500AAu},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MixPixel(c.from, c.to, c.amount), c.mixed);
    }
}

TEST(LookChange, TwoPicturesMixOverTheRectangleThatHoldsBoth) {
    constexpr uint32_t kA = 0xFF111111u, kB = 0xFF222222u, kC = 0xFF333333u, kD = 0xFF444444u;
    const KCPlacedPicture former{Zest::Rect(0, 0, 2, 1), {kA, kB}};
    // The new look is read mirrored: its first stored pixel shows at its right end.
    const std::vector<uint32_t> stored = {kC, kD};
    const KCPictureView current{Zest::Rect(1, 0, 2, 1), stored.data(), 2, true};
    const struct {
        float amount;
        std::vector<uint32_t> mixed;
    } kCases[] = {
        {0.0f, {kA, kB, 0}},
        {1.0f, {0, kD, kC}},
        {-3.0f, {kA, kB, 0}},
        {7.0f, {0, kD, kC}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.amount);
        const KCPlacedPicture mixed = MixPictures(former.View(), current, c.amount);
        EXPECT_EQ(mixed.mRect, Zest::Rect(0, 0, 3, 1));
        EXPECT_EQ(mixed.mBits, c.mixed);
    }
    // Nothing mixed with nothing, and a rectangle no image may be as large as.
    EXPECT_TRUE(MixPictures({}, {}, 0.5f).mBits.empty());
    const KCPictureView far{Zest::Rect(1 << 20, 0, 1, 1), stored.data(), 1, false};
    EXPECT_TRUE(MixPictures(former.View(), far, 0.5f).mBits.empty());
}

}  // namespace

/*
 * Tests Color packing to and from 0xAARRGGBB integers, the named colours and their values during
 * static initialisation, and Rect and FRect intersection, half-open containment and emptiness,
 * including coordinates near INT_MAX.
 */
#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

#include <climits>
#include <cmath>

#include <gtest/gtest.h>

namespace Zest {
namespace {

TEST(Color, UnpacksAndPacksArgb) {
    // The int constructor reads the top byte as alpha, so 0x00FF0000 is red with alpha 0, not
    // opaque red.
    const Color red(0x00FF0000);
    EXPECT_EQ(red, Color(255, 0, 0, 0));
    // With its top bit set, the value becomes a negative int after the cast, and it must still
    // give alpha 0x80.
    EXPECT_EQ(Color(static_cast<int>(0x80102030u)), Color(0x10, 0x20, 0x30, 0x80));
    EXPECT_EQ(Color(1, 2, 3, 4).ToInt(), 0x04010203u);
    // A default Color is opaque black.
    EXPECT_EQ(Color().ToInt(), 0xFF000000u);
    const int rgb[3] = {7, 8, 9};
    // The array form reads three components and sets alpha to 255, the same as the three-argument
    // constructor used for Black below.
    EXPECT_EQ(Color(rgb), Color(7, 8, 9, 255));
    EXPECT_NE(Color::White, Color(255, 255, 255, 254));
    EXPECT_EQ(Color::Black, Color(0, 0, 0));
}

// Copies made while the program's static objects are initialised, in a file that the linker
// places before the library's: the named colours must already hold their values then.
const Color kWhiteAtStart = Color::White;
const Color kBlackAtStart = Color::Black;

TEST(Color, NamedColoursHoldTheirValuesBeforeAnyCodeRuns) {
    EXPECT_EQ(kWhiteAtStart, Color(255, 255, 255, 255));
    EXPECT_EQ(kBlackAtStart, Color(0, 0, 0, 255));
}

TEST(Color, ToIntDoesNotMaskComponents) {
    // 256 red carries into alpha: ((0 * 256 + 256) * 256 + 0) * 256 + 0.
    EXPECT_EQ(Color(256, 0, 0, 0).ToInt(), 0x01000000u);
}

struct IntersectionCase {
    Rect a, b, expected;
};

// Each case is checked both ways round, so Intersection must be symmetric. Rectangles that only
// touch give a zero-width result at the shared edge, while separated ones give all zeros. In the
// last case INT_MAX - 1 + 10 is past the int range, yet the result must be the one-pixel column at
// INT_MAX - 1.
TEST(Rect, Intersection) {
    const IntersectionCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},  // touching edge keeps its position
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},   // apart
        {{2, 3, 4, 5}, {0, 0, 100, 100}, {2, 3, 4, 5}},  // inside
        {{INT_MAX - 1, 0, 10, 1}, {0, 0, INT_MAX, 1}, {INT_MAX - 1, 0, 1, 1}},  // no overflow
    };
    for (const IntersectionCase& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.expected);
        EXPECT_EQ(c.b.Intersection(c.a), c.expected);
    }
    EXPECT_EQ(FRect(0.5, 0, 1, 1).Intersection(FRect(1, 0.25, 2, 2)), FRect(1, 0.25, 0.5, 0.75));
}

// Contains accepts x in [10, 15) and y in [20, 25), so the far edges are outside.
TEST(Rect, ContainsIsHalfOpen) {
    const Rect r(10, 20, 5, 5);
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_TRUE(r.Contains(14, 24));
    EXPECT_FALSE(r.Contains(15, 24));
    EXPECT_FALSE(r.Contains(9, 20));
}

TEST(Rect, IsEmptyWhenWidthOrHeightIsNotPositive) {
    EXPECT_FALSE(IsEmpty(Rect(-5, -5, 1, 1)));
    EXPECT_TRUE(IsEmpty(Rect(0, 0, 0, 1)));
    EXPECT_TRUE(IsEmpty(Rect(0, 0, 1, -1)));
    EXPECT_FALSE(IsEmpty(FRect(0, 0, 0.25, 0.25)));
    EXPECT_TRUE(IsEmpty(FRect(0, 0, NAN, 1)));
}

}  // namespace
}  // namespace Zest

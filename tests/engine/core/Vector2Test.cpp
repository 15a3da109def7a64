/*
 * Checks the two-float vector's arithmetic and the scalar and vector Lerp helpers, which keep
 * extrapolating when t lies outside 0 to 1.
 */
#include "engine/core/Vector2.h"

#include <gtest/gtest.h>

namespace {

using Zest::ZestVector2;

TEST(Vector2, Operations) {
    const ZestVector2 a(1.5f, -2.0f);
    const ZestVector2 b(0.5f, 4.0f);
    EXPECT_EQ(a + b, ZestVector2(2.0f, 2.0f));
    EXPECT_EQ(a - b, ZestVector2(1.0f, -6.0f));
    EXPECT_EQ(a * 2.0f, ZestVector2(3.0f, -4.0f));
    ZestVector2 c = a;
    c -= b;
    EXPECT_EQ(c, ZestVector2(1.0f, -6.0f));
    c.Zero();
    EXPECT_EQ(c, ZestVector2());
}

TEST(Vector2, LerpExtrapolatesOutsideZeroToOne) {
    struct Case {
        float t, from, to, result;
    };
    const Case cases[] = {
        {0.0f, 2.0f, 4.0f, 2.0f}, {1.0f, 2.0f, 4.0f, 4.0f},  {0.5f, 2.0f, 4.0f, 3.0f},
        {2.0f, 2.0f, 4.0f, 6.0f}, {-1.0f, 2.0f, 4.0f, 0.0f}, {0.25f, 4.0f, 2.0f, 3.5f},
    };
    for (const Case& c : cases) {
        // Lerp gives from plus t times (to minus from): t 2 from 2 to 4 gives 6, and t -1 gives 0.
        EXPECT_EQ(Lerp(c.t, c.from, c.to), c.result) << c.t;
    }
    EXPECT_EQ(LerpVector(0.5f, ZestVector2(0, 10), ZestVector2(4, 0)), ZestVector2(2, 5));
    // Works per component: x is 0 + (-1)(4) = -4 and y is 10 + (-1)(-10) = 20.
    EXPECT_EQ(LerpVector(-1.0f, ZestVector2(0, 10), ZestVector2(4, 0)), ZestVector2(-4, 20));
}

}  // namespace

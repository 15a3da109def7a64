#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/Region.h"

namespace {

using Plat::PolygonRegion;
using Plat::RegionPoint;

struct Probe {
    int x;
    int y;
    bool inside;
};

void ExpectProbes(const PolygonRegion& region, const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
        EXPECT_EQ(region.Contains(p.x, p.y), p.inside) << p.x << ", " << p.y;
    }
}

TEST(PolygonRegion, RectangleKeepsLeftAndTopEdgesOnly) {
    const RegionPoint corners[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    const PolygonRegion region(corners);
    ExpectProbes(region, {
                             {10, 10, true},   // top-left corner
                             {19, 10, true},   // top edge
                             {10, 19, true},   // left edge
                             {19, 19, true},   // last pixel inside
                             {20, 10, false},  // top-right corner
                             {20, 15, false},  // right edge
                             {15, 20, false},  // bottom edge
                             {10, 20, false},  // bottom-left corner
                             {20, 20, false},  // bottom-right corner
                             {9, 15, false},
                             {15, 9, false},
                         });
    // Either winding direction gives the same pixels.
    const RegionPoint reversed[] = {{10, 20}, {20, 20}, {20, 10}, {10, 10}};
    const PolygonRegion other(reversed);
    for (int y = 8; y < 23; ++y) {
        for (int x = 8; x < 23; ++x) {
            EXPECT_EQ(region.Contains(x, y), x >= 10 && x < 20 && y >= 10 && y < 20);
            EXPECT_EQ(other.Contains(x, y), region.Contains(x, y));
        }
    }
}

TEST(PolygonRegion, ConcavePolygonLeavesItsNotchOut) {
    // A U: the notch from x 10 to 20 is open downwards from y 10.
    const RegionPoint u[] = {{0, 0},   {30, 0},  {30, 30}, {20, 30},
                             {20, 10}, {10, 10}, {10, 30}, {0, 30}};
    ExpectProbes(PolygonRegion(u), {
                                       {15, 5, true},
                                       {15, 9, true},
                                       {15, 10, false},
                                       {15, 25, false},
                                       {5, 25, true},
                                       {9, 25, true},
                                       {10, 25, false},
                                       {20, 25, true},
                                       {25, 29, true},
                                       {25, 30, false},
                                   });
}

TEST(PolygonRegion, SelfIntersectingStarKeepsItsCentreUnderTheWindingRule) {
    // A pentagram drawn in one stroke: its centre is wound around twice.
    const RegionPoint star[] = {{100, 0}, {159, 181}, {5, 69}, {195, 69}, {41, 181}};
    ExpectProbes(PolygonRegion(star), {
                                          {100, 100, true},   // centre, winding 2
                                          {100, 20, true},    // top tip, winding 1
                                          {20, 72, true},     // left tip
                                          {100, 170, false},  // between the two lower tips
                                          {30, 30, false},
                                          {200, 100, false},
                                      });
}

TEST(PolygonRegion, PolygonsWithoutAreaAreNeverHit) {
    const std::vector<std::vector<RegionPoint>> shapes = {
        {},
        {{5, 5}},
        {{0, 0}, {10, 10}},
        {{0, 0}, {10, 10}, {20, 20}},
        {{0, 0}, {20, 20}, {10, 10}},
        {{0, 5}, {20, 5}, {10, 5}},
    };
    for (const auto& shape : shapes) {
        const PolygonRegion region(shape);
        for (int y = -2; y < 23; ++y) {
            for (int x = -2; x < 23; ++x) {
                EXPECT_FALSE(region.Contains(x, y))
                    << shape.size() << " points at " << x << ", " << y;
            }
        }
    }
    const RegionPoint triangle[] = {{0, 0}, {20, 20}, {0, 20}};
    EXPECT_TRUE(PolygonRegion(triangle).Contains(2, 10));
}

TEST(PolygonRegion, CentresOnASlantedEdgeGoToTheRegionOnTheirRight) {
    // Two triangles that share the diagonal x + y = 10 tile the square: every pixel is in exactly
    // one of them. Centres on the diagonal (x + y = 9) belong to the lower right triangle, for
    // which the diagonal is a left border.
    const RegionPoint upperLeft[] = {{0, 0}, {10, 0}, {0, 10}};
    const RegionPoint lowerRight[] = {{10, 0}, {10, 10}, {0, 10}};
    const PolygonRegion a(upperLeft);
    const PolygonRegion b(lowerRight);
    int countA = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            EXPECT_NE(a.Contains(x, y), b.Contains(x, y)) << x << ", " << y;
            EXPECT_EQ(a.Contains(x, y), x + y < 9) << x << ", " << y;
            countA += a.Contains(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(countA, 45);
    EXPECT_FALSE(a.Contains(4, 5));
    EXPECT_TRUE(b.Contains(4, 5));
    EXPECT_FALSE(a.Contains(-1, 5));
    EXPECT_FALSE(b.Contains(10, 5));
}

TEST(PolygonRegion, CoordinatesNearTheIntLimitsStayExact) {
    const RegionPoint whole[] = {
        {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    ExpectProbes(PolygonRegion(whole), {
                                           {0, 0, true},
                                           {INT_MIN, INT_MIN, true},
                                           {INT_MAX - 1, INT_MAX - 1, true},
                                           {INT_MAX, 0, false},
                                           {0, INT_MAX, false},
                                       });
    // The diagonal from (INT_MAX, INT_MIN) to (INT_MIN, INT_MAX) is the line x + y = -1: the
    // centre of (-1, -1) lies on it, the region's right border.
    const RegionPoint half[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}};
    ExpectProbes(PolygonRegion(half), {
                                          {-2, -1, true},
                                          {-1, -1, false},
                                          {0, 0, false},
                                          {INT_MIN, INT_MAX - 2, true},
                                          {INT_MAX - 2, INT_MIN, true},
                                          {INT_MIN, INT_MAX - 1, false},  // on the border
                                          {INT_MAX - 1, INT_MIN, false},  // on the border
                                      });
}

}  // namespace

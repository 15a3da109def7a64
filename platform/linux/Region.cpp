#include "platform/Region.h"

#include <algorithm>
#include <cstdint>

namespace Plat {
namespace {

// Coordinates are doubled so that a pixel centre (x + 0.5, y + 0.5) becomes the odd point
// (2x + 1, 2y + 1) while the corners stay even: no centre is ever a corner or lies on a level
// edge, and every comparison stays exact. Doubled coordinates need 33 bits; the products of their
// differences need up to 68, hence the 128-bit cross product.
using Wide = __int128;

// (crossing x - px) * (by - ay), where the edge a -> b crosses the horizontal line through p: its
// sign tells whether the crossing lies to the right of p once the edge's direction is known; zero
// when p lies on the edge.
Wide CrossingOffset(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t px, int64_t py) {
    return Wide(bx - ax) * Wide(py - ay) - Wide(px - ax) * Wide(by - ay);
}

}  // namespace

PolygonRegion::PolygonRegion(std::span<const RegionPoint> points)
    : mPoints(points.begin(), points.end()) {
    if (mPoints.empty()) {
        return;
    }
    mMinX = mMaxX = mPoints.front().x;
    mMinY = mMaxY = mPoints.front().y;
    for (const RegionPoint& p : mPoints) {
        mMinX = std::min(mMinX, p.x);
        mMaxX = std::max(mMaxX, p.x);
        mMinY = std::min(mMinY, p.y);
        mMaxY = std::max(mMaxY, p.y);
    }
}

bool PolygonRegion::Contains(int x, int y) const {
    // A centre inside the polygon lies strictly inside its box: x + 0.5 in (minX, maxX).
    if (mPoints.size() < 3 || x < mMinX || x >= mMaxX || y < mMinY || y >= mMaxY) {
        return false;
    }
    const int64_t px = int64_t{x} * 2 + 1;
    const int64_t py = int64_t{y} * 2 + 1;
    // The winding number of the centre: every edge that crosses the horizontal line through it,
    // to its right, counts +1 going down and -1 going up. An edge through the centre itself is
    // not counted, which gives the centre the side to its right.
    int winding = 0;
    const RegionPoint* previous = &mPoints.back();
    for (const RegionPoint& point : mPoints) {
        const int64_t ax = int64_t{previous->x} * 2;
        const int64_t ay = int64_t{previous->y} * 2;
        const int64_t bx = int64_t{point.x} * 2;
        const int64_t by = int64_t{point.y} * 2;
        previous = &point;
        if (ay < py && by > py) {
            if (CrossingOffset(ax, ay, bx, by, px, py) > 0) {
                ++winding;
            }
        } else if (ay > py && by < py) {
            if (CrossingOffset(ax, ay, bx, by, px, py) < 0) {
                --winding;
            }
        }
    }
    return winding != 0;
}

}  // namespace Plat

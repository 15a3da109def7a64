// Polygon regions: the click areas of the scene. A region is the inside of one closed polygon
// (the last point joins the first) under the non-zero winding rule, so the parts of a
// self-intersecting outline that are wound around twice stay inside.
//
// A pixel (x, y) belongs to the region when its centre (x + 0.5, y + 0.5) lies inside. For a
// rectangle this keeps the pixels along its left and top edges and drops those along its right
// and bottom edges. A centre can lie exactly on an edge only where the edge is slanted; such a
// pixel belongs to the region when the region continues to the centre's right, so slanted left
// borders are kept and slanted right borders dropped, in the same way as straight ones.
//
// A polygon without area (fewer than three points, or all points on one line) contains no pixel.
// Coordinates may use the whole int range: the test is exact integer arithmetic.
//
// A region is plain data: it is made once and then only read, from any thread.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace Plat {

struct RegionPoint {
    int x = 0;
    int y = 0;
};

class PolygonRegion {
public:
    explicit PolygonRegion(std::span<const RegionPoint> points);

    // The pixel test: the bounding box first, then the winding number of the pixel's centre.
    bool Contains(int x, int y) const;

    std::size_t PointCount() const { return mPoints.size(); }

private:
    std::vector<RegionPoint> mPoints;
    // The polygon's bounding box, corners included.
    int mMinX = 0;
    int mMinY = 0;
    int mMaxX = 0;
    int mMaxY = 0;
};

}  // namespace Plat

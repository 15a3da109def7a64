// Clipping of strip triangles against the clip bounds.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "framework/swtri/TriRasterizer.h"

namespace Zest {
namespace {

// u and v are x and y divided by 10, so on the 0 to 10 clip square a vertex's texture coordinates
// run 0 to 1 and follow its position: x = 5 gives u = 0.5.
TriVertex Vertex(float x, float y, uint32_t color = 0xFFFFFFFF) {
    TriVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.u = x / 10;
    vertex.v = y / 10;
    vertex.color = color;
    return vertex;
}

// count is what ClipPolygon returned; vertices holds copies of that many output records.
struct Polygon {
    int count;
    std::vector<TriVertex> vertices;
};

// Passes pointers to the three corners, copies out the first count records, and checks that a null
// pointer closes the list right after the last one.
Polygon Clip(const TriVertex (&triangle)[3], float left, float right, float top, float bottom) {
    const TriVertex* input[3] = {&triangle[0], &triangle[1], &triangle[2]};
    const TriVertex* output[TriRasterizer::kClipCapacity];
    Polygon polygon{TriRasterizer::ClipPolygon(input, output, left, right, top, bottom), {}};
    for (int i = 0; i < polygon.count; ++i) {
        polygon.vertices.push_back(*output[i]);
    }
    EXPECT_EQ(output[polygon.count], nullptr);
    return polygon;
}

// made is the number of vertices the stages create, counted in ClipPoolUsed. A dropped made vertex
// still counts, so "beyond all four bounds" makes 8 but keeps 7.
TEST(SwTriClip, VertexCountsAfterClipping) {
    struct Case {
        const char* name;
        TriVertex triangle[3];
        int count;
        int made;
    };
    const Case cases[] = {
        {"inside", {Vertex(1, 1), Vertex(9, 1), Vertex(1, 9)}, 3, 0},
        {"on the bounds", {Vertex(0, 0), Vertex(10, 0), Vertex(0, 10)}, 3, 0},
        {"one in, two beyond the left", {Vertex(5, 5), Vertex(-5, 2), Vertex(-5, 8)}, 3, 2},
        {"two in, one beyond the left", {Vertex(5, 2), Vertex(5, 8), Vertex(-5, 5)}, 4, 2},
        {"beyond all four bounds", {Vertex(-2, 5), Vertex(5, -2), Vertex(12, 12)}, 7, 8},
        {"wholly left", {Vertex(-5, 1), Vertex(-1, 1), Vertex(-3, 5)}, 0, 0},
        {"wholly below", {Vertex(1, 11), Vertex(9, 11), Vertex(5, 20)}, 0, 0},
    };
    for (const Case& c : cases) {
        const Polygon polygon = Clip(c.triangle, 0, 10, 0, 10);
        EXPECT_EQ(polygon.count, c.count) << c.name;
        // ClipPoolUsed is not reset between cases: "wholly left" expects 0 right after a case that
        // made 8, so ClipPolygon must start the count at zero itself.
        EXPECT_EQ(TriRasterizer::ClipPoolUsed, c.made) << c.name;
        for (const TriVertex& vertex : polygon.vertices) {
            // The small tolerance allows made vertices that land a float step off a bound.
            EXPECT_TRUE(vertex.x >= -1e-4f && vertex.x <= 10.0001f) << c.name;
            EXPECT_TRUE(vertex.y >= -1e-4f && vertex.y <= 10.0001f) << c.name;
        }
    }
}

// The polygon of a triangle cut at every bound, in order.
TEST(SwTriClip, PolygonCutAtAllFourBounds) {
    const TriVertex triangle[3] = {Vertex(-2, 5), Vertex(5, -2), Vertex(12, 12)};
    const Polygon polygon = Clip(triangle, 0, 10, 0, 10);
    // Each pair of neighbouring points lies on one bound or on one triangle edge, so the expected
    // list walks the boundary in order.
    const float expected[7][2] = {{0, 3}, {3, 0}, {6, 0}, {10, 8}, {10, 10}, {8, 10}, {0, 6}};
    ASSERT_EQ(polygon.count, 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(polygon.vertices[i].x, expected[i][0], 1e-5) << i;
        EXPECT_NEAR(polygon.vertices[i].y, expected[i][1], 1e-5) << i;
    }
}

// A vertex exactly on a bound is inside and passes through as the caller's own record.
TEST(SwTriClip, VertexOnABoundIsKeptAsItIs) {
    const TriVertex triangle[3] = {Vertex(0, 5), Vertex(8, 2), Vertex(8, 8)};
    const TriVertex* input[3] = {&triangle[0], &triangle[1], &triangle[2]};
    const TriVertex* output[TriRasterizer::kClipCapacity];
    // x = 0 equals the left bound and counts as inside, so nothing is made and output[0] is the
    // caller's own record.
    ASSERT_EQ(TriRasterizer::ClipPolygon(input, output, 0, 10, 0, 10), 3);
    EXPECT_EQ(output[0], &triangle[0]);
    EXPECT_EQ(TriRasterizer::ClipPoolUsed, 0);
}

TEST(SwTriClip, EmptyClipRectangleKeepsNothing) {
    const TriVertex triangle[3] = {Vertex(0, 0), Vertex(10, 0), Vertex(0, 10)};
    // Width 0: right = left - 1.
    EXPECT_EQ(Clip(triangle, 5, 4, 0, 10).count, 0);
    EXPECT_EQ(Clip(triangle, 0, 10, 5, 4).count, 0);
}

TEST(SwTriClip, StagesKeepNaNAndEmptyLists) {
    const TriVertex nan = Vertex(std::numeric_limits<float>::quiet_NaN(), 1);
    const TriVertex a = Vertex(1, 1);
    const TriVertex b = Vertex(2, 3);
    // A stage takes a null-terminated list and the bound. Every comparison with NaN is false, so
    // the NaN vertex is not judged outside and is kept.
    const TriVertex* input[4] = {&nan, &a, &b, nullptr};
    const TriVertex* output[TriRasterizer::kClipCapacity];
    EXPECT_EQ(TriRasterizer::ClipLeft(input, output, 0), 3);
    EXPECT_EQ(output[0], &nan);
    // An edge from an outside vertex to the NaN one still makes a vertex, without a crash.
    const TriVertex outside = Vertex(-1, 1);
    const TriVertex* crossing[4] = {&nan, &outside, &a, nullptr};
    TriRasterizer::ClipPoolUsed = 0;
    // The result is 4: nan, the vertex made on nan to outside, the vertex made on outside to a,
    // and a.
    EXPECT_EQ(TriRasterizer::ClipLeft(crossing, output, 0), 4);
    const TriVertex* empty[1] = {nullptr};
    // An empty list gives 0 and an output holding only the terminator.
    EXPECT_EQ(TriRasterizer::ClipRight(empty, output, 0), 0);
    EXPECT_EQ(output[0], nullptr);
}

// The made vertex is computed from the outside end, so the two triangles that share an edge
// get exactly the same vertex at the bound.
TEST(SwTriClip, SharedEdgeGivesTheSameIntersectionBothWays) {
    const TriVertex outside = Vertex(-3.3f, 1.7f, 0x80FF4000);
    const TriVertex inside = Vertex(7.9f, 8.1f, 0x11223344);
    const TriVertex first = Vertex(5, 0.5f);
    const TriVertex second = Vertex(6, 9.5f);
    const TriVertex* forward[4] = {&outside, &inside, &first, nullptr};
    const TriVertex* backward[4] = {&inside, &outside, &second, nullptr};
    const TriVertex* output[TriRasterizer::kClipCapacity];

    // Stages called directly add to ClipPoolUsed, so it is zeroed to give both runs the same
    // start.
    TriRasterizer::ClipPoolUsed = 0;
    ASSERT_EQ(TriRasterizer::ClipLeft(forward, output, 0), 4);
    // Copied at once, because after the reset the second run's made vertex may take the same pool
    // slot.
    const TriVertex madeForward = *output[0];
    TriRasterizer::ClipPoolUsed = 0;
    ASSERT_EQ(TriRasterizer::ClipLeft(backward, output, 0), 4);
    // In this order inside is kept first, so the made vertex comes second.
    const TriVertex madeBackward = *output[1];
    // memcmp compares every byte, so even a last-bit difference in x, u, v or colour fails.
    EXPECT_EQ(std::memcmp(&madeForward, &madeBackward, sizeof(TriVertex)), 0);
}

TEST(SwTriClip, IntersectionInterpolatesEveryField) {
    TriVertex a = Vertex(-2, 0, 0xFF000000);
    a.u = 0;
    a.v = 1;
    TriVertex b = Vertex(2, 4, 0x00FF8041);
    b.u = 1;
    b.v = 0;
    TriVertex result;
    // t = (0 - -2) / 4 = 0.5, so y = 0 + 0.5 * 4 = 2 and u = v = 0.5.
    TriRasterizer::IntersectX(a, b, 0, result);
    EXPECT_EQ(result.x, 0.0f);
    EXPECT_EQ(result.y, 2.0f);
    EXPECT_EQ(result.u, 0.5f);
    EXPECT_EQ(result.v, 0.5f);
    // Byte by byte, truncated toward zero: 255 - 127.5, 127.5, 64, 32.5.
    EXPECT_EQ(result.color, 0x7F7F4020u);

    // At y = 1, t = 0.25: x = -2 + 1 = -1, alpha 255 - 63.75 truncates to 0xBF, and blue 0x41 *
    // 0.25 = 16.25 truncates to 0x10.
    TriRasterizer::IntersectY(a, b, 1, result);
    EXPECT_EQ(result.x, -1.0f);
    EXPECT_EQ(result.y, 1.0f);
    EXPECT_EQ(result.color, 0xBF3F2010u);
}

}  // namespace
}  // namespace Zest

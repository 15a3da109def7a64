/*
 * Tests KCRouteGraph: loading and merging points and edges from XML, the route search with its tie
 * and failure rules, and walking along the segments a search produces. MakeGraph builds the XML in
 * memory and loads it. Stops turns the found segments into a list of coordinates. LiteralSearch is
 * a slow reference search, and the last test compares it with FindRoute on 500 seeded random
 * graphs. A failed FindRoute leaves GetSegments() empty, and Walk reads those segments, so a walk
 * follows the most recent search.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "framework/app/Log.h"
#include "game/world/RouteGraph.h"

namespace {

struct PointDef {
    const char* name;
    int x;
    int y;
    const char* direction;
};

// Points are written before edges under one "graph" element. Duplicate names and edges to missing
// points pass through unchanged, so tests can check how loading handles them.
KCRouteGraph MakeGraph(const std::vector<PointDef>& points,
                       const std::vector<std::pair<std::string, std::string>>& edges) {
    XmlDocument document;
    XmlNode graph = document.append_child("graph");
    XmlNode pointList = graph.append_child("points");
    for (const PointDef& p : points) {
        XmlNode node = pointList.append_child("point");
        node.append_attribute("name").set_value(p.name);
        node.append_attribute("x").set_value(p.x);
        node.append_attribute("y").set_value(p.y);
        node.append_attribute("direction").set_value(p.direction);
    }
    XmlNode edgeList = graph.append_child("edges");
    for (const auto& [p1, p2] : edges) {
        XmlNode node = edgeList.append_child("edge");
        node.append_attribute("p1").set_value(p1.c_str());
        node.append_attribute("p2").set_value(p2.c_str());
    }
    KCRouteGraph result;
    result.LoadFromXml(graph);
    return result;
}

// The route as the names of the points it passes, start included, read from the segment ends.
std::vector<std::pair<int, int>> Stops(const KCRouteGraph& graph) {
    std::vector<std::pair<int, int>> stops;
    for (const KCRouteSegment& s : graph.GetSegments()) {
        // Only the first segment adds its start; each later segment adds just its end, which gives
        // the points in route order.
        if (stops.empty()) {
            stops.emplace_back(s.startX, s.startY);
        }
        stops.emplace_back(s.endX, s.endY);
    }
    return stops;
}

using Stop = std::pair<int, int>;

// Going round via Q costs 100 + 100 = 200, while the diagonal costs about 141.42, so the route is
// one segment. That segment takes its direction "b" from its end point R.
TEST(RouteSearch, TheDiagonalBeatsTheWayRoundTheCorner) {
    KCRouteGraph graph = MakeGraph({{"P", 0, 0, ""}, {"Q", 100, 0, ""}, {"R", 100, 100, "b"}},
                                   {{"P", "Q"}, {"Q", "R"}, {"P", "R"}});
    ASSERT_TRUE(graph.FindRoute("P", "R"));
    ASSERT_EQ(graph.GetSegments().size(), 1u);
    const KCRouteSegment& s = graph.GetSegments()[0];
    EXPECT_NEAR(s.length, 141.42f, 0.01f);
    EXPECT_EQ(s.direction, "b");
    EXPECT_EQ(Stops(graph), (std::vector<Stop>{{0, 0}, {100, 100}}));
    // The graph's own points are untouched by the search, and a second search gives the same.
    ASSERT_TRUE(graph.FindRoute("P", "R"));
    EXPECT_EQ(graph.GetSegments().size(), 1u);
}

TEST(RouteSearch, OfTwoEqualRoutesTheOneRelaxedLastWins) {
    // S to T round either side of a square; the two middle points are relaxed in name order.
    struct Case {
        const char* left;
        const char* right;
        Stop expectedMiddle;
    };
    const Case cases[] = {
        {"a", "b", {100, 0}},  // "b" (right) is relaxed last
        {"b", "a", {0, 100}},  // "b" (left) is relaxed last
    };
    for (const Case& c : cases) {
        KCRouteGraph graph = MakeGraph(
            {{"S", 0, 0, ""}, {c.left, 0, 100, ""}, {c.right, 100, 0, ""}, {"T", 100, 100, ""}},
            {{"S", c.left}, {"S", c.right}, {c.left, "T"}, {c.right, "T"}});
        ASSERT_TRUE(graph.FindRoute("S", "T"));
        EXPECT_EQ(Stops(graph), (std::vector<Stop>{{0, 0}, c.expectedMiddle, {100, 100}}))
            << c.left;
    }
}

// A search to the start itself yields a single-point route with no segments and fails. A failure
// after the earlier success also leaves no segments behind.
TEST(RouteSearch, FailsForTheStartItselfAndUnreachableOrUnknownTargets) {
    KCRouteGraph graph =
        MakeGraph({{"A", 0, 0, ""}, {"B", 10, 0, ""}, {"C", 50, 50, ""}}, {{"A", "B"}});
    ASSERT_TRUE(graph.FindRoute("A", "B"));
    for (const char* target : {"A", "C", "nowhere"}) {
        EXPECT_FALSE(graph.FindRoute("A", target)) << target;
        EXPECT_TRUE(graph.GetSegments().empty()) << target;
    }
    EXPECT_FALSE(graph.FindRoute("nowhere", "B"));
}

// One edge naming a missing point fails every search, even A to B along a valid edge. The inner
// loop searches twice to show the error is logged again on each search, and only for the side
// whose name is missing.
TEST(RouteSearch, AnEdgeToAMissingPointFailsEverySearchWithItsLines) {
    struct Case {
        const char* p1;
        const char* p2;
        bool fromLine;
        bool toLine;
    };
    const Case cases[] = {
        {"X", "B", true, false},
        {"A", "Y", false, true},
        {"X", "Y", true, true},
    };
    for (const Case& c : cases) {
        KCRouteGraph graph =
            MakeGraph({{"A", 0, 0, ""}, {"B", 10, 0, ""}}, {{"A", "B"}, {c.p1, c.p2}});
        for (int search = 0; search < 2; ++search) {
            Zest::LogCapture log;
            EXPECT_FALSE(graph.FindRoute("A", "B"));
            EXPECT_EQ(log.Contains("ERROR: Edge refer to undefined point. FromPointStr='X'"),
                      c.fromLine);
            EXPECT_EQ(log.Contains("ERROR: Edge refer to undefined point. ToPointStr='Y'"),
                      c.toLine);
        }
    }
}

TEST(RouteSearch, AZeroLengthEdgeEndsTheSearch) {
    // B and C stand on the same place; both are reached before the search passes between them.
    KCRouteGraph graph =
        MakeGraph({{"A", 0, 0, ""}, {"B", 10, 0, ""}, {"C", 10, 0, ""}, {"D", 20, 0, ""}},
                  {{"A", "B"}, {"B", "C"}, {"C", "B"}, {"A", "C"}, {"C", "D"}});
    ASSERT_TRUE(graph.FindRoute("A", "D"));
    EXPECT_EQ(Stops(graph), (std::vector<Stop>{{0, 0}, {10, 0}, {20, 0}}));
    // The direct B to C search keeps the zero-length edge as a single segment of length 0.
    ASSERT_TRUE(graph.FindRoute("B", "C"));
    ASSERT_EQ(graph.GetSegments().size(), 1u);
    EXPECT_EQ(graph.GetSegments()[0].length, 0.0f);
}

// The route from C to A runs C to B, which has zero length because both share (10,0), then B to A,
// which is 10 long.
TEST(RouteWalk, ZeroLengthSegmentPlacesTheWalkerAtItsEnd) {
    KCRouteGraph graph =
        MakeGraph({{"A", 0, 0, ""}, {"B", 10, 0, ""}, {"C", 10, 0, "l"}}, {{"A", "B"}, {"B", "C"}});
    ASSERT_TRUE(graph.FindRoute("C", "A"));
    ASSERT_EQ(graph.GetSegments().size(), 2u);
    KCRoutePos position{-1, -1};
    Zest::ZestVector2 facing{9.0f, 9.0f};
    // At time 0 the current segment is the zero-length one, so the walker sits at its end with
    // facing (0,0).
    EXPECT_TRUE(graph.Walk(0.0f, 100.0f, position, facing));
    EXPECT_EQ(position, (KCRoutePos{10, 0}));
    EXPECT_EQ(facing, Zest::ZestVector2(0.0f, 0.0f));
    // The distance walked is 0.05 × 100 = 5, which lies 5 units into the B to A segment, at (5,0).
    EXPECT_TRUE(graph.Walk(0.05f, 100.0f, position, facing));
    EXPECT_EQ(position, (KCRoutePos{5, 0}));
    EXPECT_EQ(facing, Zest::ZestVector2(-10.0f, 0.0f));
}

// A default graph has no segments, so Walk returns false and leaves position and facing as passed.
TEST(RouteWalk, WithoutARouteNothingMoves) {
    KCRouteGraph graph;
    KCRoutePos position{3, 4};
    Zest::ZestVector2 facing{1.0f, 0.0f};
    EXPECT_FALSE(graph.Walk(1.0f, 100.0f, position, facing));
    EXPECT_EQ(position, (KCRoutePos{3, 4}));
    EXPECT_EQ(facing, Zest::ZestVector2(1.0f, 0.0f));
}

// Each axis spans 2^32 − 1, which cannot be held in int, and the length comes out near 4.295e9 ×
// √2 ≈ 6.074e9. Walking 0 gives the start, walking exactly the length gives the end, and walking 2
// × length passes the end, so Walk returns false.
TEST(RouteWalk, HugeCoordinatesStayOnTheSegment) {
    KCRouteGraph joined =
        MakeGraph({{"A", INT_MIN, INT_MAX, ""}, {"B", INT_MAX, INT_MIN, "zz"}}, {{"A", "B"}});
    ASSERT_TRUE(joined.FindRoute("A", "B"));
    EXPECT_NEAR(joined.GetSegments()[0].length, 6.0738e9f, 1e6f);
    KCRoutePos position;
    Zest::ZestVector2 facing;
    EXPECT_TRUE(joined.Walk(1.0f, 0.0f, position, facing));
    EXPECT_EQ(position, (KCRoutePos{INT_MIN, INT_MAX}));
    EXPECT_TRUE(joined.Walk(1.0f, joined.GetSegments()[0].length, position, facing));
    EXPECT_EQ(position, (KCRoutePos{INT_MAX, INT_MIN}));
    EXPECT_FALSE(joined.Walk(2.0f, joined.GetSegments()[0].length, position, facing));
    EXPECT_EQ(facing, Zest::ZestVector2(0.0f, 0.0f));  // "zz" is no compass name
}

// Loading keeps the first point of a repeated name and all three edges, including the repeats in
// either direction. A loaded graph is not mergeable; only CopyFrom makes it so.
TEST(RouteGraph, LoadingKeepsTheFirstPointOfANameAndEveryEdge) {
    KCRouteGraph graph = MakeGraph({{"A", 1, 2, "t"}, {"B", 5, 5, ""}, {"A", 9, 9, "b"}},
                                   {{"A", "B"}, {"B", "A"}, {"A", "B"}});
    int x = 0;
    int y = 0;
    ASSERT_TRUE(graph.GetPointPos("A", x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(graph.GetPoints().at("A").direction, "t");
    EXPECT_EQ(graph.GetPoints().size(), 2u);
    EXPECT_EQ(graph.GetEdges().size(), 3u);
    EXPECT_FALSE(graph.IsMergeable());
    EXPECT_FALSE(graph.GetPointPos("a", x, y));  // names are case-sensitive
}

// MergeFrom does nothing before CopyFrom. Afterwards it adds only new points, so A keeps base's
// (0,0) and "t". It adds an edge only if no edge already joins the pair either way: B–A and A–B
// are skipped, A–C is added, and C–A is skipped as the reverse of A–C.
TEST(RouteGraph, MergingKeepsPointsAndSkipsEdgesJoinedEitherWay) {
    KCRouteGraph base = MakeGraph({{"A", 0, 0, "t"}, {"B", 10, 0, ""}}, {{"A", "B"}});
    KCRouteGraph level = MakeGraph({{"A", 50, 50, "b"}, {"C", 0, 10, ""}},
                                   {{"B", "A"}, {"A", "B"}, {"A", "C"}, {"C", "A"}});
    KCRouteGraph working;
    working.MergeFrom(level);  // not mergeable yet
    EXPECT_TRUE(working.GetPoints().empty());
    working.CopyFrom(base);
    EXPECT_TRUE(working.IsMergeable());
    working.MergeFrom(level);
    EXPECT_EQ(working.GetPoints().at("A").x, 0);
    EXPECT_EQ(working.GetPoints().at("A").direction, "t");
    EXPECT_EQ(working.GetPoints().at("C").y, 10);
    ASSERT_EQ(working.GetEdges().size(), 2u);
    EXPECT_EQ(working.GetEdges()[1].p1, "A");
    EXPECT_EQ(working.GetEdges()[1].p2, "C");
    working.Clear();
    EXPECT_FALSE(working.IsMergeable());
    EXPECT_TRUE(working.GetEdges().empty());
}

// Y grows downward, so "t" is (0,−1). Names are case-sensitive, so "T" and "" give no step.
TEST(RouteGraph, CompassSteps) {
    const std::pair<const char*, Zest::ZestVector2> cases[] = {
        {"t", {0, -1}},  {"tr", {1, -1}}, {"r", {1, 0}},    {"br", {1, 1}}, {"b", {0, 1}},
        {"bl", {-1, 1}}, {"l", {-1, 0}},  {"tl", {-1, -1}}, {"", {0, 0}},   {"T", {0, 0}},
    };
    for (const auto& [name, step] : cases) {
        EXPECT_EQ(CompassStep(name), step) << name;
    }
}

// The route search written out step by step as the rules state it, names and all: the reference
// for the search on graphs without zero-length edges.
class LiteralSearch {
public:
    struct Point {
        int x;
        int y;
        std::string direction;
        float distance = 0.0f;
        // "self" marks the start point and an empty string marks a point not yet reached.
        std::string predecessor;
    };
    struct Edge {
        std::string p1;
        std::string p2;
        float length = 0.0f;
    };

    std::map<std::string, Point> points;
    std::vector<Edge> edges;
    std::vector<KCRouteSegment> segments;
    int passes = 0;

    // The search works on copies, so repeated calls start fresh. Any edge to a missing point fails
    // the whole search before relaxing starts. Relaxing then runs in rounds over the frontier, a
    // name-ordered set, until no point improves. Finally the predecessor chain is followed back
    // from the target.
    bool FindRoute(const std::string& from, const std::string& to) {
        std::map<std::string, Point> work = points;
        std::vector<Edge> workEdges = edges;
        for (auto& [name, point] : work) {
            point.distance = 0.0f;
            point.predecessor = name == from ? "self" : "";
        }
        for (Edge& edge : workEdges) {
            if (!work.contains(edge.p1) || !work.contains(edge.p2)) {
                return false;
            }
            const Point& a = work.at(edge.p1);
            const Point& b = work.at(edge.p2);
            edge.length = Length(a, b);
        }
        std::set<std::string> frontier{from};
        for (passes = 0; passes < 100000; ++passes) {
            std::set<std::string> next;
            for (const std::string& p : frontier) {
                Relax(work, workEdges, p, next);
            }
            if (next.empty()) {
                break;
            }
            frontier = next;
        }
        std::vector<std::string> routeNames;
        // An unreached target has an empty predecessor, so nothing is collected. At the start,
        // "self" names no point, so the walk stops there.
        for (std::string name = to; work.contains(name); name = work.at(name).predecessor) {
            if (!work.at(name).predecessor.empty()) {
                routeNames.push_back(name);
            }
        }
        segments.clear();
        // Fewer than two names means no route; this includes a search from a point to itself.
        if (routeNames.size() >= 2) {
            for (size_t i = routeNames.size() - 1; i > 0; --i) {
                const Point& a = work.at(routeNames[i]);
                const Point& b = work.at(routeNames[i - 1]);
                // Each segment takes its direction from its end point, as in the diagonal test.
                segments.push_back({a.x, a.y, b.x, b.y, Length(a, b), b.direction});
            }
        }
        return !segments.empty();
    }

private:
    static float Length(const Point& a, const Point& b) {
        // Differences are taken in double, so INT_MIN to INT_MAX does not overflow int.
        const double dx = static_cast<double>(b.x) - a.x;
        const double dy = static_cast<double>(b.y) - a.y;
        return static_cast<float>(std::sqrt(dx * dx + dy * dy));
    }

    static void Relax(std::map<std::string, Point>& work, const std::vector<Edge>& workEdges,
                      const std::string& p, std::set<std::string>& next) {
        for (const Edge& edge : workEdges) {
            std::string n;
            if (edge.p1 == p) {
                n = edge.p2;
            } else if (edge.p2 == p) {
                n = edge.p1;
            } else {
                continue;
            }
            const float distance = edge.length + work.at(p).distance;
            Point& other = work.at(n);
            // The start is never taken over. A reached point is retaken when the new distance is
            // equal or shorter, so of two equally long routes the one relaxed last wins. Only
            // retaken points enter the next round.
            if (other.predecessor != "self" &&
                (other.predecessor.empty() || other.distance >= distance)) {
                other.predecessor = p;
                other.distance = distance;
                next.insert(n);
            }
        }
    }
};

TEST(RouteSearch, AgreesWithTheLiteralRulesOn500RandomGraphs) {
    const char* directions[] = {"", "t", "br", "l"};
    int routesFound = 0;
    for (unsigned seed = 1; seed <= 500; ++seed) {
        std::mt19937 random(seed);
        auto draw = [&random](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(random);
        };
        // Points on a coarse grid, so that equally long routes are common; no two share a place,
        // so no edge has length 0.
        const int count = draw(2, 12);
        std::vector<std::string> names;
        std::set<std::pair<int, int>> places;
        LiteralSearch literal;
        KCRouteGraph graph;
        while (static_cast<int>(names.size()) < count) {
            // Names are one lowercase letter, sometimes followed by an uppercase one; a repeated
            // name or place is skipped and drawn again.
            std::string name(1, static_cast<char>('a' + draw(0, 25)));
            if (draw(0, 1) == 1) {
                name += static_cast<char>('A' + draw(0, 25));
            }
            const std::pair<int, int> place{draw(0, 4) * 10, draw(0, 4) * 10};
            if (literal.points.contains(name) || places.contains(place)) {
                continue;
            }
            const std::string direction = directions[draw(0, 3)];
            names.push_back(name);
            places.insert(place);
            literal.points[name] = {place.first, place.second, direction, 0.0f, ""};
            // Points go in through AddPoint, while edges go through XML and MergeFrom below.
            graph.AddPoint(place.first, place.second, name, direction);
        }
        const int edgeCount = draw(1, count * 3);
        XmlDocument document;
        XmlNode edgeList = document.append_child("graph").append_child("edges");
        for (int i = 0; i < edgeCount; ++i) {
            const std::string& p1 = names[draw(0, count - 1)];
            const std::string& p2 = names[draw(0, count - 1)];
            // Self-edges are skipped, so the edge count can fall below edgeCount.
            if (p1 == p2) {
                continue;
            }
            literal.edges.push_back({p1, p2});
            XmlNode node = edgeList.append_child("edge");
            node.append_attribute("p1").set_value(p1.c_str());
            node.append_attribute("p2").set_value(p2.c_str());
        }
        KCRouteGraph edges;
        edges.LoadFromXml(document.first_child());
        KCRouteGraph working;
        working.CopyFrom(graph);
        // MergeFrom only works after CopyFrom, as the merge test shows.
        working.MergeFrom(edges);
        // The merge drops repeated edges; the literal search gets the same list.
        literal.edges.clear();
        for (const KCRouteEdge& edge : working.GetEdges()) {
            literal.edges.push_back({edge.p1, edge.p2});
        }

        for (int query = 0; query < 4; ++query) {
            const std::string& from = names[draw(0, count - 1)];
            const std::string& to = names[draw(0, count - 1)];
            const bool expected = literal.FindRoute(from, to);
            // Without zero-length edges, the literal rounds must settle within count passes, far
            // below the 100000 cap.
            ASSERT_LT(literal.passes, count + 1) << "seed " << seed;
            ASSERT_EQ(working.FindRoute(from, to), expected) << "seed " << seed;
            const std::vector<KCRouteSegment>& got = working.GetSegments();
            ASSERT_EQ(got.size(), literal.segments.size()) << "seed " << seed;
            for (size_t i = 0; i < got.size(); ++i) {
                const KCRouteSegment& a = got[i];
                const KCRouteSegment& b = literal.segments[i];
                // Lengths are compared exactly, not within a tolerance.
                EXPECT_TRUE(a.startX == b.startX && a.startY == b.startY && a.endX == b.endX &&
                            a.endY == b.endY && a.length == b.length && a.direction == b.direction)
                    << "seed " << seed << " segment " << i;
            }
            routesFound += expected ? 1 : 0;
        }
    }
    // Across 500 graphs × 4 queries = 2000 searches, more than 500 must succeed, so the comparison
    // covers real routes and not mostly failures.
    EXPECT_GT(routesFound, 500);  // the graphs are not all disconnected
}

}  // namespace

// The heroine's walks in the sample's cafes, as a player judges them. From any place to any other
// the route along her graph is nearly the straight line (at most 1.5 times as long, 1.15 times
// on average over every ordered pair of places), and towards a place more than 150 pixels away
// she never sets out turning her back on it (no first step more than 90 degrees off the line).
// No edge of her graph, in a scene or in a level that adds edges, runs through an item she walks
// around: a worker's table, a machine, the praline box, the jar, the wash stand or the bin (any
// pick item but a guest's place, which she serves from its edge), except the item at whose place
// the edge ends. No edge passes within 40 pixels of a third place between its ends: the rows of
// tables and the bar are lanes of neighbours. Routes are searched by the game's own route graph;
// each cafe's figures are printed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "game/world/RouteGraph.h"
#include "tests/support/TestPaths.h"

namespace {

struct Point {
    int x, y;
};

// A click region: the corners of its polygon.
using Polygon = std::vector<Point>;

// The twice-signed area of the triangle a, b, c: positive when c lies left of a to b.
int64_t Cross(Point a, Point b, Point c) {
    return (int64_t{b.x} - a.x) * (int64_t{c.y} - a.y) -
           (int64_t{b.y} - a.y) * (int64_t{c.x} - a.x);
}

bool OnSegment(Point a, Point b, Point c) {
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
           c.y <= std::max(a.y, b.y);
}

// Whether the segments a-b and c-d share a point, touching included.
bool SegmentsMeet(Point a, Point b, Point c, Point d) {
    const int64_t abc = Cross(a, b, c), abd = Cross(a, b, d);
    const int64_t cda = Cross(c, d, a), cdb = Cross(c, d, b);
    if (((abc > 0 && abd < 0) || (abc < 0 && abd > 0)) &&
        ((cda > 0 && cdb < 0) || (cda < 0 && cdb > 0))) {
        return true;
    }
    return (abc == 0 && OnSegment(a, b, c)) || (abd == 0 && OnSegment(a, b, d)) ||
           (cda == 0 && OnSegment(c, d, a)) || (cdb == 0 && OnSegment(c, d, b));
}

bool Inside(const Polygon& polygon, Point p) {
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i], b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) &&
            p.x < a.x + static_cast<double>(b.x - a.x) * (p.y - a.y) / (b.y - a.y)) {
            inside = !inside;
        }
    }
    return inside;
}

// Whether the segment from a to b enters the polygon or touches its outline.
bool Crosses(Point a, Point b, const Polygon& polygon) {
    if (Inside(polygon, a) || Inside(polygon, b)) {
        return true;
    }
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        if (SegmentsMeet(a, b, polygon[i], polygon[j])) {
            return true;
        }
    }
    return false;
}

Polygon ParseRegion(const std::string& text) {
    std::istringstream in(text);
    Polygon polygon;
    Point p{};
    while (in >> p.x >> p.y) {
        polygon.push_back(p);
    }
    return polygon;
}

// A scene of the staged game folder as the heroine's graph sees it: her base graph with a point
// at each place (named after its item), and the click regions she walks around.
class SceneRoutes {
public:
    explicit SceneRoutes(const std::string& file) {
        const std::string path = TestSupport::GameDir() + "/cfg/" + file;
        mLoaded = static_cast<bool>(mDoc.load_file(path.c_str()));
        const pugi::xml_node root = mDoc.child("root");
        mGraph.LoadFromXml(root.child("graphs").find_child_by_attribute("graph", "name", "boss"));
        for (pugi::xml_node object : root.child("objects").children("object")) {
            const std::string name = object.attribute("name").value();
            const pugi::xml_node point = object.find_child_by_attribute("point", "owner", "boss");
            if (point) {
                const Point at{point.attribute("offs_x").as_int(),
                               point.attribute("offs_y").as_int()};
                mPlaces[name] = at;
                mGraph.AddPoint(at.x, at.y, name, point.attribute("direction").value());
            }
            const bool guestsPlace =
                object.find_child_by_attribute("part", "name", "bar_counter") ||
                object.find_child_by_attribute("part", "name", "client_table");
            if (object.attribute("rgn") && !guestsPlace) {
                mObstacles[name] = ParseRegion(object.attribute("rgn").value());
            }
        }
    }

    bool Loaded() const { return mLoaded; }
    KCRouteGraph& Graph() { return mGraph; }
    const std::map<std::string, Point>& Places() const { return mPlaces; }
    const std::map<std::string, Polygon>& Obstacles() const { return mObstacles; }

    // "p1-p2 through item" for every edge of the graph (built on this scene's) that runs through
    // an item's region other than the items at its two ends, or names a point it lacks.
    std::vector<std::string> EdgesThroughItems(const KCRouteGraph& graph) const {
        std::vector<std::string> found;
        for (const KCRouteEdge& edge : graph.GetEdges()) {
            Point a{}, b{};
            if (!graph.GetPointPos(edge.p1, a.x, a.y) || !graph.GetPointPos(edge.p2, b.x, b.y)) {
                found.push_back(edge.p1 + "-" + edge.p2 + " to a missing point");
                continue;
            }
            for (const auto& [item, region] : mObstacles) {
                if (item != edge.p1 && item != edge.p2 && Crosses(a, b, region)) {
                    found.push_back(edge.p1 + "-" + edge.p2 + " through " + item);
                }
            }
        }
        return found;
    }

private:
    pugi::xml_document mDoc;
    bool mLoaded = false;
    KCRouteGraph mGraph;
    std::map<std::string, Point> mPlaces;
    std::map<std::string, Polygon> mObstacles;
};

const char* const kScenes[] = {"scene_cafe1.xml", "scene_cafe2.xml", "scene_cafe3.xml"};

double Distance(Point a, Point b) {
    return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
}

TEST(SampleRoutes, EveryWalkGoesNearlyStraightAndSetsOutTowardsItsPlace) {
    for (const char* file : kScenes) {
        SCOPED_TRACE(file);
        SceneRoutes scene(file);
        ASSERT_TRUE(scene.Loaded());
        ASSERT_GE(scene.Places().size(), 13u);
        double sum = 0.0, worst = 0.0;
        std::string worstPair;
        int pairs = 0, far = 0, away = 0;
        for (const auto& [from, a] : scene.Places()) {
            for (const auto& [to, b] : scene.Places()) {
                if (from == to) {
                    continue;
                }
                ASSERT_TRUE(scene.Graph().FindRoute(from, to)) << from << " to " << to;
                const std::vector<KCRouteSegment>& route = scene.Graph().GetSegments();
                double length = 0.0;
                for (const KCRouteSegment& segment : route) {
                    length += segment.length;
                }
                const double straight = Distance(a, b);
                const double ratio = length / straight;
                EXPECT_LE(ratio, 1.5) << from << " to " << to;
                sum += ratio;
                ++pairs;
                if (ratio > worst) {
                    worst = ratio;
                    worstPair = from + " to " + to;
                }
                if (straight <= 150.0) {
                    continue;
                }
                ++far;
                const int64_t along = (int64_t{route[0].endX} - a.x) * (b.x - a.x) +
                                      (int64_t{route[0].endY} - a.y) * (b.y - a.y);
                if (along < 0) {
                    ++away;
                    ADD_FAILURE() << from << " to " << to << " sets out away from " << to;
                }
            }
        }
        const double mean = sum / pairs;
        EXPECT_LE(mean, 1.15);
        std::printf(
            "%s: %d routes, route over straight line mean %.3f, worst %.3f (%s); "
            "%d of %d routes over 150 px set out away from their place\n",
            file, pairs, mean, worst, worstPair.c_str(), away, far);
    }
}

TEST(SampleRoutes, NoEdgeRunsThroughAnItemTheHeroineWalksAround) {
    std::map<std::string, SceneRoutes> scenes;
    for (const char* file : kScenes) {
        SceneRoutes& scene = scenes.try_emplace(file, file).first->second;
        ASSERT_TRUE(scene.Loaded()) << file;
        ASSERT_GE(scene.Obstacles().size(), 8u) << file;
        EXPECT_EQ(scene.EdgesThroughItems(scene.Graph()), std::vector<std::string>{}) << file;
    }
    // The edges a level adds to its scene's graph.
    int levelGraphs = 0;
    for (const char* kind : {"l", "e"}) {
        for (int level = 1; level <= (*kind == 'l' ? 59 : 3); ++level) {
            char name[16];
            std::snprintf(name, sizeof name, "%s%03d.xml", kind, level);
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_file((TestSupport::GameDir() + "/cfg/" + name).c_str())) << name;
            const pugi::xml_node graph =
                doc.child("level").child("graphs").find_child_by_attribute("graph", "name", "boss");
            if (!graph) {
                continue;
            }
            ++levelGraphs;
            std::string scene = doc.child("level").attribute("doc").value();
            scene = scene.substr(scene.find('\\') + 1);
            ASSERT_EQ(scenes.count(scene), 1u) << name << " names " << scene;
            // The graph the heroine walks that day: the scene's with the level's merged in.
            KCRouteGraph levelGraph, walked;
            levelGraph.LoadFromXml(graph);
            walked.CopyFrom(scenes.at(scene).Graph());
            walked.MergeFrom(levelGraph);
            EXPECT_EQ(scenes.at(scene).EdgesThroughItems(walked), std::vector<std::string>{})
                << name;
        }
    }
    EXPECT_GE(levelGraphs, 1);
}

// The lanes: no edge of a scene's graph passes closer than 40 pixels to a third place between
// its ends, so that such a walk goes by way of that place and no two edges run on top of each
// other. The start is no place: walks pass it by.
TEST(SampleRoutes, NoEdgePassesCloseByAThirdPlace) {
    constexpr double kWalkBy = 40.0;
    for (const char* file : kScenes) {
        SCOPED_TRACE(file);
        SceneRoutes scene(file);
        ASSERT_TRUE(scene.Loaded());
        const KCRouteGraph& graph = scene.Graph();
        ASSERT_GE(graph.GetEdges().size(), 30u);
        std::vector<std::string> close;
        for (const KCRouteEdge& edge : graph.GetEdges()) {
            Point a{}, b{};
            ASSERT_TRUE(graph.GetPointPos(edge.p1, a.x, a.y) &&
                        graph.GetPointPos(edge.p2, b.x, b.y))
                << edge.p1 << "-" << edge.p2;
            const double dx = b.x - a.x, dy = b.y - a.y;
            for (const auto& [name, at] : scene.Places()) {
                if (name == edge.p1 || name == edge.p2) {
                    continue;
                }
                const double t = ((at.x - a.x) * dx + (at.y - a.y) * dy) / (dx * dx + dy * dy);
                if (t <= 0.0 || t >= 1.0) {
                    continue;
                }
                const double distance = std::hypot(a.x + t * dx - at.x, a.y + t * dy - at.y);
                if (distance < kWalkBy) {
                    close.push_back(edge.p1 + "-" + edge.p2 + " by " + name);
                }
            }
        }
        EXPECT_EQ(close, std::vector<std::string>{});
    }
}

}  // namespace

/*
 * Builds a fresh indexed copy of the graph for each route search, finds the route on it, and keeps
 * the result as segments that Walk reads later. FindRoute hands the name-ordered point map to a
 * RouteSearch, which resolves edge names to indices, spreads distances in passes and follows
 * predecessors back from the target; the route's consecutive points become KCRouteSegment entries.
 * LoadFromXml, CopyFrom and MergeFrom fill a graph's points and edges, and mMergeable decides
 * whether MergeFrom adds anything. Clear empties the points, the edges and the segments, so a
 * cleared graph has no route to walk.
 */
#include "game/world/RouteGraph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/core/EngineUtil.h"
#include "game/world/WorldXml.h"

namespace {

// One row of the compass table that CompassStep searches. Each diagonal has ±1 in both components,
// so "tr" gives (1, -1).
struct CompassEntry {
    std::string_view name;
    float dx;
    float dy;
};

constexpr std::array<CompassEntry, 8> kCompass = {{
    {"t", 0.0f, -1.0f},
    {"tr", 1.0f, -1.0f},
    {"r", 1.0f, 0.0f},
    {"br", 1.0f, 1.0f},
    {"b", 0.0f, 1.0f},
    {"bl", -1.0f, 1.0f},
    {"l", -1.0f, 0.0f},
    {"tl", -1.0f, -1.0f},
}};

// The differences are taken in double, so x2 - x1 cannot overflow int even for extreme
// coordinates; (0, 0) to (3, 4) gives 5.
float Distance(int x1, int y1, int x2, int y2) {
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// One route search over a working copy of the graph: points by index in name order, edges by
// the indices of their ends.
class RouteSearch {
public:
    // Predecessor markers. Both are negative, so BackWalk's loop, which runs while the index is at
    // least 0, stops on either.
    static constexpr int kUnreached = -1;
    static constexpr int kStart = -2;

    // Holds pointers into the map's values, so the map must not change while the search is alive;
    // FindRoute keeps the search local to one call. Map iteration is in ascending key order, which
    // leaves mPoints sorted by name as Find needs.
    explicit RouteSearch(const std::map<std::string, KCRoutePoint>& points) {
        mPoints.reserve(points.size());
        for (const auto& entry : points) {
            mPoints.push_back(&entry.second);
        }
        mAdjacent.resize(mPoints.size());
    }

    // No bounds check: the index must come from Find or from Run's route.
    const KCRoutePoint& Point(int index) const { return *mPoints[index]; }

    // Index of the named point; -1 when there is none.
    int Find(const std::string& name) const {
        // The binary search is only correct because mPoints is in ascending name order.
        const auto it = std::lower_bound(
            mPoints.begin(), mPoints.end(), name,
            [](const KCRoutePoint* point, const std::string& key) { return point->name < key; });
        // With points "a" and "c", looking up "b" lands on "c", whose name differs, so the answer
        // is -1.
        return it != mPoints.end() && (*it)->name == name ? static_cast<int>(it - mPoints.begin())
                                                          : -1;
    }

    // The edges with their lengths; false, after logging, at the first edge with a missing end.
    bool AddEdges(const std::vector<KCRouteEdge>& edges) {
        mEdges.reserve(edges.size());
        for (const KCRouteEdge& edge : edges) {
            const int a = Find(edge.p1);
            const int b = Find(edge.p2);
            // Both ends are checked before returning, so an edge whose two names are both missing
            // logs two lines.
            if (a < 0) {
                LogWrite("ERROR: Edge refer to undefined point. FromPointStr='%s'",
                         edge.p1.c_str());
            }
            if (b < 0) {
                LogWrite("ERROR: Edge refer to undefined point. ToPointStr='%s'", edge.p2.c_str());
            }
            if (a < 0 || b < 0) {
                return false;
            }
            const KCRoutePoint& pa = *mPoints[a];
            const KCRoutePoint& pb = *mPoints[b];
            // The edge's index is mEdges.size() only because the edge is appended after its
            // adjacency entries are written.
            mAdjacent[a].push_back(static_cast<int>(mEdges.size()));
            // A self-loop is listed once, so a point's edges are not relaxed twice for it.
            if (b != a) {
                mAdjacent[b].push_back(static_cast<int>(mEdges.size()));
            }
            mEdges.push_back({a, b, Distance(pa.x, pa.y, pb.x, pb.y)});
        }
        return true;
    }

    // The points from the start to the target, both included; empty when the target was not
    // reached or is the start.
    std::vector<int> Run(int from, int to) {
        // The working arrays are reset before the early return, so every call starts from a clean
        // state.
        const size_t count = mPoints.size();
        mDistance.assign(count, 0.0f);
        mPredecessor.assign(count, kUnreached);
        mUpdated.assign(count, 0);
        if (from < 0 || to < 0 || from == to) {
            return {};
        }
        // Relax skips any edge leading back to a kStart point, so no later pass can give the start
        // a predecessor.
        mPredecessor[from] = kStart;
        std::vector<int> frontier{from};
        // pass runs from 0 to count inclusive, which is count + 1 passes at most.
        for (size_t pass = 0; !frontier.empty() && pass <= count; ++pass) {
            std::vector<int> next;
            for (int point : frontier) {
                Relax(point, next);
            }
            // Sorting makes the next pass relax its points in ascending index order, which is name
            // order.
            std::sort(next.begin(), next.end());
            // Clearing the flags lets a point join a later frontier again when a further pass
            // improves it.
            for (int point : next) {
                mUpdated[point] = 0;
            }
            frontier = std::move(next);
        }
        // The route is read even when the pass limit ended the loop; BackWalk rejects a
        // predecessor loop.
        return BackWalk(to);
    }

private:
    struct Edge {
        int a;
        int b;
        float length;
    };

    // Offers the point's distance to the other end of each of its edges, in edge order; the ends
    // it improves join the next frontier once.
    void Relax(int point, std::vector<int>& next) {
        // Each adjacency entry is an edge index; the other end is whichever end is not this point,
        // or the point itself for a self-loop.
        for (int index : mAdjacent[point]) {
            const Edge& edge = mEdges[index];
            const int other = edge.a == point ? edge.b : edge.a;
            const float distance = edge.length + mDistance[point];
            const int predecessor = mPredecessor[other];
            if (predecessor == kStart) {
                continue;
            }
            // An unreached end takes the first distance offered.
            if (predecessor != kUnreached) {
                // An edge that adds nothing gives way only to a strictly shorter distance.
                const bool better = distance == mDistance[point] ? mDistance[other] > distance
                                                                 : mDistance[other] >= distance;
                if (!better) {
                    continue;
                }
            }
            mPredecessor[other] = point;
            mDistance[other] = distance;
            // mUpdated stops a point improved several times in one pass from entering the next
            // frontier more than once.
            if (!mUpdated[other]) {
                mUpdated[other] = 1;
                next.push_back(other);
            }
        }
    }

    // Follows predecessors from the target until the start's kStart ends the loop, then reverses
    // the list so it runs start first.
    std::vector<int> BackWalk(int to) const {
        std::vector<int> route;
        for (int point = to; point >= 0; point = mPredecessor[point]) {
            // A valid route has at most one entry per point, so reaching the point count while
            // still following predecessors means a loop.
            if (mPredecessor[point] == kUnreached || route.size() == mPoints.size()) {
                return {};  // not reached, or a predecessor loop
            }
            route.push_back(point);
        }
        // Fewer than two points give no segment.
        if (route.size() < 2) {
            return {};
        }
        std::reverse(route.begin(), route.end());
        return route;
    }

    std::vector<const KCRoutePoint*> mPoints;
    std::vector<Edge> mEdges;
    // For each point index, the indices into mEdges of the edges touching it.
    std::vector<std::vector<int>> mAdjacent;
    // Distance from the start, valid only where the predecessor is not kUnreached.
    std::vector<float> mDistance;
    std::vector<int> mPredecessor;
    // Per-point flag for "already queued in the next frontier".
    std::vector<char> mUpdated;
};

}  // namespace

// Linear, exact-match search over the eight names.
Zest::ZestVector2 CompassStep(const std::string& direction) {
    for (const CompassEntry& entry : kCompass) {
        if (entry.name == direction) {
            return {entry.dx, entry.dy};
        }
    }
    return {};
}

void KCRouteGraph::LoadFromXml(XmlNode graph) {
    // Clear also makes the graph unmergeable and drops any route.
    Clear();
    for (XmlNode node : XmlSelectNodes(graph, "points/point")) {
        const std::string name = XmlGetAttrText(node, L"name");
        // AddPoint replaces points, so this check is what lets the first point of a name win.
        if (HasPoint(name)) {
            continue;
        }
        // Coordinates start at 0 before the attributes are read.
        int x = 0;
        int y = 0;
        XmlGetAttrInt(node, L"x", x);
        XmlGetAttrInt(node, L"y", y);
        AddPoint(x, y, name, XmlGetAttrText(node, L"direction"));
    }
    for (XmlNode node : XmlSelectNodes(graph, "edges/edge")) {
        // Edge names are not checked here; missing ends are found and logged by FindRoute.
        mEdges.push_back({XmlGetAttrText(node, L"p1"), XmlGetAttrText(node, L"p2")});
    }
}

// With mSegments empty, Walk returns false until a new route is found.
void KCRouteGraph::Clear() {
    mPoints.clear();
    mEdges.clear();
    mSegments.clear();
    mMergeable = false;
}

void KCRouteGraph::CopyFrom(const KCRouteGraph& other) {
    // Clear sets mMergeable to false, so the flag must be set after it.
    Clear();
    mMergeable = true;
    mPoints = other.mPoints;
    mEdges = other.mEdges;
}

void KCRouteGraph::MergeFrom(const KCRouteGraph& other) {
    if (!mMergeable) {
        return;
    }
    for (const auto& [name, point] : other.mPoints) {
        // try_emplace leaves an existing entry of the name untouched.
        mPoints.try_emplace(name, point);
    }
    for (const KCRouteEdge& edge : other.mEdges) {
        // Each added edge is appended at once, so a repeated edge later in the other graph's list
        // is also caught by this linear check.
        const bool joined = std::any_of(mEdges.begin(), mEdges.end(), [&](const KCRouteEdge& e) {
            return (e.p1 == edge.p1 && e.p2 == edge.p2) || (e.p1 == edge.p2 && e.p2 == edge.p1);
        });
        if (!joined) {
            mEdges.push_back(edge);
        }
    }
}

void KCRouteGraph::AddPoint(int x, int y, const std::string& name, const std::string& direction) {
    mPoints.insert_or_assign(name, KCRoutePoint{x, y, name, direction});
}

bool KCRouteGraph::HasPoint(const std::string& name) const {
    return mPoints.contains(name);
}

bool KCRouteGraph::GetPointPos(const std::string& name, int& x, int& y) const {
    const auto it = mPoints.find(name);
    if (it == mPoints.end()) {
        return false;
    }
    x = it->second.x;
    y = it->second.y;
    return true;
}

bool KCRouteGraph::FindRoute(const std::string& from, const std::string& to) {
    // Clearing first means every failure leaves no segments.
    mSegments.clear();
    // A new search is built on every call, so edge names are resolved and missing points logged on
    // each search.
    RouteSearch search(mPoints);
    if (!search.AddEdges(mEdges)) {
        return false;
    }
    const std::vector<int> route = search.Run(search.Find(from), search.Find(to));
    for (size_t i = 1; i < route.size(); ++i) {
        const KCRoutePoint& a = search.Point(route[i - 1]);
        const KCRoutePoint& b = search.Point(route[i]);
        // Each segment carries the direction of its end point, which is what Walk faces when the
        // route is finished.
        mSegments.push_back({a.x, a.y, b.x, b.y, Distance(a.x, a.y, b.x, b.y), b.direction});
    }
    return !mSegments.empty();
}

bool KCRouteGraph::Walk(float elapsed, float speed, KCRoutePos& position,
                        Zest::ZestVector2& facing) const {
    if (mSegments.empty()) {
        return false;
    }
    // Distance walked from the route's start. Segments are subtracted in order until one holds the
    // rest: with segments of 30 and 40, elapsed 2 and speed 25, the 50 left after the first gives
    // 20 into the second, along = 0.5.
    float remaining = elapsed * speed;
    for (const KCRouteSegment& segment : mSegments) {
        if (segment.length >= remaining) {
            const double dx = static_cast<double>(segment.endX) - segment.startX;
            const double dy = static_cast<double>(segment.endY) - segment.startY;
            // The facing is the whole segment vector, not a unit vector.
            facing = {static_cast<float>(dx), static_cast<float>(dy)};
            // A zero-length segment is only chosen when remaining is 0 or less.
            if (segment.length <= 0.0f) {
                position = {segment.endX, segment.endY};  // nothing to divide: the end
                return true;
            }
            const float along = remaining / segment.length;
            // Within the segment's span, so that rounding cannot leave it.
            const auto place = [along](int start, int end, double delta) {
                const double offset =
                    std::trunc(static_cast<double>(static_cast<float>(delta) * along));
                const double lo = std::min(start, end);
                const double hi = std::max(start, end);
                return static_cast<int>(std::clamp(start + offset, lo, hi));
            };
            position = {place(segment.startX, segment.endX, dx),
                        place(segment.startY, segment.endY, dy)};
            return true;
        }
        remaining -= segment.length;
    }
    // All segments were used up: the mover stands at the route's end and faces the end point's
    // compass direction.
    const KCRouteSegment& last = mSegments.back();
    position = {last.endX, last.endY};
    facing = CompassStep(last.direction);
    return false;
}

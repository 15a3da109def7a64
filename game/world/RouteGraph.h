// Movement graphs: named points of the play area joined by straight, undirected edges, the
// shortest route between two points, and the position reached along that route after some time
// at some speed. A mover's route set (RouteSet.h) keeps four graphs of this kind and walks in the
// one that merges the other three.
//
// Point names are compared exactly, byte by byte; points are kept in ascending name order, which
// is also the order in which the route search relaxes them. Lengths are computed in floating
// point from the integer coordinates, so no coordinate can overflow them.
//
// The route search spreads distances from the start in passes over a frontier of the points the
// previous pass improved. A point takes an equally short route found later (the route relaxed
// last wins), except along an edge that adds nothing to the distance (two points at the same
// place): there only a strictly shorter distance counts, so such an edge cannot pass the same
// distance back and forth for ever. As a further guard the passes stop after the number of points
// + 1, which graphs of positive edges never reach.
//
// Graphs are built while a level loads and then used on the main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Xml.h"

struct KCRoutePoint {
    int x = 0;
    int y = 0;
    std::string name;
    // The compass name a mover faces when it stops here, or empty.
    std::string direction;
};

struct KCRouteEdge {
    std::string p1;
    std::string p2;
};

// One straight piece of a route, with the direction of the point it ends at.
struct KCRouteSegment {
    int startX = 0;
    int startY = 0;
    int endX = 0;
    int endY = 0;
    float length = 0.0f;
    std::string direction;
};

struct KCRoutePos {
    int x = 0;
    int y = 0;
    bool operator==(const KCRoutePos&) const = default;
};

// The unit step of a compass name ("t", "tr", "r", "br", "b", "bl", "l", "tl"; x to the right,
// y downwards); (0, 0) for any other name.
Zest::ZestVector2 CompassStep(const std::string& direction);

class KCRouteGraph {
public:
    // Clears the graph, then reads the "points/point" children (the first point of a name wins)
    // and the "edges/edge" children (all of them, in file order) of a "graph" element.
    void LoadFromXml(XmlNode graph);
    // Empties points, edges and the last route, and makes the graph unmergeable.
    void Clear();
    // This graph becomes a mergeable copy of the other's points and edges.
    void CopyFrom(const KCRouteGraph& other);
    // Only into a mergeable graph: adds the other's points whose names are missing here (a name
    // present keeps its own position and direction) and its edges that do not join two points
    // joined here already, in either orientation.
    void MergeFrom(const KCRouteGraph& other);
    // Adds the point, replacing a point of the same name.
    void AddPoint(int x, int y, const std::string& name, const std::string& direction);
    bool HasPoint(const std::string& name) const;
    bool GetPointPos(const std::string& name, int& x, int& y) const;

    // Searches the shortest route and keeps it as the graph's segments. False, with no segments,
    // when the target cannot be reached or is the start, and when an edge names a missing point
    // (logged for the first such edge on every search).
    bool FindRoute(const std::string& from, const std::string& to);

    // The place on the last route after walking elapsed * speed pixels. Along a segment: the
    // point that far along it, offsets truncated toward zero, facing the segment's vector; true.
    // Past the end: the last point, facing the unit step of its direction; false. Without a
    // route: false, with position and facing untouched.
    bool Walk(float elapsed, float speed, KCRoutePos& position, Zest::ZestVector2& facing) const;

    bool IsMergeable() const { return mMergeable; }
    void SetMergeable(bool mergeable) { mMergeable = mergeable; }
    const std::map<std::string, KCRoutePoint>& GetPoints() const { return mPoints; }
    const std::vector<KCRouteEdge>& GetEdges() const { return mEdges; }
    const std::vector<KCRouteSegment>& GetSegments() const { return mSegments; }

private:
    std::map<std::string, KCRoutePoint> mPoints;
    std::vector<KCRouteEdge> mEdges;
    std::vector<KCRouteSegment> mSegments;
    bool mMergeable = false;
};

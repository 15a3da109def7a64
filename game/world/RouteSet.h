// A mover's movement graphs and the route it walks. Each mover name has one route set, made by
// the game board. It keeps the cafe's base graph from the scene document, the level's own graph
// from the level file, a graph of the places where the mover uses the pick items, and the working
// graph that merges the three (base first: a name keeps its first position). Routes are searched
// and walked in the working graph only.
//
// A route is walked by time: the set counts the seconds since the route began and converts them
// with its speed into a place on the route, so a change of speed keeps the distance walked.
#pragma once

#include <span>
#include <string>

#include "engine/core/Vector2.h"
#include "engine/core/Xml.h"
#include "game/world/RouteGraph.h"

// Where a mover stands to use one pick item: a point named like the item.
struct KCRoutePick {
    std::string name;
    int x = 0;
    int y = 0;
    std::string direction;
};

class KCRouteSet {
public:
    explicit KCRouteSet(std::string name);

    const std::string& GetName() const { return mName; }

    // The graphs of a level, in this order. The base and level graphs are the last
    // "graphs/graph" element below the node whose name is the set's name; the pick graph takes
    // the picks in the order given (the pick items' ascending name order), a later pick of a
    // name replacing an earlier one. The level graph completes the working graph.
    void LoadBaseGraph(XmlNode sceneRoot);
    void BuildPickGraph(std::span<const KCRoutePick> picks);
    void LoadLevelGraph(XmlNode levelNode);

    // Each drops its graph and the working graph, and forgets the current point.
    void ClearBaseGraph();
    void ClearLevelGraph();
    void ClearPickGraph();

    // Both only for points of the working graph.
    bool SetCurrentPoint(const std::string& name);
    bool GetPointPos(const std::string& name, int& x, int& y) const;
    const std::string& GetCurrentPoint() const { return mCurrentPoint; }

    // Searches the route from the current point to the target and starts it at the speed; false,
    // changing nothing else, when there is none. The caller then makes the target its point.
    bool SetRoute(const std::string& target, float speed);
    // A new pace for the route under way, keeping the distance walked. A speed that is not
    // positive and finite is ignored.
    void SetSpeed(float speed);
    // Moves the route's time on by the step; KCRouteGraph::Walk gives the place and the result.
    bool Advance(float step, KCRoutePos& position, Zest::ZestVector2& facing);

    float GetSpeed() const { return mSpeed; }
    float GetElapsed() const { return mElapsed; }
    const KCRouteGraph& GetWorkingGraph() const { return mWorkingGraph; }

private:
    void LoadGraph(XmlNode node, KCRouteGraph& graph) const;
    void DropWorkingGraph();

    std::string mName;
    std::string mCurrentPoint;
    KCRouteGraph mBaseGraph;
    KCRouteGraph mLevelGraph;
    KCRouteGraph mPickGraph;
    KCRouteGraph mWorkingGraph;
    float mSpeed = 0.0f;
    float mElapsed = 0.0f;
};

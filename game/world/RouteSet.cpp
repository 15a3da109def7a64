/*
 * Keeps a mover's four route graphs and the clock of its current route. LoadBaseGraph,
 * BuildPickGraph and LoadLevelGraph fill the base, pick and level graphs, and LoadLevelGraph then
 * builds the working graph from them, so it must come last. Any Clear call drops the working graph
 * and the current point. SetRoute searches in the working graph and resets the clock, SetSpeed
 * rescales it, and Advance adds time and asks the working graph where that time puts the mover.
 */
#include "game/world/RouteSet.h"

#include <cmath>
#include <utility>

#include "game/world/WorldXml.h"

KCRouteSet::KCRouteSet(std::string name) : mName(std::move(name)) {}

// A node with no element of the set's name leaves the graph as it was.
void KCRouteSet::LoadGraph(XmlNode node, KCRouteGraph& graph) const {
    for (XmlNode element : XmlSelectNodes(node, "graphs/graph")) {
        if (XmlGetAttrText(element, L"name") == mName) {
            graph.LoadFromXml(element);
        }
    }
}

void KCRouteSet::LoadBaseGraph(XmlNode sceneRoot) {
    LoadGraph(sceneRoot, mBaseGraph);
}

void KCRouteSet::BuildPickGraph(std::span<const KCRoutePick> picks) {
    mPickGraph.SetMergeable(true);
    for (const KCRoutePick& pick : picks) {
        mPickGraph.AddPoint(pick.x, pick.y, pick.name, pick.direction);
    }
}

void KCRouteSet::LoadLevelGraph(XmlNode levelNode) {
    LoadGraph(levelNode, mLevelGraph);
    // CopyFrom makes the working graph mergeable; without it both MergeFrom calls would add
    // nothing.
    mWorkingGraph.CopyFrom(mBaseGraph);
    mWorkingGraph.MergeFrom(mLevelGraph);
    mWorkingGraph.MergeFrom(mPickGraph);
}

void KCRouteSet::DropWorkingGraph() {
    mWorkingGraph.Clear();
    // The current point may not exist in a rebuilt working graph, so it is forgotten.
    mCurrentPoint.clear();
}

void KCRouteSet::ClearBaseGraph() {
    mBaseGraph.Clear();
    DropWorkingGraph();
}

void KCRouteSet::ClearLevelGraph() {
    mLevelGraph.Clear();
    DropWorkingGraph();
}

void KCRouteSet::ClearPickGraph() {
    mPickGraph.Clear();
    DropWorkingGraph();
}

bool KCRouteSet::SetCurrentPoint(const std::string& name) {
    if (!mWorkingGraph.HasPoint(name)) {
        return false;
    }
    mCurrentPoint = name;
    return true;
}

bool KCRouteSet::GetPointPos(const std::string& name, int& x, int& y) const {
    return mWorkingGraph.GetPointPos(name, x, y);
}

bool KCRouteSet::SetRoute(const std::string& target, float speed) {
    if (!mWorkingGraph.HasPoint(target) || !mWorkingGraph.FindRoute(mCurrentPoint, target)) {
        return false;
    }
    // Speed and clock change only after a route has been found.
    mSpeed = speed;
    mElapsed = 0.0f;
    return true;
}

void KCRouteSet::SetSpeed(float speed) {
    // A speed of 0 (a mover without a move speed) would make the time walked infinite.
    if (!(speed > 0.0f) || !std::isfinite(speed) || speed == mSpeed) {
        return;
    }
    // Keeps elapsed * speed constant: 2 s at 50 is 100 pixels, so at 100 the clock becomes 1 s.
    // When mSpeed is still 0 the clock becomes 0.
    mElapsed = mSpeed / speed * mElapsed;
    mSpeed = speed;
}

bool KCRouteSet::Advance(float step, KCRoutePos& position, Zest::ZestVector2& facing) {
    mElapsed += step;
    // Walk recomputes the place from the route's start every time, using the accumulated clock.
    return mWorkingGraph.Walk(mElapsed, mSpeed, position, facing);
}

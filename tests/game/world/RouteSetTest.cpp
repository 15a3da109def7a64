/*
 * Checks how KCRouteSet merges a scene's base graph, a list of picked points and a level's graph
 * for one mover name, and how it walks a route across the merged working graph. SetUp parses both
 * XML documents. Each test then calls Load, which runs the base, pick and level loaders in that
 * order. After that, SetCurrentPoint and SetRoute start a walk, and Advance reports position and
 * facing through mPosition and mFacing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/world/RouteSet.h"

namespace {

// A scene document and a level file, each with graphs for the boss and for another mover.
class RouteSetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The boss graph repeats point A at another place, and the client graph comes first with
        // its own A. This lets the merge test see which copy of a name wins and that other movers'
        // graphs are skipped.
        ASSERT_TRUE(mScene.load_string(R"(
            <scene>
              <graphs>
                <graph name="client">
                  <points><point name="A" x="500" y="500"/><point name="Z" x="9" y="9"/></points>
                </graph>
                <graph name="boss">
                  <points>
                    <point name="A" x="0" y="0"/>
                    <point name="B" x="100" y="0" direction="b"/>
                    <point name="A" x="70" y="70"/>
                  </points>
                  <edges><edge p1="A" p2="B"/></edges>
                </graph>
              </graphs>
            </scene>)"));
        // The level redefines B with other coordinates and another direction, and adds C. Its edge
        // B-A mirrors the scene's A-B edge.
        ASSERT_TRUE(mLevel.load_string(R"(
            <level>
              <graphs>
                <graph name="boss">
                  <points>
                    <point name="B" x="55" y="55" direction="t"/>
                    <point name="C" x="400" y="0" direction="r"/>
                  </points>
                  <edges><edge p1="B" p2="A"/><edge p1="B" p2="C"/></edges>
                </graph>
                <graph name="client">
                  <points><point name="Y" x="1" y="1"/></points>
                </graph>
              </graphs>
            </level>)"));
    }

    // The precedence checked in the first test assumes this order: base points are kept over later
    // picks and level points of the same name, while a later pick replaces an earlier pick.
    void Load(const std::vector<KCRoutePick>& picks = {}) {
        mSet.LoadBaseGraph(mScene.document_element());
        mSet.BuildPickGraph(picks);
        mSet.LoadLevelGraph(mLevel.document_element());
    }

    // ASSERT here only ends this helper, not the calling test. The name is streamed into each
    // message so failures from different calls can be told apart.
    void ExpectPos(const std::string& name, int x, int y) {
        int px = -1;
        int py = -1;
        ASSERT_TRUE(mSet.GetPointPos(name, px, py)) << name;
        EXPECT_EQ(px, x) << name;
        EXPECT_EQ(py, y) << name;
    }

    XmlDocument mScene;
    XmlDocument mLevel;
    // Only graphs named "boss" are merged; the client graphs in both documents are there to be
    // ignored.
    KCRouteSet mSet{"boss"};
    KCRoutePos mPosition;
    Zest::ZestVector2 mFacing;
};

TEST_F(RouteSetFixture, GraphsMergeBaseFirstAndIgnoreOtherMovers) {
    // The pick named A at (300,300) loses to the base A. "table" is picked twice, so the second
    // pick (11,21,"l") replaces the first.
    Load({{"table", 10, 20, "tl"}, {"A", 300, 300, ""}, {"table", 11, 21, "l"}});
    ExpectPos("A", 0, 0);    // the first point of the base graph
    ExpectPos("B", 100, 0);  // the level graph does not move a base point
    ExpectPos("C", 400, 0);
    ExpectPos("table", 11, 21);  // a later pick of a name replaces the earlier one
    EXPECT_EQ(mSet.GetWorkingGraph().GetPoints().at("B").direction, "b");
    EXPECT_EQ(mSet.GetWorkingGraph().GetPoints().at("table").direction, "l");
    int x = 0;
    int y = 0;
    // Z and Y exist only in the client graphs of the scene and the level.
    for (const char* other : {"Z", "Y"}) {
        EXPECT_FALSE(mSet.GetPointPos(other, x, y)) << other;
    }
    EXPECT_EQ(mSet.GetWorkingGraph().GetEdges().size(), 2u);  // B-A repeats A-B
}

TEST_F(RouteSetFixture, WalkingASegmentAndPastItsEnd) {
    Load();
    ASSERT_TRUE(mSet.SetCurrentPoint("A"));
    // A to B is 100 units at 200 per second, so each 0.25 s step covers 50 units: (50,0) after the
    // first step, (100,0) after the second.
    ASSERT_TRUE(mSet.SetRoute("B", 200.0f));
    EXPECT_TRUE(mSet.Advance(0.25f, mPosition, mFacing));
    EXPECT_EQ(mPosition, (KCRoutePos{50, 0}));
    // The facing is the segment vector B minus A, (100,0), not a unit vector.
    EXPECT_EQ(mFacing, Zest::ZestVector2(100.0f, 0.0f));
    EXPECT_TRUE(mSet.Advance(0.25f, mPosition, mFacing));  // exactly at the end: still walking
    EXPECT_EQ(mPosition, (KCRoutePos{100, 0}));
    EXPECT_EQ(mFacing, Zest::ZestVector2(100.0f, 0.0f));
    // Any time past the segment's end finishes the route: Advance returns false, the position
    // stays at B, and the facing switches to the direction stored on B.
    EXPECT_FALSE(mSet.Advance(0.01f, mPosition, mFacing));
    EXPECT_EQ(mPosition, (KCRoutePos{100, 0}));
    EXPECT_EQ(mFacing, Zest::ZestVector2(0.0f, 1.0f));  // the end point's direction "b"
}

TEST_F(RouteSetFixture, ASpeedChangeKeepsTheDistanceWalked) {
    Load();
    ASSERT_TRUE(mSet.SetCurrentPoint("A"));
    // A to C runs A-B (100 units) then B-C (300 units). After 1 s at speed 100 the mover has
    // walked 100 units. Switching to 200 rescales elapsed to 100 / 200 = 0.5 s, so the position
    // stays at B. Another 0.5 s gives 200 x 1.0 = 200 units, which is (200,0) on B-C.
    ASSERT_TRUE(mSet.SetRoute("C", 100.0f));
    EXPECT_TRUE(mSet.Advance(1.0f, mPosition, mFacing));
    EXPECT_EQ(mPosition, (KCRoutePos{100, 0}));
    mSet.SetSpeed(200.0f);
    EXPECT_FLOAT_EQ(mSet.GetElapsed(), 0.5f);
    EXPECT_FLOAT_EQ(mSet.GetSpeed(), 200.0f);
    EXPECT_TRUE(mSet.Advance(0.0f, mPosition, mFacing));
    EXPECT_EQ(mPosition, (KCRoutePos{100, 0}));
    EXPECT_TRUE(mSet.Advance(0.5f, mPosition, mFacing));
    EXPECT_EQ(mPosition, (KCRoutePos{200, 0}));
}

TEST_F(RouteSetFixture, SpeedsThatAreNotPositiveAndFiniteAreIgnored) {
    Load();
    ASSERT_TRUE(mSet.SetCurrentPoint("A"));
    ASSERT_TRUE(mSet.SetRoute("C", 100.0f));
    mSet.Advance(1.0f, mPosition, mFacing);
    // Each of these values is rejected: speed stays 100 and elapsed stays 1.0, so a zero step
    // afterwards still lands at (100,0).
    const float ignored[] = {0.0f, -0.0f, -100.0f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    for (float speed : ignored) {
        mSet.SetSpeed(speed);
        EXPECT_EQ(mSet.GetSpeed(), 100.0f) << speed;
        EXPECT_EQ(mSet.GetElapsed(), 1.0f) << speed;
    }
    EXPECT_TRUE(mSet.Advance(0.0f, mPosition, mFacing));
    EXPECT_EQ(mPosition, (KCRoutePos{100, 0}));
}

TEST_F(RouteSetFixture, RoutesNeedAKnownReachableOtherTarget) {
    // "island" is a pick with no edges, so it is a known point but cannot be reached from A.
    Load({{"island", 5, 5, ""}});
    // A failed SetCurrentPoint leaves the current point empty.
    EXPECT_FALSE(mSet.SetCurrentPoint("nowhere"));
    EXPECT_EQ(mSet.GetCurrentPoint(), "");
    ASSERT_TRUE(mSet.SetCurrentPoint("A"));
    ASSERT_TRUE(mSet.SetRoute("C", 50.0f));
    mSet.Advance(0.5f, mPosition, mFacing);
    // Three targets are refused: A, the point the route started from; island, which has no path;
    // and nowhere, which is unknown. Each refusal leaves the running route at speed 50 with 0.5 s
    // elapsed.
    for (const char* target : {"A", "island", "nowhere"}) {
        EXPECT_FALSE(mSet.SetRoute(target, 80.0f)) << target;
        EXPECT_EQ(mSet.GetSpeed(), 50.0f) << target;
        EXPECT_EQ(mSet.GetElapsed(), 0.5f) << target;
    }
}

TEST_F(RouteSetFixture, ClearingAnyGraphDropsTheWorkingGraph) {
    using Clear = void (KCRouteSet::*)();
    for (Clear clear :
         {&KCRouteSet::ClearBaseGraph, &KCRouteSet::ClearLevelGraph, &KCRouteSet::ClearPickGraph}) {
        Load({{"table", 1, 2, ""}});
        ASSERT_TRUE(mSet.SetCurrentPoint("A"));
        (mSet.*clear)();
        EXPECT_TRUE(mSet.GetWorkingGraph().GetPoints().empty());
        EXPECT_EQ(mSet.GetCurrentPoint(), "");
        EXPECT_FALSE(mSet.SetCurrentPoint("A"));
    }
    // Rebuilt after a full unload, the graphs hold only what the files and picks give.
    mSet.ClearBaseGraph();
    mSet.ClearLevelGraph();
    mSet.ClearPickGraph();
    Load();
    int x = 0;
    int y = 0;
    // After the full clear and a Load without picks, the earlier pick "table" does not come back,
    // and B keeps its base position.
    EXPECT_FALSE(mSet.GetPointPos("table", x, y));
    ExpectPos("B", 100, 0);
}

}  // namespace

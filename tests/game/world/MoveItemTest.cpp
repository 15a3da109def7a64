/*
 * Checks the mover that walks a route graph toward pick items, along with its facing helper and
 * its move-parameter table. The fixture registers itself as the mover host, so the mover gets its
 * route set from FindRouteSet and reports z-order changes to SetZOrderDirty. Start loads,
 * activates and binds one mover, and Run advances it one update at a time. Each update is a 0.01 s
 * step, so at the configured 1000 pixels per second the mover covers 10 pixels per update. Tests
 * then check positions, target queues, part order points, trail copies and the one-time log line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/fx/AnmFile.h"
#include "game/world/MoveItem.h"
#include "game/world/PickItem.h"
#include "game/world/RouteSet.h"
#include "platform/Log.h"
#include "tests/game/world/SceneFixture.h"

using SceneTest::Sequence;

namespace {

// A pick item that answers the interaction test as told and counts the real interactions.
class TestPick : public KCPickItem {
public:
    // testOnly only asks whether the pick would accept, so mServed counts only the real calls. It
    // therefore tells how many times the mover actually served this pick.
    bool Interact(KCItem*, bool testOnly) override {
        if (!testOnly) {
            ++mServed;
        }
        return mAccepts;
    }
    bool mAccepts = true;
    int mServed = 0;
};

// A mover that always agrees and records its timed events.
class TestMover : public KCMoveItem {
public:
    bool Interact(KCItem*, bool) override { return true; }
    // Codes are kept in arrival order so a test can compare the whole list at once.
    void OnTimedEvent(int code) override { mCodes.push_back(code); }
    std::vector<int> mCodes;
};

// A straight graph A(0,0) - B(100,0) - C(200,0) for the mover "boss", three pick points p1..p3
// hanging off it, and a mover at 1000 pixels per second (10 pixels per 0.01 s update).
class MoveItem : public SceneTest::SceneTestBase, public KCMoverHost {
protected:
    // The edges that name p1..p3 join A, B and C to the pick points passed to BuildPickGraph, each
    // 50 pixels below its graph point. Only the first of the two boss records counts, so the speed
    // is 1000, not 5. The picks are named after the pick points, so a target item matches the
    // point the mover walks to.
    void SetUp() override {
        SceneTest::SceneTestBase::SetUp();
        SetMoverHost(this);
        mSet.LoadBaseGraph(Parse(R"(<scene><graphs><graph name="boss">
            <points><point name="A" x="0" y="0"/><point name="B" x="100" y="0"/>
                    <point name="C" x="200" y="0"/></points>
            <edges><edge p1="A" p2="B"/><edge p1="B" p2="C"/><edge p1="A" p2="p1"/>
                   <edge p1="B" p2="p2"/><edge p1="C" p2="p3"/></edges>
            </graph></graphs></scene>)"));
        const std::vector<KCRoutePick> picks = {
            {"p1", 0, 50, "t"}, {"p2", 100, 50, "t"}, {"p3", 200, 50, "t"}};
        mSet.BuildPickGraph(picks);
        mSet.LoadLevelGraph(Parse("<level/>"));
        LoadMoveParams(Parse(R"(<game><perses><pers name="boss" move_speed="1000"/>
            <pers name="boss" move_speed="5"/></perses></game>)"));
        for (const char* name : {"p1", "p2", "p3"}) {
            auto pick = std::make_unique<TestPick>();
            pick->LoadFromXml(Parse(std::string("<object name=\"") + name + "\"/>"));
            mPicks.push_back(std::move(pick));
        }
    }
    // Undoes SetUp in reverse order and ends by unsetting the host, because SetMoverHost
    // registered this fixture object, which goes away after the test.
    void TearDown() override {
        mPicks.clear();
        FreeMoveParams();
        SetMoverHost(nullptr);
        SceneTest::SceneTestBase::TearDown();
    }
    // Only the name "boss" resolves, and only while mHasRouteSet is set; the walk-failure test
    // clears it to give the mover no route set.
    KCRouteSet* FindRouteSet(const std::string& name) override {
        return mHasRouteSet && name == "boss" ? &mSet : nullptr;
    }
    // Counts z-order notices; the speed test only checks that a walk raised at least one.
    void SetZOrderDirty() override { ++mDirty; }

    // Activate puts the mover on its start point, and the walking speed comes from the record
    // bound by BindMoveParams, which is called last here.
    void Start(const std::string& object = R"(<object name="boss" start_point="A"/>)") {
        mMover.LoadFromXml(Parse(object));
        mMover.SetActive(true);  // listed by the level
        mMover.SetVisible(true);
        mMover.Activate(true);
        mMover.BindMoveParams();
    }
    // With 10 pixels per update, Run(5) moves the mover 50 pixels along its path.
    void Run(int updates) {
        for (int i = 0; i < updates; ++i) {
            mMover.Update();
        }
    }
    TestPick& Pick(int i) { return *mPicks[i]; }
    // Walked positions: 0.01 s steps summed in float may land a pixel short.
    void ExpectNear(KCPoint expected) {
        EXPECT_NEAR(mMover.GetPosition().mX, expected.mX, 1);
        EXPECT_NEAR(mMover.GetPosition().mY, expected.mY, 1);
    }

    // The route set carries the mover's name, which is the only name FindRouteSet hands out.
    KCRouteSet mSet{"boss"};
    bool mHasRouteSet = true;
    int mDirty = 0;
    TestMover mMover;
    std::vector<std::unique_ptr<TestPick>> mPicks;
};

// Screen y grows downward, so (0,-1) faces "t" and (0,1) faces "b". Diagonals such as (3,-3) fall
// in the corner sectors, while the near-horizontal (10,-1) is still "r". The zero vector gives an
// empty facing.
TEST(MoveItemFacing, VectorsGiveTheirCompassSector) {
    struct Case {
        float dx;
        float dy;
        const char* facing;
    };
    const Case cases[] = {
        {3, -3, "tr"}, {10, -1, "r"},  {-1, 10, "b"}, {0, -1, "t"},  {0, 1, "b"}, {1, 0, "r"},
        {-1, 0, "l"},  {-3, -3, "tl"}, {3, 3, "br"},  {-3, 3, "bl"}, {0, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FacingFromVector(c.dx, c.dy), c.facing) << c.dx << ", " << c.dy;
    }
}

TEST(MoveItemFacing, EachThresholdSeparatesTwoSectors) {
    // Just below a threshold the previous sector holds, just above it the threshold's own.
    for (std::size_t i = 1; i < std::size(FacingSectors); ++i) {
        for (const float delta : {-0.01f, 0.01f}) {
            const float angle = FacingSectors[i].threshold + delta;
            const char* expected = delta < 0 ? FacingSectors[i - 1].name : FacingSectors[i].name;
            // (sin a, -cos a) is a unit vector at angle a, measured clockwise from straight up. So
            // a = 0 gives (0,-1), facing "t", and a = pi/2 gives (1,0), facing "r". Points 0.01
            // radian either side of each threshold must fall in different sectors.
            EXPECT_EQ(FacingFromVector(std::sin(angle), -std::cos(angle)), expected)
                << "sector " << i << " delta " << delta;
        }
    }
}

// The first boss record (250) wins over the later 9, a record without move_speed reads 0, and an
// unknown name gives null. Loading a section with no perses empties the table instead of keeping
// the old entries.
TEST(MoveItemParams, FirstRecordOfANameCountsAndTheTableIsRefilled) {
    XmlDocument doc;
    ASSERT_TRUE(doc.load_string(R"(<game><perses><pers name="boss" move_speed="250"/>
        <pers name="boss" move_speed="9"/><pers name="other"/></perses></game>)"));
    LoadMoveParams(doc.document_element());
    ASSERT_NE(FindMoveParams("boss"), nullptr);
    EXPECT_EQ(FindMoveParams("boss")->moveSpeed, 250.0f);
    EXPECT_EQ(FindMoveParams("other")->moveSpeed, 0.0f);
    EXPECT_EQ(FindMoveParams("nobody"), nullptr);
    XmlDocument empty;
    ASSERT_TRUE(empty.load_string("<game/>"));
    LoadMoveParams(empty.document_element());
    EXPECT_EQ(FindMoveParams("boss"), nullptr);
    FreeMoveParams();
}

// Five updates of 10 pixels cover 50 of the 100 pixels to B, facing right. Deactivating mid-walk
// stops the walk and drops the route set. Reactivating puts the mover back at A, (0,0), facing
// down and not moving.
TEST_F(MoveItem, ActivationPlacesOnTheStartPointFacingDown) {
    Start();
    EXPECT_EQ(mMover.GetCurrentPoint(), "A");
    EXPECT_EQ(mMover.GetOrientation(), "b");
    ASSERT_TRUE(mMover.WalkTo("B", mMover.GetSpeed()));
    Run(5);
    ExpectNear({50, 0});
    EXPECT_EQ(mMover.GetFacing(), "r");

    mMover.Activate(false);
    EXPECT_FALSE(mMover.IsMoving());
    EXPECT_EQ(mMover.GetRouteSet(), nullptr);
    mMover.Activate(true);
    EXPECT_EQ(mMover.GetCurrentPoint(), "A");
    EXPECT_EQ(mMover.GetPosition(), (KCPoint{0, 0}));
    EXPECT_EQ(mMover.GetOrientation(), "b");
    EXPECT_FALSE(mMover.IsMoving());
}

// WalkTo fails, and the mover stays put, for three cases: the point it already stands on, a name
// not in the graph, and a mover that is no longer active.
TEST_F(MoveItem, WalkToRefusesTheCurrentPointAnUnknownPointAndWhenInactive) {
    Start();
    EXPECT_FALSE(mMover.WalkTo("A", 1000));
    EXPECT_FALSE(mMover.WalkTo("nowhere", 1000));
    EXPECT_EQ(mMover.GetCurrentPoint(), "A");
    mMover.SetActive(false);
    EXPECT_FALSE(mMover.WalkTo("B", 1000));
    EXPECT_FALSE(mMover.IsMoving());
}

// Five steps of 10 reach x = 50. The record is then changed directly, and the very next update
// steps 20 pixels to reach 70, although WalkTo was given 1000. So the walk follows the bound
// record. Seven more steps of 20 would pass 200, but the mover stops exactly on C and the walk
// ends.
TEST_F(MoveItem, RaisingTheSpeedMidWalkContinuesWithoutAJump) {
    Start();
    ASSERT_TRUE(mMover.WalkTo("C", mMover.GetSpeed()));
    Run(5);
    ExpectNear({50, 0});
    FindMoveParams("boss")->moveSpeed = 2000;
    Run(1);
    ExpectNear({70, 0});
    Run(7);
    EXPECT_EQ(mMover.GetPosition(), (KCPoint{200, 0}));
    EXPECT_FALSE(mMover.IsMoving());
    EXPECT_GT(mDirty, 0);
}

// The mover walks 50 pixels down to p1 and serves it. It then reaches p2 through A and B, 50 + 100
// + 50 = 200 pixels or 20 updates, but p2 refuses. The queue is dropped and every pending click is
// cleared, p3's included. The 100 updates leave ample room for the 25 this path needs.
TEST_F(MoveItem, TargetsAreServedUntilOneRefusesThenAllAreDropped) {
    Start();
    Pick(1).mAccepts = false;
    for (int i = 0; i < 3; ++i) {
        Pick(i).AddPendingClick();
        mMover.AddTarget(&Pick(i));
    }
    Run(100);
    EXPECT_TRUE(mMover.GetTargets().empty());
    EXPECT_EQ(Pick(0).mServed, 1);
    EXPECT_EQ(Pick(1).mServed, 0);
    EXPECT_EQ(Pick(2).mServed, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Pick(i).GetPendingClicks(), 0) << i;
    }
    // It walked to the second and stopped there; the third was never approached.
    EXPECT_EQ(mMover.GetCurrentPoint(), "p2");
    EXPECT_EQ(mMover.GetPosition(), (KCPoint{100, 50}));
    // Two arrivals, each with its notice.
    EXPECT_EQ(mMover.mCodes, (std::vector<int>{3, 3}));
}

TEST_F(MoveItem, ATargetUnderTheMoverIsServedAtTheNextUpdateWithoutWalking) {
    // start_point may name a pick point, which places the mover on p1's pick position (0,50).
    Start(R"(<object name="boss" start_point="p1"/>)");
    ASSERT_EQ(mMover.GetPosition(), (KCPoint{0, 50}));
    mMover.AddTarget(&Pick(0));
    Run(1);
    EXPECT_EQ(Pick(0).mServed, 1);
    EXPECT_FALSE(mMover.IsMoving());
    EXPECT_EQ(mMover.GetPosition(), (KCPoint{0, 50}));
    EXPECT_TRUE(mMover.GetTargets().empty());
}

// SetCurrentTarget returns the target it replaces (null the first time) and clears that target's
// pending clicks. A null target is never queued.
TEST_F(MoveItem, SetCurrentTargetClearsThePreviousTargetsClicks) {
    Start();
    Pick(0).AddPendingClick();
    EXPECT_EQ(mMover.SetCurrentTarget(&Pick(0)), nullptr);
    EXPECT_EQ(mMover.SetCurrentTarget(&Pick(1)), &Pick(0));
    EXPECT_EQ(Pick(0).GetPendingClicks(), 0);
    mMover.AddTarget(nullptr);
    EXPECT_TRUE(mMover.GetTargets().empty());
}

TEST_F(MoveItem, PartsAreOrderedAsAFortyPixelFootprint) {
    // With the mover on B at x = 100, each part gets order points 20 pixels either side: x = 80,
    // 100 and 120, a span of 40 pixels.
    Start(R"(<object name="boss" start_point="B"><part name="body"/><part name="head"/></object>)");
    ASSERT_EQ(mMover.GetParts().size(), 2u);
    for (const auto& part : mMover.GetParts()) {
        EXPECT_EQ(part->GetOrderPoint(0), (KCPoint{80, 0}));
        EXPECT_EQ(part->GetOrderPoint(1), (KCPoint{100, 0}));
        EXPECT_EQ(part->GetOrderPoint(2), (KCPoint{120, 0}));
    }
}

TEST_F(MoveItem, TrailCopiesAgeAndFadeAfterTheTrailStops) {
    WriteAnm("body", {Sequence("bodybrun", 4, 8, kAnmLoop)});
    Start(R"(<object name="boss" start_point="A"><part name="body"/></object>)");
    ASSERT_TRUE(mMover.StartAnimation("run"));
    const KCItemPart& part = *mMover.GetParts()[0];
    mMover.SetTrail(true, 500, 0.01f);
    Run(3);
    std::vector<float> alphas;
    for (const PartGhost& ghost : part.GetGhosts()) {
        alphas.push_back(ghost.mAlpha);
    }
    // Neighbouring copies differ by 5 in alpha, which is 500 per second over one 0.01 s update.
    EXPECT_EQ(alphas, (std::vector<float>{60, 65, 70}));

    // Stopping keeps the rate, so the copies go on fading: the youngest is gone 14 updates on.
    mMover.SetTrail(false, 0, 0);
    Run(13);
    // After 13 more updates the copies that started at 60 and 65 have reached zero and gone, while
    // the youngest is at 70 - 13 * 5 = 5. One further update removes it.
    EXPECT_EQ(part.GetGhosts().size(), 1u);
    Run(1);
    EXPECT_TRUE(part.GetGhosts().empty());
}

// Each case builds its own mover, so the log count covers that mover alone. Both rounds of adding
// a target must drop the queue, yet only one "cannot walk" line is written. A negative speed is
// handled like a zero one. mHasRouteSet and the reloaded table carry over from case to case, so
// each case sets both.
TEST_F(MoveItem, AMoverThatCannotWalkDropsItsQueueAndLogsOnce) {
    struct Case {
        const char* what;
        bool routeSet;
        const char* params;
    };
    const Case cases[] = {
        {"no route set", false, R"(<pers name="boss" move_speed="1000"/>)"},
        {"no record", true, R"(<pers name="other" move_speed="1000"/>)"},
        {"speed 0", true, R"(<pers name="boss"/>)"},
        {"negative speed", true, R"(<pers name="boss" move_speed="-5"/>)"},
    };
    for (const Case& c : cases) {
        mHasRouteSet = c.routeSet;
        LoadMoveParams(Parse(std::string("<game><perses>") + c.params + "</perses></game>"));
        Plat::LogCapture log;
        TestMover mover;
        mover.LoadFromXml(Parse(R"(<object name="boss" start_point="A"/>)"));
        mover.SetActive(true);
        mover.SetVisible(true);
        mover.Activate(true);
        mover.BindMoveParams();
        for (int round = 0; round < 2; ++round) {
            mover.AddTarget(&Pick(2));
            mover.Update();
            EXPECT_TRUE(mover.GetTargets().empty()) << c.what;
            EXPECT_FALSE(mover.IsMoving()) << c.what;
        }
        const std::vector<std::string> lines = log.Lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.find("cannot walk") != std::string::npos;
                                }),
                  1)
            << c.what;
    }
}

}  // namespace

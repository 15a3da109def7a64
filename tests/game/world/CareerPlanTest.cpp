/*
 * Tests how KCClientPlan in career mode reads time points into two queues and releases them over
 * time. Client events go to queue 0 and family events to queue 1; other types are dropped. Each
 * update offers the due head of each queue to a callback, and the callback accepts or refuses it.
 * The tests also check that the clock stops while the tutorial holds events, how progress is
 * counted, and how empty plans and time points without a wish are handled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PlanTestSupport.h"
#include "framework/app/Log.h"

namespace {

using PlanTest::PlanFixture;

class EventPlanCareer : public PlanFixture {
protected:
    // Wraps the given time points in an events_queue element and loads them in career mode.
    bool LoadCareer(const std::string& timePoints) {
        return Load(KCClientPlan::kModeCareer, "<events_queue>" + timePoints + "</events_queue>");
    }
};

// isVip is read as a number, so "true" gives false; person slots fill by their attribute number
// and leave the others empty.
TEST_F(EventPlanCareer, EventsAreReadInFileOrderWithTheirWishes) {
    ASSERT_TRUE(LoadCareer(R"(
        <time_point time="3.5" isVip="1" type="family" person1="granny" person2="girl">
          <param name="0100"/><param name="0103"/>
        </time_point>
        <time_point time="1" type="waiter" person1="nobody"><param name="0100"/></time_point>
        <time_point time="2" isVip="true" type="client" person1="boy" person4="girl">
          <param name="0302"/>
        </time_point>)"));
    ASSERT_EQ(mPlan.GetEvents(0).size(), 1u);
    ASSERT_EQ(mPlan.GetEvents(1).size(), 1u);  // the "waiter" is left out
    const KCClientEvent& family = *mPlan.GetEvents(1)[0];
    EXPECT_DOUBLE_EQ(family.time, 3.5);
    EXPECT_TRUE(family.isVip);
    EXPECT_EQ(family.type, "family");
    EXPECT_EQ(family.persons, (std::array<std::string, 4>{"granny", "girl", "", ""}));
    EXPECT_EQ(family.products, (std::vector<std::string>{"0100", "0301"}));
    const KCClientEvent& client = *mPlan.GetEvents(0)[0];
    EXPECT_FALSE(client.isVip);  // "true" reads as 0
    EXPECT_EQ(client.persons[3], "girl");
    EXPECT_EQ(client.products, (std::vector<std::string>{"0302"}));
}

// A queue releases only in file order, so the 10 s event listed first delays the 5 s one. The
// first arrives within 0.011 of 10 s; the second follows on a later update.
TEST_F(EventPlanCareer, ALaterEventListedFirstHoldsBackTheEarlierOne) {
    ASSERT_TRUE(LoadCareer(R"(
        <time_point time="10" type="client" person1="first"><param name="0100"/></time_point>
        <time_point time="5" type="client" person1="second"><param name="0100"/></time_point>)"));
    std::vector<std::pair<std::string, double>> arrivals;
    for (int i = 0; i < 1500; ++i) {
        Update([&](const std::shared_ptr<KCClientEvent>& event) {
            arrivals.emplace_back(event->persons[0], mPlan.GetPlanTime());
            return true;
        });
    }
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_EQ(arrivals[0].first, "first");
    EXPECT_NEAR(arrivals[0].second, 10.0, 0.011);
    EXPECT_EQ(arrivals[1].first, "second");
    EXPECT_GT(arrivals[1].second, arrivals[0].second);  // one release per queue and update
    EXPECT_TRUE(mPlan.IsExhausted());
}

// The callback refuses clients, so "a" stays at the head of queue 0 and is offered on all 10
// updates. Families "c" and "d" leave queue 1 on the first two updates, and that queue ends
// exhausted with two released.
TEST_F(EventPlanCareer, ARefusedEventBlocksOnlyItsOwnQueue) {
    ASSERT_TRUE(LoadCareer(R"(
        <time_point time="0" type="client" person1="a"><param name="0100"/></time_point>
        <time_point time="0" type="client" person1="b"><param name="0100"/></time_point>
        <time_point time="0" type="family" person1="c"><param name="0100"/></time_point>
        <time_point time="0" type="family" person1="d"><param name="0100"/></time_point>)"));
    std::vector<std::string> offered;
    for (int i = 0; i < 10; ++i) {
        Update([&](const std::shared_ptr<KCClientEvent>& event) {
            offered.push_back(event->persons[0]);
            return event->type == "family";
        });
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"a", "c", "a", "d", "a", "a", "a", "a", "a", "a",
                                                 "a", "a"}));
    EXPECT_TRUE(mPlan.IsQueueExhausted(1));
    EXPECT_FALSE(mPlan.IsQueueExhausted(0));
    EXPECT_EQ(mPlan.GetReleasedCount(0), 0);
    EXPECT_EQ(mPlan.GetReleasedCount(1), 2);
}

// While the tutorial holds events the plan time stays at 0; once released, the 0.05 s event is
// placed within six updates.
TEST_F(EventPlanCareer, TheClockStandsStillWhileTheTutorialHoldsEvents) {
    ASSERT_TRUE(LoadCareer(
        R"(<time_point time="0.05" type="client" person1="a"><param name="0100"/></time_point>)"));
    PlanTest::HoldingTutorial tutorial;
    gTutorialHook = &tutorial;
    tutorial.holding = true;
    int placed = 0;
    const auto spawn = [&](const std::shared_ptr<KCClientEvent>&) { return ++placed > 0; };
    for (int i = 0; i < 100; ++i) {
        Update(spawn);
    }
    EXPECT_EQ(mPlan.GetPlanTime(), 0.0);
    EXPECT_EQ(placed, 0);
    tutorial.holding = false;
    for (int i = 0; i < 6; ++i) {
        Update(spawn);
    }
    EXPECT_EQ(placed, 1);
}

// Progress is released events over all events: two of four gives 0.5. Reset returns every event,
// so queue 0 again holds three.
TEST_F(EventPlanCareer, ProgressCountsReleasedEventsOfBothQueues) {
    ASSERT_TRUE(LoadCareer(R"(
        <time_point time="0" type="client" person1="a"><param name="0100"/></time_point>
        <time_point time="9" type="client" person1="b"><param name="0100"/></time_point>
        <time_point time="9" type="client" person1="c"><param name="0100"/></time_point>
        <time_point time="0" type="family" person1="d"><param name="0100"/></time_point>)"));
    EXPECT_EQ(mPlan.GetProgress(), 0.0f);
    EXPECT_EQ(PlaceAll(2, 10).size(), 2u);
    EXPECT_FLOAT_EQ(mPlan.GetProgress(), 0.5f);
    mPlan.Reset();
    EXPECT_EQ(mPlan.GetProgress(), 0.0f);
    EXPECT_EQ(mPlan.GetEvents(0).size(), 3u);
}

// With no time points the plan is exhausted at once, progress is 0, and GetDueEvent gives null.
TEST_F(EventPlanCareer, ADayWithoutEventsIsOverAtOnce) {
    ASSERT_TRUE(Load(KCClientPlan::kModeCareer, "<params/>"));
    EXPECT_TRUE(mPlan.IsExhausted());
    EXPECT_EQ(mPlan.GetProgress(), 0.0f);
    EXPECT_EQ(mPlan.GetDueEvent(0), nullptr);
}

// A time point without a param is kept with no products, and the warning names its time.
TEST_F(EventPlanCareer, AGuestWithoutWishIsLoggedAndKept) {
    Zest::LogCapture log;
    ASSERT_TRUE(LoadCareer(R"(<time_point time="7.5" type="client" person1="a"/>)"));
    EXPECT_TRUE(log.Contains("WARNING: Time point at 7.5 has no param"));
    ASSERT_EQ(mPlan.GetEvents(0).size(), 1u);
    EXPECT_TRUE(mPlan.GetEvents(0)[0]->products.empty());
}

// 3,600,000 steps must come to 36000 s within 0.001, so each Step adds 0.01 s and the rounding
// error stays below 0.001 over that run.
TEST_F(EventPlanCareer, PlanTimeKeepsTimeOverTenHours) {
    ASSERT_TRUE(LoadCareer(""));
    for (int i = 0; i < 3600000; ++i) {
        mPlan.Step();
    }
    EXPECT_NEAR(mPlan.GetPlanTime(), 36000.0, 0.001);
}

}  // namespace

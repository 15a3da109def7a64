/*
 * Tests the client plan in survival mode: loading stages of time-point templates with their order
 * templates, keeping one pending event per queue (clients in queue 0, families in queue 1),
 * releasing events for placement, stage targets after the last stage, and the weighted choice
 * helper. EventPlanSurvival wraps stage elements and the shared order templates in an events_queue
 * document and loads it with a seed through PlanFixture. The plan draws from the seeded CRT
 * generator, so a seed fixes the whole run, and SeedGiving finds seeds that push a given draw to
 * the top of the range.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "PlanTestSupport.h"
#include "framework/app/CrtRandom.h"
#include "framework/app/Log.h"

namespace {

using PlanTest::PlanFixture;

// The name "single" appears twice; the first test shows the first one is used, since its products
// are 0100 or 0200 and never 0900.
constexpr const char* kOrderTemplates = R"(
    <templates>
      <order_template name="single">
        <stand prob="1"><order_list prob="1">
          <order name="0100" prob="1"/><order name="0200" prob="1"/>
        </order_list></stand>
      </order_template>
      <order_template name="family">
        <stand prob="1"><order_list prob="1"><order name="0300" prob="1"/></order_list></stand>
        <sit prob="1"><order_list prob="1"><order name="0103" prob="1"/></order_list></sit>
      </order_template>
      <order_template name="nostand">
        <sit prob="1"><order_list prob="1"><order name="0100" prob="1"/></order_list></sit>
      </order_template>
      <order_template name="single">
        <stand prob="1"><order_list prob="1"><order name="0900" prob="1"/></order_list></stand>
      </order_template>
    </templates>)";

// Clients weigh 2 against the family's 1 and are due 4 to 7 seconds apart.
constexpr const char* kClient =
    R"(<time_point_template type="client" person1="girl" prob="2" time_min="4" time_max="7"
         order_template="single"/>)";
// Families are due 8 to 12 seconds apart and have both a stand part and a sit part in their order
// template.
constexpr const char* kFamily =
    R"(<time_point_template type="family" person1="granny" person2="boy" prob="1" time_min="8"
         time_max="12" order_template="family"/>)";

// The seed after which the generator's n-th result (the discarded one counted) is the value.
unsigned int SeedGiving(int n, int value) {
    // Tries seeds from 0 upward, reseeding and drawing n results each time, and returns the first
    // seed whose n-th result equals the value; it only returns once such a seed is found.
    for (unsigned int seed = 0;; ++seed) {
        Zest::CrtSrand(seed);
        int result = -1;
        for (int i = 0; i < n; ++i) {
            result = Zest::CrtRand();
        }
        if (result == value) {
            return seed;
        }
    }
}

class EventPlanSurvival : public PlanFixture {
protected:
    // Seed 7 unless a test needs a particular draw.
    bool LoadStages(const std::vector<std::string>& stages, unsigned int seed = 7) {
        // The order templates come before the stages.
        std::string text = std::string("<events_queue>") + kOrderTemplates + "<stages>";
        for (const std::string& stage : stages) {
            text += stage;
        }
        text += "</stages></events_queue>";
        return Load(KCClientPlan::kModeSurvival, text, seed);
    }

    // Builds a stage element whose points attribute is the stage's target.
    static std::string Stage(int points, const std::string& templates) {
        return "<stage points=\"" + std::to_string(points) + "\">" + templates + "</stage>";
    }
};

// The load draws one pending event per queue: a girl client due between 4 and 7 and a family due
// from 8, with a target of 150 and no previous target.
TEST_F(EventPlanSurvival, LoadingDrawsOnePendingEventPerKind) {
    ASSERT_TRUE(LoadStages({Stage(150, std::string(kClient) + kFamily)}));
    ASSERT_EQ(mPlan.GetEvents(0).size(), 1u);
    ASSERT_EQ(mPlan.GetEvents(1).size(), 1u);
    const KCClientEvent& client = *mPlan.GetEvents(0)[0];
    EXPECT_EQ(client.type, "client");
    EXPECT_EQ(client.persons[0], "girl");
    EXPECT_FALSE(client.isVip);
    EXPECT_GE(client.time, 4.0);
    EXPECT_LE(client.time, 7.0);
    ASSERT_EQ(client.products.size(), 1u);
    EXPECT_TRUE(client.products[0] == "0100" || client.products[0] == "0200");  // first "single"
    const KCClientEvent& family = *mPlan.GetEvents(1)[0];
    EXPECT_EQ(family.type, "family");
    EXPECT_EQ(family.persons[1], "boy");
    EXPECT_GE(family.time, 8.0);
    EXPECT_EQ(mPlan.GetStageTarget(), 150);
    EXPECT_EQ(mPlan.GetPreviousStageTarget(), 0);
}

// After 200 releases each queue still holds exactly one pending event, and the released counts add
// up to the 200 placed.
TEST_F(EventPlanSurvival, ReleasesReplaceThePendingEventAndCountOn) {
    ASSERT_TRUE(LoadStages({Stage(150, std::string(kClient) + kFamily)}));
    Zest::LogCapture log;
    const auto placed = PlaceAll(200, 100000);
    ASSERT_EQ(placed.size(), 200u);
    EXPECT_TRUE(log.Contains("Event_rand = "));
    std::set<std::vector<std::string>> familyOrders;
    double lastFamily = 0.0;
    for (const auto& event : placed) {
        ASSERT_FALSE(event->products.empty());
        if (event->type == "family") {
            familyOrders.insert(event->products);
            // The tolerance of 1e-3 absorbs rounding in the event times.
            EXPECT_GE(event->time, lastFamily + 8.0 - 1e-3);  // due 8-12 s after the last one
            lastFamily = event->time;
        }
    }
    // The sit part adds its product, larger half first, when its draw beats the stand weight.
    EXPECT_EQ(familyOrders, (std::set<std::vector<std::string>>{{"0300"}, {"0300", "0301"}}));
    EXPECT_EQ(mPlan.GetEvents(0).size(), 1u);
    EXPECT_EQ(mPlan.GetEvents(1).size(), 1u);
    EXPECT_EQ(mPlan.GetReleasedCount(0) + mPlan.GetReleasedCount(1), 200);
    EXPECT_FALSE(mPlan.IsExhausted());
}

// After the stages at 100 and 250 the targets keep the last step of 150, giving 400, 550 and 700.
TEST_F(EventPlanSurvival, StageTargetsGoOnInEqualStepsAfterTheLastStage) {
    ASSERT_TRUE(LoadStages({Stage(100, kClient), Stage(250, kClient)}));
    std::vector<int> targets{mPlan.GetStageTarget()};
    for (int i = 0; i < 4; ++i) {
        mPlan.AdvanceStage();
        targets.push_back(mPlan.GetStageTarget());
    }
    EXPECT_EQ(targets, (std::vector<int>{100, 250, 400, 550, 700}));
    EXPECT_EQ(mPlan.GetPreviousStageTarget(), 550);
    mPlan.Reset();
    EXPECT_EQ(mPlan.GetStageTarget(), 700);  // targets keep their values
}

// Over 3000 draws of one queue each, the callback only ever sees queue 0, because the stage has no
// family template.
TEST_F(EventPlanSurvival, AStageWithoutFamiliesNeverConsultsTheFamilyQueue) {
    ASSERT_TRUE(LoadStages({Stage(100, kClient)}));
    std::map<int, int> consulted;
    for (int i = 0; i < 3000; ++i) {
        mPlan.DrawQueues(1, [&](int queue) { ++consulted[queue]; });
    }
    EXPECT_EQ(consulted, (std::map<int, int>{{0, 3000}}));
}

TEST_F(EventPlanSurvival, AFamilyQueueEmptyAtLoadIsDrawnOnceFamiliesCome) {
    // Stage 1 has no families: the family queue's first draw finds no template.
    ASSERT_TRUE(LoadStages({Stage(100, kClient), Stage(200, std::string(kClient) + kFamily)}));
    ASSERT_EQ(mPlan.GetEvents(1).size(), 1u);
    // The empty type marks the pending family event drawn when no family template was there.
    EXPECT_EQ(mPlan.GetEvents(1)[0]->type, "");
    EXPECT_EQ(PlaceAll(20, 100000).size(), 20u);
    // Moving to the second stage brings the family template in, so families appear among the next
    // 60 events.
    mPlan.AdvanceStage();
    int families = 0;
    for (const auto& event : PlaceAll(60, 100000)) {
        families += event->type == "family" ? 1 : 0;
    }
    EXPECT_GT(families, 10);
}

TEST_F(EventPlanSurvival, ADrawAtTheTopOfTheRangeStillChoosesAQueue) {
    // The load's choice of queue is the generator's second result; 32767 draws the total.
    const unsigned int seed = SeedGiving(2, 32767);
    Zest::LogCapture log;
    ASSERT_TRUE(LoadStages({Stage(100, std::string(kClient) + kFamily)}, seed));
    // The total weight is 2 for the client plus 1 for the family, so a draw at the top of the
    // range gives 3.000000, which ChooseByWeight maps to the family queue, the last positive
    // weight.
    EXPECT_TRUE(log.Contains("Event_rand = 3.000000"));
    ASSERT_EQ(mPlan.GetEvents(0).size(), 1u);
    ASSERT_EQ(mPlan.GetEvents(1).size(), 1u);
    EXPECT_EQ(mPlan.GetEvents(1)[0]->type, "family");
    EXPECT_EQ(mPlan.GetEvents(0)[0]->type, "client");
}

TEST_F(EventPlanSurvival, ADrawAtTheTopOfTheRangeStillChoosesATemplate) {
    // With clients only, the load draws the queue (second result), then the client's template
    // (third result).
    const unsigned int seed = SeedGiving(3, 32767);
    // With one template the top draw equals its weight of 2 and still chooses it.
    ASSERT_TRUE(LoadStages({Stage(100, kClient)}, seed));
    ASSERT_EQ(mPlan.GetEvents(0).size(), 1u);
    EXPECT_EQ(mPlan.GetEvents(0)[0]->type, "client");
    EXPECT_EQ(mPlan.GetEvents(0)[0]->persons[0], "girl");
}

// An unknown type is logged once and its events are placed as clients with the template's person.
TEST_F(EventPlanSurvival, OtherTemplateTypesComeAsClients) {
    Zest::LogCapture log;
    ASSERT_TRUE(LoadStages({Stage(
        100,
        R"(<time_point_template type="waiter" person1="w" prob="1" order_template="single"/>)")}));
    EXPECT_TRUE(
        log.Contains("WARNING: Client template type 'waiter' is neither client nor family"));
    for (const auto& event : PlaceAll(10, 100000)) {
        EXPECT_EQ(event->type, "client");
        EXPECT_EQ(event->persons[0], "w");
    }
}

// Templates whose order template is missing or has no stand part are dropped with a warning,
// leaving only the girl template.
TEST_F(EventPlanSurvival, TemplatesWithoutUsableOrdersAreLeftOut) {
    Zest::LogCapture log;
    ASSERT_TRUE(LoadStages({Stage(100, std::string(kClient) + R"(
        <time_point_template type="client" person1="x" prob="5" order_template="nope"/>
        <time_point_template type="family" person1="y" prob="5" order_template="nostand"/>)")}));
    EXPECT_TRUE(log.Contains("WARNING: Order template 'nope' not found"));
    EXPECT_TRUE(log.Contains("WARNING: Order template 'nostand' not found"));
    for (const auto& event : PlaceAll(30, 100000)) {
        EXPECT_EQ(event->persons[0], "girl");
    }
}

TEST_F(EventPlanSurvival, EmptyOrdersAreDrawnAgain) {
    // The first list adds nothing; the second is reached only when the budget outlasts the
    // first, about every second draw.
    const std::string text = R"(<events_queue><templates>
        <order_template name="sparse"><stand prob="1">
          <order_list prob="1"/>
          <order_list prob="1"><order name="0100" prob="1"/></order_list>
        </stand></order_template>
        <order_template name="none"><stand prob="1"><order_list prob="1"/></stand></order_template>
      </templates><stages><stage points="1">
        <time_point_template type="client" person1="a" prob="1" order_template="sparse"/>
        <time_point_template type="family" person1="b" prob="1" order_template="none"/>
      </stage></stages></events_queue>)";
    // Loaded directly, since these templates replace the shared ones.
    ASSERT_TRUE(Load(KCClientPlan::kModeSurvival, text, 3));
    int clients = 0;
    int withoutWish = 0;
    for (const auto& event : PlaceAll(800, 1000000)) {
        if (event->type == "client") {
            ++clients;
            withoutWish += event->products.empty() ? 1 : 0;
        } else {
            EXPECT_TRUE(event->products.empty());  // nine draws, then given up
        }
    }
    ASSERT_GT(clients, 200);
    EXPECT_LT(withoutWish * 50, clients);  // under 2 %, against half without the redraws
}

// A template without person1 is reported but still used.
TEST_F(EventPlanSurvival, AMissingSkinIsReported) {
    Zest::LogCapture log;
    ASSERT_TRUE(LoadStages(
        {Stage(100, R"(<time_point_template type="client" prob="1" order_template="single"/>)")}));
    EXPECT_TRUE(log.Contains("WARNING: Client skin not defined!"));
    EXPECT_EQ(mPlan.GetEvents(0)[0]->type, "client");  // the template stays in use
}

// No events_queue, no stages element and an empty stages element each fail to load.
TEST_F(EventPlanSurvival, ARunWithoutStagesDoesNotLoad) {
    EXPECT_FALSE(Load(KCClientPlan::kModeSurvival, "<params/>"));
    EXPECT_FALSE(Load(KCClientPlan::kModeSurvival,
                      std::string("<events_queue>") + kOrderTemplates + "</events_queue>"));
    EXPECT_FALSE(Load(KCClientPlan::kModeSurvival, "<events_queue><stages/></events_queue>"));
    EXPECT_TRUE(mPlan.GetEvents(0).empty());
    mPlan.DrawQueues(2, nullptr);  // nothing to draw from, and no harm
    EXPECT_TRUE(mPlan.IsExhausted());
}

TEST_F(EventPlanSurvival, OneSeedGivesTheSameRunTwice) {
    const auto run = [this](unsigned int seed) {
        EXPECT_TRUE(LoadStages({Stage(100, std::string(kClient) + kFamily)}, seed));
        std::vector<KCClientEvent> events;
        for (const auto& event : PlaceAll(1000, 1000000)) {
            events.push_back(*event);
        }
        EXPECT_EQ(events.size(), 1000u);
        return events;
    };
    const auto same = [](const std::vector<KCClientEvent>& a, const std::vector<KCClientEvent>& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Times are compared exactly, since the same seed must repeat every draw.
            if (a[i].time != b[i].time || a[i].type != b[i].type || a[i].persons != b[i].persons ||
                a[i].products != b[i].products) {
                return false;
            }
        }
        return true;
    };
    const auto first = run(42);
    EXPECT_TRUE(same(first, run(42)));
    EXPECT_FALSE(same(first, run(43)));
}

// The released event is a separate object from the plan's new pending one; a use count of 1 shows
// the plan keeps no reference, so the event survives Clear.
TEST_F(EventPlanSurvival, APlacedEventOutlivesItsPlaceInThePlan) {
    ASSERT_TRUE(LoadStages({Stage(100, kClient)}));
    std::shared_ptr<KCClientEvent> visit;
    while (!visit) {
        Update([&](const std::shared_ptr<KCClientEvent>& event) {
            visit = event;
            return true;
        });
    }
    ASSERT_EQ(mPlan.GetEvents(0).size(), 1u);
    EXPECT_NE(mPlan.GetEvents(0)[0], visit);
    EXPECT_EQ(visit.use_count(), 1);
    EXPECT_EQ(visit->persons[0], "girl");
    EXPECT_EQ(visit->products.size(), 1u);
    mPlan.Clear();
    EXPECT_EQ(visit->type, "client");
}

// The weights add up left to right: with 1, 2 and 3, x below 1 chooses 0, below 3 chooses 1, and
// up to 6 chooses 2; weights of 0 are never chosen, and no positive weight gives -1.
TEST(EventPlanWeights, ChoiceByWeight) {
    struct Case {
        std::vector<float> weights;
        float x;
        int chosen;
    };
    const Case cases[] = {
        {{1, 2, 3}, 0.0f, 0},  {{1, 2, 3}, 0.999f, 0}, {{1, 2, 3}, 1.0f, 1}, {{1, 2, 3}, 5.5f, 2},
        {{1, 2, 3}, 6.0f, 2},   // the whole sum: the last positive weight
        {{1, 2, 0}, 3.0f, 1},   // ... skipping weights of 0
        {{0, 0, 0}, 0.0f, -1},  // no positive weight
        {{0, 5, 0}, 0.0f, 1},  {{4}, 0.0f, 0},         {{4}, 4.0f, 0},       {{}, 0.0f, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseByWeight(c.weights, c.x), c.chosen)
            << "x = " << c.x << " over " << c.weights.size() << " weights";
    }
}

}  // namespace

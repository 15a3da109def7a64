// The shipped sample levels load through the board's loader from the staged game folder: the
// items of the registered classes come up as the level lists them, and the walking graph holds
// its aisle points and the pick points of the loaded pick items.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/fx/Effect.h"
#include "engine/fx/EffectFile.h"
#include "engine/fx/ExportedCallbacks.h"
#include "engine/fx/ParticleRegistry.h"
#include "framework/files/DataPath.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/world/Board.h"
#include "game/world/ItemPart.h"
#include "game/world/RouteSet.h"
#include "game/world/SceneGlobals.h"
#include "game/world/ZOrder.h"
#include "tests/game/world/SampleGameFixture.h"
#include "tests/support/TestPaths.h"
#include "tools/level-sim/SimBoard.h"

namespace {

using SampleLevels = SceneTest::SampleGameTest;

TEST_F(SampleLevels, EachLevelLoadsItsItemsAndGraph) {
    struct Case {
        int level;
        bool survival;
        const char* onStart;
        const char* onFinish;
        int goal;
        int expertGoal;
    };
    const Case cases[] = {
        {1, false, "intro_day1", "", 100, 180},
        {2, false, "", "outro_day2", 150, 260},
        {3, false, "", "", 170, 280},
        {1, true, "", "", 0, 0},
    };
    const std::vector<std::string> listed = {
        "floor01",           "decor01",        "table01",
        "table02",           "table03",        "client_place01",
        "client_place02",    "client_place03", "client_sit_place01",
        "client_sit_place02"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.survival ? " survival" : " career"));
        ASSERT_TRUE(mBoard->LoadLevelFile(c.level, c.survival));
        EXPECT_EQ(mBoard->GetOnStartComix(), c.onStart);
        EXPECT_EQ(mBoard->GetOnFinishComix(), c.onFinish);
        EXPECT_EQ(mBoard->GetGoal(), c.goal);
        EXPECT_EQ(mBoard->GetExpertGoal(), c.expertGoal);
        for (const std::string& name : listed) {
            KCItem* item = FindItem(name);
            ASSERT_NE(item, nullptr) << name;
            EXPECT_TRUE(item->IsActive()) << name;
        }
        KCRouteSet* routes = mBoard->FindRouteSet("boss");
        ASSERT_NE(routes, nullptr);
        for (const char* point : {"start", "table01", "client_place02", "client_sit_place02"}) {
            EXPECT_TRUE(routes->GetWorkingGraph().HasPoint(point)) << point;
        }
    }
}

// The scene's static drawing order, as "item:part" names ("$n" for the n-th part of a name),
// against the committed list: a change of the scene or of the solver shows as a diff. The order
// found is written as "cafe1-static-order.txt" into the working folder to copy over the list.
TEST_F(SampleLevels, StaticDrawingOrderIsTheCommittedOne) {
    ASSERT_TRUE(mBoard->LoadLevelFile(3, false));
    ASSERT_NE(gZOrder, nullptr);
    std::string actual;
    for (const KCItemPart* part : gZOrder->GetStaticOrder()) {
        const KCItem* item = part->GetOwner();
        int index = 0;
        for (const KCItemPart* found = item->FindPart(part->Name(), 0);
             found != nullptr && found != part; found = item->FindPart(part->Name(), index)) {
            ++index;
        }
        actual += item->Name() + ":" + part->Name();
        if (index > 0) {
            actual += '$';
            actual += std::to_string(index + 1);
        }
        actual += "\n";
    }
    std::ofstream("cafe1-static-order.txt", std::ios::binary) << actual;
    std::ifstream in(TestSupport::TestDataDir() + "/scene/cafe1-static-order.txt",
                     std::ios::binary);
    ASSERT_TRUE(in) << "no committed order";
    const std::string expected{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    EXPECT_EQ(actual, expected);
}

// The board with the effects' callbacks as the engine installs them and a particle registry,
// which outlives the board's items and their effects.
class SampleLevelsReload : public SceneTest::SampleGameTest {
protected:
    void SetUp() override {
        SetEffectCallbacks(GetExportedCallbacks());
        gParticleRegistry = &mParticles;
        SceneTest::SampleGameTest::SetUp();
    }
    void TearDown() override {
        SceneTest::SampleGameTest::TearDown();
        SetEffectCallbacks({});
    }

    KCParticleRegistry mParticles{nullptr};
};

// The next day loads on the loading thread, which deletes the day before's effects and with them
// the coffee machine's steam, while the main thread goes on updating the load screen's particles.
TEST_F(SampleLevelsReload, TheNextDayLoadsWhileTheLoadScreenUpdatesItsParticles) {
    ASSERT_TRUE(mBoard->LoadLevelFile(1, false));
    Zest::MemoryImage canvas;
    canvas.Create(1024, 768);
    Zest::Graphics graphics(&canvas);
    mBoard->Draw(graphics);
    ASSERT_GT(mParticles.GetCount(), 0u);  // the steam's system

    KCEffect loadScreen("load_screen");
    KCParticleParams params;
    params.mEmissionRate = 50.0f;
    params.mLifetime = 0.2f;
    params.mSpeed = 10.0f;
    KCParticleSystem* system = mParticles.Create(&loadScreen, &params);
    system->Start();
    mBoard->StartLoadThread(2, false);
    while (!mBoard->IsLoadDone()) {
        mParticles.UpdateOwner(&loadScreen, 0.01f);
    }
    mBoard->OnLoadFinished();
    EXPECT_EQ(mBoard->GetLevel(), 2);
    EXPECT_EQ(mParticles.GetCount(), 1u);
    EXPECT_EQ(mParticles.GetCount(&loadScreen), 1u);
}

}  // namespace

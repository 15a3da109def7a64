// The shipped sample levels load through the board's loader from the staged game folder: the
// items of the registered classes come up as the level lists them, and the walking graph holds
// its aisle points and the pick points of the loaded pick items.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/fx/EffectFile.h"
#include "framework/files/DataPath.h"
#include "game/world/Board.h"
#include "game/world/RouteSet.h"
#include "game/world/SceneGlobals.h"
#include "tests/game/world/SceneFixture.h"

namespace {

// The least a board needs to load a level: no rules at all.
class LoadOnlyBoard : public KCBoard_Game {
public:
    void LoadLevelParams(XmlNode, XmlNode) override {}
    void OnLevelUnloaded() override {}
    void LoadConfig(XmlNode) override {}
    void FreeConfig() override {}
    void StartLevel() override {}
    void OnLevelFinished() override {}
    void OnLevelStopped() override {}
    void OnItemClicked(KCPickItem*) override {}
    void UpdateRules() override {}
    void CheckGoals() override {}
    void OnSurvivalStage() override {}
    bool SpawnClient(const std::shared_ptr<KCClientEvent>&) override { return true; }
    void OnPause() override {}
    void OnResume() override {}
};

class SampleLevels : public testing::Test {
protected:
    void SetUp() override {
        const char* folder = std::getenv("ZEST_GAME_DIR");
        ASSERT_TRUE(folder != nullptr && *folder != '\0') << "no staged game folder";
        Zest::SetDataFolder(folder);
        OpenEffectFile();
        KCAnimImageHost::Set(&mImages);
        mBoard = std::make_unique<LoadOnlyBoard>();
    }
    void TearDown() override {
        mBoard.reset();
        ResetSceneGlobals();
        KCAnimImageHost::Set(nullptr);
        CloseEffectFile();
        Zest::ResetDataFolder();
        ResetEngineGlobals();
    }

    SceneTest::CountingImages mImages;
    std::unique_ptr<LoadOnlyBoard> mBoard;
};

TEST_F(SampleLevels, EachLevelLoadsItsItemsAndGraph) {
    struct Case {
        int level;
        bool survival;
        const char* onStart;
        const char* onFinish;
    };
    const Case cases[] = {
        {1, false, "intro_day1", ""},
        {2, false, "", "outro_day2"},
        {3, false, "", ""},
        {1, true, "", ""},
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
        for (const std::string& name : listed) {
            KCItem* item = FindItem(name);
            ASSERT_NE(item, nullptr) << name;
            EXPECT_TRUE(item->IsActive()) << name;
        }
        KCRouteSet* routes = mBoard->FindRouteSet("boss");
        ASSERT_NE(routes, nullptr);
        for (const char* point :
             {"start", "aw", "ae", "table01", "client_place02", "client_sit_place02"}) {
            EXPECT_TRUE(routes->GetWorkingGraph().HasPoint(point)) << point;
        }
    }
}

}  // namespace

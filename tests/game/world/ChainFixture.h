// The head-up display, the mini-game and the counters on the sample's "cfg\ui.xml": the widget
// kit's test services with every texture of the description registered as a small picture, a
// rules-board stand-in that records what is asked of it, and the game step of a running board.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/fx/EffectFile.h"
#include "framework/app/GameStep.h"
#include "game/world/AchTasks.h"
#include "game/world/ChainHost.h"
#include "game/world/Hud.h"
#include "game/world/MiniGame.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TestPaths.h"

namespace ChainTest {

class RecordingBoard : public KCChainHost {
public:
    int GetMoney() const override { return money; }
    int GetGoalMoney() const override { return goal; }
    int GetExpertMoney() const override { return expert; }
    void ClearGoalShown() override { ++goalShownCleared; }
    float GetProgress() const override { return progress; }
    bool HasPendingUpgrades() const override { return pendingUpgrades; }
    void ShowPauseMenu() override { ++pauseMenus; }
    bool IsPauseMenuVisible() const override { return pauseMenuVisible; }
    void ShowUpgradeShop() override { ++shops; }
    void StopTutorial() override { ++tutorialStops; }
    void SpawnBonusItem() override { ++spawned; }
    void ApplyBonus(int kind, int strength) override { bonuses.push_back({kind, strength}); }
    KBoard_Hud* GetHud() override { return hud; }

    int money = 0, goal = 100, expert = 200;
    float progress = 0.0f;
    bool pendingUpgrades = false;
    bool pauseMenuVisible = false;
    int goalShownCleared = 0, pauseMenus = 0, shops = 0, tutorialStops = 0, spawned = 0;
    std::vector<std::pair<int, int>> bonuses;
    KBoard_Hud* hud = nullptr;
};

class ChainFixture : public EngineTest::UiFixture {
protected:
    ChainFixture() {
        InstallChainHost(&mBoard);
        gGameStep = KCCandyWidget::kUpdateSeconds;
        gMatch3EffectFlyTime = 1.0f;
        gMatch3PosX = 512.0f;
        gAchTasks = KCAchTasks();
    }
    ~ChainFixture() override {
        InstallChainHost(nullptr);
        ResetGameStep();
        KCGameClock::Reset();
        gAchTasks = KCAchTasks();
    }

    // The sample's user-interface description with every texture it registers painted.
    XmlNode SampleUi() {
        const std::string path = TestSupport::GameDir() + "/cfg/ui.xml";
        std::ifstream in(path, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        const XmlNode root = Parse(text);
        for (XmlNode texture : root.children("texture")) {
            AddPicture(texture.attribute("id").value(), 8, 8, 0xFF808080);
        }
        return root;
    }

    // The counts of `achparams` for the five kinds.
    void SetTasks(const std::string& attributes) {
        gAchTasks.LoadAchParams(Parse("<level><achparams " + attributes + "/></level>"));
    }

    RecordingBoard mBoard;
    KCCandyWidget mBoardWidget{nullptr};
};

}  // namespace ChainTest

// A concrete game board with the least rules: it accepts every arrival the plan releases and
// records it, reads the movement table and the level's goals, and ends the level by the base
// rule. The world tests, the level fuzzer and the scene benchmark drive it; whole days are
// played on the rules board (SimSession.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/app/GameStep.h"
#include "game/world/Board.h"

class SimBoard : public KCBoard_Game {
public:
    // The tutorial event raised when the boss takes a click as her target.
    static constexpr int kTutorialTargetTaken = 2;

    // One arrival the plan released, with the game time at which it was released.
    struct Arrival {
        double gameTime = 0.0;
        std::shared_ptr<KCClientEvent> event;
    };

    void LoadLevelParams(XmlNode sceneRoot, XmlNode level) override;
    void OnLevelUnloaded() override;
    void LoadConfig(XmlNode cfgRoot) override;
    void FreeConfig() override;
    void StartLevel() override {}
    void OnLevelFinished() override { mFinished = true; }
    void OnLevelStopped() override {}
    // The boss takes the clicked item as her next target.
    void OnItemClicked(KCPickItem* item) override;
    void UpdateRules() override { mGameTime += gGameStep; }
    void CheckGoals() override {}
    void OnSurvivalStage() override {}
    bool SpawnClient(const std::shared_ptr<KCClientEvent>& event) override;
    void OnPause() override {}
    void OnResume() override {}
    void OnLevelLoadFailed() override { mLoadFailed = true; }

    const std::vector<Arrival>& GetArrivals() const { return mArrivals; }
    double GetGameTime() const { return mGameTime; }
    bool IsFinished() const { return mFinished; }
    bool HasLoadFailed() const { return mLoadFailed; }
    int GetGoal() const { return mGoal; }
    int GetExpertGoal() const { return mExpertGoal; }

private:
    std::vector<Arrival> mArrivals;
    double mGameTime = 0.0;
    bool mFinished = false;
    bool mLoadFailed = false;
    int mGoal = 0;
    int mExpertGoal = 0;
};

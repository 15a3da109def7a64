// Helpers for the client-event plan's tests: levels written in place, a tutorial that can hold
// the plan, and a release loop that records what it placed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "game/world/ClientPlan.h"
#include "game/world/ClientRelease.h"

namespace PlanTest {

constexpr float kStep = 0.01f;

class HoldingTutorial : public KCTutorialHook {
public:
    bool IsEventAllowed(int eventKey) override {
        return !(holding && eventKey == KCTutorialHook::kEventAll);
    }
    bool holding = false;
};

// A plan loaded from the "events_queue" element given as text, in the mode given.
class PlanFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineGlobals();
        gGameStep = kStep;
    }
    void TearDown() override { ResetEngineGlobals(); }

    bool Load(int mode, const std::string& eventsQueue, unsigned int seed = 1) {
        const std::string text = "<level>" + eventsQueue + "</level>";
        EXPECT_TRUE(mDocument.load_string(text.c_str()));
        mPlan.SetMode(mode);
        mPlan.SetSeedSource([seed] { return seed; });
        const bool loaded = mPlan.Load(mDocument.document_element());
        mPlan.Reset();
        return loaded;
    }

    // One board update: the plan's clock, then the release loop with the spawn answer.
    void Update(const KCSpawnClient& spawn) {
        mPlan.Step();
        SpawnDueClients(mPlan, spawn);
    }

    // Updates that place every event of a kind the board places, recording each, until count
    // were placed or the update limit is reached.
    std::vector<std::shared_ptr<KCClientEvent>> PlaceAll(std::size_t count, int updates) {
        std::vector<std::shared_ptr<KCClientEvent>> placed;
        for (int i = 0; i < updates && placed.size() < count; ++i) {
            Update([&](const std::shared_ptr<KCClientEvent>& event) {
                if (event->type != "client" && event->type != "family") {
                    return false;
                }
                placed.push_back(event);
                return true;
            });
        }
        return placed;
    }

    XmlDocument mDocument;
    KCClientPlan mPlan;
};

}  // namespace PlanTest

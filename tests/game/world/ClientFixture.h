// What the client tests share: a client kind with the least behaviour of its own, rules hooks
// that record what clients tell the rules, a tutorial that can block events, the client
// parameters of a few skins, and a scene test base with a board that counts the money.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/EngineGlobals.h"
#include "engine/fx/GameClock.h"
#include "game/world/ActiveClients.h"
#include "game/world/Boss.h"
#include "game/world/Client.h"
#include "game/world/ClientFreeList.h"
#include "game/world/ClientParams.h"
#include "game/world/ItemBonus.h"
#include "game/world/RulesHooks.h"
#include "tests/game/world/SceneFixture.h"
#include "tools/level-sim/SimBoard.h"

namespace ClientTest {

// A client kind that pays its record's amount for its colour, finds its place like a guest at
// the bar and has no shadows.
class FixtureClient : public KCClient {
public:
    int GetPayment() const override {
        return PaymentForColour(Params(), ColourOfPatience(patience));
    }
    int GetPenalty() const override { return -Params().client_losses_money; }
    KCItem* FindPlace() const override {
        return mName.size() > 6 ? FindItem("client_place" + mName.substr(6)) : nullptr;
    }
    void UpdateShadow() override {}
    void ShowShadow(bool) override {}
};

// Records what clients tell the rules; the freeze and the client pause are set by the test.
class RecordingRules : public RulesHooks {
public:
    void OnTutorialEvent(int event) override {
        mEvents.push_back(event);
        if (mOnEvent) {
            mOnEvent(event);
        }
    }
    void LoseLife() override { ++mLivesLost; }
    void SetVipFailed() override { mVipFailed = true; }
    bool IsFreezeRunning() const override { return mFreeze; }
    float ClientPause() const override { return mClientPause; }
    void ClearNoClientLost() override { ++mClientsLost; }

    int Count(int event) const {
        int n = 0;
        for (int e : mEvents) {
            n += e == event ? 1 : 0;
        }
        return n;
    }

    std::vector<int> mEvents;
    std::function<void(int)> mOnEvent;
    int mLivesLost = 0;
    bool mVipFailed = false;
    bool mFreeze = false;
    float mClientPause = 0.0f;
    int mClientsLost = 0;
};

// Blocks one tutorial event key.
class BlockingTutorial : public KCTutorialHook {
public:
    explicit BlockingTutorial(int blocked) : mBlocked(blocked) {}
    bool IsEventAllowed(int eventKey) override { return eventKey != mBlocked; }
    int mBlocked;
};

// Levels g 60, y 30, r 15; a scandal costs 10 and shows for 2 s. "girl" loses 1.5 a second and
// makes scandals at 20 every 6 s; "calm" loses nothing and never makes a scandal; "eight"
// loses 8 a second.
inline const char* const kClientParams = R"(<game><clients patience_g_level="60"
    patience_y_level="30" patience_r_level="15" scandal_effect="10"
    client_scandal_bubble_present="2">
  <client name="girl" client_patience_speed="1.5" client_decision_timeout="1" client_eating_time="3"
    client_money01_g="30" client_money01_y="20" client_money01_r="10" client_losses_money="15"
    client_scandal_level="20" client_scandal_timeout="6" client_bonus_timeout="5"
    client_bonus_time_effect="10"/>
  <client name="calm" client_decision_timeout="1" client_eating_time="3" client_money01_g="25"
    client_money01_y="25" client_money01_r="25" client_losses_money="40"
    client_scandal_level="-1" client_scandal_timeout="6"/>
  <client name="eight" client_patience_speed="8" client_money01_g="30" client_money01_y="20"
    client_money01_r="10" client_losses_money="15" client_scandal_level="-1"/>
  <client name="a" client_money01_g="20" client_money01_y="5" client_losses_money="10"
    client_bonus_time_effect="10"
    client_scandal_level="-1" client_decision_timeout="1" client_eating_time="3"/>
  <client name="b" client_money01_g="35" client_money01_y="6" client_losses_money="25"
    client_scandal_level="-1" client_decision_timeout="1" client_eating_time="3"/>
  <client name="fast" client_decision_timeout="0" client_eating_time="3" client_money01_g="30"
    client_scandal_level="-1"/>
</clients></game>)";

class ClientTestBase : public SceneTest::SceneTestBase {
protected:
    void SetUp() override {
        SceneTest::SceneTestBase::SetUp();
        InstallRulesHooks(&mRules);
        LoadClientParams(Parse(kClientParams));
        KCGameClock::Reset();
        mBoard = std::make_unique<SimBoard>();
    }
    void TearDown() override {
        gTutorialHook = nullptr;
        mBoard.reset();
        ResetSceneGlobals();
        ClearClientParams();
        InstallRulesHooks(nullptr);
        SceneTest::SceneTestBase::TearDown();
    }
    // One game update of the clock and the item.
    static void Step(KCItem& item) {
        KCGameClock::Advance();
        item.Update();
    }
    // Updates the items for that many seconds of game time.
    static void Run(float seconds, std::initializer_list<KCItem*> items) {
        const int steps = static_cast<int>(seconds / gGameStep + 0.5f);
        for (int i = 0; i < steps; ++i) {
            KCGameClock::Advance();
            for (KCItem* item : items) {
                item->Update();
            }
        }
    }
    static std::shared_ptr<KCClientEvent> Visit(std::vector<std::string> products,
                                                std::array<std::string, 4> persons = {"girl"}) {
        auto event = std::make_shared<KCClientEvent>();
        event->type = "client";
        event->persons = std::move(persons);
        event->products = std::move(products);
        return event;
    }

    RecordingRules mRules;
    std::unique_ptr<SimBoard> mBoard;
};

}  // namespace ClientTest

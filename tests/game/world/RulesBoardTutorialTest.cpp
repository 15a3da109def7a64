// The rules board with the tutorial: day 1 starts it, its gates decide which clicks reach the
// boss, the level's stop clears it, its updates run with the rules, and the first bonus of a kind
// explains itself once per player. And the sample's day 1 has every object the script names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/app/GameStep.h"
#include "game/world/Board.h"
#include "game/world/Boss.h"
#include "game/world/PickItem.h"
#include "game/world/Tutorial.h"
#include "game/world/TutorialScripts.h"
#include "tests/game/world/RulesBoardFixture.h"

namespace {

class RulesBoardTutorial : public RulesTest::RulesFixture {
protected:
    void SetUp() override {
        ResetTutorial();
        RulesTest::RulesFixture::SetUp();
    }
    void TearDown() override {
        RulesTest::RulesFixture::TearDown();
        ResetTutorial();
    }
    // The boss and the pick items named, as a loaded level has them.
    void AddScene(const std::vector<std::string>& places) {
        std::string objects = R"(<object class="boss" name="boss"/>)";
        std::string states = R"(<object name="boss"/>)";
        for (const std::string& place : places) {
            objects +=
                R"(<object class="pickable" name=")" + place + R"(" rgn="0 0 10 0 10 10 0 10"/>)";
            states += R"(<object name=")" + place + R"("/>)";
        }
        CreateItemsFromXml(Parse("<root><objects>" + objects + "</objects></root>"), ItemFactory,
                           ItemSingletons);
        LoadItemStates(Parse("<level><objects>" + states + "</objects></level>"));
        ActivateItems();
        ASSERT_NE(gBoss, nullptr);
    }
    // Clicks the item and answers whether the boss took it as a target.
    bool Click(const char* name) {
        const std::size_t before = gBoss->GetTargets().size();
        mBoard->OnItemClicked(FindPickItem(name));
        return gBoss->GetTargets().size() > before;
    }
};

TEST_F(RulesBoardTutorial, Day1StartsItOnlyInTheCareer) {
    struct Case {
        int level;
        bool survival;
        bool running;
    };
    for (const Case& c : {Case{1, false, true}, Case{2, false, false}, Case{1, true, false}}) {
        mBoard->SetLoaded(c.level, c.survival);
        Begin();
        EXPECT_EQ(gTutorial.IsRunning(), c.running) << c.level << " " << c.survival;
        mBoard->StopLevel();
        EXPECT_FALSE(gTutorial.IsRunning());
    }
}

TEST_F(RulesBoardTutorial, ClicksWaitForTheScriptAndTheStopClearsIt) {
    AddScene({"table01", "client_place01"});
    mBoard->SetLoaded(1, false);
    Begin();
    EXPECT_FALSE(Click("table01"));
    EXPECT_FALSE(Click("client_place01"));
    // A guest arrives: rule 1 opens her place, and the click on it is rule 2's event.
    gTutorial.OnEvent(TutorialEvent::kClientArrived);
    EXPECT_TRUE(Click("client_place01"));
    EXPECT_EQ(gTutorial.GetRuleIndex(), 3);
    EXPECT_FALSE(Click("client_place01"));
    EXPECT_FALSE(Click("table01"));

    mBoard->StopLevel();
    EXPECT_FALSE(gTutorial.IsRunning());
    EXPECT_TRUE(gTutorial.GetBlockedNames().empty());
    EXPECT_TRUE(Click("table01"));
}

TEST_F(RulesBoardTutorial, BlockedWorkHoldsEveryClick) {
    AddScene({"table01"});
    mBoard->SetLoaded(2, false);
    Begin();
    static const KCTutorialScript holding{{KCTutorialRule(0).SetBlockEvents(TutorialEvent::kAll),
                                           KCTutorialRule(TutorialEvent::kHintClicked)},
                                          {}};
    gTutorial.RunScript(holding);
    EXPECT_FALSE(Click("table01"));
    gTutorial.OnHintClick();
    EXPECT_TRUE(Click("table01"));
}

TEST_F(RulesBoardTutorial, RulesUpdateRunsTheFades) {
    mBoard->SetLoaded(1, false);
    Begin();
    // The game step of a running board.
    gGameStep = 0.01f;
    gTutorial.CbFadeIn();
    for (int i = 0; i < 101; ++i) {
        mBoard->UpdateRules();
    }
    EXPECT_FALSE(gTutorial.IsFadingIn());
}

TEST_F(RulesBoardTutorial, FirstBonusOfAKindExplainsItselfOnce) {
    mBoard->SetLoaded(2, false);
    Begin();
    auto& hints = gProfileStore.GetProfile().bonusHints;
    mBoard->ApplyBonus(0, 1);
    EXPECT_EQ(gTutorial.GetScript(), &BonusTutorialScripts()[0]);
    EXPECT_EQ(hints[0], 1);
    gTutorial.OnHintClick();
    EXPECT_FALSE(gTutorial.IsRunning());
    mBoard->ApplyBonus(0, 2);
    EXPECT_FALSE(gTutorial.IsRunning());
    // The clean bonus has no script; its byte is set all the same.
    mBoard->ApplyBonus(2, 1);
    EXPECT_FALSE(gTutorial.IsRunning());
    EXPECT_EQ(hints[2], 1);
    mBoard->StopLevel();

    mBoard->SetLoaded(1, true);
    Begin();
    mBoard->ApplyBonus(4, 1);
    EXPECT_FALSE(gTutorial.IsRunning());
    EXPECT_EQ(hints[4], 0);
}

TEST_F(RulesBoardTutorial, BonusDuringTheMainScriptReplacesIt) {
    mBoard->SetLoaded(1, false);
    Begin();
    mBoard->ApplyBonus(1, 1);
    EXPECT_EQ(gTutorial.GetScript(), &BonusTutorialScripts()[1]);
}

// Every object, worker, client and graph point the day-1 script and its scene reset name is in
// the sample's first day.
TEST_F(RulesBoardTutorial, SampleDay1HasEveryNameTheScriptUses) {
    const XmlDocumentPtr level = XmlOpenDocument("cfg\\l001.xml");
    const XmlDocumentPtr scene = XmlOpenDocument("cfg\\scene_cafe1.xml");
    ASSERT_NE(level, nullptr);
    ASSERT_NE(scene, nullptr);
    std::set<std::string> objects;
    for (XmlNode object : level->document_element().child("objects").children("object")) {
        objects.insert(object.attribute("name").value());
    }
    std::set<std::string> points;
    for (XmlNode graph : scene->document_element().child("graphs").children("graph")) {
        for (XmlNode point : graph.child("points").children("point")) {
            points.insert(point.attribute("name").value());
        }
        for (XmlNode edge : graph.child("edges").children("edge")) {
            points.insert(edge.attribute("p1").value());
            points.insert(edge.attribute("p2").value());
        }
    }

    std::set<std::string> named = {"boss",     "worker01",     "worker02",
                                   "worker03", "client01",     "client02",
                                   "client03", "client_sit01", "client_sit02"};
    std::vector<std::string> names;
    const auto collect = [&](const KCTutorialRule& rule) {
        for (const std::string* list : {&rule.blockNames, &rule.unblockNames}) {
            SplitList(*list, ';', names);
            named.insert(names.begin(), names.end());
        }
    };
    for (const KCTutorialRule& rule : MainTutorialScript().rules) {
        collect(rule);
        for (const KCTutorialRule& alternative : rule.alternatives) {
            collect(alternative);
        }
    }
    EXPECT_EQ(named.size(), 19u);
    for (const std::string& name : named) {
        EXPECT_TRUE(objects.contains(name)) << name;
    }
    EXPECT_TRUE(points.contains("client_place02"));
}

}  // namespace

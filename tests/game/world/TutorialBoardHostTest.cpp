// The tutorial on the sample's head-up display and mini-game through the board's host: hints
// shown and hidden, a hint's button answering the script, the tray items it enables, the skip
// button, the fading layer, the chain's timer and break, and the hints the scripts name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/fx/GameClock.h"
#include "engine/ui/Button.h"
#include "game/world/BonusChain.h"
#include "game/world/Tutorial.h"
#include "game/world/TutorialBoardHost.h"
#include "game/world/TutorialScripts.h"
#include "tests/game/world/ChainFixture.h"

namespace {

using Rule = KCTutorialRule;

class TutorialEngineBoardHost : public ChainTest::ChainFixture {
protected:
    TutorialEngineBoardHost() {
        ResetTutorial();
        KCGameClock::Reset();
        const XmlNode ui = SampleUi();
        mHud = std::make_unique<KBoard_Hud>(&mBoardWidget, ui);
        mMiniGame = new KCMiniGame(&mBoardWidget, ui);
        mHud->AddChild("minigame", mMiniGame);
        mHud->RaiseTutorialWidgets();
        mHud->SetVisible(true);
        mHost = KCTutorialBoardHost(mHud.get(), mMiniGame);
        gTutorial.SetHost(&mHost);
        InstallTutorial();
    }
    ~TutorialEngineBoardHost() override {
        InstallChainRulesHooks(nullptr, nullptr);
        ResetTutorial();
    }

    static void Step(int updates = 1) {
        for (int i = 0; i < updates; ++i) {
            KCGameClock::Advance();
            gTutorial.Update();
        }
    }
    bool HintShown(const std::string& name) const {
        const KCCandyWidget* hint = mHud->GetTutorialWidget(name);
        return hint != nullptr && hint->mVisible;
    }
    KCCandyWidget* Part(const char* name) const { return mHud->GetPart(name); }
    std::vector<bool> TrayEnabled() const {
        std::vector<bool> enabled;
        for (const KCTrayItem& item : mMiniGame->GetTrayItems()) {
            enabled.push_back(!item.button->mDisabled);
        }
        return enabled;
    }

    std::unique_ptr<KBoard_Hud> mHud;
    KCMiniGame* mMiniGame = nullptr;
    KCTutorialBoardHost mHost;
};

TEST_F(TutorialEngineBoardHost, MainScriptShowsAndHidesItsHints) {
    gTutorial.Start(1);
    EXPECT_TRUE(Part("skip_tutorial_dlg")->mVisible);
    Rules().OnTutorialEvent(TutorialEvent::kClientArrived);
    EXPECT_TRUE(HintShown("tutorial1"));
    Rules().OnTutorialEvent(TutorialEvent::kObjectClicked);
    EXPECT_FALSE(HintShown("tutorial1"));
    Rules().OnTutorialEvent(TutorialEvent::kWishShown);
    EXPECT_TRUE(HintShown("tutorial2"));
    // Rule 4 waits out the half second of rule 3.
    Step(51);
    EXPECT_TRUE(HintShown("tutorial3"));

    gTutorial.Start(2);
    EXPECT_FALSE(Part("skip_tutorial_dlg")->mVisible);
}

TEST_F(TutorialEngineBoardHost, HintButtonEndsTheBonusScript) {
    gTutorial.StartBonusScript(0);
    EXPECT_TRUE(HintShown("tutorial_bonus_coin"));
    EXPECT_FALSE(IsTutorialEventAllowed(TutorialEvent::kAll));
    KCCandyWidget* hint = mHud->GetTutorialWidget("tutorial_bonus_coin");
    auto* dialog = dynamic_cast<KCTutorialDialog*>(hint);
    ASSERT_NE(dialog, nullptr);
    dialog->ButtonReleased(reinterpret_cast<std::intptr_t>(hint->FindChild("ok")));
    EXPECT_FALSE(HintShown("tutorial_bonus_coin"));
    EXPECT_FALSE(gTutorial.IsRunning());
    EXPECT_TRUE(IsTutorialEventAllowed(TutorialEvent::kAll));
}

TEST_F(TutorialEngineBoardHost, TrayItemsWaitForTheScriptAndTheSkipButton) {
    gTutorial.Start(1);
    for (int kind = gTutorial.NextSequenceValue(); kind != -1;
         kind = gTutorial.NextSequenceValue()) {
        mMiniGame->PushKind(kind, false, false);
    }
    ASSERT_EQ(mMiniGame->GetTrayItems().size(), 6u);
    gTutorial.ApplyRule(Rule(0).SetTrayItem(4).SetShow("tutorial22;tutorial21a"));
    EXPECT_EQ(TrayEnabled(), (std::vector<bool>{false, false, false, true, false, false}));
    EXPECT_TRUE(HintShown("tutorial22"));

    // The display's skip button reaches the tutorial through the board's default answer.
    InstallChainHost(nullptr);
    mHud->OnButtonClick(reinterpret_cast<std::intptr_t>(Part("skip")));
    EXPECT_FALSE(gTutorial.IsRunning());
    EXPECT_EQ(TrayEnabled(), std::vector<bool>(6, true));
    EXPECT_FALSE(HintShown("tutorial22"));
    EXPECT_FALSE(HintShown("tutorial21a"));
    EXPECT_FALSE(Part("skip_tutorial_dlg")->mVisible);
}

TEST_F(TutorialEngineBoardHost, FadingLayerComesAndGoes) {
    KCCandyWidget* layer = Part("tutor_reset_widget");
    ASSERT_NE(layer, nullptr);
    gTutorial.CbFadeIn();
    EXPECT_TRUE(layer->mVisible);
    EXPECT_EQ(layer->GetAlpha(), 0.0f);
    Step(51);
    EXPECT_NEAR(layer->GetAlpha(), 0.5f, 0.011f);
    Step(50);
    EXPECT_FALSE(gTutorial.IsFadingIn());
    EXPECT_EQ(layer->GetAlpha(), 1.0f);

    gTutorial.CbFadeOut();
    Step(100);
    EXPECT_TRUE(layer->mVisible);
    Step();
    EXPECT_FALSE(layer->mVisible);

    // Leaving the level in the middle of a fade takes the layer away at once.
    gTutorial.CbFadeIn();
    Step(10);
    gTutorial.Clear();
    EXPECT_FALSE(layer->mVisible);
    EXPECT_FALSE(gTutorial.IsFadingIn());
}

TEST_F(TutorialEngineBoardHost, ChainTimerAndBreakReachTheTutorial) {
    KCBonusChain chain;
    InstallChainRulesHooks(&chain, nullptr);
    chain.Load(Parse(R"(<cfg><bonus_config rush_timeout="2" start_count="3"/></cfg>)"));
    static const KCTutorialScript script{
        {Rule(0), Rule(TutorialEvent::kChainBroken).SetShow("tutorial21b")}, {}};
    gTutorial.RunScript(script);
    chain.AddLink();
    for (int i = 0; i < 150; ++i) {
        chain.Update();
    }
    EXPECT_GT(chain.GetTimer(), 1.0f);
    gTutorial.CbResetChainTimer();
    EXPECT_EQ(chain.GetTimer(), 0.0f);
    for (int i = 0; i < 201; ++i) {
        chain.Update();
    }
    EXPECT_TRUE(HintShown("tutorial21b"));
}

// The reset of the scene empties the tray and takes the chain back to before its first link: a
// link the boss made after the break counts no more, and the reset is no break of its own.
TEST_F(TutorialEngineBoardHost, ResetSceneEmptiesTheTrayAndRestartsTheChain) {
    KCBonusChain chain;
    InstallChainRulesHooks(&chain, nullptr);
    chain.Load(Parse(R"(<cfg><bonus_config rush_timeout="8" start_count="3"/></cfg>)"));
    static const KCTutorialScript script{
        {Rule(0), Rule(TutorialEvent::kChainBroken).SetShow("tutorial21b")}, {}};
    gTutorial.RunScript(script);
    mMiniGame->PushKind(0, true, false);
    mMiniGame->PushKind(2, false, false);
    chain.AddLink();
    chain.AddLink();
    for (int i = 0; i < 50; ++i) {
        chain.Update();
    }
    gTutorial.CbResetScene();
    EXPECT_TRUE(mMiniGame->GetTrayItems().empty());
    EXPECT_EQ(chain.GetCount(), 0);
    EXPECT_EQ(chain.GetTimer(), 0.0f);
    EXPECT_FALSE(HintShown("tutorial21b"));
    // Three links again before the first item drops.
    chain.AddLink();
    chain.AddLink();
    EXPECT_EQ(mBoard.spawned, 0);
    chain.AddLink();
    EXPECT_EQ(mBoard.spawned, 1);
}

// The sample's display has every hint the scripts show or hide, and a hint the script waits on
// with event 11 can be answered: it is a tutorial dialog with a button.
TEST_F(TutorialEngineBoardHost, SampleHasEveryHintTheScriptsName) {
    std::vector<std::string> names;
    std::set<std::string> missing;
    const auto check = [&](const Rule& rule) {
        for (const std::string* list : {&rule.show, &rule.hide}) {
            SplitList(*list, ';', names);
            for (const std::string& name : names) {
                if (mHud->GetTutorialWidget(name) == nullptr) {
                    missing.insert(name);
                }
            }
        }
    };
    std::vector<const KCTutorialScript*> scripts{&MainTutorialScript()};
    for (const KCTutorialScript& bonus : BonusTutorialScripts()) {
        scripts.push_back(&bonus);
    }
    for (const KCTutorialScript* script : scripts) {
        const std::vector<Rule>& rules = script->rules;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            check(rules[i]);
            for (const Rule& alternative : rules[i].alternatives) {
                check(alternative);
            }
            if (i == 0 || rules[i].trigger != TutorialEvent::kHintClicked) {
                continue;
            }
            SplitList(rules[i - 1].show, ';', names);
            bool answerable = false;
            for (const std::string& name : names) {
                KCCandyWidget* hint = mHud->GetTutorialWidget(name);
                answerable = answerable || (dynamic_cast<KCTutorialDialog*>(hint) != nullptr &&
                                            dynamic_cast<KCButton*>(hint->FindChild("ok")));
            }
            EXPECT_TRUE(answerable) << "rule " << i;
        }
    }
    std::string list;
    for (const std::string& name : missing) {
        list += name + " ";
    }
    EXPECT_EQ(list, "");
}

}  // namespace

// A rules board on the staged sample (without the effect file, so dialogs and items show and hide
// at once): its dialogs from the sample's user-interface description (the real head-up display
// and mini-game among them),
// its configuration from the sample's cfg.xml, the sample's texts and text variables, a sound
// player that records what plays, a profile
// store in a temporary data folder, and a recording shared-image cache. The test board can be put
// on any level number and survival stage without loading a file, and it records what it tells
// the tutorial and scripts the kinds the tutorial drops.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/LocTable.h"
#include "engine/core/TextVars.h"
#include "engine/ui/UiServices.h"
#include "framework/files/DataPath.h"
#include "game/screens/Briefing.h"
#include "game/screens/Debriefing.h"
#include "game/screens/EscapeMenu.h"
#include "game/screens/ProfileStore.h"
#include "game/world/AchTasks.h"
#include "game/world/Hud.h"
#include "game/world/Item.h"
#include "game/world/MiniGame.h"
#include "game/world/RulesBoard.h"
#include "game/world/RulesScreens.h"
#include "game/world/SceneGlobals.h"
#include "game/world/UpgradeShop.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/game/screens/ProfileStoreFixture.h"
#include "tests/game/world/SceneFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

namespace RulesTest {

class TestRulesBoard : public KCBoard_Game3 {
public:
    using KCBoard_Game3::KCBoard_Game3;

    // As if the level had been loaded.
    void SetLoaded(int level, bool survival) {
        mLoadedLevel = level;
        mSurvival = survival;
    }
    void SetStage(int stage) { mStageCounter = stage; }
    // The comic strips the level file names.
    void SetComixNames(const std::string& onStart, const std::string& onFinish) {
        mOnStartComix = onStart;
        mOnFinishComix = onFinish;
    }
    // As if the loading thread were reading a level.
    void SetLoading(bool loading) { mLoading = loading; }

    // Recorded, and passed on to the tutorial as the board does.
    void OnTutorialEvent(int event) override {
        mTutorialEvents.push_back(event);
        KCBoard_Game3::OnTutorialEvent(event);
    }
    // The kinds a test scripts come first, then the tutorial's.
    int NextTutorialSequenceValue() override {
        if (mScriptedKinds.empty()) {
            return KCBoard_Game3::NextTutorialSequenceValue();
        }
        const int kind = mScriptedKinds.front();
        mScriptedKinds.erase(mScriptedKinds.begin());
        return kind;
    }
    void StartBonusScript(int kind) override {
        mBonusScripts.push_back(kind);
        KCBoard_Game3::StartBonusScript(kind);
    }

    std::vector<int> mTutorialEvents;
    std::vector<int> mScriptedKinds;
    std::vector<int> mBonusScripts;
};

// Records which screens the board opened and the career results it reported.
class RecordingScreens : public KCRulesScreens {
public:
    void ShowMenuBackground() override { mOpened.push_back("menu"); }
    void ShowHiScores() override { mOpened.push_back("hiscores"); }
    void ShowSurvivalChoice() override { mOpened.push_back("survival"); }
    void RecordLevelResult(int money, int result, int level) override {
        mOpened.push_back("record " + std::to_string(money) + " " + std::to_string(result) + " " +
                          std::to_string(level));
    }
    std::vector<std::string> mOpened;
};

class RulesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mTemp.Path().empty());
        Zest::SetDataFolder(TestSupport::GameDir());
        KCAnimImageHost::Set(&mImages);
        mLoc.Load();
        mServices.mLocTable = &mLoc;
        mServices.mTextVars = &mVars;
        mServices.mSounds = &mSounds;
        gUiServices = &mServices;
        gRulesScreens = &mScreens;
        gProfileStore.Reset();
        gProfileStore.InitProfile(L"tester");
        gAchTasks = KCAchTasks();
        mUi = XmlOpenDocument("cfg\\ui.xml");
        ASSERT_NE(mUi, nullptr);
        mBoard = std::make_unique<TestRulesBoard>(XmlSelectNode(mUi->root(), "root"));
        mBoard->LoadGameConfig();
    }
    void TearDown() override {
        if (mBoard != nullptr) {
            mBoard->Shutdown();
        }
        mBoard.reset();
        ResetSceneGlobals();
        gAchTasks = KCAchTasks();
        gRulesScreens = nullptr;
        gProfileStore.Reset();
        KCAnimImageHost::Set(nullptr);
        Zest::ResetDataFolder();
        ResetEngineGlobals();
    }

    XmlNode Parse(const std::string& text) {
        mDocuments.push_back(XmlCreateDocument());
        XmlLoadBuffer(text.data(), text.size(), *mDocuments.back());
        return mDocuments.back()->document_element();
    }
    std::wstring Var(const std::string& name) { return mVars.Get(name); }
    KBoard_Hud& Hud() { return *mBoard->GetHud(); }
    KCMiniGame& MiniGame() { return *mBoard->GetMiniGame(); }
    // The display's part of that name is there and visible.
    bool IsShown(const std::string& part) {
        const KCCandyWidget* widget = Hud().GetPart(part);
        return widget != nullptr && widget->mVisible;
    }
    // Whether the splash is up; it is put away, so that the next check sees only a new one.
    bool TakeSplash(const std::string& name) {
        KCCandyWidget* splash = Hud().GetPart(name);
        const bool shown = splash != nullptr && splash->mVisible;
        if (splash != nullptr) {
            splash->SetVisible(false);
        }
        return shown;
    }
    // The end-of-level splashes that are up, by name.
    std::string EndSplashes() {
        std::string shown;
        for (const char* name : {"success_splash", "fail_splash", "surv_end_splash"}) {
            if (IsShown(name)) {
                shown += (shown.empty() ? "" : " ") + std::string(name);
            }
        }
        return shown;
    }
    bool IsUpgradeButtonShown() { return IsShown("upgrade_btn") && IsShown("upgrade_back"); }
    KCBoard_Upgrade& Shop() { return *mBoard->GetUpgradeShop(); }
    // The level's goals from a params element.
    void SetGoals(int goal, int expert) {
        mBoard->LoadGoals(Parse("<level><params normal=\"" + std::to_string(goal) + "\" expert=\"" +
                                std::to_string(expert) + "\"/></level>"));
    }
    // A loaded level begun and with its briefing closed, as the player would.
    void Begin() {
        mBoard->BeginLevel();
        mBoard->GetBriefing()->Hide();
    }
    void ClickTray(int i) {
        Shop().OnButtonClick(reinterpret_cast<std::intptr_t>(Shop().GetTrayButton(i)));
    }
    void ClickClose() {
        Shop().OnButtonClick(reinterpret_cast<std::intptr_t>(Shop().GetCloseButton()));
    }
    // Widget updates, as the main loop runs them while the shop is up.
    void SettleShop() {
        for (int i = 0; i < 40; ++i) {
            Shop().Update();
        }
    }
    // Stand-ins for the workers of the sample's three types, all shown unless named hidden.
    void AddWorkerItems(const std::string& hiddenType = "") {
        static constexpr ItemFactoryEntry kFactory[] = {{"item", &CreateItem}};
        CreateItemsFromXml(Parse(R"(<root><objects><object class="item" name="worker01"/>
            <object class="item" name="worker02"/><object class="item" name="worker03"/>
            </objects></root>)"),
                           kFactory);
        const char* types[] = {"cook", "barista", "baker"};
        for (int i = 0; i < 3; ++i) {
            KCItem* item = FindItem("worker0" + std::to_string(i + 1));
            item->SetSkin(types[i], false);
            item->SetVisible(types[i] != hiddenType);
        }
    }
    UpgradeFlagTable& ProfileFlags() { return gProfileStore.GetProfile().upgrades; }

    TestSupport::TempFolder mTemp;
    ProfileTest::ScopedDataHome mDataHome{mTemp.Path()};
    SceneTest::CountingImages mImages;
    KCLocTable mLoc;
    KCTextVars mVars;
    EngineTest::RecordingSounds mSounds;
    KCUiServices mServices;
    RecordingScreens mScreens;
    XmlDocumentPtr mUi;
    std::vector<XmlDocumentPtr> mDocuments;
    std::unique_ptr<TestRulesBoard> mBoard;
};

}  // namespace RulesTest

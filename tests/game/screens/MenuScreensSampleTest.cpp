// The sample's dialogs of the screens around a level hold every widget the screens bind, with
// the types the screens expect.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/screens/Briefing.h"
#include "game/screens/Debriefing.h"
#include "game/screens/EscapeMenu.h"
#include "game/screens/Help.h"
#include "game/screens/HiScores.h"
#include "game/screens/Options.h"
#include "game/screens/Survival.h"
#include "tests/game/screens/ScreenTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

// Before each test the fixture reads the game's own UI file whole into mXml, so every Load below
// parses the shipped dialogs rather than a fixture string. A missing or empty file stops the test
// at the assertion.
class MenuScreensSample : public ScreenTest::ScreenFixture {
protected:
    void SetUp() override {
        std::ifstream in(TestSupport::GameDir() + "/cfg/ui.xml", std::ios::binary);
        // The pair of istreambuf_iterators copies the stream byte for byte to its end, and binary
        // mode leaves line ends untranslated.
        mXml.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(mXml.empty());
    }

    std::string mXml;
};

TEST_F(MenuScreensSample, EveryBoundWidgetExists) {
    auto* menu = Load<KCBoard_EscapeMenu>(mXml, KCBoard_EscapeMenu::kNodeName);
    // The escape menu comes out of loading hidden.
    EXPECT_FALSE(menu->mVisible);
    ASSERT_NE(menu->GetSpread(), nullptr);
    // Each of the five buttons is looked up under the spread's "right_page" child. A nullptr means
    // the widget is missing there or is not a KCButton.
    for (const char* name : {"restart", "resume", "settings", "help", "quit"}) {
        EXPECT_NE(KCScreen::FindPathAs<KCButton>(menu->GetSpread(), {"right_page", name}), nullptr)
            << name;
    }
    auto* options = Load<KCBoard_Options>(mXml, KCBoard_Options::kNodeName);
    for (const char* name : {"sndvol_slider", "musvol_slider"}) {
        auto* slider = dynamic_cast<KCSlider*>(options->FindChild(name));
        ASSERT_NE(slider, nullptr) << name;
        // Both volume sliders have to run up to 100, the same range the options screen test
        // checks.
        EXPECT_EQ(slider->GetMax(), 100) << name;
    }
    auto* help = Load<KCBoard_Help>(mXml, KCBoard_Help::kNodeName);
    EXPECT_EQ(help->GetPageCount(), 3);
    auto* scores = Load<KCBoard_HiScores>(mXml, KCBoard_HiScores::kNodeName);
    // Every row of both high-score pages needs its name and score widgets. A page with no rows
    // passes without any check.
    for (const auto* page : {&scores->GetCareerPage(), &scores->GetSurvivalPage()}) {
        for (const KCBoard_HiScores::Row& row : *page) {
            EXPECT_NE(row.name, nullptr);
            EXPECT_NE(row.score, nullptr);
        }
    }
    auto* survival = Load<KCBoard_Survival>(mXml, KCBoard_Survival::kNodeName);
    // Cafes are numbered from 1 up to and including kCafes, not from 0.
    for (int k = 1; k <= KCBoard_Survival::kCafes; ++k) {
        const KCBoard_Survival::Cafe& cafe = survival->GetCafe(k);
        // The casts give the initializer list a single element type, so the six widgets of a cafe
        // can be checked in one loop.
        for (const KCCandyWidget* widget :
             {static_cast<KCCandyWidget*>(cafe.button), cafe.text,
              static_cast<KCCandyWidget*>(cafe.smallPhoto), cafe.photo, cafe.head, cafe.desc}) {
            EXPECT_NE(widget, nullptr) << "cafe " << k;
        }
    }
    // The book screens own the helpers of their page turn.
    for (KCScreen* screen : {static_cast<KCScreen*>(menu), static_cast<KCScreen*>(help),
                             static_cast<KCScreen*>(scores), static_cast<KCScreen*>(survival)}) {
        for (const char* helper : {"f_pages", "f_edge", "f_cover"}) {
            EXPECT_NE(screen->FindChild(helper), nullptr) << screen->GetName() << " " << helper;
        }
    }
}

TEST_F(MenuScreensSample, BriefingAndDebriefingsHaveTheirButtonsAndAwards) {
    auto* briefing = Load<KCBoard_Briefing>(mXml, KCBoard_Briefing::kNodeName);
    EXPECT_NE(dynamic_cast<KCButton*>(briefing->FindChild("start")), nullptr);
    EXPECT_NE(dynamic_cast<KCText*>(briefing->FindChild("picture")), nullptr);
    // The debriefing is built directly rather than through Load, because its fail flag goes to the
    // constructor, and GetNodeName lets the screen name its own node.
    for (const bool fail : {false, true}) {
        auto screen = std::make_unique<KCBoard_Debriefing>(nullptr, fail);
        screen->LoadByName(Parse(mXml), screen->GetNodeName());
        EXPECT_TRUE(screen->AreAllAwardsFound()) << fail;
        // The "start" button is expected only after a success, and absent after a failure.
        EXPECT_EQ(screen->FindChild("start") != nullptr, !fail);
        for (const char* name : {"replay", "menu", "label_achiev", "label_achiev_about"}) {
            EXPECT_NE(screen->FindChild(name), nullptr) << fail << " " << name;
        }
    }
}

}  // namespace

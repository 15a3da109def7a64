// The comic player on the rules board: the sample's strips load without a complaint, play to
// their end and close by the purpose the board gave them, with the board's pause count back
// where the strip found it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "game/screens/Comix.h"
#include "game/screens/ComixDialog.h"
#include "game/screens/ComixGameHost.h"
#include "platform/Log.h"
#include "tests/game/world/RulesBoardFixture.h"

namespace RulesTest {
namespace {

// An application only for its focus and modal-loop flags; the process and the desktop stay out
// of it.
class FlagsOnlyEngine : public KCEngine {
public:
    FlagsOnlyEngine() : KCEngine(nullptr) {}

protected:
    void ExitProcess(int) override {}
    Plat::Size FullScreenSize() override { return {1024, 768}; }
    Plat::ScreenSaverInfo ScreenSaverState() override { return {}; }
};

class ComixPlayerOnBoard : public RulesFixture {
protected:
    KCComixDialog& Comix() { return *mBoard->GetComix(); }
    KCComix& Player() { return Comix().GetPlayer(); }
    // Updates until the last episode has ended; false when it never does.
    bool PlayToEnd() {
        for (int i = 0; i < 6000 && Player().GetCurrentEpisode() < Player().GetEpisodeCount();
             ++i) {
            Comix().Update();
        }
        return Player().GetCurrentEpisode() == Player().GetEpisodeCount();
    }
    // The dialog's button, released as a click on it releases it.
    void ClickNext() {
        KCCandyWidget* next = Comix().FindChild("next");
        ASSERT_NE(next, nullptr);
        Comix().ButtonReleased(reinterpret_cast<std::intptr_t>(next));
    }
    static bool HasProblem(const Plat::LogCapture& log) {
        return log.Contains("ERROR") || log.Contains("WARNING");
    }
};

TEST_F(ComixPlayerOnBoard, OpeningStripPlaysBeforeTheDisplayAndBriefing) {
    mBoard->SetLoaded(1, false);
    mBoard->SetComixNames("intro_day1", "");
    Plat::LogCapture log;
    mBoard->BeginLevel();
    EXPECT_FALSE(HasProblem(log));
    ASSERT_TRUE(Comix().mVisible);
    EXPECT_EQ(Player().GetName(), "intro_day1");
    EXPECT_EQ(Player().GetPurpose(), KCComixPurpose::Opening);
    EXPECT_EQ(Player().GetEpisodeCount(), 3);
    EXPECT_EQ(Player().GetObjects().size(), 12u);
    EXPECT_TRUE(mBoard->IsSceneHidden());
    EXPECT_FALSE(Hud().mVisible);
    EXPECT_FALSE(mBoard->GetBriefing()->mVisible);
    EXPECT_EQ(mBoard->GetPauseCount(), 1);

    // The note that the strip goes on by itself and a click on the picture at once shows while
    // a next episode waits, and the button reads as a skip; on the last episode it is the way
    // on. Without a click the first episode hands over to the second; a click skips the second
    // at once; Esc neither opens the pause menu nor unpauses the level.
    KCCandyWidget* hint = Comix().FindChild("click_hint");
    auto* button = dynamic_cast<KCButton*>(Comix().FindChild("next"));
    ASSERT_NE(hint, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(hint->mVisible);
    EXPECT_EQ(button->GetLabel(), L"Skip");
    for (int i = 0; i < 1000 && Player().GetCurrentEpisode() == 0; ++i) {
        Comix().Update();
    }
    EXPECT_EQ(Player().GetCurrentEpisode(), 1);
    EXPECT_TRUE(hint->mVisible);
    EXPECT_EQ(button->GetLabel(), L"Skip");
    Comix().MouseButtonDown(10, 10, 1, 1);
    EXPECT_EQ(Player().GetCurrentEpisode(), 2);
    EXPECT_FALSE(hint->mVisible);
    EXPECT_EQ(button->GetLabel(), L"Continue");
    mBoard->KeyUp(KCBoard_Game3::kKeyEscape);
    EXPECT_FALSE(mBoard->GetPauseMenu()->mVisible);
    EXPECT_TRUE(Comix().mVisible);
    EXPECT_EQ(mBoard->GetPauseCount(), 1);
    ASSERT_TRUE(PlayToEnd());
    EXPECT_TRUE(Comix().mVisible);

    ClickNext();
    EXPECT_FALSE(Comix().mVisible);
    EXPECT_FALSE(mBoard->IsSceneHidden());
    EXPECT_TRUE(Player().GetObjects().empty());
    EXPECT_TRUE(Hud().mVisible);
    EXPECT_TRUE(mBoard->GetBriefing()->mVisible);
    // Only the briefing holds the board now, until its "start".
    EXPECT_EQ(mBoard->GetPauseCount(), 1);
    mBoard->GetBriefing()->Hide();
    EXPECT_EQ(mBoard->GetPauseCount(), 0);
    // A late second press changes nothing.
    ClickNext();
    EXPECT_FALSE(mBoard->GetBriefing()->mVisible);
    EXPECT_EQ(mBoard->GetPauseCount(), 0);
}

TEST_F(ComixPlayerOnBoard, LevelWithoutOpeningStripBeginsPlayAtOnce) {
    mBoard->SetLoaded(3, false);
    mBoard->BeginLevel();
    EXPECT_FALSE(Comix().mVisible);
    EXPECT_TRUE(Hud().mVisible);
    EXPECT_TRUE(mBoard->GetBriefing()->mVisible);
}

TEST_F(ComixPlayerOnBoard, ClosingStripGoesOnWithoutPauseOrBriefing) {
    mBoard->SetLoaded(2, false);
    mBoard->SetComixNames("", "outro_day2");
    Begin();
    const bool briefingShown = mBoard->GetBriefing()->mVisible;
    const int pauses = mBoard->GetPauseCount();
    Plat::LogCapture log;
    mBoard->PlayComix(mBoard->GetOnFinishComix());
    EXPECT_FALSE(HasProblem(log));
    ASSERT_TRUE(Comix().mVisible);
    EXPECT_EQ(Player().GetPurpose(), KCComixPurpose::Closing);
    EXPECT_EQ(Player().GetEpisodeCount(), 2);
    EXPECT_EQ(mBoard->GetPauseCount(), pauses + 1);
    ASSERT_TRUE(PlayToEnd());

    ClickNext();
    EXPECT_FALSE(Comix().mVisible);
    EXPECT_EQ(mBoard->GetPauseCount(), pauses);
    EXPECT_EQ(mBoard->GetBriefing()->mVisible, briefingShown);
}

TEST_F(ComixPlayerOnBoard, MissingOrHostileStripShowsEmptyAndCloses) {
    mBoard->SetLoaded(2, false);
    Begin();
    for (const char* name : {"no_such_strip", "intro_day1\" or @name=\"outro_day2"}) {
        SCOPED_TRACE(name);
        mBoard->PlayComix(name);
        ASSERT_TRUE(Comix().mVisible);
        EXPECT_TRUE(Player().GetObjects().empty());
        EXPECT_EQ(Player().GetEpisodeCount(), 0);
        ClickNext();
        EXPECT_FALSE(Comix().mVisible);
        EXPECT_EQ(mBoard->GetPauseCount(), 0);
    }
}

TEST_F(ComixPlayerOnBoard, StripStandsStillInTheBackgroundAndDuringAQuestion) {
    mBoard->SetLoaded(1, false);
    mBoard->SetComixNames("intro_day1", "");
    mBoard->BeginLevel();
    FlagsOnlyEngine engine;
    const float clock = Player().GetClock();
    engine.mActive = false;
    Comix().Update();
    EXPECT_EQ(Player().GetClock(), clock);
    engine.mActive = true;
    engine.mModalLoop = true;
    Comix().Update();
    EXPECT_EQ(Player().GetClock(), clock);
    engine.mModalLoop = false;
    Comix().Update();
    EXPECT_FLOAT_EQ(Player().GetClock(), clock + 0.01f);
}

// Without an application the host still reads the game folder and the texts, plays no sound and
// counts as in front.
TEST_F(ComixPlayerOnBoard, HostWithoutApplication) {
    KCComixGameHost host(*mBoard);
    EXPECT_EQ(host.GetText("cx_intro_1"), L"Morning in the old street.");
    std::unique_ptr<Zest::Image> night = host.GetImage("Comix\\Night.png");
    ASSERT_NE(night, nullptr);
    EXPECT_EQ(night->GetWidth(), 1024);
    EXPECT_EQ(host.GetImage("comix\\missing.png"), nullptr);
    EXPECT_EQ(host.CreateChannel("comix_bell"), nullptr);
    EXPECT_EQ(host.GetSingleTrack("comix_theme"), nullptr);
    EXPECT_TRUE(host.IsAppActive());
    EXPECT_FALSE(host.IsModalLoopRunning());
    EXPECT_EQ(host.GetUpdatePeriod(), 10);
}

}  // namespace
}  // namespace RulesTest

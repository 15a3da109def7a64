/*
 * Checks how the comic-strip player plays a strip written into the fixture's strip file: episodes
 * hand over after their duration plus finish delay or on a click, lasting actors of earlier
 * episodes keep running, the clock stands still without focus, during a modal loop or while
 * hidden, duplicate or unknown objects are dropped with warnings, and closing the strip tells the
 * host to begin play or go on to the next day. Each test loads a strip, drives it with Run and
 * clicks, then reads back picture states and what the host recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ComixTestSupport.h"
#include "framework/graphics/Graphics.h"

using ComixTest::ComixFixture;

namespace {

// Two pictures and one sound that SetUp makes the host able to supply; Play puts them before every
// strip's episodes, so such a strip has three objects.
constexpr const char* kPictures =
    "<objects>"
    "<object type='pic' name='a' file='a.png'/>"
    "<object type='pic' name='b' file='b.png'/>"
    "<object type='sound' name='bell' sound_id='bell'/>"
    "</objects>";

class ComixPlayer : public ComixFixture {
protected:
    void SetUp() override {
        ComixFixture::SetUp();
        // The host finds pictures by file name and makes channels only for listed sounds; without
        // 'bell' here its sound object would get no channel and record nothing.
        mHost.pictures["a.png"] = {20, 10, 0xFFFFFFFF};
        mHost.pictures["b.png"] = {20, 10, 0xFFFFFFFF};
        mHost.sounds = {"bell"};
    }

    // Loads the strip and shows the player, as the rules board does.
    KCComix& Play(const std::string& inner, KCComixPurpose purpose = KCComixPurpose::Opening) {
        // Replacing mComix destroys any player from an earlier call before the new one loads.
        WriteStrips(std::string("<comix name='s'>") + kPictures + inner + "</comix>");
        mComix = std::make_unique<KCComix>(mHost);
        EXPECT_TRUE(mComix->Load("s", purpose));
        mComix->Show();
        return *mComix;
    }
};

// The number of 10 ms updates after which the clock, summed as the player sums it, first
// passes the time.
int UpdatesToPass(float time) {
    // The clock is summed in float steps of 0.01f, whose rounding makes a count from exact
    // decimals unreliable; the loop stops only once the sum is strictly past the time, so for a
    // time of 0 it returns 1.
    float clock = 0.0f;
    int updates = 0;
    while (clock <= time) {
        clock += 0.01f;
        ++updates;
    }
    return updates;
}

TEST_F(ComixPlayer, EpisodeHandsOverOnTheFirstUpdatePastItsFinishDelay) {
    Play(
        "<episodes>"
        "<episode finish_delay='0.5'>"
        "<actor action='set_pos_x' object='a' val='5' t='2'/>"
        "<actor action='change_pos_y' object='a' val1='0' val2='10' t1='0' t2='2'/>"
        "</episode>"
        "<episode><actor action='set_pos_x' object='b' val='9' t='0'/></episode>"
        "</episodes>");
    // The duration is the latest actor time, 2 from t='2' and t2='2'; handover waits for the clock
    // to pass 2 plus the 0.5 finish delay.
    ASSERT_EQ(mComix->GetEpisodeCount(), 2);
    EXPECT_EQ(mComix->GetEpisode(0)->mDuration, 2.0f);
    EXPECT_EQ(mComix->GetEpisode(0)->mFinishDelay, 0.5f);
    const int handover = UpdatesToPass(2.5f);
    // One update short of handover, episode 0 has applied both actors in full (x 5, y at its end
    // 10) and episode 1 has not touched 'b'.
    Run(handover - 1);
    EXPECT_EQ(mComix->GetCurrentEpisode(), 0);
    EXPECT_EQ(Pic("a").mState.mPos, Zest::ZestVector2(5, 10));
    EXPECT_EQ(Pic("b").mState.mPos.x, 0.0f);
    Run(1);
    EXPECT_EQ(mComix->GetCurrentEpisode(), 1);
    // The next episode starts at the clock of that update, past start + 2.5.
    EXPECT_EQ(mComix->GetEpisode(1)->mStart, mComix->GetClock());
    EXPECT_GT(mComix->GetClock(), 2.5f);
    EXPECT_EQ(Pic("b").mState.mPos.x, 9.0f);
    Run(1);
    // A current episode equal to the count, 2, means the strip has finished.
    EXPECT_EQ(mComix->GetCurrentEpisode(), 2);  // finished; the picture stays
    const float clock = mComix->GetClock();
    Run(10);
    EXPECT_GT(mComix->GetClock(), clock);
    EXPECT_EQ(Pic("b").mState.mPos.x, 9.0f);
}

TEST_F(ComixPlayer, ClickCutsTheCurrentEpisodeShort) {
    Play(
        "<episodes>"
        "<episode><actor action='set_alpha' object='a' val='0.5' t='0.1'/></episode>"
        "<episode>"
        "<actor action='set_scale' object='a' val='2' t='5'/>"
        "<actor action='change_pos_x' object='a' val1='0' val2='100' t1='0' t2='10'/>"
        "<actor action='change_pos_y' object='a' val1='0' val2='100' t1='8' t2='10' "
        "local='0'/>"
        "</episode>"
        "<episode><actor action='set_angle' object='b' val='30' t='0'/>"
        "<actor action='set_angle' object='a' val='45' t='1'/></episode>"
        "</episodes>");
    // Skipping before any update still applies episode 0's set_alpha at t 0.1.
    mComix->SkipEpisode();
    EXPECT_EQ(mComix->GetCurrentEpisode(), 1);
    EXPECT_EQ(Pic("a").mState.mAlpha, 0.5f);
    // About 1 s of updates leaves episode 1 running and its t=5 set_scale not yet fired.
    Run(100);
    EXPECT_EQ(mComix->GetCurrentEpisode(), 1);
    EXPECT_EQ(Pic("a").mState.mScale, 1.0f);

    // The click ends episode 1 at once: waiting setters fire, ChangeValue actors jump to their end
    // values, including the y actor not due to start until t 8.
    mComix->MouseButtonDown(10, 10, 0, 1);
    EXPECT_EQ(mComix->GetCurrentEpisode(), 2);
    KCComixPicState& a = Pic("a").mState;
    EXPECT_EQ(a.mScale, 2.0f);                       // the waiting SetValue fired
    EXPECT_EQ(a.mPos, Zest::ZestVector2(100, 100));  // ChangeValue actors at their end
    EXPECT_EQ(Pic("b").mState.mAngle, 30.0f);        // episode 3 started at once
    EXPECT_EQ(mComix->GetEpisode(2)->mStart, mComix->GetClock());
    EXPECT_EQ(a.mAngle, 0.0f);

    mComix->SkipEpisode();
    EXPECT_EQ(mComix->GetCurrentEpisode(), 3);
    EXPECT_EQ(a.mAngle, 45.0f);
    // After the last episode a click changes nothing.
    a.mAngle = 1;
    mComix->SkipEpisode();
    Run(5);
    EXPECT_EQ(mComix->GetCurrentEpisode(), 3);
    EXPECT_EQ(a.mAngle, 1.0f);
}

TEST_F(ComixPlayer, EarlierEpisodesKeepAnimatingTheirLastingActors) {
    Play(
        "<episodes>"
        "<episode><actor action='change_pos_x' object='a' val1='0' val2='100' t1='0' t2='1' "
        "loop='1' local='0'/>"
        "<actor action='change_pos_y' object='a' val1='0' val2='100' t1='0' t2='1' "
        "loop='1'/></episode>"
        "<episode><actor action='set_alpha' object='b' val='0' t='10'/></episode>"
        "</episodes>");
    // Handover from episode 0, whose looping actors last 1 s.
    Run(UpdatesToPass(1.0f));
    ASSERT_EQ(mComix->GetCurrentEpisode(), 1);
    const Zest::ZestVector2 atHandover = Pic("a").mState.mPos;
    Run(50);
    // The x actor, marked local='0', keeps looping after episode 1 takes over, so 0.5 s later it
    // sits near the middle of its 0 to 100 sweep; the y actor, local by default, froze at
    // handover.
    EXPECT_NEAR(Pic("a").mState.mPos.x, 50.0f, 1.5f);  // still looping
    EXPECT_EQ(Pic("a").mState.mPos.y, atHandover.y);   // the local one stopped
}

TEST_F(ComixPlayer, StandsStillWithoutFocusDuringQuestionsAndWhileHidden) {
    Play(
        "<episodes><episode><actor action='change_pos_x' object='a' val1='0' val2='100' "
        "t1='0' t2='1'/></episode></episodes>");
    struct Case {
        bool active;
        bool modal;
        bool visible;
        bool advances;
    } cases[] = {{false, false, true, false},
                 {true, true, true, false},
                 {true, false, false, false},
                 {true, false, true, true}};
    // Only the active, non-modal, visible case moves the clock; the first case shows that a
    // visible, non-modal player still rewrites the picture without its clock moving.
    for (const Case& c : cases) {
        mHost.active = c.active;
        mHost.modal = c.modal;
        mComix->SetVisible(c.visible);
        const float clock = mComix->GetClock();
        // -1 marks whether the player wrote the position during these updates.
        Pic("a").mState.mPos.x = -1;
        Run(10);
        EXPECT_EQ(mComix->GetClock() > clock, c.advances);
        EXPECT_EQ(Pic("a").mState.mPos.x != -1.0f, c.advances || (c.visible && !c.modal));
    }
}

TEST_F(ComixPlayer, DuplicateNamesKeepTheFirst) {
    WriteStrips(
        "<comix name='s'><objects>"
        "<object type='pic' name='a' file='a.png'/>"
        "<object type='pic' name='a' file='b.png'/>"
        "</objects><objectGroups>"
        "<group name='g'><object name='a'/><object name='zz'/></group>"
        "<group name='g'/>"
        "</objectGroups>"
        "<episodes><episode><actor action='set_pos_x' group='g' val='4' t='0'/></episode>"
        "</episodes></comix>");
    // Only the first 'a' and the first 'g' are kept, so b.png is never requested and the group
    // reaches the kept 'a' despite its missing 'zz'.
    mComix = std::make_unique<KCComix>(mHost);
    ASSERT_TRUE(mComix->Load("s"));
    ASSERT_EQ(mComix->GetObjects().size(), 1u);
    EXPECT_EQ(Pic("a").mFileName, "a.png");
    EXPECT_EQ(Pic("a").mState.mPos.x, 4.0f);  // the first group, holding the first 'a'
    EXPECT_EQ(mHost.requested, std::vector<std::string>{"a.png"});
    EXPECT_EQ(mLog.Lines(),
              (std::vector<std::string>{"WARNING: more then one object with name 'a'",
                                        "WARNING: Object with name 'zz' not found. (group 'g')",
                                        "WARNING: More then one object groups with name 'g'"}));
}

TEST_F(ComixPlayer, UnknownAndMissingTypesDropOnlyThatObject) {
    // 'Pic' differs from 'pic' only in case and counts as unknown; the kept objects are 'a', 'm'
    // and 't'.
    LoadStrip(
        "<objects>"
        "<object type='Pic' name='x' file='a.png'/>"
        "<object name='y' file='a.png'/>"
        "<object type='pic' name='a' file='a.png'/>"
        "<object type='music' name='m' sound_id='none'/>"
        "<object type='text' name='t'/>"
        "</objects>");
    ASSERT_EQ(mComix->GetObjects().size(), 3u);
    EXPECT_EQ(mComix->FindObject("x"), nullptr);
    EXPECT_EQ(mComix->FindObject("y"), nullptr);
    EXPECT_TRUE(mLog.Contains("WARNING: Unknown object type 'Pic'."));
    EXPECT_TRUE(mLog.Contains("WARNING: Object type not defined."));
    // A music object without its track ignores its setters.
    KCComixObjectSound* music = mComix->FindObject("m")->AsSound();
    ASSERT_NE(music, nullptr);
    music->SetPlay(true);
    music->SetVolume(50);
    EXPECT_TRUE(mHost.soundLog.empty());
}

TEST_F(ComixPlayer, MissingDescriptionShowsAnEmptyPlayerClosedByItsButton) {
    struct Case {
        const char* strips;
        const char* name;
    } cases[] = {{nullptr, "s"},
                 {"<comix name='other'/>", "s"},
                 {"<comix name='s'/><comix name='S'/>", "s"}};
    // Loading succeeds only in the last case, where a strip named 's' exists, and even then it has
    // no objects or episodes; in each case the player shows, draws nothing, and its button still
    // closes it.
    for (const Case& c : cases) {
        if (c.strips != nullptr) {
            WriteStrips(c.strips);
        }
        // A fresh host per case makes playsBegun count only this case's close.
        mHost = {};
        mComix = std::make_unique<KCComix>(mHost);
        EXPECT_EQ(mComix->Load(c.name), c.strips != nullptr && std::string(c.strips) ==
                                                                   "<comix name='s'/><comix "
                                                                   "name='S'/>");
        mComix->Show();
        Run(10);
        ComixTest::RecordingTarget target;
        Zest::Graphics g(&target);
        mComix->Draw(g);
        EXPECT_TRUE(target.blits.empty());
        // Without episodes the strip is finished at once; a click does nothing.
        EXPECT_EQ(mComix->GetCurrentEpisode(), mComix->GetEpisodeCount());
        mComix->SkipEpisode();
        mComix->ButtonDepress(1);
        EXPECT_FALSE(mComix->IsVisible());
        EXPECT_EQ(mHost.playsBegun, 1);
    }
}

TEST_F(ComixPlayer, StripNameReachesTheQueryOnlyAsAValue) {
    WriteStrips(
        "<comix name='plain'><objects><object type='pic' name='p' file='a.png'/></objects>"
        "</comix>"
        "<comix name='say \"hi\"'><objects><object type='pic' name='q' file='b.png'/>"
        "</objects></comix>");
    mComix = std::make_unique<KCComix>(mHost);
    EXPECT_TRUE(mComix->Load("say \"hi\""));
    EXPECT_NE(mComix->FindObject("q"), nullptr);
    EXPECT_EQ(mComix->FindObject("p"), nullptr);
    // Each name would change the meaning of a query if spliced into it; loading must fail, leave
    // no objects, and still keep the name as given.
    for (const char* name : {"x\"] | //comix[@name=\"plain", "plain' or '1'='1", "\""}) {
        EXPECT_FALSE(mComix->Load(name)) << name;
        EXPECT_TRUE(mComix->GetObjects().empty()) << name;
        EXPECT_EQ(mComix->GetName(), name);
    }
}

TEST_F(ComixPlayer, ClosingTheOpeningStripBeginsPlayOnce) {
    Play(
        "<episodes><episode><actor action='set_play' object='bell' val='1' t='0'/>"
        "</episode></episodes>");
    // Showing an opening strip stops the host's music once and pauses the board once.
    EXPECT_EQ(mHost.musicStops, 1);
    EXPECT_EQ(mHost.pauseCount, 1);
    // With every episode done, the sound started by set_play is never stopped by the player
    // itself.
    Run(200);  // finished; the sound started keeps playing
    EXPECT_EQ(mHost.soundLog, std::vector<std::string>{"bell play"});

    // Closing frees the objects, which stops the bell, and asks the host to begin play, which adds
    // the briefing's pause while the strip's own is lifted.
    mComix->ButtonDepress(7);
    EXPECT_FALSE(mComix->IsVisible());
    EXPECT_TRUE(mComix->GetObjects().empty());
    EXPECT_EQ(mHost.soundLog.back(), "bell stop");
    EXPECT_EQ(std::count(mHost.soundLog.begin(), mHost.soundLog.end(), "bell play"), 1);
    EXPECT_EQ(mHost.playsBegun, 1);
    EXPECT_EQ(mHost.nextDays, 0);
    // The strip's pause is lifted; what remains is the briefing's own.
    EXPECT_EQ(mHost.pauseCount, 1);
    // A second press on the closed player changes no count.
    mComix->ButtonDepress(7);
    EXPECT_EQ(mHost.playsBegun, 1);
    EXPECT_EQ(mHost.pauseCount, 1);
}

TEST_F(ComixPlayer, ClosingTheClosingStripGoesOnToTheNextDay) {
    // A closing strip pauses the board on show just as an opening one does.
    Play("<episodes><episode/></episodes>", KCComixPurpose::Closing);
    EXPECT_EQ(mHost.pauseCount, 1);
    // Closing lifts the pause and asks for the next day instead of beginning play.
    mComix->ButtonDepress(7);
    EXPECT_FALSE(mComix->IsVisible());
    EXPECT_EQ(mHost.pauseCount, 0);
    EXPECT_EQ(mHost.nextDays, 1);
    EXPECT_EQ(mHost.playsBegun, 0);
}

TEST_F(ComixPlayer, LoadFreesTheStripStillLoaded) {
    Play(
        "<episodes><episode><actor action='set_play' object='bell' val='1' t='0'/>"
        "</episode></episodes>");
    Run(10);
    // Loading again frees the old strip first, so its sound stops before the new strip's episode
    // plays the bell again and the clock starts over at 0.
    EXPECT_TRUE(mComix->Load("s"));
    // The old sound object stopped as it went; the new strip started its own.
    EXPECT_EQ(mHost.soundLog, (std::vector<std::string>{"bell play", "bell stop", "bell play"}));
    EXPECT_EQ(mComix->GetClock(), 0.0f);
    EXPECT_EQ(mComix->GetObjects().size(), 3u);
}

}  // namespace

/*
 * Tests KCMusic's loading, stream changes and per-type track selection against a fake sound layer
 * that records every library call as a string. The fixture marks the library ready, sets music
 * volume 100 and clears the recorded calls, so each test sees only its own calls. Most tests load
 * the stream XML, act on streams or single tracks, then compare the recorded calls and the
 * captured log lines with exact expected lists. The random-bag test seeds the CRT generator per
 * run so each seed gives a repeatable draw.
 */
#include "engine/audio/Music.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/SoundSystem.h"
#include "engine/core/EngineUtil.h"
#include "framework/app/CrtRandom.h"
#include "tests/engine/audio/FakeSoundLayer.h"

namespace {

using Strings = std::vector<std::string>;

// One stream of each kind: 'wrong' carries a capitalised type that must be rejected, 'quiet' has
// no tracks, and 'comic' has one. The raw string keeps the single backslashes that the escaped C++
// literals below match.
constexpr const char* kStreams = R"(<root><music>
    <stream name="menu">
        <track path="music\one.ogg"/><track path="music\two.ogg"/><track path="music\three.ogg"/>
    </stream>
    <stream name="level" type="random">
        <track path="music\day.ogg"/><track path="music\night.ogg"/>
    </stream>
    <stream name="wrong" type="Random"><track path="music\never.ogg"/></stream>
    <stream name="band" type="sync">
        <track path="music\drums.ogg"/><track path="music\bass.ogg"/>
    </stream>
    <stream name="quiet" type="stepbystep"/>
    <stream name="comic"><track path="music\comic.ogg"/></stream>
</music></root>)";

// Music through a recording layer with the library ready, at music volume 100.
class Music : public ::testing::Test {
protected:
    // The library is marked ready before SetVolume so the group volume reaches the fake layer;
    // TakeCalls then drops that GroupSetVolume call from the record.
    void SetUp() override {
        gSoundReady = true;
        mMusic.SetVolume(100);
        mLayer.TakeCalls();
    }
    // gSoundReady is a global, so it is reset here rather than left for the next test.
    void TearDown() override { gSoundReady = false; }

    // EXPECT rather than ASSERT because this helper returns a value; a parse failure still lets
    // LoadMusic run and report.
    bool Load(const char* text) {
        EXPECT_TRUE(XmlLoadBuffer(text, std::strlen(text), mDocument));
        return mMusic.LoadMusic(mDocument.document_element());
    }
    // The track each Play reported, in order.
    static Strings PlayedTracks(const Zest::LogCapture& log) {
        Strings played;
        // Prefix of the per-play log line; the path follows it inside single quotes.
        const std::string report = "KCTracks::Play: Current track is '";
        for (const std::string& line : log.Lines()) {
            if (line.starts_with(report)) {
                // Drops the prefix and the closing quote: "KCTracks::Play: Current track is
                // 'music\one.ogg'" gives music\one.ogg.
                played.push_back(line.substr(report.size(), line.size() - report.size() - 1));
            }
        }
        return played;
    }

    // Declared before mInstalled and destroyed after it, so the installed layer outlives the scope
    // that installs it.
    TestSupport::FakeSoundLayer mLayer;
    KCScopedSoundLayer mInstalled{mLayer};
    XmlDocument mDocument;
    // Destroyed first, while the fake layer is still installed, so any calls it makes on teardown
    // reach the fake.
    KCMusic mMusic;
};

TEST_F(Music, LoadsStreamsOfEachTypeAndSkipsAWrongType) {
    Zest::LogCapture log;
    EXPECT_TRUE(Load(kStreams));
    // Only the wrong type is reported; the type check is case-sensitive, so 'Random' fails where
    // 'random' loads.
    EXPECT_EQ(log.Lines(), Strings{"KCMusic::LoadMusic failed. Stream node with name 'wrong' has "
                                   "wrong type 'Random'"});
    EXPECT_NE(dynamic_cast<KCTracksStepByStep*>(mMusic.FindStream("menu")), nullptr);
    EXPECT_NE(dynamic_cast<KCTracksRandom*>(mMusic.FindStream("level")), nullptr);
    EXPECT_NE(dynamic_cast<KCTracksSync*>(mMusic.FindStream("band")), nullptr);
    EXPECT_EQ(mMusic.FindStream("wrong"), nullptr);
    ASSERT_NE(mMusic.FindStream("quiet"), nullptr);
    EXPECT_TRUE(mMusic.FindStream("quiet")->GetTracks().empty());
    EXPECT_EQ(mMusic.FindStream("menu")->GetTracks()[2]->GetPath(), "music\\three.ogg");
    // Loading records no layer call, since no sample is loaded yet.
    EXPECT_TRUE(mLayer.calls.empty());  // files are read at their first play

    ASSERT_NE(mMusic.GetSingleTrack("comic"), nullptr);
    EXPECT_EQ(mMusic.GetSingleTrack("comic")->GetPath(), "music\\comic.ogg");
    // A multi-track stream, an empty stream, a rejected stream and an empty id all yield no single
    // track.
    for (const char* id : {"menu", "quiet", "wrong", ""}) {
        EXPECT_EQ(mMusic.GetSingleTrack(id), nullptr) << id;
    }
    // The type must match exactly: an empty type and "sync " with a trailing space both give null.
    EXPECT_EQ(CreateTracks(""), nullptr);
    EXPECT_EQ(CreateTracks("sync "), nullptr);
}

// A stream without a name, a name taken, or a track without a path ends the loading: what came
// before stays registered, nothing after it is.
TEST_F(Music, LoadFailuresEndTheLoading) {
    struct Case {
        const char* streams;
        const char* report;
    };
    const Case cases[] = {
        {R"(<stream name="a"/><stream type="sync"/><stream name="b"/>)",
         "KCMusic::LoadMusic failed. Stream node has no name"},
        {R"(<stream name="a"/><stream name=""/><stream name="b"/>)",
         "KCMusic::LoadMusic failed. Stream node has no name"},
        {R"(<stream name="a"/><stream name="a" type="sync"/><stream name="b"/>)",
         "KCMusic::LoadMusic failed. Stream node with name 'a' already exists"},
        {R"(<stream name="a"/><stream name="c"><track path="x.ogg"/><track/></stream>
            <stream name="b"/>)",
         "KCMusic::LoadMusic failed. Stream node 'c' has a track without path"},
    };
    // Each case gets its own music and document, so one failure leaves no streams behind for the
    // next.
    for (const Case& c : cases) {
        Zest::LogCapture log;
        KCMusic music;
        XmlDocument document;
        const std::string text = std::string("<root><music>") + c.streams + "</music></root>";
        ASSERT_TRUE(XmlLoadBuffer(text.data(), text.size(), document));
        EXPECT_FALSE(music.LoadMusic(document.document_element())) << c.streams;
        EXPECT_EQ(log.Lines(), Strings{c.report}) << c.streams;
        // "a" comes before the failure and stays, "c" is the failing stream itself and "b" comes
        // after; none of the last two is registered.
        EXPECT_NE(music.FindStream("a"), nullptr) << c.streams;
        EXPECT_EQ(music.FindStream("b"), nullptr) << c.streams;
        EXPECT_EQ(music.FindStream("c"), nullptr) << c.streams;
    }
}

TEST_F(Music, StepByStepPlaysTheTracksInTurn) {
    ASSERT_TRUE(Load(kStreams));
    Zest::LogCapture log;
    for (int i = 0; i < 4; ++i) {
        // Switching to 'comic' and back makes each 'menu' change play its next track; the fourth
        // wraps round to one.ogg.
        mMusic.Change("menu");
        mMusic.Change("comic");
    }
    EXPECT_EQ(
        PlayedTracks(log),
        (Strings{"music\\one.ogg", "music\\comic.ogg", "music\\two.ogg", "music\\comic.ogg",
                 "music\\three.ogg", "music\\comic.ogg", "music\\one.ogg", "music\\comic.ogg"}));
}

// Draws from a random list of the given number of tracks.
Strings Draws(int trackCount, int draws) {
    // Tracks are named by their index, and NextTrack is called without playing, so only the choice
    // of track is tested.
    KCTracksRandom tracks;
    for (int i = 0; i < trackCount; ++i) {
        tracks.AddTrack(std::make_unique<KCMusicTrack>(std::to_string(i)));
    }
    Strings drawn;
    for (int i = 0; i < draws; ++i) {
        drawn.push_back(tracks.NextTrack()->GetPath());
    }
    return drawn;
}

// Two tracks alternate. Three play each once, in random order; every later cycle is drawn from
// a bag of every track but the one just played, so no cycle begins with the track that ended the
// one before. One track always plays itself.
TEST_F(Music, RandomTracksComeFromABag) {
    // An empty random list has no next track.
    EXPECT_EQ(KCTracksRandom().NextTrack(), nullptr);
    const std::set<std::string> all = {"0", "1", "2"};
    std::set<Strings> firstCycles;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Zest::CrtSrand(seed);
        EXPECT_EQ(Draws(1, 3), (Strings{"0", "0", "0"}));
        const Strings two = Draws(2, 8);
        for (std::size_t i = 1; i < two.size(); ++i) {
            EXPECT_NE(two[i], two[i - 1]) << seed;
        }
        // 31 draws are a first cycle of three and fourteen later cycles of two.
        const Strings three = Draws(3, 31);
        EXPECT_EQ(std::set<std::string>(three.begin(), three.begin() + 3), all) << seed;
        firstCycles.insert(Strings(three.begin(), three.begin() + 3));
        // For i = 3 the last track of the first cycle is three[2]; three[3] and three[4] must be
        // the other two tracks, in either order.
        for (std::size_t i = 3; i + 1 < three.size(); i += 2) {
            std::set<std::string> bag = all;
            bag.erase(three[i - 1]);
            EXPECT_EQ((std::set<std::string>{three[i], three[i + 1]}), bag) << seed << " " << i;
        }
    }
    // Over 40 seeds all 3! = 6 orders of the first cycle should appear.
    EXPECT_EQ(firstCycles.size(), 6u);  // every order occurs
}

TEST_F(Music, ChangeFadesTheOldStreamOutAndTheNewOneIn) {
    ASSERT_TRUE(Load(kStreams));
    Zest::LogCapture log;
    mMusic.Change("menu");
    EXPECT_EQ(mMusic.GetCurrentId(), "menu");
    // A new play starts at volume 0 on loop in the music group -1, and a fade-in worker on a 50 ms
    // period raises it.
    EXPECT_EQ(mLayer.TakeCalls(),
              (Strings{"SampleLoadFile(music\\one.ogg)",
                       "SamplePlay(1, loop=1, group=-1, start=1, priority=0, volume=0, "
                       "frequency=44100, pan=50)",
                       "ChannelSetWorker(1, fade-in, 50)"}));

    // An unknown id neither stops nor starts anything.
    mMusic.Change("nothing");  // unknown: the music goes on
    EXPECT_EQ(mMusic.GetCurrentId(), "menu");
    EXPECT_TRUE(mLayer.TakeCalls().empty());

    // The empty id fades the current track out on a 100 ms worker and leaves GetCurrentId
    // unchanged.
    mMusic.Change("");  // stops, and keeps the id
    EXPECT_EQ(mMusic.GetCurrentId(), "menu");
    EXPECT_EQ(mLayer.TakeCalls(), Strings{"ChannelSetWorker(1, fade-out, 100)"});
    mMusic.Change("");  // nothing left to stop
    EXPECT_TRUE(mLayer.TakeCalls().empty());

    mMusic.Change("menu");  // reports the stop, though no track is left, and plays the next
    EXPECT_EQ(mLayer.TakeCalls(),
              (Strings{"SampleLoadFile(music\\two.ogg)",
                       "SamplePlay(2, loop=1, group=-1, start=1, priority=0, volume=0, "
                       "frequency=44100, pan=50)",
                       "ChannelSetWorker(2, fade-in, 50)"}));
    mMusic.Change("menu");  // the current id: out with the playing track, in with the next
    EXPECT_EQ(mLayer.TakeCalls(),
              (Strings{"ChannelSetWorker(2, fade-out, 100)", "SampleLoadFile(music\\three.ogg)",
                       "SamplePlay(3, loop=1, group=-1, start=1, priority=0, volume=0, "
                       "frequency=44100, pan=50)",
                       "ChannelSetWorker(3, fade-in, 50)"}));
    // Each change, even with nothing left playing, logs the stop of the current id; the track stop
    // line appears only when a track was playing.
    EXPECT_EQ(log.Lines(), (Strings{"KCMusic::Change: Start playing music with ID 'menu'",
                                    "KCTracks::Play: Current track is 'music\\one.ogg'",
                                    "KCMusic::Change: Stopping music with ID 'menu'",
                                    "KCTracks::Stop: Current track is 'music\\one.ogg'",
                                    "KCMusic::Change: Stopping music with ID 'menu'",
                                    "KCMusic::Change: Stopping music with ID 'menu'",
                                    "KCMusic::Change: Start playing music with ID 'menu'",
                                    "KCTracks::Play: Current track is 'music\\two.ogg'",
                                    "KCMusic::Change: Stopping music with ID 'menu'",
                                    "KCTracks::Stop: Current track is 'music\\two.ogg'",
                                    "KCMusic::Change: Start playing music with ID 'menu'",
                                    "KCTracks::Play: Current track is 'music\\three.ogg'"}));
}

// Every track of a sync stream acts together, with one report listing the tracks.
TEST_F(Music, SyncStreamsActOnEveryTrack) {
    ASSERT_TRUE(Load(kStreams));
    Zest::LogCapture log;
    // A sync stream plays all its tracks at once on channels 1 and 2 and has no single current
    // track.
    KCTracks& band = *mMusic.FindStream("band");
    band.Play();
    EXPECT_EQ(band.GetCurrentTrack(), nullptr);
    band.Pause();
    band.Resume();
    band.Stop();
    EXPECT_EQ(
        mLayer.Calls("ChannelSetWorker"),
        (Strings{"ChannelSetWorker(1, fade-in, 50)", "ChannelSetWorker(2, fade-in, 50)",
                 "ChannelSetWorker(1, fade-out, 100)", "ChannelSetWorker(2, fade-out, 100)"}));
    EXPECT_EQ(mLayer.Calls("ChannelPause"), (Strings{"ChannelPause(1, 1)", "ChannelPause(2, 1)",
                                                     "ChannelPause(1, 0)", "ChannelPause(2, 0)"}));
    // The sync report begins and ends with a newline and puts each quoted path on its own line.
    const std::string tracks = "\n'music\\drums.ogg'\n'music\\bass.ogg'\n";
    EXPECT_EQ(log.Lines(), (Strings{"\nKCTracksSync::Play: The tracks are " + tracks,
                                    "\nKCTracksSync::Pause: The tracks are " + tracks,
                                    "\nKCTracksSync::Resume: The tracks are " + tracks,
                                    "\nKCTracksSync::Stop: The tracks are " + tracks}));
}

TEST_F(Music, PauseAndResumeReachTheCurrentTrack) {
    ASSERT_TRUE(Load(kStreams));
    KCTracks& menu = *mMusic.FindStream("menu");
    // Nothing plays yet; whatever this records is cleared with the change's calls below.
    menu.Pause();  // nothing plays yet
    mMusic.Change("menu");
    mLayer.TakeCalls();
    Zest::LogCapture log;
    menu.Pause();
    menu.Resume();
    // The second argument of ChannelPause is 1 to pause and 0 to resume.
    EXPECT_EQ(mLayer.calls, (Strings{"ChannelPause(1, 1)", "ChannelPause(1, 0)"}));
    EXPECT_EQ(log.Lines(), (Strings{"KCTracks::Pause: Current track is 'music\\one.ogg'",
                                    "KCTracks::Resume: Current track is 'music\\one.ogg'"}));
}

TEST_F(Music, SetVolumeSetsTheMusicGroup) {
    mMusic.SetVolume(35);
    // The volume is kept in the global as well as set on the music group -1.
    EXPECT_EQ(gMusicVolume, 35);
    EXPECT_EQ(mLayer.calls, Strings{"GroupSetVolume(-1, 35)"});
}

// Without a ready library the current id still changes, and only the pan, the volume and the full
// volume of a play without fade reach the library.
TEST_F(Music, WithoutTheLibraryChangeOnlySwitchesTheId) {
    ASSERT_TRUE(Load(kStreams));
    // Made unready only after loading, so the streams exist while the library does not.
    gSoundReady = false;
    mMusic.SetVolume(70);
    mMusic.Change("menu");
    mMusic.Change("band");
    EXPECT_EQ(mMusic.GetCurrentId(), "band");
    KCMusicTrack& comic = *mMusic.GetSingleTrack("comic");
    comic.Play(false);
    comic.SetPan(49.9f);
    comic.SetVolume(80);
    comic.Pause();
    comic.Stop(false);
    // No sample was loaded, so the calls go to channel 0; the pan 49.9 is truncated to 49, and the
    // 100 is the full volume a play without fade sets.
    EXPECT_EQ(mLayer.calls, (Strings{"ChannelSetVolume(0, 100)", "ChannelSetPan(0, 49)",
                                     "ChannelSetVolume(0, 80)"}));
    EXPECT_EQ(gMusicVolume, 70);
}

// Comic-strip objects play a single track without fades.
TEST_F(Music, ASingleTrackPlaysAtFullVolumeWithoutFades) {
    ASSERT_TRUE(Load(kStreams));
    KCMusicTrack& comic = *mMusic.GetSingleTrack("comic");
    comic.Play(false);
    // Without a fade the level is already full at play time.
    EXPECT_EQ(comic.GetFadeLevel(), 1.0f);
    comic.Stop(false);
    // The full volume is set directly rather than by a worker, and the stop is immediate.
    EXPECT_EQ(mLayer.calls,
              (Strings{"SampleLoadFile(music\\comic.ogg)",
                       "SamplePlay(1, loop=1, group=-1, start=1, priority=0, volume=0, "
                       "frequency=44100, pan=50)",
                       "ChannelSetVolume(1, 100)", "ChannelStop(1)"}));
    // An immediate stop keeps the sample id, so the next play does not read the file again.
    EXPECT_EQ(comic.GetSample(), 1);  // kept for the next play
}

}  // namespace

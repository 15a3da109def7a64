#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/Music.h"
#include "engine/audio/SoundSystem.h"
#include "platform/System.h"
#include "tests/engine/audio/FakeSoundLayer.h"

namespace {

using Strings = std::vector<std::string>;

constexpr const char* kStreams = R"(<root><music>
    <stream name="a"><track path="a1.ogg"/><track path="a2.ogg"/></stream>
    <stream name="b"><track path="b.ogg"/></stream>
    <stream name="band" type="sync"><track path="drums.ogg"/><track path="bass.ogg"/></stream>
</music></root>)";

// The volumes a fade-out from full volume sets at music volume 60: twenty float steps of 0.05
// from 1, each truncated (the twelfth gives 23.999998, and the last level is -3.7e-8).
const std::vector<int> kFadeOutFrom1At60 = {57, 54, 51, 48, 45, 42, 39, 36, 33, 30,
                                            27, 23, 20, 17, 14, 11, 8,  5,  2,  0};

// Music through a recording layer whose workers run on a stepped clock.
class MusicFade : public ::testing::Test {
protected:
    void SetUp() override {
        gSoundReady = true;
        ASSERT_TRUE(XmlLoadBuffer(kStreams, std::strlen(kStreams), mDocument));
        mMusic = std::make_unique<KCMusic>();
        ASSERT_TRUE(mMusic->LoadMusic(mDocument.document_element()));
        mMusic->SetVolume(60);
        mLayer.TakeCalls();
    }
    void TearDown() override {
        mMusic.reset();
        gSoundReady = false;
    }

    // Moves the clock on in steps of 10 ms, running the workers that fall due.
    void Run(int ms) {
        for (int t = 0; t < ms; t += 10) {
            mClock.Advance(10);
            mLayer.RunWorkers();
        }
    }
    // The volumes set on the channel, in order.
    std::vector<int> VolumesOf(int channel) const {
        std::vector<int> volumes;
        const std::string prefix = "ChannelSetVolume(" + std::to_string(channel) + ", ";
        for (const std::string& call : mLayer.Calls(prefix)) {
            volumes.push_back(std::stoi(call.substr(prefix.size())));
        }
        return volumes;
    }

    Plat::ManualClock mClock;
    Plat::ScopedClock mInstalledClock{mClock};
    TestSupport::FakeSoundLayer mLayer;
    KCScopedSoundLayer mInstalled{mLayer};
    XmlDocument mDocument;
    std::unique_ptr<KCMusic> mMusic;
};

TEST_F(MusicFade, FadeInRisesEvery50MsToTheMusicVolume) {
    mMusic->Change("a");
    Run(990);
    EXPECT_EQ(VolumesOf(1).size(), 19u);
    Run(10);
    EXPECT_EQ(VolumesOf(1), (std::vector<int>{3,  6,  9,  12, 15, 18, 21, 24, 27, 30,
                                              33, 36, 39, 42, 45, 48, 51, 54, 57, 60}));
    EXPECT_EQ(mLayer.Calls("ChannelSetWorker"),
              (Strings{"ChannelSetWorker(1, fade-in, 50)", "ChannelSetWorker(1, none)"}));
    EXPECT_FLOAT_EQ(mMusic->FindStream("a")->GetCurrentTrack()->GetFadeLevel(), 1.00000012f);
    const int calls = mLayer.workerCalls;
    Run(1000);
    EXPECT_EQ(mLayer.workerCalls, calls);
}

// The old track fades out every 100 ms while the new one fades in, then its channel stops and its
// sample is freed, so the file is read again at its next play.
TEST_F(MusicFade, FadeOutFallsEvery100MsThenStopsAndFreesTheTrack) {
    mMusic->Change("a");
    Run(1000);
    mLayer.TakeCalls();
    mMusic->Change("b");
    Run(2000);
    EXPECT_EQ(VolumesOf(1), kFadeOutFrom1At60);
    EXPECT_EQ(VolumesOf(2).back(), 60);
    EXPECT_EQ(mLayer.Calls("ChannelSetWorker"),
              (Strings{"ChannelSetWorker(1, fade-out, 100)", "ChannelSetWorker(2, fade-in, 50)",
                       "ChannelSetWorker(2, none)", "ChannelSetWorker(1, none)"}));
    EXPECT_EQ(mLayer.Calls("ChannelStop"), Strings{"ChannelStop(1)"});
    EXPECT_EQ(mLayer.Calls("SampleUnload"), Strings{"SampleUnload(1)"});
    const KCMusicTrack& a1 = *mMusic->FindStream("a")->GetTracks()[0];
    EXPECT_EQ(a1.GetChannel(), 0);
    EXPECT_EQ(a1.GetSample(), 0);
    EXPECT_LT(a1.GetFadeLevel(), 0.0f);
    EXPECT_GT(a1.GetFadeLevel(), -1e-7f);
}

// A stop during the fade-in fades out from the level reached. Ten steps down from 0.50000006
// leave 7.5e-9, which has not reached 0 yet, so the fade ends one step later.
TEST_F(MusicFade, AStopDuringTheFadeInFadesOutFromTheLevelReached) {
    mMusic->Change("a");
    Run(500);
    EXPECT_EQ(VolumesOf(1).back(), 30);
    mLayer.TakeCalls();
    mMusic->Change("");
    Run(1000);
    EXPECT_EQ(VolumesOf(1), (std::vector<int>{27, 24, 21, 18, 15, 12, 9, 6, 3, 0}));
    EXPECT_TRUE(mLayer.Calls("SampleUnload").empty());
    Run(100);
    EXPECT_EQ(VolumesOf(1).back(), 0);
    EXPECT_EQ(mLayer.Calls("SampleUnload"), Strings{"SampleUnload(1)"});
}

TEST_F(MusicFade, ChangesBetweenStreamsAttachAndRemoveTheWorkers) {
    mMusic->Change("a");
    Run(300);
    mMusic->Change("b");
    Run(300);
    mMusic->Change("");
    Run(3000);
    EXPECT_EQ(mLayer.Calls("ChannelSetWorker"),
              (Strings{"ChannelSetWorker(1, fade-in, 50)", "ChannelSetWorker(1, fade-out, 100)",
                       "ChannelSetWorker(2, fade-in, 50)", "ChannelSetWorker(2, fade-out, 100)",
                       "ChannelSetWorker(1, none)", "ChannelSetWorker(2, none)"}));
    EXPECT_EQ(mLayer.Calls("SampleUnload"), (Strings{"SampleUnload(1)", "SampleUnload(2)"}));
    EXPECT_EQ(mMusic->GetCurrentId(), "b");
    const int calls = mLayer.workerCalls;
    Run(1000);
    EXPECT_EQ(mLayer.workerCalls, calls);
}

// Changing to the current one-track or sync stream plays its tracks again during their own
// fade-out: the fade-out ends first (its channel stopped, the sample kept) and the new play is
// heard after the fade-out would have ended.
TEST_F(MusicFade, ATrackPlayedAgainDuringItsFadeOutIsHeard) {
    for (const char* id : {"b", "band"}) {
        mMusic->Change(id);
        Run(1000);
        const std::vector<std::unique_ptr<KCMusicTrack>>& tracks =
            mMusic->FindStream(id)->GetTracks();
        std::vector<int> samples;
        for (const auto& track : tracks) {
            samples.push_back(track->GetSample());
        }
        Run(500);
        mLayer.TakeCalls();
        mMusic->Change(id);
        Run(3000);
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const KCMusicTrack& track = *tracks[i];
            EXPECT_EQ(track.GetSample(), samples[i]) << id;
            EXPECT_TRUE(mLayer.samples.contains(samples[i])) << id;
            EXPECT_EQ(mLayer.ChannelStatus(track.GetChannel()), Plat::kChannelPlaying) << id;
            EXPECT_EQ(mLayer.Volume(track.GetChannel()), 60) << id;
            EXPECT_FALSE(mLayer.HasWorker(track.GetChannel())) << id;
        }
        EXPECT_TRUE(mLayer.Calls("SampleLoadFile").empty()) << id;
        mMusic->Change("a");
        Run(3000);
    }
}

// A track played again while its channel still sounds (fading in, at full volume after its fade,
// or played without fade) ends that channel first: one channel is left, and a stop silences it.
TEST_F(MusicFade, ATrackPlayedAgainWhileItSoundsKeepsOneChannel) {
    struct Case {
        const char* what;
        bool fade;
        int runMs;  // between the two plays
    };
    const Case cases[] = {
        {"fading in", true, 500},
        {"faded in", true, 1500},
        {"without fade", false, 0},
    };
    KCMusicTrack& track = *mMusic->FindStream("b")->GetTracks()[0];
    const auto live = [this] {
        std::vector<int> ids;
        for (const auto& [id, channel] : mLayer.channels) {
            if (channel.live) {
                ids.push_back(id);
            }
        }
        return ids;
    };
    for (const Case& c : cases) {
        track.Play(c.fade);
        const int first = track.GetChannel();
        Run(c.runMs);
        track.Play(c.fade);
        EXPECT_EQ(live(), std::vector<int>{track.GetChannel()}) << c.what;
        EXPECT_NE(track.GetChannel(), first) << c.what;
        EXPECT_FALSE(mLayer.HasWorker(first)) << c.what;
        Run(2000);
        EXPECT_EQ(mLayer.Volume(track.GetChannel()), c.fade ? 60 : 100) << c.what;
        track.Stop(false);
        EXPECT_TRUE(live().empty()) << c.what;
    }
    EXPECT_EQ(mLayer.Calls("SampleLoadFile").size(), 1u);
}

// Deleting the music during fades removes every worker before the tracks go, stops their
// channels and frees their samples; no worker is called afterwards.
TEST_F(MusicFade, ShuttingDownDuringAFadeLeavesNoWorkerCall) {
    mMusic->Change("a");
    Run(1000);
    mMusic->Change("band");
    Run(200);
    mLayer.TakeCalls();
    const int calls = mLayer.workerCalls;
    mMusic.reset();
    EXPECT_THAT(
        mLayer.Calls("ChannelSetWorker"),
        ::testing::UnorderedElementsAre("ChannelSetWorker(1, none)", "ChannelSetWorker(2, none)",
                                        "ChannelSetWorker(3, none)"));
    EXPECT_EQ(mLayer.Calls("ChannelStop").size(), 3u);
    EXPECT_TRUE(mLayer.samples.empty());
    Run(3000);
    EXPECT_EQ(mLayer.workerCalls, calls);
}

}  // namespace

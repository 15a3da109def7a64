/*
 * Exercises KCSoundManager against a recording sound layer: KCScopedSoundLayer installs the fake
 * for each test, Load parses XML and hands its root element to LoadSounds, and the tests then
 * compare the call strings the manager left on the layer. Most tests drain the load calls with
 * TakeCalls first, so only the calls of the step under test remain. The global gSoundReady decides
 * whether the manager talks to the layer at all; the fixture sets it per test and clears it
 * afterwards. The expected sample numbers follow the order in which the fake accepted loads,
 * starting from 1, with 0 for a load that failed.
 */
#include "engine/audio/SoundManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/SoundSystem.h"
#include "tests/engine/audio/FakeSoundLayer.h"

namespace {

using Strings = std::vector<std::string>;

// Six declarations chosen to cover the cases: two groups met in the order ui, game; one sound with
// no group, which gets the third id; one looping sound; and one whose file the fixture makes the
// fake report as missing.
constexpr const char* kSounds = R"(<root><sounds>
    <sound name="click" group="ui" path="sfx\click.wav"/>
    <sound name="cash" group="game" path="sfx\cash.wav"/>
    <sound name="hover" group="ui" path="sfx\hover.wav"/>
    <sound name="machine" group="game" path="sfx\machine.wav" loop="true"/>
    <sound name="bell" path="sfx\bell.wav"/>
    <sound name="lost" group="ui" path="sfx\lost.wav"/>
</sounds></root>)";

// Expected play records: at once, at priority 0, 44100 and the centre.
std::string PlayCall(int sample, bool loop, int group, int volume) {
    // std::to_string on a bool prints 1 or 0, so a looping play reads "loop=1", matching what the
    // fake records.
    return "SamplePlay(" + std::to_string(sample) + ", loop=" + std::to_string(loop) +
           ", group=" + std::to_string(group) +
           ", start=1, priority=0, volume=" + std::to_string(volume) + ", frequency=44100, pan=50)";
}

// The sounds above loaded through a recording layer with the library ready; "lost" fails to load.
class SoundManager : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any Load so that the samples really reach the layer; the last test clears it
        // again to see what is held back.
        gSoundReady = true;
        // Makes the fake refuse this path, so "lost" keeps sample 0 and every later call made for
        // it uses 0.
        mLayer.missingFiles.insert("sfx\\lost.wav");
    }
    // gSoundReady is global, so it is reset here to keep one test's state out of the next.
    void TearDown() override { gSoundReady = false; }

    void Load(const char* text) {
        // ASSERT_TRUE in a void helper leaves only Load, not the test; a parse failure is still
        // reported and the test's own expectations fail after it.
        ASSERT_TRUE(XmlLoadBuffer(text, std::strlen(text), mDocument));
        mManager.LoadSounds(mDocument.document_element());
    }

    // Members are built in declaration order and destroyed in reverse: the layer exists before
    // mInstalled refers to it, and the manager, whose destructor frees samples through the layer,
    // goes before the layer is uninstalled.
    TestSupport::FakeSoundLayer mLayer;
    KCScopedSoundLayer mInstalled{mLayer};
    XmlDocument mDocument;
    KCSoundManager mManager;
};

TEST_F(SoundManager, GroupsAreNumberedInOrderOfFirstUseAndSamplesLoadIntoThem) {
    Load(kSounds);
    EXPECT_EQ(mManager.GetGroupId("ui"), 1);
    EXPECT_EQ(mManager.GetGroupId("game"), 2);
    EXPECT_EQ(mManager.GetGroupId(""), 3);  // a missing group is the empty group name
    // A name no sound declared has no group and gets 0.
    EXPECT_EQ(mManager.GetGroupId("music"), 0);
    EXPECT_EQ(
        mLayer.calls,
        (Strings{
            "SampleLoadFile(sfx\\click.wav, group=1)", "SampleLoadFile(sfx\\cash.wav, group=2)",
            "SampleLoadFile(sfx\\hover.wav, group=1)", "SampleLoadFile(sfx\\machine.wav, group=2)",
            "SampleLoadFile(sfx\\bell.wav, group=3)", "SampleLoadFile(sfx\\lost.wav, group=1)"}));
    // lastDefaults holds the defaults the manager passed with its most recent load call.
    EXPECT_EQ(mLayer.lastDefaults.volume, 100);
    EXPECT_EQ(mLayer.lastDefaults.pan, 50);
    EXPECT_EQ(mLayer.lastDefaults.frequency, 0);
    EXPECT_EQ(mLayer.lastDefaults.minDistance, 1.0f);
    EXPECT_EQ(mLayer.lastDefaults.maxDistance, 1.0e9f);

    const KCSound* machine = mManager.FindSound("machine");
    ASSERT_NE(machine, nullptr);
    // machine is the fourth sample the layer accepted (click, cash, hover, machine), so its sample
    // is 4.
    EXPECT_EQ(machine->GetSample(), 4);
    EXPECT_TRUE(machine->IsLoop());
    EXPECT_FALSE(mManager.FindSound("click")->IsLoop());
    EXPECT_EQ(mManager.FindSound("lost")->GetSample(), 0);
}

// A sound plays once to its end at the sound volume, even one declared to loop; an empty or
// undeclared name plays nothing, and a sound that failed to load asks for sample 0 (silence).
TEST_F(SoundManager, PlaySoundPlaysDeclaredNamesOnce) {
    Load(kSounds);
    mLayer.TakeCalls();
    // "Click" differs only in case and plays nothing, so names match exactly; "machine" is
    // declared to loop yet plays with loop=0.
    for (const char* name : {"click", "machine", "", "Click", "none", "lost"}) {
        mManager.PlaySound(name);
    }
    EXPECT_EQ(mLayer.calls, (Strings{PlayCall(1, false, 1, 100), PlayCall(4, false, 2, 100),
                                     PlayCall(0, false, 1, 100)}));
}

TEST_F(SoundManager, SetVolumeReachesEveryGroupAndEveryLaterPlay) {
    Load(kSounds);
    mLayer.TakeCalls();
    // One GroupSetVolume per known group, including the empty-named group 3; their order is not
    // fixed, hence the unordered match below.
    mManager.SetVolume(50);
    mManager.PlaySound("cash");
    auto channel = mManager.CreateChannel("machine");
    channel->Play();
    EXPECT_THAT(mLayer.Calls("GroupSetVolume"),
                ::testing::UnorderedElementsAre("GroupSetVolume(1, 50)", "GroupSetVolume(2, 50)",
                                                "GroupSetVolume(3, 50)"));
    EXPECT_EQ(mLayer.Calls("SamplePlay"),
              (Strings{PlayCall(2, false, 2, 50), PlayCall(4, true, 2, 50)}));
    EXPECT_EQ(mManager.GetVolume(), 50);
}

// The group's samples stay paused until every pause has been resumed; a resume too many is
// ignored, so the next pause still pauses.
TEST_F(SoundManager, GroupPausesNest) {
    Load(kSounds);
    mLayer.TakeCalls();
    // The first pause pauses the game group's samples, cash (2) and machine (4); the second only
    // deepens the count.
    mManager.PauseGroup("game");
    mManager.PauseGroup("game");
    EXPECT_EQ(mLayer.TakeCalls(), (Strings{"SamplePause(2, 1)", "SamplePause(4, 1)"}));
    mManager.ResumeGroup("game");
    EXPECT_EQ(mLayer.TakeCalls(), Strings{});
    mManager.ResumeGroup("game");
    EXPECT_EQ(mLayer.TakeCalls(), (Strings{"SamplePause(2, 0)", "SamplePause(4, 0)"}));

    // This resume comes with the count already at zero, so it does nothing and the count stays at
    // zero rather than going below it.
    mManager.ResumeGroup("game");
    EXPECT_EQ(mLayer.TakeCalls(), Strings{});
    mManager.PauseGroup("game");
    EXPECT_EQ(mLayer.TakeCalls(), (Strings{"SamplePause(2, 1)", "SamplePause(4, 1)"}));

    // A group name that was never declared is ignored by all three calls.
    mManager.PauseGroup("nowhere");
    mManager.ResumeGroup("nowhere");
    mManager.StopGroup("nowhere");
    EXPECT_EQ(mLayer.TakeCalls(), Strings{});
    // StopGroup stops every sample of ui in load order, including lost's failed sample 0.
    mManager.StopGroup("ui");
    EXPECT_EQ(mLayer.TakeCalls(),
              (Strings{"SampleStop(1)", "SampleStop(3)", "SampleStop(0)"}));  // click, hover, lost
}

TEST_F(SoundManager, ChannelPausesNest) {
    Load(kSounds);
    auto channel = mManager.CreateChannel("machine");
    channel->Play();
    // The channel number comes from the fake's play call and is only known after Play.
    const int id = channel->GetChannel();
    ASSERT_GT(id, 0);
    mLayer.TakeCalls();
    const std::string pause = "ChannelPause(" + std::to_string(id) + ", 1)";
    const std::string resume = "ChannelPause(" + std::to_string(id) + ", 0)";

    channel->Pause();
    channel->Pause();
    EXPECT_EQ(mLayer.TakeCalls(), Strings{pause});
    EXPECT_EQ(mLayer.ChannelStatus(id), Plat::kChannelPaused);
    channel->Resume();
    EXPECT_EQ(mLayer.TakeCalls(), Strings{});
    channel->Resume();
    EXPECT_EQ(mLayer.TakeCalls(), Strings{resume});
    EXPECT_EQ(mLayer.ChannelStatus(id), Plat::kChannelPlaying);

    // The extra resume is dropped, so the following pause reaches the layer again.
    channel->Resume();
    channel->Pause();
    EXPECT_EQ(mLayer.TakeCalls(), Strings{pause});
}

// Play restarts a channel the library still knows and starts a new one otherwise, with the
// sound's loop flag; the channel stops when its owner deletes it.
TEST_F(SoundManager, ChannelPlayRestartsALiveChannel) {
    Load(kSounds);
    // An undeclared name yields no channel at all.
    EXPECT_EQ(mManager.CreateChannel("none"), nullptr);
    auto channel = mManager.CreateChannel("machine");
    ASSERT_NE(channel, nullptr);
    // No library channel exists until the first Play.
    EXPECT_EQ(channel->GetChannel(), 0);
    mLayer.TakeCalls();

    // Trace: this Play has no channel, so it calls SamplePlay and gets 1; the next Play finds 1
    // alive and only restarts it with ChannelStart(1); Stop sends ChannelStop(1), the second Stop
    // finds nothing alive and sends nothing, and the last Play starts channel 2.
    channel->Play();
    EXPECT_EQ(channel->GetChannel(), 1);
    channel->Play();
    EXPECT_EQ(channel->GetChannel(), 1);
    channel->Stop();
    channel->Stop();  // gone already: nothing to stop
    channel->Play();
    EXPECT_EQ(channel->GetChannel(), 2);
    // Pan and volume reach the layer as whole numbers, cut towards zero: 25.9 gives 25 and 99.99
    // gives 99.
    channel->SetPan(25.9f);
    channel->SetVolume(99.99f);
    // Destroying the channel stops its live channel 2, the last recorded call.
    channel.reset();
    EXPECT_EQ(mLayer.calls, (Strings{PlayCall(4, true, 2, 100), "ChannelStart(1)", "ChannelStop(1)",
                                     PlayCall(4, true, 2, 100), "ChannelSetPan(2, 25)",
                                     "ChannelSetVolume(2, 99)", "ChannelStop(2)"}));
}

// A later sound of the same name replaces the earlier one, whose sample is freed.
TEST_F(SoundManager, ALaterSoundOfTheSameNameReplacesAndUnloadsTheEarlier) {
    Load(R"(<root><sounds>
        <sound name="click" group="ui" path="sfx\old.wav"/>
        <sound name="click" group="game" path="sfx\new.wav" loop="1"/>
    </sounds></root>)");
    // The new sample loads before the old one is stopped and unloaded, so the old one is freed
    // only once the new one is in place.
    EXPECT_EQ(mLayer.calls, (Strings{"SampleLoadFile(sfx\\old.wav, group=1)",
                                     "SampleLoadFile(sfx\\new.wav, group=2)", "SampleStop(1)",
                                     "SampleUnload(1)"}));
    const KCSound* click = mManager.FindSound("click");
    EXPECT_EQ(click->GetPath(), "sfx\\new.wav");
    EXPECT_EQ(click->GetSample(), 2);
    EXPECT_TRUE(click->IsLoop());
    // samples is the fake's set of live sample numbers; only the replacement's 2 remains.
    EXPECT_EQ(mLayer.samples, (std::set<int>{2}));
}

TEST_F(SoundManager, UnloadAllFreesEverySampleAndTheDestructorDoesSoToo) {
    Load(kSounds);
    mLayer.TakeCalls();
    mManager.UnloadAll();
    // All six declared sounds are stopped and unloaded, lost's sample 0 included.
    EXPECT_EQ(mLayer.Calls("SampleUnload").size(), 6u);
    EXPECT_EQ(mLayer.Calls("SampleStop").size(), 6u);
    EXPECT_TRUE(mLayer.samples.empty());
    // UnloadAll also forgets the names, so a later PlaySound finds nothing to play.
    EXPECT_EQ(mManager.FindSound("click"), nullptr);
    mManager.PlaySound("click");
    EXPECT_TRUE(mLayer.Calls("SamplePlay").empty());

    {
        // A second manager loaded from the same document; its samples are freed when it leaves
        // this scope.
        KCSoundManager another;
        another.LoadSounds(mDocument.document_element());
        EXPECT_EQ(mLayer.samples.size(), 5u);  // "lost" does not load
    }
    EXPECT_TRUE(mLayer.samples.empty());
}

// Without a ready library nothing reaches it, except a channel's pan and volume.
TEST_F(SoundManager, WithoutTheLibraryOnlyChannelPanAndVolumeAreHandedOn) {
    // Cleared before Load, so no load reaches the layer; groups are still numbered and every
    // sample stays 0.
    gSoundReady = false;
    Load(kSounds);
    EXPECT_EQ(mManager.GetGroupId("game"), 2);
    EXPECT_EQ(mManager.FindSound("click")->GetSample(), 0);
    mManager.PlaySound("click");
    mManager.SetVolume(30);
    mManager.PauseGroup("ui");
    mManager.ResumeGroup("ui");
    mManager.StopGroup("ui");
    auto channel = mManager.CreateChannel("click");
    channel->Play();
    channel->Pause();
    channel->Resume();
    channel->SetPan(10.0f);
    channel->SetVolume(20.0f);
    channel.reset();
    mManager.UnloadAll();
    // Pan and volume are passed on even without the library, for channel 0 since Play never
    // started one.
    EXPECT_EQ(mLayer.calls, (Strings{"ChannelSetPan(0, 10)", "ChannelSetVolume(0, 20)"}));
    EXPECT_EQ(mManager.GetVolume(), 30);
}

}  // namespace

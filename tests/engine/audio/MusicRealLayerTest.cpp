// Sound effects and music on the platform's own sound library, with sound files generated in the
// test's game folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Music.h"
#include "engine/audio/SoundFiles.h"
#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundSystem.h"
#include "platform/Sound.h"
#include "platform/System.h"
#include "tests/framework/files/TestFolder.h"
#include "tests/support/SoundFileWriter.h"

namespace {

constexpr int kRate = 44100;

constexpr const char* kConfig = R"(<root>
    <music>
        <stream name="menu"><track path="Music\menu1.wav"/><track path="music\MENU2.wav"/></stream>
        <stream name="solo"><track path="music\menu1.wav"/></stream>
    </music>
    <sounds>
        <sound name="click" group="ui" path="sfx\click.wav"/>
        <sound name="machine" group="game" path="sfx\machine.wav" loop="true"/>
        <sound name="missing" group="game" path="sfx\none.wav"/>
    </sounds>
</root>)";

// A game folder holding the configuration's sound files as generated tones.
class RealLayerTest : public Zest::DataFolderTest {
protected:
    void SetUp() override {
        Zest::DataFolderTest::SetUp();
        WriteTone("Music/menu1.wav", 440.0, 0.5);
        WriteTone("Music/Menu2.wav", 550.0, 0.5);
        WriteTone("sfx/click.wav", 1000.0, 0.05);
        WriteTone("sfx/machine.wav", 220.0, 0.25);
        ASSERT_TRUE(XmlLoadBuffer(kConfig, std::strlen(kConfig), mDocument));
    }

    void WriteTone(const std::string& name, double frequency, double seconds) {
        mFolder.Write(name, std::string());
        ASSERT_TRUE(TestSupport::WriteSoundFile(mFolder.Path() + "/" + name, TestSupport::kWav16,
                                                kRate, 1,
                                                TestSupport::Tone(frequency, kRate, seconds, 0.5)));
    }
    XmlNode Root() const { return mDocument.document_element(); }

    XmlDocument mDocument;
};

// The library on SDL's silent device, as the program starts it; its worker thread waits on a
// clock that does not move, so no fade step runs.
class MusicRealLayer : public RealLayerTest {
protected:
    Plat::ManualClock mClock;
    Plat::ScopedClock mInstalledClock{mClock};
};

TEST_F(MusicRealLayer, GeneratedSoundsAndATwoTrackStreamLoadAndPlay) {
    SoundSystemAddRef(nullptr);
    ASSERT_TRUE(gSoundReady);
    {
        KCMusic music;
        KCSoundManager sounds;
        ASSERT_TRUE(music.LoadMusic(Root()));
        sounds.LoadSounds(Root());
        EXPECT_GT(sounds.FindSound("click")->GetSample(), 0);
        EXPECT_GT(sounds.FindSound("machine")->GetSample(), 0);
        EXPECT_EQ(sounds.FindSound("missing")->GetSample(), 0);
        sounds.PlaySound("click");
        sounds.PlaySound("missing");

        auto machine = sounds.CreateChannel("machine");
        machine->Play();
        const int channel = machine->GetChannel();
        EXPECT_EQ(Plat::ChannelStatus(channel), Plat::kChannelPlaying);
        sounds.PauseGroup("game");
        EXPECT_EQ(Plat::ChannelStatus(channel), Plat::kChannelPaused);
        sounds.ResumeGroup("game");
        EXPECT_EQ(Plat::ChannelStatus(channel), Plat::kChannelPlaying);
        machine->Play();  // restarts the same channel
        EXPECT_EQ(machine->GetChannel(), channel);

        music.Change("menu");
        const KCTracks& menu = *music.FindStream("menu");
        const KCMusicTrack* first = menu.GetCurrentTrack();
        ASSERT_NE(first, nullptr);
        EXPECT_GT(first->GetSample(), 0);
        EXPECT_EQ(Plat::ChannelStatus(first->GetChannel()), Plat::kChannelPlaying);
        music.Change("menu");
        const KCMusicTrack* second = menu.GetCurrentTrack();
        EXPECT_NE(second, first);
        EXPECT_GT(second->GetSample(), 0);
        EXPECT_EQ(Plat::ChannelStatus(second->GetChannel()), Plat::kChannelPlaying);
        EXPECT_EQ(Plat::ChannelStatus(first->GetChannel()), Plat::kChannelPlaying);  // fading

        sounds.StopGroup("game");
        EXPECT_EQ(Plat::ChannelStatus(channel), Plat::kChannelGone);
    }
    SoundSystemRelease();
    EXPECT_FALSE(gSoundReady);
}

// The library with pulled output and workers stepped on the test clock, so that what is heard
// can be measured.
class MusicPulledLayer : public RealLayerTest {
protected:
    void SetUp() override {
        RealLayerTest::SetUp();
        Plat::SoundInitParams params;
        params.output = Plat::SoundOutput::Pull;
        params.workers = Plat::SoundWorkerTiming::Manual;
        ASSERT_EQ(Plat::SoundInit(params), Plat::kSoundOk);
        Plat::SoundSetFileCallbacks({SoundFileOpen, SoundFileSeek, SoundFileRead, SoundFileClose});
        gSoundReady = true;
        mMusic = std::make_unique<KCMusic>();
        ASSERT_TRUE(mMusic->LoadMusic(Root()));
        mMusic->SetVolume(100);
    }
    void TearDown() override {
        mMusic.reset();
        gSoundReady = false;
        Plat::SoundFree();
        RealLayerTest::TearDown();
    }

    // Moves the clock on in steps of 10 ms, running the workers that fall due and mixing 10 ms of
    // sound each time.
    void Run(int ms) {
        for (int t = 0; t < ms; t += 10) {
            mClock.Advance(10);
            Plat::SoundRunWorkers();
            Peak(kRate / 100);
        }
    }
    // The loudest value of the next frames, once the streamed tracks have decoded ahead.
    static int Peak(std::size_t frames) {
        Plat::SoundWaitStreams();
        std::vector<std::int16_t> out(frames * 2);
        Plat::SoundRender(out.data(), frames);
        int peak = 0;
        for (const std::int16_t value : out) {
            peak = std::max(peak, std::abs(static_cast<int>(value)));
        }
        return peak;
    }

    Plat::ManualClock mClock;
    Plat::ScopedClock mInstalledClock{mClock};
    std::unique_ptr<KCMusic> mMusic;
};

TEST_F(MusicPulledLayer, ATrackPlayedAgainDuringItsFadeOutIsHeard) {
    mMusic->Change("solo");
    EXPECT_EQ(Peak(100), 0);  // the fade-in starts from silence
    Run(1000);
    const int full = Peak(1000);
    EXPECT_GT(full, 12000);
    mMusic->Change("");
    Run(1000);
    EXPECT_LT(Peak(1000), full * 6 / 10);
    mMusic->Change("solo");
    Run(3000);
    EXPECT_GE(Peak(1000), full - 2);
    Run(3000);
    EXPECT_GE(Peak(1000), full - 2);
}

// A six-second track is streamed: its channel is there as soon as the change returns, it is
// heard once faded in, and after its fade-out has freed it a later change reads it again.
TEST_F(MusicPulledLayer, ALongTrackIsStreamedThroughItsFades) {
    WriteTone("Music/menu1.wav", 440.0, 6.0);
    mMusic->Change("solo");
    const KCMusicTrack& track = *mMusic->FindStream("solo")->GetCurrentTrack();
    EXPECT_EQ(Plat::ChannelStatus(track.GetChannel()), Plat::kChannelPlaying);
    Run(1000);
    const int full = Peak(1000);
    EXPECT_GT(full, 12000);
    Run(7000);  // past the end of the file: the track loops
    EXPECT_GE(Peak(1000), full - 2);
    mMusic->Change("");
    Run(2500);
    EXPECT_EQ(track.GetSample(), 0);
    EXPECT_EQ(Peak(1000), 0);
    mMusic->Change("solo");
    EXPECT_GT(track.GetSample(), 0);
    Run(1000);
    EXPECT_GE(Peak(1000), full - 2);
}

TEST_F(MusicPulledLayer, ShuttingDownDuringAFadeLeavesNoWorkerCall) {
    mMusic->Change("menu");
    Run(500);
    mMusic->Change("solo");
    Run(500);
    EXPECT_GT(Peak(100), 0);
    mMusic.reset();
    Run(3000);
    EXPECT_EQ(Peak(1000), 0);
}

// The passes of a thread, counted under a lock, so that another thread can wait for them.
class PassCount {
public:
    void Add() {
        {
            std::lock_guard lock(mMutex);
            ++mCount;
        }
        mChanged.notify_all();
    }
    int Count() {
        std::lock_guard lock(mMutex);
        return mCount;
    }
    // Returns once more than `count` passes were made.
    void WaitBeyond(int count) {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [&] { return mCount > count; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mCount = 0;
};

// The library's worker timing played by a thread of the test that runs the due workers over and
// over, while the main thread changes the music and moves the clock: the fades and the changes
// never meet outside the library's lock (a ThreadSanitizer build checks this), and the music is
// in order afterwards. The main thread waits for the worker thread's passes, never for a time: it
// starts changing once a pass is made, and stops the thread once a whole pass began after the
// last change.
using MusicThreads = MusicPulledLayer;

TEST_F(MusicThreads, FadesRunWhileTheMainThreadChangesMusic) {
    std::atomic<bool> stop{false};
    PassCount passes;
    std::thread workers([&] {
        while (!stop) {
            Plat::SoundRunWorkers();
            passes.Add();
        }
    });
    passes.WaitBeyond(0);
    const char* const ids[] = {"menu", "solo", "", "menu", "menu", "solo", "solo", ""};
    for (int i = 0; i < 400; ++i) {
        mMusic->Change(ids[i % std::size(ids)]);
        mMusic->SetVolume(50 + i % 51);
        for (int step = 0; step < 8; ++step) {
            mClock.Advance(10 + i % 7);
            Peak(64);
        }
    }
    passes.WaitBeyond(passes.Count() + 1);
    stop = true;
    workers.join();

    mMusic->SetVolume(100);
    mMusic->Change("");
    Run(3000);
    EXPECT_EQ(Peak(1000), 0);
    mMusic->Change("solo");
    Run(1000);
    EXPECT_GT(Peak(1000), 12000);
}

}  // namespace

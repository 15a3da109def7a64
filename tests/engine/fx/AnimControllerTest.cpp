/*
 * Checks KCAnimController, which loads a table of sequences from a binary .anm file in the data
 * folder's anm directory, starts one sequence by name and moves its frame on each Update by the
 * global step gGameStep. The tests write files with WriteAnmFile, load them with LoadAnm, drive
 * them with Play, PlayVariant, SetFrame or SetStage, and count the updates that return true. The
 * fixture installs a counting image host, points the data folder at a temporary folder, seeds
 * CrtSrand with 1 and fixes the step at 0.01 s, and TearDown undoes each of these. ParseAnmFile is
 * also run on corrupted copies of a good file.
 */
#include "engine/fx/AnimController.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/app/CrtRandom.h"
#include "framework/app/GameStep.h"
#include "framework/files/DataPath.h"
#include "tests/support/TempFolder.h"

namespace {

// Counts the images asked for; hands out no image.
class CountingImageHost : public KCAnimImageHost {
public:
    // Counts each request by file name and returns an empty handle, so no image is loaded; every
    // request is expected to come with an empty variant.
    Zest::SharedImageHandle GetSharedImage(const std::string& fileName,
                                           const std::string& variant) override {
        ++mLoads[fileName];
        EXPECT_EQ(variant, "");
        return Zest::SharedImageHandle();
    }
    std::map<std::string, int> mLoads;
};

// Counts the events that the controller sends to its owner.
class CountingOwner : public KCAnimOwner {
public:
    void OnAnimationEvent() override { ++mEvents; }
    int mEvents = 0;
};

// Frame i sits at x = i * 10 with mOffsetX = -i, so frame 3 has mX 30 and frame 2 has mOffsetX -2;
// the frame box is 40 wide.
KCAnmSequence Sequence(const std::string& name, int frames, int rate, int mode,
                       const std::string& image = "images\\walk.png") {
    KCAnmSequence sequence;
    sequence.mName = name;
    sequence.mImageName = image;
    sequence.mFrameBoxWidth = 40;
    sequence.mFrameData.mPlayMode = mode;
    sequence.mFrameData.mFrameRate = rate;
    for (int i = 0; i < frames; ++i) {
        sequence.mFrameData.mFrames.push_back({i * 10, 0, 10, 20, -i, i});
    }
    return sequence;
}

class AnimController : public ::testing::Test {
protected:
    // With a step of 0.01 s, 100 updates make one second of sequence time.
    void SetUp() override {
        KCAnimImageHost::Set(&mImages);
        Zest::SetDataFolder(mFolder.Path());
        Zest::CrtSrand(1);
        gGameStep = 0.01f;
    }
    void TearDown() override {
        KCAnimImageHost::Set(nullptr);
        Zest::ResetDataFolder();
        ResetGameStep();
    }

    // Writes the table with the default base into anm/<name>.anm, where LoadAnm looks for it.
    void WriteAnm(const std::string& name, const std::vector<KCAnmSequence>& sequences) {
        mFolder.Write("anm/" + name + ".anm", WriteAnmFile(sequences));
    }
    // Runs updates and counts the events reported.
    int Run(KCAnimController& controller, int updates) {
        int events = 0;
        for (int i = 0; i < updates; ++i) {
            events += controller.Update() ? 1 : 0;
        }
        return events;
    }

    CountingImageHost mImages;
    TestSupport::TempFolder mFolder;
};

TEST_F(AnimController, WrittenFileParsesBack) {
    std::vector<KCAnmSequence> written = {Sequence("walk", 3, 12, kAnmOnce),
                                          Sequence("idle", 1, 12, kAnmLoop, "images\\idle.png")};
    // The round trip also holds with an explicit base.
    const std::vector<uint8_t> bytes = WriteAnmFile(written, 0x12345678);
    std::vector<KCAnmSequence> read;
    ASSERT_TRUE(ParseAnmFile(bytes.data(), bytes.size(), read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].mName, "walk");
    EXPECT_EQ(read[0].mImageName, "images\\walk.png");
    EXPECT_EQ(read[0].mFrameBoxWidth, 40);
    EXPECT_EQ(read[0].mFrameData.mPlayMode, kAnmOnce);
    EXPECT_EQ(read[0].mFrameData.mFrameRate, 12);
    ASSERT_EQ(read[0].mFrameData.mFrames.size(), 3u);
    EXPECT_EQ(read[0].mFrameData.mFrames[2].mX, 20);
    EXPECT_EQ(read[0].mFrameData.mFrames[2].mOffsetX, -2);
    // One frame: the frame rate is dropped.
    EXPECT_EQ(read[1].mFrameData.mFrameRate, 0);
}

// Little-endian word at a byte offset of the file.
void Poke(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

TEST_F(AnimController, CorruptFilesAreRefused) {
    // Stored pointers are addresses counted from this base, and the parser must find each one
    // inside the blob.
    const uint32_t base = 0x00400000;
    const std::vector<uint8_t> good = WriteAnmFile({Sequence("walk", 3, 12, kAnmOnce)}, base);
    // File offsets: blob at 12; sequence record at 20; its frame data at 160; frames at 184.
    struct Corruption {
        const char* mName;
        size_t mAt;
        uint32_t mValue;
    };
    const Corruption cases[] = {
        {"wrong magic", 0, 0x21214E41},
        {"blob larger than the file", 8, static_cast<uint32_t>(good.size())},
        {"negative sequence count", 12, 0xFFFFFFFF},
        {"sequence count past the blob", 12, 2},
        {"huge sequence count", 12, 0x7FFFFFFF},
        {"sequence array before the base", 16, base - 4},
        {"sequence array past the blob", 16, base + 0x1000},
        {"frame data pointer past the blob", 20 + 136, base + 0x1000},
        {"frame data pointer wrapping around", 20 + 136, base - 1},
        {"negative frame count", 160 + 16, 0x80000000},
        {"frame count past the blob", 160 + 16, 4},
        {"huge frame count", 160 + 16, 0x7FFFFFFF},
        {"frame array past the blob", 160 + 20, base + 0x200},
    };
    // Each case changes one word of a fresh copy; the parse must fail and leave the output empty.
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.mName);
        std::vector<uint8_t> bytes = good;
        Poke(bytes, c.mAt, c.mValue);
        std::vector<KCAnmSequence> read;
        EXPECT_FALSE(ParseAnmFile(bytes.data(), bytes.size(), read));
        EXPECT_TRUE(read.empty());
    }
    std::vector<uint8_t> unterminated = good;
    // Filling the whole name field leaves no terminator, and the parser refuses that.
    std::memset(&unterminated[20 + 68], 'x', kAnmNameSize);
    std::vector<KCAnmSequence> read;
    EXPECT_FALSE(ParseAnmFile(unterminated.data(), unterminated.size(), read));
    // Zero bytes, 11 bytes and one byte short of the blob are all too short.
    for (size_t size : {size_t{0}, size_t{11}, good.size() - 1}) {
        EXPECT_FALSE(ParseAnmFile(good.data(), size, read)) << size;
    }
    // A name of exactly 63 bytes and a file with bytes beyond its blob are fine.
    std::vector<uint8_t> longName = good;
    std::fill_n(longName.begin() + 20 + 68, kAnmNameSize - 1, 'x');
    // The extra zero byte lies past the blob and is ignored.
    longName.push_back(0);
    ASSERT_TRUE(ParseAnmFile(longName.data(), longName.size(), read));
    EXPECT_EQ(read[0].mName.size(), kAnmNameSize - 1);
}

TEST_F(AnimController, LoadFailuresKeepTheController) {
    KCAnimController controller;
    EXPECT_FALSE(controller.LoadAnm("missing"));
    // Six bytes cannot hold the header, so the load fails.
    mFolder.Write("anm/short.anm", std::string("ANM!\0\0", 6));
    EXPECT_FALSE(controller.LoadAnm("short"));
    // A name that climbs out of the anm folder is refused.
    EXPECT_FALSE(controller.LoadAnm("..\\..\\etc\\passwd"));
    // Nothing is loaded yet, so no sequence can play.
    EXPECT_FALSE(controller.Play("walk"));
    WriteAnm("Worker", {Sequence("walk", 10, 10, kAnmLoop)});
    // The file was written as "Worker", so names are matched without regard to case.
    EXPECT_TRUE(controller.LoadAnm("worker"));
    EXPECT_FALSE(controller.Play(""));
    EXPECT_TRUE(controller.Play("walk"));

    // The size is checked before anything is read: a sparse file costs nothing.
    WriteAnm("big", {Sequence("walk", 10, 10, kAnmLoop)});
    const std::filesystem::path big = std::filesystem::path(mFolder.Path()) / "anm" / "big.anm";
    // A file one byte larger than kAnmMaxFileSize is refused.
    std::filesystem::resize_file(big, kAnmMaxFileSize + 1);
    EXPECT_FALSE(controller.LoadAnm("big"));
    // A file of exactly kAnmMaxFileSize loads, and the zero bytes after its blob are ignored.
    std::filesystem::resize_file(big, kAnmMaxFileSize);
    EXPECT_TRUE(controller.LoadAnm("big"));
}

TEST_F(AnimController, LoopRunsFramesWithoutEvents) {
    WriteAnm("a", {Sequence("walk", 10, 10, kAnmLoop)});
    KCAnimController controller;
    ASSERT_TRUE(controller.LoadAnm("a"));
    EXPECT_EQ(controller.GetCurrentSequence(), nullptr);
    ASSERT_TRUE(controller.Play("walk"));
    EXPECT_EQ(controller.GetState(), kAnimPlaying);
    // Ten frames at ten frames per second last 1.0 s.
    EXPECT_FLOAT_EQ(controller.GetDuration(), 1.0f);
    // 35 updates reach 0.35 s, and trunc(9 * 0.35 / 1.0) = 3 gives the frame; a loop reports no
    // end however long it runs.
    EXPECT_EQ(Run(controller, 35), 0);
    EXPECT_EQ(controller.GetCurrentFrameIndex(), 3);
    ASSERT_NE(controller.GetCurrentFrame(), nullptr);
    EXPECT_EQ(controller.GetCurrentFrame()->mX, 30);
    EXPECT_EQ(Run(controller, 300), 0);
    EXPECT_EQ(controller.GetState(), kAnimPlaying);
}

TEST_F(AnimController, OnceEndsWithOneEventOnTheLastFrame) {
    WriteAnm("a", {Sequence("work", 10, 10, kAnmOnce)});
    KCAnimController controller;
    ASSERT_TRUE(controller.LoadAnm("a"));
    ASSERT_TRUE(controller.Play("work"));
    // 99 updates reach 0.99 s, short of the end; the next two updates pass 1.0 s, and only one of
    // them reports it.
    EXPECT_EQ(Run(controller, 99), 0);
    EXPECT_EQ(Run(controller, 2), 1);
    EXPECT_TRUE(controller.GetTimer().IsFinished());
    EXPECT_EQ(Run(controller, 100), 0);
    EXPECT_EQ(controller.GetCurrentFrameIndex(), 9);
    // After its end, the sequence stays on its last frame and its state stays playing.
    EXPECT_EQ(controller.GetState(), kAnimPlaying);
}

TEST_F(AnimController, ManualStagingShowsTheStageInsteadOfRunning) {
    WriteAnm("a", {Sequence("work", 10, 10, kAnmOnce)});
    KCAnimController controller;
    ASSERT_TRUE(controller.LoadAnm("a"));
    ASSERT_TRUE(controller.Play("work"));
    controller.SetManualStaging(true);
    struct Case {
        float stage;
        int frame;
    };
    // Staged at the end or beyond it, the sequence reports no end.
    for (const Case c :
         {Case{0.5f, 4}, Case{1.0f, 9}, Case{1.5f, 9}, Case{-1.0f, 0}, Case{0.2f, 1}}) {
        // With staging on, the frame follows the stage as trunc(9 * stage), kept within 0..9: 0.5
        // gives 4, 0.2 gives 1, -1 gives 0 and 1.5 gives 9.
        controller.SetStage(c.stage);
        EXPECT_EQ(Run(controller, 200), 0) << c.stage;
        EXPECT_EQ(controller.GetCurrentFrameIndex(), c.frame) << c.stage;
    }
    EXPECT_DOUBLE_EQ(controller.GetTimer().GetPosition(), 0.2f);
    // Switched off, it runs on from the stage.
    controller.SetManualStaging(false);
    // From 0.2 s, 50 updates reach 0.7 s, and trunc(9 * 0.7) = 6; 40 more pass 1.0 s and report
    // the end once.
    EXPECT_EQ(Run(controller, 50), 0);
    EXPECT_EQ(controller.GetCurrentFrameIndex(), 6);
    EXPECT_EQ(Run(controller, 40), 1);
}

TEST_F(AnimController, BackwardRunsDownAndReportsItsEndAtTheStart) {
    WriteAnm("a", {Sequence("back", 10, 10, kAnmBackward)});
    KCAnimController controller;
    ASSERT_TRUE(controller.LoadAnm("a"));
    ASSERT_TRUE(controller.Play("back"));
    // Running backward, the first update already reports an end, and the frame is counted down
    // from the last frame.
    EXPECT_EQ(Run(controller, 1), 1);
    EXPECT_EQ(controller.GetCurrentFrameIndex(), 8);  // trunc(9 * 0.99)
    EXPECT_EQ(Run(controller, 50), 0);
    // After 51 updates, trunc(9 * 0.49) = 4; after 111 updates the frame is 0 and the timer has
    // finished.
    EXPECT_EQ(controller.GetCurrentFrameIndex(), 4);
    EXPECT_EQ(Run(controller, 60), 0);
    EXPECT_EQ(controller.GetCurrentFrameIndex(), 0);
    EXPECT_TRUE(controller.GetTimer().IsFinished());
}

TEST_F(AnimController, OneFrameNeverRuns) {
    WriteAnm("a", {Sequence("still", 1, 25, kAnmOnce)});
    KCAnimController controller;
    ASSERT_TRUE(controller.LoadAnm("a"));
    ASSERT_TRUE(controller.Play("still"));
    // A single frame gives no duration, so the timer never starts and the frame stays at 0.
    EXPECT_EQ(controller.GetDuration(), 0.0f);
    EXPECT_FALSE(controller.GetTimer().IsRunning());
    EXPECT_EQ(Run(controller, 10), 0);
    EXPECT_EQ(controller.GetCurrentFrameIndex(), 0);
    ASSERT_NE(controller.GetCurrentFrame(), nullptr);
}

TEST_F(AnimController, VariantsStopAtTheFirstGap) {
    WriteAnm("a", {Sequence("idle01", 2, 10, kAnmLoop), Sequence("idle02", 2, 10, kAnmLoop),
                   Sequence("idle04", 2, 10, kAnmLoop), Sequence("walk", 2, 10, kAnmLoop)});
    KCAnimController controller;
    ASSERT_TRUE(controller.LoadAnm("a"));
    std::set<int> seen;
    // "idle" picks only between idle01 and idle02: idle03 is missing, so idle04 is never reached.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(controller.Play("idle"));
        seen.insert(controller.GetCurrentIndex());
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1}));
    // PlayVariant keeps the state and the time.
    controller.Play("walk");
    Run(controller, 5);
    controller.PlayVariant("idle");
    // Five updates of walk left the position at 0.05 s, and the variant keeps it.
    EXPECT_NEAR(controller.GetTimer().GetPosition(), 0.05, 1e-6);
    EXPECT_LT(controller.GetCurrentIndex(), 2);
    controller.PlayVariant("walk");  // no variants registered: nothing
    EXPECT_LT(controller.GetCurrentIndex(), 2);
}

TEST_F(AnimController, KeptTimeBeyondTheNewLengthStartsOver) {
    WriteAnm("a", {Sequence("long", 10, 10, kAnmLoop), Sequence("short", 4, 20, kAnmLoop),
                   Sequence("mid", 10, 20, kAnmLoop)});
    KCAnimController controller;
    ASSERT_TRUE(controller.LoadAnm("a"));
    ASSERT_TRUE(controller.Play("long"));
    // 30 updates give 0.3 s. "mid", ten frames at 20 per second, lasts 0.5 s and keeps 0.3 s;
    // "short", four frames at 20, lasts 0.2 s, so 0.3 s starts over at 0.
    Run(controller, 30);
    ASSERT_TRUE(controller.Play("mid", true));
    // At 0.3 s of 0.5 s, "mid" would show trunc(9 * 0.6) = 5, but the old frame 2 still shows.
    EXPECT_NEAR(controller.GetTimer().GetPosition(), 0.3, 1e-6);
    EXPECT_EQ(controller.GetCurrentFrameIndex(), 2);  // kept until the next sweep
    ASSERT_TRUE(controller.Play("short", true));
    EXPECT_EQ(controller.GetTimer().GetPosition(), 0.0);
}

// After a once-only sequence has run to its end, a play with kept time or a variant runs on from
// the kept position, and the frame index lies within the new sequence at once.
TEST_F(AnimController, APlayAfterAnEndedOnceSequenceRunsOn) {
    struct Case {
        const char* name;
        bool variant;
        int frameAtOnce;
        int updates;
        int frameAfter;
    };
    // Traced for "long", 20 frames at 10 per second lasting 2.0 s: the kept 1.0 s gives trunc(19 *
    // 0.5) = 9, and 50 updates later 1.5 s gives trunc(19 * 0.75) = 14. For "walk", the old frame
    // 9 shows as 3, its last frame, and 25 updates from 0 give trunc(3 * 0.25 / 0.4) = 1.
    const Case cases[] = {
        {"long", false, 9, 50, 14},  // 20 frames: on from 1.0 s to 1.5 s
        {"walk", false, 3, 25, 1},   // 4 frames in 0.4 s: the kept 1.0 s starts over
        {"idle", true, 3, 25, 1},
        {"still", false, 0, 10, 0},  // one frame: the timer never runs
    };
    WriteAnm("a", {Sequence("work", 10, 10, kAnmOnce), Sequence("long", 20, 10, kAnmOnce),
                   Sequence("walk", 4, 10, kAnmLoop), Sequence("idle01", 4, 10, kAnmLoop),
                   Sequence("still", 1, 10, kAnmOnce)});
    for (const Case& c : cases) {
        KCAnimController controller;
        ASSERT_TRUE(controller.LoadAnm("a"));
        ASSERT_TRUE(controller.Play("idle"));  // registers the variants of "idle"
        ASSERT_TRUE(controller.Play("work"));
        // 150 updates run "work", which is 1.0 s long, well past its end.
        Run(controller, 150);
        ASSERT_TRUE(controller.GetTimer().IsFinished());
        if (c.variant) {
            controller.PlayVariant(c.name);
        } else {
            ASSERT_TRUE(controller.Play(c.name, true));
        }
        EXPECT_FALSE(controller.GetTimer().IsFinished()) << c.name;
        EXPECT_EQ(controller.GetCurrentFrameIndex(), c.frameAtOnce) << c.name;
        EXPECT_NE(controller.GetCurrentFrame(), nullptr) << c.name;
        Run(controller, c.updates);
        EXPECT_EQ(controller.GetCurrentFrameIndex(), c.frameAfter) << c.name;
        EXPECT_NE(controller.GetCurrentFrame(), nullptr) << c.name;
    }
}

TEST_F(AnimController, NameWithoutSequenceOrVariantIsSearchedOnce) {
    WriteAnm("a", {Sequence("walk", 2, 10, kAnmLoop)});
    WriteAnm("b", {Sequence("walk", 2, 10, kAnmLoop), Sequence("run01", 2, 10, kAnmLoop)});
    KCAnimController controller;
    ASSERT_TRUE(controller.LoadAnm("a"));
    ASSERT_TRUE(controller.Play("walk"));
    // "run" matches neither a sequence nor a variant in "a", and the failed play keeps the current
    // sequence running.
    EXPECT_FALSE(controller.Play("run"));
    EXPECT_EQ(controller.GetCurrentIndex(), 0);
    EXPECT_EQ(controller.GetState(), kAnimPlaying);
    ASSERT_TRUE(controller.LoadAnm("b"));
    // Table "b" has run01, yet "run" still fails: a name that found nothing is not searched for
    // again.
    EXPECT_FALSE(controller.Play("run"));
}

TEST_F(AnimController, SetFrameRunsToTheFrameAndHolds) {
    WriteAnm("a", {Sequence("walk", 10, 10, kAnmLoop)});
    KCAnimController controller;
    ASSERT_TRUE(controller.LoadAnm("a"));
    ASSERT_TRUE(controller.Play("walk"));
    controller.SetFrame(4);
    EXPECT_EQ(controller.GetPendingFrame(), 4);
    // The 41st update reports reaching frame 4. The controller then holds with its timer stopped
    // at 0.5 s, where trunc(9 * 0.5) = 4.
    EXPECT_EQ(Run(controller, 40), 0);
    EXPECT_EQ(Run(controller, 1), 1);
    EXPECT_EQ(controller.GetState(), kAnimHeld);
    EXPECT_FALSE(controller.GetTimer().IsRunning());
    EXPECT_FLOAT_EQ(static_cast<float>(controller.GetTimer().GetPosition()), 0.5f);
    EXPECT_EQ(controller.GetCurrentFrameIndex(), 4);
    // The pending frame is cleared once it is reached, and later updates report nothing.
    EXPECT_EQ(controller.GetPendingFrame(), -1);
    EXPECT_NE(controller.GetCurrentFrame(), nullptr);
    EXPECT_EQ(Run(controller, 10), 0);
}

TEST_F(AnimController, SetFrameNeedsAFrameOfASequenceWithARate) {
    WriteAnm("a", {Sequence("walk", 10, 10, kAnmLoop), Sequence("still", 1, 10, kAnmLoop)});
    KCAnimController controller;
    controller.SetFrame(0);  // no table
    EXPECT_EQ(controller.GetPendingFrame(), -1);
    ASSERT_TRUE(controller.LoadAnm("a"));
    controller.SetFrame(0);  // no current sequence
    EXPECT_EQ(controller.GetPendingFrame(), -1);
    ASSERT_TRUE(controller.Play("walk"));
    // 10 lies past the last frame and -1 below the first, so both are ignored.
    for (int frame : {10, -1}) {
        controller.SetFrame(frame);
        EXPECT_EQ(controller.GetPendingFrame(), -1) << frame;
    }
    controller.SetFrame(9);
    EXPECT_EQ(controller.GetPendingFrame(), 9);
    // "still" has one frame, so its rate was dropped when the file was read.
    ASSERT_TRUE(controller.Play("still"));
    controller.SetFrame(0);  // no frame rate
    EXPECT_EQ(controller.GetPendingFrame(), -1);
}

TEST_F(AnimController, LongStepPastTheJumpStaysOnAFrame) {
    WriteAnm("a", {Sequence("walk", 10, 10, kAnmOnce)});
    KCAnimController controller;
    ASSERT_TRUE(controller.LoadAnm("a"));
    ASSERT_TRUE(controller.Play("walk"));
    controller.SetFrame(9);
    // A 2.0 s step passes both frame 9 and the 1.0 s end in one update, and the current frame must
    // still be a real one.
    gGameStep = 2.0f;
    EXPECT_TRUE(controller.Update());
    ASSERT_NE(controller.GetCurrentFrame(), nullptr);
    EXPECT_EQ(controller.GetCurrentFrameIndex(), 9);
}

TEST_F(AnimController, StopTellsTheOwnerOfARunningSequence) {
    WriteAnm("a", {Sequence("walk", 10, 10, kAnmLoop)});
    CountingOwner owner;
    KCAnimController controller(&owner);
    ASSERT_TRUE(controller.LoadAnm("a"));
    // Stop with no sequence playing does nothing and returns false.
    EXPECT_FALSE(controller.Stop());
    ASSERT_TRUE(controller.Play("walk"));
    Run(controller, 20);
    EXPECT_TRUE(controller.Stop());
    // Stopping a running sequence tells the owner once and clears the sequence and the time.
    EXPECT_EQ(owner.mEvents, 1);
    EXPECT_EQ(controller.GetState(), kAnimStopped);
    EXPECT_EQ(controller.GetCurrentSequence(), nullptr);
    EXPECT_EQ(controller.GetTimer().GetPosition(), 0.0);
    EXPECT_FALSE(controller.Stop());
    // Playing anew from stopped starts at frame 0.
    ASSERT_TRUE(controller.Play("walk"));
    EXPECT_EQ(controller.GetCurrentFrameIndex(), 0);
    // Starting again from the stopped state sends the owner nothing.
    EXPECT_EQ(owner.mEvents, 1);
}

TEST_F(AnimController, ImagesAreFetchedOncePerSequence) {
    WriteAnm("a", {Sequence("walk", 4, 10, kAnmLoop, "images\\walk.png"),
                   Sequence("idle", 4, 10, kAnmLoop, "images\\idle.png")});
    KCAnimController controller;
    ASSERT_TRUE(controller.LoadAnm("a"));
    // Loading fetches no image; each sequence's image is fetched on its first play only.
    EXPECT_TRUE(mImages.mLoads.empty());
    controller.Play("walk");
    controller.Play("walk");
    controller.Play("idle");
    controller.Play("walk", true);
    EXPECT_EQ(mImages.mLoads,
              (std::map<std::string, int>{{"images\\walk.png", 1}, {"images\\idle.png", 1}}));
}

TEST_F(AnimController, ReloadRestartsTheCurrentSequence) {
    WriteAnm("a", {Sequence("walk", 10, 10, kAnmLoop), Sequence("run", 10, 10, kAnmLoop)});
    WriteAnm("b", {Sequence("walk", 4, 10, kAnmLoop)});
    KCAnimController controller;
    ASSERT_TRUE(controller.LoadAnm("a"));
    ASSERT_TRUE(controller.Play("run"));
    Run(controller, 55);
    // Reloading the same table restarts the current sequence at frame 0 and 0 s.
    ASSERT_TRUE(controller.LoadAnm("a"));
    EXPECT_EQ(controller.GetCurrentFrameIndex(), 0);
    EXPECT_EQ(controller.GetTimer().GetPosition(), 0.0);
    // A smaller table without the current index drops it rather than reading past its end.
    ASSERT_TRUE(controller.LoadAnm("b"));
    EXPECT_EQ(controller.GetCurrentSequence(), nullptr);
    // The effect's frame-data parameter is cleared along with the sequence.
    EXPECT_EQ(controller.GetEffect().GetParam(kParamAnimFrameData), nullptr);
    // Updates run with no sequence, and a later play still works.
    Run(controller, 50);
    EXPECT_TRUE(controller.Play("walk"));
}

}  // namespace

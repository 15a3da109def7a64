/*
 * Checks the KCAnim frame animation widget. Each test loads a kcanim element with three texture
 * frames (or none) into a shown 1024 x 768 dialog, then drives it with repeated Update calls.
 * Frames records the current frame index after each update, and Runs folds that sequence into run
 * lengths, so timing checks read as how many updates each frame stayed current. Other tests cover
 * one-shot stopping, the frame reset and restart on showing, image locking tied to visibility, and
 * drawing with no frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/Anim.h"
#include "engine/ui/Dialog.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "tests/engine/ui/UiFixture.h"

namespace EngineTest {
namespace {

// Three frames in three colours under a shown screen.
class AnimWidgetTest : public UiFixture {
protected:
    // The pictures are registered before any test loads frames that name them. The screen is made
    // visible so that an anim loaded with visible="1" sits under a shown parent.
    void SetUp() override {
        AddPicture("red", 4, 4, 0xFFFF0000);
        AddPicture("green", 2, 2, 0xFF00FF00);
        AddPicture("blue", 8, 8, 0xFF0000FF);
        mScreen.Resize(0, 0, 1024, 768);
        mScreen.SetVisible(true);
    }

    // Builds markup for a 1024 x 768 root holding one 6 x 6 kcanim named anim, then finds that
    // child by name. The caller's attributes are spliced into the opening tag and the frame
    // textures become its body. The attributes string follows a space directly, so it must be
    // empty or start with an attribute.
    KCAnim& Load(const std::string& attributes, const std::string& frames = kFrames) {
        mScreen.LoadFromXml(Parse(R"(<element width="1024" height="768">
          <element type="kcanim" name="anim" width="6" height="6" visible="1" )" +
                                  attributes + ">" + frames + "</element></element>"));
        auto* anim = dynamic_cast<KCAnim*>(mScreen.FindChild("anim"));
        EXPECT_NE(anim, nullptr);
        return *anim;
    }

    // The frame index after each of the updates.
    static std::vector<int> Frames(KCAnim& anim, int updates) {
        std::vector<int> frames;
        for (int i = 0; i < updates; ++i) {
            // The frame is read straight after each update, so index i holds the frame after
            // update i + 1, never the starting frame.
            anim.Update();
            frames.push_back(anim.GetCurrentFrame());
        }
        return frames;
    }

    // How many updates each frame in turn stayed current, from the first update on.
    static std::vector<int> Runs(const std::vector<int>& frames) {
        // Starts with a run of 1 for frames[0], so even an empty input gives {1}. Example: {0, 0,
        // 1, 1, 1, 2} gives {2, 3, 1}.
        std::vector<int> runs{1};
        for (size_t i = 1; i < frames.size(); ++i) {
            if (frames[i] == frames[i - 1]) {
                ++runs.back();
            } else {
                runs.push_back(1);
            }
        }
        return runs;
    }

    static constexpr const char* kFrames =
        R"(<texture texture="red"/><texture texture="green"/><texture texture="blue"/>)";

    KCDialog mScreen{nullptr};
};

TEST_F(AnimWidgetTest, TenFramesPerSecondLoops) {
    KCAnim& anim = Load(R"(fps="10")");
    ASSERT_EQ(anim.GetFrameCount(), 3);
    EXPECT_EQ(anim.GetCurrentFrame(), 0);
    // At 10 fps one frame lasts 10 or 11 updates, so 95 updates hold at least nine runs.
    const std::vector<int> frames = Frames(anim, 95);
    const std::vector<int> runs = Runs(frames);
    ASSERT_GE(runs.size(), 9u);
    // The first frame was current before the first update as well.
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(runs[i], 10);
        EXPECT_LE(runs[i], 11);
    }
    // 1, 2, then back to 0.
    EXPECT_EQ(frames[runs[0]], 1);
    EXPECT_EQ(frames[runs[0] + runs[1]], 2);
    EXPECT_EQ(frames[runs[0] + runs[1] + runs[2]], 0);
}

TEST_F(AnimWidgetTest, FastRatesStepOneFramePerUpdate) {
    KCAnim& anim = Load(R"(fps="200")");
    // At 200 fps a frame period is shorter than one update. The sequence still advances exactly
    // one frame per update, wrapping from 2 to 0, so surplus time never skips frames.
    EXPECT_EQ(Frames(anim, 7), (std::vector<int>{1, 2, 0, 1, 2, 0, 1}));
}

TEST_F(AnimWidgetTest, OneshotStopsOnTheLastFrameUntilShownAgain) {
    KCAnim& anim = Load(R"(fps="5" oneshot="1")");
    int update = 0;
    int lastShownAt = -1;
    // The 200-update cap keeps the loop finite if the anim never stops; when the loop ends, update
    // counts the updates performed.
    for (; update < 200 && !anim.IsStopped(); ++update) {
        anim.Update();
        // Records only the first update after which frame 2 showed.
        if (lastShownAt < 0 && anim.GetCurrentFrame() == 2) {
            lastShownAt = update;
        }
    }
    ASSERT_TRUE(anim.IsStopped());
    EXPECT_EQ(anim.GetCurrentFrame(), 2);
    // The last frame shows for 0.2 s (20 or 21 updates) before the stop.
    EXPECT_GE(update - 1 - lastShownAt, 20);
    EXPECT_LE(update - 1 - lastShownAt, 21);
    EXPECT_EQ(Frames(anim, 30), std::vector<int>(30, 2));
    anim.SetVisible(false);
    // Hiding sets the frame to -1, the value a frameless anim reports. Showing again restarts at
    // frame 0 and clears the stop.
    EXPECT_EQ(anim.GetCurrentFrame(), -1);
    anim.SetVisible(true);
    EXPECT_EQ(anim.GetCurrentFrame(), 0);
    EXPECT_FALSE(anim.IsStopped());
    // At 5 fps, 25 updates are more than one period of 20 or 21 updates but fewer than two, so the
    // restarted anim must be on frame 1.
    EXPECT_EQ(Frames(anim, 25).back(), 1);
}

TEST_F(AnimWidgetTest, ZeroFpsHoldsTheFrameAndFramesAreLockedWhileShown) {
    KCAnim& anim = Load("");
    // Without an fps attribute the rate is zero, so the frame never advances.
    EXPECT_EQ(Frames(anim, 50), std::vector<int>(50, 0));
    // Activated before its frames were loaded: the images are held from the first draw on.
    Zest::MemoryImage target;
    target.Create(8, 8);
    target.Clear();
    Zest::Graphics graphics(&target);
    anim.Draw(graphics);
    EXPECT_GT(target.GetArgbBits()[0] >> 16 & 0xFF, 0x80u);  // red, stretched over 6 x 6
    // Pixel (7, 7) lies outside the 6 x 6 widget drawn at the origin, so it must stay cleared.
    EXPECT_EQ(target.GetArgbBits()[7 * 8 + 7], 0u);
    anim.SetVisible(false);
    // LiveImages counts the images the host holds. Hiding releases all three frames and showing
    // locks them again.
    EXPECT_EQ(mHost.LiveImages(), 0);
    anim.SetVisible(true);
    EXPECT_EQ(mHost.LiveImages(), 3);
}

TEST_F(AnimWidgetTest, WithoutFramesNothingIsDrawn) {
    KCAnim& anim = Load(R"(fps="10")", "");
    // With no texture children the current frame is -1, and updates leave it there even at a
    // nonzero fps.
    EXPECT_EQ(anim.GetCurrentFrame(), -1);
    EXPECT_EQ(Frames(anim, 20), std::vector<int>(20, -1));
    Zest::MemoryImage target;
    target.Create(8, 8);
    target.Clear();
    Zest::Graphics graphics(&target);
    anim.Draw(graphics);
    // Drawing a frameless anim leaves the cleared target untouched.
    EXPECT_EQ(target.GetArgbBits()[0], 0u);
}

}  // namespace
}  // namespace EngineTest

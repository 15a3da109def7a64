/*
 * Builds textures from single texture elements against an image registry whose host double serves
 * pictures from memory. It then checks frame lists, animation timing and drawing into memory
 * images. Loaded passes a default full size of 32 by 16, which fills any source-rect side the
 * element leaves out. Frames are registry handles left unlocked by loading. A first draw loads its
 * frame, LockAll and UnlockAll lock and release every frame, and SetSingleImage replaces the
 * frames.
 */
#include "engine/core/Texture.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/app/Log.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "tests/engine/RegistryHostDouble.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class Texture : public ::testing::Test {
protected:
    // A texture built from one element's attributes.
    KCTexture Loaded(const std::string& attributes, int width = 32, int height = 16) {
        const std::string xml = "<texture " + attributes + "/>";
        const XmlDocumentPtr document = XmlCreateDocument();
        EXPECT_TRUE(XmlLoadBuffer(xml.data(), xml.size(), *document));
        KCTexture texture;
        texture.LoadFromXml(mRegistry, XmlSelectNode(*document, "texture"), width, height);
        return texture;
    }
    // Lists each frame's file, with "-" for a handle the registry could not resolve.
    static std::vector<std::string> FrameFiles(const KCTexture& texture) {
        std::vector<std::string> files;
        for (const KCImageHandle& frame : texture.GetFrames()) {
            files.push_back(frame.IsEmpty() ? "-" : frame.GetDesc()->GetFileName());
        }
        return files;
    }
    static uint32_t Pixel(Zest::MemoryImage& image, int x, int y) {
        // Pixels are stored row by row, one 32-bit value each.
        return image.GetArgbBits()[y * image.GetWidth() + x];
    }
    // The blend rounds each channel, so a drawn colour may come out one step darker.
    static bool Near(uint32_t actual, uint32_t expected) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>((actual >> shift) & 0xFF);
            const int e = static_cast<int>((expected >> shift) & 0xFF);
            if (a - e > 1 || e - a > 1) {
                return false;
            }
        }
        return true;
    }

    EngineTest::RegistryHostDouble mHost;
    KCImageRegistry mRegistry{mHost};
};

TEST_F(Texture, AttributesGiveFramesSourceRectAndMode) {
    for (const char* id : {"button00", "button01", "button02", "still"}) {
        mRegistry.Add(id, std::string(id) + ".png");
    }
    // With fps set, count 3 makes frames named from the base id plus a two-digit index, button00
    // to button02. The source rect is u, v, width and the default height of 16.
    const KCTexture animated = Loaded(
        "texture='button' fps='12' count='3' u='4' v='5' width='6' oneshot='0' "
        "mode='additive'");
    EXPECT_EQ(FrameFiles(animated),
              (std::vector<std::string>{"button00.png", "button01.png", "button02.png"}));
    EXPECT_EQ(animated.GetSourceRect(), Zest::Rect(4, 5, 6, 16));
    EXPECT_EQ(animated.GetFps(), 12);
    EXPECT_EQ(animated.GetFrameCount(), 3);
    EXPECT_FALSE(animated.IsOneshot());
    EXPECT_TRUE(animated.IsAdditive());
    for (const KCImageHandle& frame : animated.GetFrames()) {
        EXPECT_FALSE(frame.IsLocked());
    }

    // Without fps the count is ignored and the single frame uses the id as it stands. Oneshot
    // defaults to on, and the capitalised "Additive" does not turn on additive mode.
    const KCTexture still = Loaded("texture='still' count='3' mode='Additive'");
    EXPECT_EQ(FrameFiles(still), std::vector<std::string>{"still.png"});
    EXPECT_EQ(still.GetSourceRect(), Zest::Rect(0, 0, 32, 16));
    EXPECT_TRUE(still.IsOneshot());
    EXPECT_FALSE(still.IsAdditive());

    const KCTexture unknown = Loaded("texture='nothing' fps='5' count='2'");
    // Ids with no registered image still make their frames, as empty handles, and such a texture
    // counts as empty.
    EXPECT_EQ(FrameFiles(unknown), (std::vector<std::string>{"-", "-"}));
    EXPECT_TRUE(unknown.IsEmpty());
    EXPECT_TRUE(KCTexture().IsEmpty());
}

TEST_F(Texture, TheFrameCountIsTheNumberOfFramesMade) {
    struct Case {
        const char* attributes;
        int frames;
    };
    // With fps set, counts below 1 give one frame and huge counts are capped at kMaxFrames,
    // looping or not. Stepping must keep the frame index inside the frames made.
    for (const Case& c : {Case{"fps='10' count='0'", 1}, Case{"fps='10' count='-4'", 1},
                          Case{"fps='10' count='1000000000'", KCTexture::kMaxFrames},
                          Case{"fps='10' count='1000000000' oneshot='0'", KCTexture::kMaxFrames},
                          Case{"fps='10' count='0' oneshot='0'", 1}}) {
        KCTexture texture = Loaded(std::string("texture='t' ") + c.attributes);
        ASSERT_EQ(texture.GetFrameCount(), c.frames) << c.attributes;
        ASSERT_EQ(static_cast<int>(texture.GetFrames().size()), c.frames) << c.attributes;
        for (int i = 0; i < 3; ++i) {
            texture.Step(0.1f);
            EXPECT_GE(texture.GetFrame(), 0) << c.attributes;
            EXPECT_LT(texture.GetFrame(), c.frames) << c.attributes;
        }
    }
}

TEST_F(Texture, SteppingAdvancesOneFramePerStepAtMost) {
    struct Case {
        bool oneshot;
        std::vector<float> steps;
        std::vector<int> frames;
        std::vector<bool> playing;
    };
    // At 10 fps a frame lasts 0.1 s. Two steps of 0.15 s reach frame 2, and the next step wraps a
    // looping texture to 0 but stops a oneshot one on its last frame. A 0.35 s step still advances
    // only one frame, and 0.05 plus 0.04 s falls short of a frame.
    const Case cases[] = {
        {true, {0.15f, 0.15f, 0.15f, 0.15f}, {1, 2, 2, 2}, {true, true, false, false}},
        {false, {0.15f, 0.15f, 0.15f, 0.15f}, {1, 2, 0, 1}, {true, true, true, true}},
        {true, {0.35f}, {1}, {true}},
        {true, {0.05f, 0.04f}, {0, 0}, {true, true}},
    };
    for (const Case& c : cases) {
        KCTexture texture = Loaded(std::string("texture='t' fps='10' count='3' oneshot='") +
                                   (c.oneshot ? "1" : "0") + "'");
        for (size_t i = 0; i < c.steps.size(); ++i) {
            texture.Step(c.steps[i]);
            EXPECT_EQ(texture.GetFrame(), c.frames[i]) << "oneshot " << c.oneshot << " step " << i;
            EXPECT_EQ(texture.IsPlaying(), c.playing[i]) << "oneshot " << c.oneshot;
        }
    }

    KCTexture stopped = Loaded("texture='t' fps='10' count='2'");
    stopped.Step(0.1f);
    stopped.Step(0.1f);
    // With oneshot on by default, two 0.1 s steps stop a two-frame texture. Restart returns it to
    // frame 0 and playing.
    EXPECT_FALSE(stopped.IsPlaying());
    stopped.Restart();
    EXPECT_EQ(stopped.GetFrame(), 0);
    EXPECT_TRUE(stopped.IsPlaying());

    KCTexture still = Loaded("texture='t'");
    // Without fps, stepping never leaves frame 0.
    still.Step(5.0f);
    EXPECT_EQ(still.GetFrame(), 0);
}

TEST_F(Texture, DrawsTheSourceRectStretchedIntoTheDestination) {
    mRegistry.Add("tile", "tile.png");
    // Left half red, right half blue.
    mHost.SetPicture("tile.png", 4, 4, [](int x, int) { return x < 2 ? kRed : kBlue; });
    // u 2 with width and height 2 picks the blue top-right quarter of the 4 by 4 picture. It is
    // stretched over the 8 by 8 destination at (4, 4), covering pixels 4 to 11.
    KCTexture texture = Loaded("texture='tile' u='2' width='2' height='2'");

    Zest::MemoryImage target;
    target.Create(16, 16);
    Zest::Graphics graphics(&target);
    texture.Draw(graphics, Zest::Rect(4, 4, 8, 8));
    EXPECT_TRUE(Near(Pixel(target, 4, 4), kBlue));
    EXPECT_TRUE(Near(Pixel(target, 11, 11), kBlue));
    EXPECT_EQ(Pixel(target, 3, 4), 0u);
    EXPECT_EQ(Pixel(target, 12, 12), 0u);
    EXPECT_EQ(mHost.Loads("tile.png"), 1);  // loaded by its first draw

    // Hidden, or on a frame beyond the frames, nothing is drawn.
    target.Clear();
    // Visibility is turned back on before the empty texture draws, so only its emptiness keeps the
    // cleared target at 0.
    texture.SetVisible(false);
    texture.Draw(graphics, Zest::Rect(0, 0, 16, 16));
    texture.SetVisible(true);
    KCTexture empty = Loaded("texture='none'");
    empty.Draw(graphics, Zest::Rect(0, 0, 16, 16));
    EXPECT_EQ(Pixel(target, 8, 8), 0u);
}

TEST_F(Texture, AdditiveDrawingRestoresTheNormalMode) {
    mRegistry.Add("glow", "glow.png");
    mHost.SetPicture("glow.png", 2, 2, 0xFF400000u);
    KCTexture texture = Loaded("texture='glow' width='2' height='2' mode='additive'");
    Zest::MemoryImage target;
    target.Create(2, 2);
    Zest::Graphics graphics(&target);
    texture.Draw(graphics, Zest::Rect(0, 0, 2, 2));
    // The target starts at 0, so adding the glow onto it gives the glow colour back.
    EXPECT_TRUE(Near(Pixel(target, 0, 0), 0xFF400000u));
    // The graphics must be back in normal mode after the additive draw.
    EXPECT_EQ(graphics.GetDrawMode(), Zest::kDrawModeNormal);
}

TEST_F(Texture, TransformedDrawingUsesTheMatrixAndItsOwnClip) {
    mRegistry.Add("tile", "tile.png");
    mHost.SetPicture("tile.png", 4, 4, kRed);
    KCTexture texture = Loaded("texture='tile' width='4' height='4'");
    Zest::Matrix3 matrix;
    matrix.Translate(8.0f, 2.0f);
    // Translating by (8, 2) places the 4 by 4 picture at x 8 to 11 and y 2 to 5.
    texture.SetMatrix(matrix);
    texture.SetClipRect(Zest::Rect(0, 0, 10, 100));

    Zest::MemoryImage target;
    target.Create(16, 16);
    Zest::Graphics graphics(&target);
    graphics.SetClipRect(0, 0, 1, 1);  // replaced, not intersected
    texture.DrawTransformed(graphics);
    EXPECT_EQ(Pixel(target, 8, 2), kRed);
    EXPECT_EQ(Pixel(target, 8, 5), kRed);
    // The texture's clip ends at x 10, so columns 10 and 11 stay empty even though the picture
    // covers them.
    EXPECT_EQ(Pixel(target, 11, 2), 0u);  // clipped
    EXPECT_EQ(Pixel(target, 8, 6), 0u);
    EXPECT_EQ(Pixel(target, 7, 2), 0u);
    // The texture's clip, cut to the 16-pixel-tall target, stays set on the graphics after the
    // draw.
    EXPECT_EQ(graphics.mClipRect, Zest::Rect(0, 0, 10, 16));

    // A frame whose image does not load only warns.
    mRegistry.Add("broken", "broken.png");
    KCTexture broken = Loaded("texture='broken'");
    Zest::LogCapture log;
    broken.DrawTransformed(graphics);
    EXPECT_TRUE(log.Contains("with empty image. File: 'broken.png'"));
}

TEST_F(Texture, CopiesAndSingleImages) {
    mRegistry.Add("a00", "a00.png");
    mRegistry.Add("a01", "a01.png");
    mRegistry.Add("b", "b.png");
    mHost.SetPicture("a00.png", 1, 1, kRed);
    mHost.SetPicture("a01.png", 1, 1, kRed);
    KCTexture texture = Loaded("texture='a' fps='10' count='2' oneshot='0'");
    texture.SetClipRect(Zest::Rect(1, 2, 3, 4));
    texture.LockAll();
    texture.Step(0.1f);
    EXPECT_EQ(mHost.LiveImages(), 2);

    const KCTexture copy(texture);
    EXPECT_EQ(FrameFiles(copy), FrameFiles(texture));
    // A copy keeps the frames, current frame, fps and oneshot flag, but holds no locks and starts
    // with an empty clip rect.
    EXPECT_FALSE(copy.GetFrames()[0].IsLocked());
    EXPECT_EQ(copy.GetFrame(), 1);
    EXPECT_EQ(copy.GetFps(), 10);
    EXPECT_FALSE(copy.IsOneshot());
    EXPECT_EQ(copy.GetClipRect(), Zest::Rect());

    // SetSingleImage unlocks the old frames, then leaves one unlocked frame with fps 0, frame 0
    // and oneshot on.
    texture.SetSingleImage(mRegistry.GetHandle("b"));
    EXPECT_EQ(mHost.LiveImages(), 0);  // the old frames were unlocked
    EXPECT_EQ(FrameFiles(texture), std::vector<std::string>{"b.png"});
    EXPECT_EQ(texture.GetFps(), 0);
    EXPECT_EQ(texture.GetFrame(), 0);
    EXPECT_EQ(texture.GetFrameCount(), 1);
    EXPECT_TRUE(texture.IsOneshot());
    // Releases any frame locks the texture still holds before it goes out of scope.
    texture.UnlockAll();
}

}  // namespace

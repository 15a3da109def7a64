/*
 * Tests KCItemPart. It covers how a part builds sequence names from its name, skin, orientation
 * and animation, and how it loads sequence images and hands them to gImageKeeper on reset. It also
 * covers how DrawFrame turns a frame's offset, scale, pivot, mirroring, alpha and tint into a
 * single blit, then the highlight pass, ghosts, text parts, part references and effect parameters.
 * Drawing goes to a RecordingImage whose blits record each call's rectangles, colour, mirroring
 * and draw mode. Sums of positions, offsets and scaled sizes are checked to stop at the ends of
 * the int range.
 */
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fx/EffectTimer.h"
#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/Log.h"
#include "tests/game/world/RecordingImage.h"
#include "tests/game/world/SceneFixture.h"

using SceneTest::RecordingImage;
using SceneTest::Sequence;
using Zest::Color;
using Zest::Rect;

namespace {

class ItemPart : public SceneTest::SceneTestBase {
protected:
    KCItemPart& FirstPart(KCItem& item) { return *item.GetParts()[0]; }
};

// A sequence name is part name + skin + orientation without its "m" + animation, e.g. worker_up +
// cook + b + idle_green. A checkmark drops its orientation, and names longer than 259 characters
// are cut to 259. Of two exchange_skin rules for the same skin, the later one wins.
TEST_F(ItemPart, SequenceNames) {
    const std::string longName(300, 'n');
    struct Case {
        std::string element;
        const char* skin;
        const char* animation;
        std::string sequence;
        bool mirrored;
    };
    const Case cases[] = {
        {R"(<part name="worker_up" orient="b"/>)", "cook", "idle_green", "worker_upcookbidle_green",
         false},
        {R"(<part name="checkmark" orient="mtr"/>)", "", "idle", "checkmarkidle", true},
        {R"(<part name="p" orient="mtr"/>)", "", "go", "ptrgo", true},
        {R"(<part name="p" orient="m"/>)", "s", "go", "psgo", true},
        {R"(<part name="p" mirror="1" orient="tr"/>)", "", "go", "ptrgo", false},
        {R"(<part name="p" mirror="1" orient=""/>)", "", "go", "pgo", true},
        {R"(<part name="p" mirror="0" orient="mb"/>)", "", "go", "pbgo", true},
        {"<part name=\"" + longName + "\"/>", "", "go", longName.substr(0, 259), false},
        {R"(<part name="p"><exchange_skin from="up" to="x"/><exchange_skin from="up" to="def"/></part>)",
         "up", "go", "pdefgo", false},
    };
    for (const Case& c : cases) {
        // A part with no owner is enough to parse the element and name sequences.
        KCItemPart part(nullptr);
        part.LoadFromXml(Parse(c.element));
        part.SetSkin(c.skin);
        EXPECT_EQ(part.SequenceName(c.animation), c.sequence) << c.element;
        EXPECT_EQ(part.IsMirrored(), c.mirrored) << c.element;
    }
}

// Only sequences matching skin red and orientation tr, plus the checkmark's, load: red_tr once for
// each of its two sequences and check once. The second LoadImages call loads nothing more.
TEST_F(ItemPart, ImagesLoadBySkinAndOrientationAndGoToTheKeeper) {
    WriteAnm("body", {Sequence("bodyredtrA", 2, 4, kAnmLoop, "red_tr"),
                      Sequence("bodyredtrB", 2, 4, kAnmLoop, "red_tr"),
                      Sequence("bodybluetrA", 2, 4, kAnmLoop, "blue_tr"),
                      Sequence("bodyredlA", 2, 4, kAnmLoop, "red_l")});
    WriteAnm("checkmark", {Sequence("checkmarkredA", 2, 4, kAnmLoop, "check")});
    auto item = ReadItem(
        R"(<object name="a"><part name="body" orient="tr"/><part name="checkmark" orient="tr"/></object>)");
    item->SetSkin("red", true);
    for (const auto& part : item->GetParts()) {
        part->LoadImages();
        part->LoadImages();
    }
    EXPECT_EQ(mImages.mLoads, (std::map<std::string, int>{{"red_tr", 2}, {"check", 1}}));

    SceneTest::RecordingKeeper keeper;
    gImageKeeper = &keeper;
    // ResetParts passes all three loaded images to the keeper and detaches them from the
    // sequences, so a later LoadImages loads red_tr twice again.
    item->ResetParts();
    EXPECT_EQ(keeper.mKept.size(), 3u);
    EXPECT_EQ(keeper.mKept[0], mImages.mRecords["red_tr"].get());
    for (const KCAnmSequence& sequence : FirstPart(*item).GetAnimation()->GetSequences()) {
        EXPECT_EQ(sequence.mImage.GetSharedImage(), nullptr);
    }
    FirstPart(*item).LoadImages();
    EXPECT_EQ(mImages.mLoads["red_tr"], 4);

    // Without a keeper the images are released at once.
    gImageKeeper = nullptr;
    item->ResetParts();
    EXPECT_EQ(keeper.mKept.size(), 3u);
    EXPECT_EQ(mImages.mRecords["red_tr"]->mRefCount.load(), 0);
}

class ItemPartDrawing : public ItemPart {
protected:
    // A 60x40 source and a sequence whose frame box is 60 wide, the width a mirrored frame is
    // measured against.
    void SetUp() override {
        ItemPart::SetUp();
        mSource = new Zest::MemoryImage();
        mSource->Create(60, 40);
        mSequence.mImage = mSource;
        mSequence.mFrameBoxWidth = 60;
    }

    RecordingImage mTarget{1024, 768};
    Zest::Graphics mGraphics{&mTarget};
    Zest::MemoryImage* mSource = nullptr;
    KCAnmSequence mSequence;
};

// Frame offsets (3, 4) move the blit to (103, 204), and scale 0.995 still draws 40x40. Half scale
// about (10, 20) gives 103 + 10*0.5 = 108 and 204 + 20*0.5 = 214 at 20x20. Mirroring in the 60 box
// gives 100 + 60 - 3 - 40 = 117. Alpha 0.5 gives 127, and tint 0xC8102030 gives colour 0x10, 0x20,
// 0x30 with alpha 200*0.5 = 100. A checkmark ignores mirror.
TEST_F(ItemPartDrawing, FrameCases) {
    const KCAnmFrame frame{0, 0, 40, 40, 3, 4};
    struct Case {
        const char* name;
        const char* element;
        float scale;
        float alpha;
        uint32_t tint;
        Rect dest;
        Color color;
        bool mirrored;
    };
    const Color white(255, 255, 255, 255);
    const Case cases[] = {
        {"unscaled", R"(<part name="p"/>)", 0.995f, 1.0f, 0, {103, 204, 40, 40}, white, false},
        {"half about the pivot",
         R"(<part name="p" scale_point_x="10" scale_point_y="20"/>)",
         0.5f,
         1.0f,
         0,
         {108, 214, 20, 20},
         white,
         false},
        {"alpha",
         R"(<part name="p"/>)",
         1.0f,
         0.5f,
         0,
         {103, 204, 40, 40},
         Color(255, 255, 255, 127),
         false},
        {"tint and alpha",
         R"(<part name="p"/>)",
         1.0f,
         0.5f,
         0xC8102030u,
         {103, 204, 40, 40},
         Color(0x10, 0x20, 0x30, 100),
         false},
        {"mirrored",
         R"(<part name="p" mirror="1"/>)",
         1.0f,
         1.0f,
         0,
         {117, 204, 40, 40},
         white,
         true},
        {"checkmark",
         R"(<part name="checkmark" mirror="1"/>)",
         1.0f,
         1.0f,
         0,
         {103, 204, 40, 40},
         white,
         false},
    };
    for (const Case& c : cases) {
        KCItem owner;
        KCItemPart part(&owner);
        part.LoadFromXml(Parse(c.element));
        part.SetScale(c.scale);
        part.SetAlpha(c.alpha);
        part.SetTint(c.tint);
        mTarget.blits.clear();
        part.DrawFrame(mGraphics, {100, 200}, &mSequence, &frame);
        ASSERT_EQ(mTarget.blits.size(), 1u) << c.name;
        EXPECT_EQ(mTarget.blits[0].dest, c.dest) << c.name;
        EXPECT_EQ(mTarget.blits[0].src, Rect(0, 0, 40, 40)) << c.name;
        EXPECT_EQ(mTarget.blits[0].color, c.color) << c.name;
        EXPECT_EQ(mTarget.blits[0].mirrored, c.mirrored) << c.name;
        // DrawFrame leaves the graphics' colourize flag and colour as it found them.
        EXPECT_FALSE(mGraphics.GetColorizeImages()) << c.name;
        EXPECT_EQ(mGraphics.GetColor(), Color(0, 0, 0, 255)) << c.name;
    }
}

// A highlighted owner adds a second, additive blit at alpha 50 over the same rectangle, and the
// draw mode returns to normal afterwards.
TEST_F(ItemPartDrawing, HighlightDrawsAnAdditivePass) {
    KCItem owner;
    KCItemPart part(&owner);
    owner.SetHighlight({}, true);
    const KCAnmFrame frame{0, 0, 40, 40, 0, 0};
    part.DrawFrame(mGraphics, {10, 20}, &mSequence, &frame);
    ASSERT_EQ(mTarget.blits.size(), 2u);
    EXPECT_EQ(mTarget.blits[0].drawMode, Zest::kDrawModeNormal);
    EXPECT_EQ(mTarget.blits[1].drawMode, Zest::kDrawModeAdditive);
    EXPECT_EQ(mTarget.blits[1].color, Color(255, 255, 255, 50));
    EXPECT_EQ(mTarget.blits[1].dest, mTarget.blits[0].dest);
    EXPECT_EQ(mGraphics.GetDrawMode(), Zest::kDrawModeNormal);
}

// A ghost added at (50, 60) stays there after the item moves to (80, 90). It is drawn before the
// part, at its own alpha rather than the part's 0.5, which stays as set. The frame is 10x20 of the
// 40x20 sheet.
TEST_F(ItemPartDrawing, GhostsAreDrawnFirstAtTheirOwnAlpha) {
    WriteAnm("body", {Sequence("bodyidle", 2, 4, kAnmLoop)});
    auto item = ReadItem(R"(<object name="a" pos_x="50" pos_y="60"><part name="body"/></object>)");
    item->SetVisible(true);
    KCItemPart& part = FirstPart(*item);
    ASSERT_TRUE(part.Play("idle", false));
    auto* sheet = new Zest::MemoryImage();
    sheet->Create(40, 20);
    part.GetAnimation()->GetSequences()[0].mImage = sheet;
    part.SetAlpha(0.5f);
    part.AddGhost();
    item->SetPosition({80, 90});
    part.Draw(mGraphics);
    ASSERT_EQ(mTarget.blits.size(), 2u);
    EXPECT_EQ(mTarget.blits[0].dest, Rect(50, 60, 10, 20));
    EXPECT_EQ(mTarget.blits[0].color.mAlpha, static_cast<int>(70.0f / 255.0f * 255.0f));
    EXPECT_EQ(mTarget.blits[1].dest, Rect(80, 90, 10, 20));
    EXPECT_EQ(mTarget.blits[1].color.mAlpha, 127);
    EXPECT_EQ(part.GetAlpha(), 0.5f);

    // A fade of 30 leaves the ghost; a further 40 removes it.
    part.FadeGhosts(30.0f);
    EXPECT_EQ(part.GetGhosts().size(), 1u);
    part.FadeGhosts(40.0f);
    EXPECT_TRUE(part.GetGhosts().empty());
}

// Numbers at the ends of the int range from the scene, its effects and the animation files: the
// part's sums and scaled sizes stop at the ends of the range instead of wrapping.
TEST_F(ItemPartDrawing, ExtremeNumbersStopAtTheEndsOfTheIntRange) {
    // The rectangle a frame of a part of the element is drawn at, the part at the point with
    // its scale and its effect's scale point, the sequence's box of that width.
    auto dest = [&](const char* element, KCPoint at, const KCAnmFrame& frame, float scale,
                    int effectScalePointX, int boxWidth) {
        // A fresh owner and part per call, so the effect's scale point and the sequence's box
        // width apply to this case only.
        KCItem owner;
        KCItemPart part(&owner);
        part.LoadFromXml(Parse(element));
        part.SetScale(scale);
        part.GetEffectRecord().mScalePoint->mX = effectScalePointX;
        mSequence.mFrameBoxWidth = boxWidth;
        mTarget.blits.clear();
        part.DrawFrame(mGraphics, at, &mSequence, &frame);
        // An empty rectangle whenever the part did not draw exactly once.
        return mTarget.blits.size() == 1 ? mTarget.blits[0].dest : Rect();
    };
    const char* plain = R"(<part name="p"/>)";
    // Offsets past the point stay at INT_MAX and INT_MIN. Mirroring in an INT_MIN box, or with an
    // INT_MIN offset, stops at an end. INT_MAX width doubled stays INT_MAX while 10 doubles to 20.
    // The scale points INT_MAX + 1 = 2^31 at half scale give 1073741824 without wrapping.
    const struct {
        const char* what;
        Rect actual;
        Rect expected;
    } cases[] = {
        {"a frame offset beyond the part's point",
         dest(plain, {INT_MAX, INT_MIN}, {0, 0, 10, 10, 5, -5}, 1.0f, 0, 10),
         {INT_MAX, INT_MIN, 10, 10}},
        {"a mirrored frame in a box at the far left",
         dest(R"(<part name="p" mirror="1"/>)", {0, 0}, {0, 0, 10, 10, 0, 0}, 1.0f, 0, INT_MIN),
         {INT_MIN, 0, 10, 10}},
        {"a mirrored frame offset far left in its box",
         dest(R"(<part name="p" mirror="1"/>)", {0, 0}, {0, 0, 10, 10, INT_MIN, 0}, 1.0f, 0, 10),
         {INT_MAX, 0, 10, 10}},
        {"the widest frame doubled",
         dest(plain, {0, 0}, {0, 0, INT_MAX, 10, 0, 0}, 2.0f, 0, 10),
         {0, 0, INT_MAX, 20}},
        {"a halved part at the far right",
         dest(plain, {INT_MAX, 0}, {0, 0, 10, 10, 0, 0}, 0.5f, 0, 10),
         {INT_MAX, 0, 5, 5}},
        {"the scene's and the effect's scale points beyond the range",
         dest(R"(<part name="p" scale_point_x="2147483647"/>)", {0, 0}, {0, 0, 10, 10, 0, 0}, 0.5f,
              1, 10),
         {1073741824, 0, 5, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.what;
    }

    // The effect's screen point is the scale point moved to the screen's centre.
    auto item = ReadItem(R"(<object name="a" pos_x="2147483647" pos_y="-2147483648"><part
        name="body" effect="created" scale_point_x="2147483647" scale_point_y="-2147483648"/>
        </object>)");
    KCItemPart& part = FirstPart(*item);
    std::intptr_t screenX = 0;
    std::intptr_t screenY = 0;
    // The screen point is the scale point plus (512, 384): x saturates at INT_MAX, and y from
    // INT_MIN lands at INT_MIN + 384.
    ASSERT_TRUE(part.GetEffect()->GetParamValue(kParamScreenX, screenX));
    ASSERT_TRUE(part.GetEffect()->GetParamValue(kParamScreenY, screenY));
    EXPECT_EQ(screenX, INT_MAX);
    EXPECT_EQ(screenY, INT_MIN + 384);

    // The effect's offset moves the part and its ghosts no further than the ends of the range.
    WriteAnm("body", {Sequence("bodyidle", 2, 4, kAnmLoop)});
    item = ReadItem(R"(<object name="a" pos_x="2147483647" pos_y="-2147483648"><part
        name="body"/></object>)");
    item->SetVisible(true);
    KCItemPart& body = FirstPart(*item);
    ASSERT_TRUE(body.Play("idle", false));
    auto* sheet = new Zest::MemoryImage();
    sheet->Create(40, 20);
    body.GetAnimation()->GetSequences()[0].mImage = sheet;
    // Offsets of +10 and -10 would carry the part past INT_MAX and INT_MIN; both the part and its
    // ghost stop at the ends.
    body.SetOffsetX(10);
    body.SetOffsetY(-10);
    body.AddGhost();
    mTarget.blits.clear();
    body.Draw(mGraphics);
    ASSERT_EQ(mTarget.blits.size(), 2u);
    for (const auto& blit : mTarget.blits) {
        EXPECT_EQ(blit.dest, Rect(INT_MAX, INT_MIN, 10, 20));
    }
}

// Records the strings it draws and the colour of each.
class RecordingFont : public Zest::Font {
public:
    // Duplicate makes a font that writes to the same log, so copies taken by the part still record
    // their calls.
    explicit RecordingFont(std::vector<std::string>* log, const char* name)
        : mLog(log), mName(name) {
        mHeight = 10;
        mAscent = 8;
    }
    void DrawString(Zest::Graphics*, int, int, const std::wstring&, const Color& color,
                    const Rect&) override {
        mLog->push_back(mName + " " + std::to_string(color.mRed) + "," +
                        std::to_string(color.mAlpha));
    }
    Zest::Font* Duplicate() override { return new RecordingFont(mLog, mName.c_str()); }

    std::vector<std::string>* mLog;
    std::string mName;
};

// Globals, so the capture-less lambda assigned to gFontLookup can return their addresses.
std::vector<std::string> gFontCalls;
RecordingFont gMainFont(&gFontCalls, "main");
RecordingFont gShadowFont(&gFontCalls, "shadow");

// Text coloured 0x5AFF00FF draws red 0x5A = 90 at alpha 255, after the sub font in opaque black.
// The result is kept as a 64x16 image blitted at the item's (5, 6). A second Draw reuses that
// image without font calls. Empty text turns the part back into a sprite, which, with no
// animation, draws nothing.
TEST_F(ItemPartDrawing, TextPartsDrawTheSubFontFirstAndTurnBackIntoSprites) {
    gFontLookup = [](const std::string& name) -> Zest::Font* {
        return name == "main" ? &gMainFont : name == "shadow" ? &gShadowFont : nullptr;
    };
    gFontCalls.clear();
    auto item = ReadItem(R"(<object name="bonus" pos_x="5" pos_y="6">
        <part name="cash" font="main" sub_font="shadow"/></object>)");
    item->SetVisible(true);
    KCItemPart& part = FirstPart(*item);
    part.SetTextColors(0x5AFF00FFu, 0x000000FFu);
    part.SetText(L"+50", 64, 16);
    part.Draw(mGraphics);
    EXPECT_EQ(gFontCalls, (std::vector<std::string>{"shadow 0,255", "main 90,255"}));
    ASSERT_EQ(mTarget.blits.size(), 1u);
    EXPECT_EQ(mTarget.blits[0].dest, Rect(5, 6, 64, 16));

    // Drawn again from the kept image.
    part.Draw(mGraphics);
    EXPECT_EQ(gFontCalls.size(), 2u);
    EXPECT_EQ(mTarget.blits.size(), 2u);

    part.SetText(L"", 64, 16);
    EXPECT_FALSE(part.IsText());
    part.Draw(mGraphics);
    EXPECT_EQ(mTarget.blits.size(), 2u);
}

// A reference is item:part with an optional 1-based $index among parts of that name. Index 0, an
// empty or negative index, one past the count and numbers too large for an int all give null
// without a warning. Only a missing colon or an unknown item warns.
TEST_F(ItemPart, FindItemPartReferences) {
    CreateScene(
        R"(<object class="item" name="a"><part name="b"/><part name="b"/><part name="c"/></object>)");
    const std::vector<std::unique_ptr<KCItemPart>>& parts = FindItem("a")->GetParts();
    struct Case {
        const char* reference;
        const KCItemPart* part;
        const char* warning;
    };
    const Case cases[] = {
        {"a:b", parts[0].get(), nullptr},
        {"a:b$1", parts[0].get(), nullptr},
        {"a:b$2", parts[1].get(), nullptr},
        {"a:b$3", nullptr, nullptr},
        {"a:b$0", nullptr, nullptr},
        {"a:b$", nullptr, nullptr},
        {"a:b$-1", nullptr, nullptr},
        {"a:b$99999999999", nullptr, nullptr},
        {"a:b$99999999999999999999999", nullptr, nullptr},
        {"ab", nullptr, "WARNING: Invalid part name 'ab'"},
        {"zz:b", nullptr, "WARNING: Item not found 'zz'"},
    };
    for (const Case& c : cases) {
        Plat::LogCapture log;
        EXPECT_EQ(FindItemPart(c.reference), c.part) << c.reference;
        if (c.warning != nullptr) {
            EXPECT_EQ(log.Lines(), std::vector<std::string>{c.warning}) << c.reference;
        } else {
            EXPECT_TRUE(log.Lines().empty()) << c.reference;
        }
    }
}

// Orient mbr gives orientation br with mirroring, and the screen point is the scale point plus
// (512, 384): 143 + 512 and -179 + 384. Clearing the visible flag in the effect's parameters hides
// the part, so the two share one flag.
TEST_F(ItemPart, EffectParameters) {
    auto item = ReadItem(R"(<object name="a"><part name="p" effect="created" orient="mbr"
        scale_point_x="143" scale_point_y="-179"/></object>)");
    KCItemPart& part = FirstPart(*item);
    KCEffect* effect = part.GetEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetOwner(), &part);
    EXPECT_TRUE(effect->GetTimer(0)->IsRunning());  // "oncreate" ran
    auto* table = effect->GetParamAs<KCPartTable>(kParamPartTable);
    ASSERT_EQ(table, &part.GetEffectBlock());
    EXPECT_EQ(table->mCount, 1);
    ASSERT_NE(effect->GetParamAs<bool>(kParamVisible), nullptr);
    *effect->GetParamAs<bool>(kParamVisible) = false;
    EXPECT_FALSE(part.IsVisible());
    std::intptr_t x = 0;
    std::intptr_t y = 0;
    ASSERT_TRUE(effect->GetParamValue(kParamScreenX, x));
    ASSERT_TRUE(effect->GetParamValue(kParamScreenY, y));
    EXPECT_EQ(x, 143 + 512);
    EXPECT_EQ(y, -179 + 384);
    EXPECT_EQ(*effect->GetParamAs<std::string>(kParamOrientation), "br");
    EXPECT_TRUE(*effect->GetParamAs<bool>(kParamMirrored));

    // The drawing context is bound before "render_ps", also for a hidden part.
    RecordingImage target(10, 10);
    Zest::Graphics g(&target);
    part.Draw(g);
    EXPECT_EQ(effect->GetParam(kParamGraphics), &g);
}

// A part without an animation cannot play or pause and reports zero duration. Play with an empty
// name fails. Pause and Resume return true only when they change the timer's running state.
TEST_F(ItemPart, PauseAndResumeSwitchOnlyWhatTheyFind) {
    WriteAnm("body", {Sequence("bodyidle", 4, 8, kAnmLoop)});
    auto item = ReadItem(R"(<object name="a"><part name="body"/><part name="text"/></object>)");
    KCItemPart& body = *item->GetParts()[0];
    KCItemPart& text = *item->GetParts()[1];
    EXPECT_EQ(text.GetAnimation(), nullptr);
    EXPECT_FALSE(text.Play("idle", false));
    EXPECT_FALSE(text.Pause());
    EXPECT_EQ(text.GetDuration(), 0.0f);

    EXPECT_FALSE(body.Play("", false));
    EXPECT_FALSE(body.Pause());
    ASSERT_TRUE(body.Play("idle", false));
    EXPECT_EQ(body.GetCurrentAnimation(), "idle");
    EXPECT_TRUE(body.Pause());
    EXPECT_FALSE(body.Pause());
    EXPECT_FALSE(body.GetAnimation()->GetTimer().IsRunning());
    EXPECT_TRUE(body.Resume());
    EXPECT_FALSE(body.Resume());
    EXPECT_TRUE(body.GetAnimation()->GetTimer().IsRunning());
}

}  // namespace

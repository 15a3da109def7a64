/*
 * Tests how a shown comix strip draws its objects. The fixture registers host pictures and routes
 * font lookups to a recording font. DrawObjects loads a strip, shows it and draws one frame into a
 * RecordingTarget, which logs each blit's source, matrix, colour, clip and mask, and each fill.
 * ExpectPoint checks where a picture point lands under a blit's matrix. The last test compares
 * pixels, drawing a trimmed atlas cell and its untrimmed picture into real images.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComixTestSupport.h"
#include "engine/core/EngineGlobals.h"
#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"

using ComixTest::ComixFixture;
using ComixTest::RecordingTarget;
using Zest::Point2F;

namespace {

// Font with fixed metrics: height 12, ascent 10 and 6 pixels per character. It records each
// DrawString call with its position and text instead of drawing.
class RecordingFont : public Zest::Font {
public:
    RecordingFont() {
        mHeight = 12;
        mAscent = 10;
    }
    int StringWidth(const std::wstring& text) override { return static_cast<int>(text.size()) * 6; }
    void DrawString(Zest::Graphics*, int x, int y, const std::wstring& text, const Zest::Color&,
                    const Zest::Rect&) override {
        drawn.push_back({x, y, text});
    }
    // The copy carries the drawn lines recorded so far.
    Font* Duplicate() override { return new RecordingFont(*this); }

    struct Line {
        int x;
        int y;
        std::wstring text;
    };
    std::vector<Line> drawn;
};

// A global, because gFontLookup takes a plain function and cannot capture the fixture's font.
RecordingFont* gComixFont = nullptr;

// Only "comix_font" resolves; any other name, such as "nofont", gives no font.
Zest::Font* FindComixFont(const std::string& name) {
    return name == "comix_font" ? gComixFont : nullptr;
}

class ComixDraw : public ComixFixture {
protected:
    void SetUp() override {
        ComixFixture::SetUp();
        gComixFont = &mFont;
        gFontLookup = FindComixFont;
        mHost.pictures["a.png"] = {20, 10, 0xFFFFFFFF};
        mHost.pictures["m.png"] = {30, 20, 0xFFFFFFFF};
    }
    // The lookup is cleared before the fixture's font is destroyed, so later code cannot reach it.
    void TearDown() override {
        gFontLookup = nullptr;
        gComixFont = nullptr;
        ComixFixture::TearDown();
    }

    // Loads a strip of the objects, shows it and draws one frame into the recording target.
    void DrawObjects(const std::string& objects, const std::string& attributes = "") {
        LoadStrip("<objects>" + objects + "</objects>", attributes);
        mComix->SetVisible(true);
        // Only the blits are cleared; the font's record of drawn lines is per fixture.
        mTarget.blits.clear();
        Zest::Graphics g(&mTarget);
        mComix->Draw(g);
    }

    RecordingFont mFont;
    RecordingTarget mTarget;
};

void ExpectPoint(const Zest::Matrix3& matrix, float x, float y, float ex, float ey) {
    const Point2F p = matrix.TransformPoint(x, y);
    EXPECT_NEAR(p.x, ex, 1e-3f) << "(" << x << ", " << y << ")";
    EXPECT_NEAR(p.y, ey, 1e-3f) << "(" << x << ", " << y << ")";
}

TEST_F(ComixDraw, TextPanelRendersIntoAnImageOfItsSizeAtItsCorner) {
    // The panel's size is the difference of its corners with fractions cut: 200.9 gives 200 and
    // 100.5 gives 100. The first corner becomes the panel's offset, and its pivot is the centre of
    // its size, (100, 50).
    DrawObjects(
        "<object type='text' name='t' string_id='cx_hello' font='comix_font' "
        "rect_p1='100;50' rect_p2='300.9;150.5' top_offset='3'/>"
        "<object type='text' name='plain' string_id='cx_hello' font='nofont'/>",
        "default_line_space='0'");
    KCComixObjectPic& text = Pic("t");
    EXPECT_EQ(text.mImage.GetWidth(), 200);
    EXPECT_EQ(text.mImage.GetHeight(), 100);
    EXPECT_EQ(text.mState.mOffset, Zest::ZestVector2(100, 50));
    EXPECT_EQ(text.mState.mPos, Zest::ZestVector2(0, 0));
    EXPECT_EQ(text.mState.mColor, Zest::Color(0, 0, 0, 255));
    EXPECT_EQ(text.mState.mCenterpos, Zest::ZestVector2(100, 50));
    // The first baseline lies at the font's height plus the top offset.
    ASSERT_EQ(mFont.drawn.size(), 1u);
    // The baseline is the font height 12 plus the top offset 3, which gives 15.
    EXPECT_EQ(mFont.drawn[0].y, 15);
    EXPECT_EQ(mFont.drawn[0].text, L"text of cx_hello");

    // Without its font a panel stays transparent, at the default size 100 x 100.
    EXPECT_EQ(Pic("plain").mImage.GetWidth(), 100);
    EXPECT_EQ(Pic("plain").mImage.GetHeight(), 100);

    // A panel without a font is still blitted, so there are two blits; the first is panel t,
    // placed from (100, 50) to (300, 150).
    ASSERT_EQ(mTarget.blits.size(), 2u);
    const RecordingTarget::Blit& blit = mTarget.blits[0];
    EXPECT_EQ(blit.src, Zest::Rect(0, 0, 200, 100));
    ExpectPoint(blit.matrix, 0, 0, 100, 50);
    ExpectPoint(blit.matrix, 200, 100, 300, 150);
    EXPECT_EQ(blit.color, Zest::Color(0, 0, 0, 255));
}

TEST_F(ComixDraw, TextPanelOfNoSizeRendersNothing) {
    // A second corner before the first gives a negative size, and a size of a billion per side
    // also gives an empty image. Neither panel draws text or is blitted.
    DrawObjects(
        "<object type='text' name='inverted' string_id='x' font='comix_font' rect_p1='50;50' "
        "rect_p2='10;10'/>"
        "<object type='text' name='huge' string_id='x' font='comix_font' "
        "rect_p2='1000000000;1000000000'/>");
    EXPECT_EQ(Pic("inverted").mImage.GetWidth(), 0);
    EXPECT_EQ(Pic("huge").mImage.GetWidth(), 0);
    EXPECT_TRUE(mFont.drawn.empty());
    EXPECT_TRUE(mTarget.blits.empty());
}

TEST_F(ComixDraw, ScaleAndAngleTurnAboutTheCentre) {
    // A 20 x 10 picture pivots at its centre (10, 5) by default. For scale 2 at pos (100, 200),
    // corner (0, 0) lands at 100 + (0 - 10) * 2 + 10 = 90 and 200 + (0 - 5) * 2 + 5 = 195. With
    // angle 180 and offset (1, 2), the corner turns to (20, 10) and shifts by (101, 202), giving
    // (121, 212).
    struct Case {
        const char* attributes;
        float corner[2];  // where (0, 0) of the picture lands
        float far[2];     // where (20, 10) lands
    } cases[] = {
        {"pos='100;200'", {100, 200}, {120, 210}},
        // A scale of exactly 0 draws unscaled.
        {"pos='100;200' scale='0'", {100, 200}, {120, 210}},
        {"pos='100;200' scale='2'", {90, 195}, {130, 215}},
        {"pos='100;200' scale='2' centerpos='0;0'", {100, 200}, {140, 220}},
        {"pos='100;200' offset='1;2' angle='180'", {121, 212}, {101, 202}},
        // A global pivot is given on the screen.
        {"pos='100;200' scale='2' centerposGlobal='1' centerpos='100;200'", {100, 200}, {140, 220}},
    };
    for (const Case& c : cases) {
        DrawObjects(std::string("<object type='pic' name='a' file='a.png' ") + c.attributes + "/>");
        ASSERT_EQ(mTarget.blits.size(), 1u) << c.attributes;
        SCOPED_TRACE(c.attributes);
        ExpectPoint(mTarget.blits[0].matrix, 0, 0, c.corner[0], c.corner[1]);
        ExpectPoint(mTarget.blits[0].matrix, 20, 10, c.far[0], c.far[1]);
        // All placement lives in the matrix; the blit's own x and y stay 0.
        EXPECT_EQ(mTarget.blits[0].x, 0.0f);
        EXPECT_EQ(mTarget.blits[0].y, 0.0f);
    }
}

TEST_F(ComixDraw, GlobalPivotDefaultsToTheScreenCentre) {
    DrawObjects("<object type='pic' name='a' file='a.png' centerposGlobal='1'/>");
    // The default global pivot, (512, 384), is half of the 1024 x 768 screen.
    EXPECT_EQ(Pic("a").mState.mCenterpos, Zest::ZestVector2(512, 384));
}

TEST_F(ComixDraw, MaskFollowsThePictureOrStaysPut) {
    // The atlas entry puts the cell mask at (5, 6) with size 7 x 8 on page 0, which is "p_00.png".
    // Its offset is (3, 4) within an original size of 9 x 10.
    mFolder.Write("p_atlaspack.xml",
                  "<atlas_content atlas_count='1'><image name='cellmask' atlas='0' offsetX='3' "
                  "offsetY='4' atlasX='5' atlasY='6' W='7' H='8' origW='9' origH='10'/>"
                  "</atlas_content>");
    mHost.pictures["p_00.png"] = {64, 64, 0xFFFFFFFF};
    // "M.png" finds the picture registered as m.png, so file names match regardless of case.
    DrawObjects(
        "<object type='pic' name='follow' file='a.png' pos='10;20' mask='M.png'/>"
        "<object type='pic' name='static' file='a.png' pos='10;20' mask='m.png' staticMask='1' "
        "maskStaticPos='5;6'/>"
        "<object type='pic' name='cell' file='a.png' mask='cellmask'/>"
        "<object type='pic' name='none' file='a.png'/>",
        "atlaspack='p'");
    ASSERT_EQ(mTarget.blits.size(), 4u);

    const RecordingTarget::Blit& follow = mTarget.blits[0];
    EXPECT_EQ(follow.mask, Pic("follow").mMask.GetImage());
    EXPECT_EQ(follow.maskSrc, Zest::Rect(0, 0, 30, 20));
    EXPECT_EQ(follow.maskRect, Zest::Rect(0, 0, 30, 20));
    // A following mask moves with the picture's position (10, 20). A static mask stays at its own
    // maskStaticPos (5, 6), so (1, 1) lands at (6, 7).
    ExpectPoint(follow.maskMatrix, 1, 1, 11, 21);

    const RecordingTarget::Blit& fixed = mTarget.blits[1];
    EXPECT_NE(fixed.mask, nullptr);
    ExpectPoint(fixed.maskMatrix, 1, 1, 6, 7);

    const RecordingTarget::Blit& cell = mTarget.blits[2];
    EXPECT_EQ(cell.mask, Pic("cell").mMask.GetImage());
    // For an atlas mask, the source is the cell's place on the page, and the rectangle is its
    // offset and original size.
    EXPECT_EQ(cell.maskSrc, Zest::Rect(5, 6, 7, 8));
    EXPECT_EQ(cell.maskRect, Zest::Rect(3, 4, 9, 10));

    EXPECT_EQ(mTarget.blits[3].mask, nullptr);  // each draw clears the mask it set
}

TEST_F(ComixDraw, ClipColourAndAlphaHoldOnlyForThePicture) {
    // clearBack fills the current clip rectangle with the graphics' current colour before the
    // pictures draw.
    LoadStrip(
        "<objects><object type='pic' name='a' file='a.png' clipRectPos='10.9;20' "
        "clipRectSize='300.7;200.2' color='10;20;30' alpha='0.5'/></objects>",
        "clearBack='1'");
    mComix->SetVisible(true);
    Zest::Graphics g(&mTarget);
    g.SetColor(Zest::Color(1, 2, 3, 4));
    g.SetClipRect(0, 0, 500, 400);
    mComix->Draw(g);
    ASSERT_EQ(mTarget.fills.size(), 1u);
    EXPECT_EQ(mTarget.fills[0].first, Zest::Rect(0, 0, 500, 400));  // the screen, clipped
    EXPECT_EQ(mTarget.fills[0].second, Zest::Color(1, 2, 3, 4));
    ASSERT_EQ(mTarget.blits.size(), 1u);
    // The clip's fractions are cut (10.9 gives 10 and 300.7 gives 300), and alpha 0.5 gives 127 of
    // 255. Afterwards the graphics' clip and colorize flag are back as they were before the draw.
    EXPECT_EQ(mTarget.blits[0].clip, Zest::Rect(10, 20, 300, 200));
    EXPECT_EQ(mTarget.blits[0].color, Zest::Color(10, 20, 30, 127));
    EXPECT_EQ(g.mClipRect, Zest::Rect(0, 0, 500, 400));
    EXPECT_FALSE(g.GetColorizeImages());

    // Alpha beyond its range stops at the ends.
    Pic("a").mState.mAlpha = 3;
    mComix->Draw(g);
    EXPECT_EQ(mTarget.blits.back().color.mAlpha, 255);
}

TEST_F(ComixDraw, PicturesWithoutAnImageDrawNothing) {
    // The atlas entry names page 4 of a one-page pack, so the picture gets no image and, unlike
    // the missing file, logs no load warning.
    mFolder.Write("p_atlaspack.xml",
                  "<atlas_content atlas_count='1'><image name='far' atlas='4' W='5' H='5'/>"
                  "</atlas_content>");
    DrawObjects(
        "<object type='pic' name='missing' file='Nowhere.png'/>"
        "<object type='pic' name='far' file='far'/>"
        "<object type='pic' name='hidden' file='a.png' visible='true'/>"
        "<object type='sound' name='s' sound_id='bell'/>",
        "atlaspack='p'");
    EXPECT_TRUE(mTarget.blits.empty());
    EXPECT_TRUE(mLog.Contains("WARNING: Can not load Nowhere.png"));
    EXPECT_FALSE(mLog.Contains("WARNING: Can not load far"));

    // With the strip itself hidden nothing draws, even though a picture in it is visible.
    mComix->SetVisible(false);
    Pic("hidden").mState.mVisible = true;
    Zest::Graphics g(&mTarget);
    mComix->Draw(g);
    EXPECT_TRUE(mTarget.blits.empty());
}

// Numbers far beyond the screen (the getters read no exponent, but any count of digits) give
// transforms that reach infinity; drawing them must stay safe.
TEST_F(ComixDraw, OutlandishNumbersDrawSafely) {
    // The test has no expectations: it passes if each Draw returns with these transforms.
    const std::string huge(120, '9');
    const std::string cases[] = {
        "scale='" + huge + "' angle='10'",
        "angle='" + huge + "' scale='2'",
        "pos='" + huge + ";-" + huge + "' angle='10'",
        "centerpos='-" + huge + ";" + huge + "' scale='3'",
        "offset='" + huge + ";1' alpha='-" + huge + "'",
    };
    for (const std::string& attributes : cases) {
        SCOPED_TRACE(attributes);
        LoadStrip("<objects><object type='pic' name='a' file='a.png' " + attributes +
                  "/></objects>");
        mComix->SetVisible(true);
        // A real 64 x 64 image, not the recorder, so the rasterizer itself receives the extreme
        // matrices.
        auto target = ComixTest::SolidImage(64, 64, 0);
        Zest::Graphics g(target.get());
        mComix->Draw(g);
    }
}

// A 200 x 100 picture whose opaque pattern covers (20, 10)-(170, 90): its trimmed 150 x 80 part
// lies on a page at (30, 40).
uint32_t Pattern(int x, int y) {
    // Every channel depends on x or y, so neighbouring texels differ, and any one-texel shift
    // shows up as a changed pixel; the top byte keeps it opaque.
    return 0xFF000000u | static_cast<uint32_t>((x * 7) & 0xFF) << 16 |
           static_cast<uint32_t>((y * 13) & 0xFF) << 8 | static_cast<uint32_t>((x + y) & 0xFF);
}

// Everything outside the pattern stays at 0, so the whole picture has transparent borders around
// the part the atlas keeps.
std::unique_ptr<Zest::Image> UntrimmedPicture() {
    auto image = ComixTest::SolidImage(200, 100, 0);
    for (int y = 10; y < 90; ++y) {
        for (int x = 20; x < 170; ++x) {
            image->GetArgbBits()[y * 200 + x] = Pattern(x, y);
        }
    }
    image->BitsChanged();
    return image;
}

// The page is filled with a marker value, then picture pixel (20 + x, 10 + y) is copied to page
// pixel (30 + x, 40 + y). This matches the atlas entry's offset (20, 10) and place (30, 40). A
// marker pixel in the output means the page around the cell was drawn.
std::unique_ptr<Zest::Image> Page() {
    auto image = ComixTest::SolidImage(256, 256, 0xFFFF00FF);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 150; ++x) {
            image->GetArgbBits()[(y + 40) * 256 + x + 30] = Pattern(x + 20, y + 10);
        }
    }
    image->BitsChanged();
    return image;
}

TEST_F(ComixDraw, TrimmedCellDrawsLikeItsUntrimmedPicture) {
    // makers build the picture and the atlas page from these functions in place of loading files.
    mHost.makers["whole.png"] = UntrimmedPicture;
    mHost.makers["pack_00.png"] = Page;
    mFolder.Write("pack_atlaspack.xml",
                  "<atlas_content atlas_count='1'><image name='cell.png' atlas='0' offsetX='20' "
                  "offsetY='10' atlasX='30' atlasY='40' W='150' H='80' origW='200' "
                  "origH='100'/></atlas_content>");
    const char* transforms[] = {"pos='50;60'", "pos='50;60' scale='1.5' angle='30'",
                                "pos='80;20' scale='0.75' angle='-65' centerpos='10;90'"};
    for (const char* transform : transforms) {
        SCOPED_TRACE(transform);
        // "Cell.PNG" finds the atlas entry "cell.png", again without regard to case.
        LoadStrip(std::string("<objects><object type='pic' name='whole' file='whole.png' ") +
                      transform + "/><object type='pic' name='cell' file='Cell.PNG' " + transform +
                      "/></objects>",
                  "atlaspack='pack'");
        ASSERT_NE(Pic("cell").mImage.GetCell(), nullptr);
        // A trimmed cell reports its original 200 x 100 size and takes the same default pivot,
        // (100, 50), as the whole picture.
        EXPECT_EQ(Pic("cell").mImage.GetWidth(), 200);
        EXPECT_EQ(Pic("cell").mImage.GetHeight(), 100);
        if (std::string(transform).find("centerpos") == std::string::npos) {
            EXPECT_EQ(Pic("cell").mState.mCenterpos, Zest::ZestVector2(100, 50));
        }
        // Each picture draws alone into its own opaque black 400 x 300 image, so the two results
        // can be compared pixel by pixel.
        auto whole = ComixTest::SolidImage(400, 300, 0xFF000000);
        auto cell = ComixTest::SolidImage(400, 300, 0xFF000000);
        Zest::Graphics gWhole(whole.get());
        Zest::Graphics gCell(cell.get());
        Pic("whole").Draw(gWhole);
        Pic("cell").Draw(gCell);
        const uint32_t* a = whole->GetArgbBits();
        const uint32_t* b = cell->GetArgbBits();
        int differing = 0;
        int drawn = 0;
        int leaked = 0;
        // differing counts pixels where the two results disagree, drawn counts pixels the whole
        // picture changed, and leaked counts marker pixels that reached the cell's result.
        for (size_t i = 0; i < whole->PixelCount(); ++i) {
            differing += a[i] != b[i] ? 1 : 0;
            drawn += a[i] != 0xFF000000 ? 1 : 0;
            leaked += b[i] == 0xFFFF00FF ? 1 : 0;
        }
        // More than 5000 drawn pixels makes sure each transform actually put the picture on the
        // image.
        EXPECT_GT(drawn, 5000);
        // Rotated, the two source rectangles round some texel picks apart by one texel (the
        // rasterizer's texture coordinates are fractions of different image sizes); nothing of
        // the page around the cell shows.
        EXPECT_LT(differing * 100, drawn);
        if (std::string(transform).find("angle") == std::string::npos) {
            EXPECT_EQ(differing, 0);
        }
        EXPECT_EQ(leaked, 0);
    }
}

}  // namespace

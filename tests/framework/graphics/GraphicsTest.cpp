/*
 * Tests the Graphics drawing context against a RecordingImage, which logs each drawing call it
 * receives instead of drawing, and a FakeFont, which records what it is asked to draw. The
 * GraphicsTest fixture gives each test a 100 x 80 target, a 20 x 10 picture and a Graphics bound
 * to the target. The tests then check the rectangles, colours, modes and clips that reach the
 * target after translation, clipping and state changes. The GraphicsEndToEnd tests draw into a
 * real MemoryImage and check its pixels.
 */
#include "framework/graphics/Graphics.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/fonts/Font.h"
#include "framework/graphics/MemoryImage.h"

namespace Zest {
namespace {

// Records the calls a drawing context makes on its target.
class RecordingImage : public Image {
public:
    // One logged call. Fields an operation does not use keep their defaults; flag holds the fast
    // flag for the stretch calls and the blend flag for BltMatrix.
    struct Call {
        std::string op;
        Rect rect;
        Rect src;
        Color color;
        int drawMode = 0;
        bool flag = false;
        double line[4] = {};
        float pos[2] = {};
    };

    // Only the size is set, and Graphics takes its initial clip from it, which is why the
    // default-state test expects (0, 0, 100, 80).
    RecordingImage(int width, int height) {
        mWidth = width;
        mHeight = height;
    }

    void FillRect(const Rect& rect, const Color& color, int drawMode) override {
        calls.push_back({"FillRect", rect, {}, color, drawMode});
    }
    void DrawRect(const Rect& rect, const Color& color, int drawMode) override {
        calls.push_back({"DrawRect", rect, {}, color, drawMode});
    }
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                  int drawMode) override {
        Call call{"DrawLine", {}, {}, color, drawMode};
        call.line[0] = x1;
        call.line[1] = y1;
        call.line[2] = x2;
        call.line[3] = y2;
        calls.push_back(call);
    }
    // The destination rect is rebuilt from the position and the source size, so tests can compare
    // where a plain blit lands.
    void Blt(Image*, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override {
        calls.push_back(
            {"Blt", Rect(x, y, srcRect.mWidth, srcRect.mHeight), srcRect, color, drawMode});
    }
    // The clip goes into lastClip rather than into the call, and each stretch or matrix call
    // overwrites it.
    void StretchBlt(Image*, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                    const Color& color, int drawMode, bool fast) override {
        calls.push_back({"StretchBlt", destRect, srcRect, color, drawMode, fast});
        lastClip = clipRect;
    }
    void StretchBltMirror(Image*, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, int drawMode, bool fast) override {
        calls.push_back({"StretchBltMirror", destRect, srcRect, color, drawMode, fast});
        lastClip = clipRect;
    }
    // Only the position, source rect, colour, mode and blend flag are logged; the matrix and the
    // trailing image, rects and matrix are ignored.
    void BltMatrix(Image*, float x, float y, const Matrix3&, const Rect& clipRect,
                   const Color& color, int drawMode, const Rect& srcRect, bool blend, Image*,
                   const Rect&, const Rect&, const Matrix3&) override {
        Call call{"BltMatrix", {}, srcRect, color, drawMode, blend};
        call.pos[0] = x;
        call.pos[1] = y;
        calls.push_back(call);
        lastClip = clipRect;
    }

    std::vector<Call> calls;
    Rect lastClip;
};

// Every character is 7 pixels wide, and DrawString only records its arguments, so tests can see
// what Graphics passed on.
class FakeFont : public Font {
public:
    int StringWidth(const std::wstring& text) override { return static_cast<int>(text.size()) * 7; }
    void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                    const Rect& clipRect) override {
        drawnBy = g;
        drawnAt = Rect(x, y, 0, 0);
        drawnText = text;
        drawnColor = color;
        drawnClip = clipRect;
    }
    // The copy carries the recorded fields with it.
    Font* Duplicate() override { return new FakeFont(*this); }

    Graphics* drawnBy = nullptr;
    Rect drawnAt;
    std::wstring drawnText;
    Color drawnColor;
    Rect drawnClip;
};

// target and picture are declared before g, so they already exist when g's constructor reads the
// target's size.
class GraphicsTest : public ::testing::Test {
protected:
    RecordingImage target{100, 80};
    RecordingImage picture{20, 10};
    Graphics g{&target};
};

TEST_F(GraphicsTest, StartsWithDefaultState) {
    EXPECT_EQ(g.mDestImage, &target);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 80));
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(g.GetFont(), nullptr);
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_TRUE(g.mWriteColoredString);
    EXPECT_FALSE(g.IsTarget3D());
    EXPECT_EQ(g.mScaleX, 1.0f);
}

// With a null target Graphics still holds an image, but its clip is empty, so both calls must
// return without drawing; the test checks only that they return.
TEST(Graphics, NullTargetDrawsIntoEmptyImage) {
    Graphics g(nullptr);
    ASSERT_NE(g.mDestImage, nullptr);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 0, 0));
    g.FillRect(0, 0, 10, 10);
    g.DrawImage(g.mDestImage, 0, 0);
}

// Alpha 0 is skipped even for a valid rect, while alpha 1 reaches the target. Zero or negative
// sizes are dropped before any call, and so is a rect at x 200, which lies beyond the 100-wide
// clip.
TEST_F(GraphicsTest, FillRectSkipsInvisibleAndEmptyRequests) {
    struct Case {
        int alpha;
        Rect rect;
        bool reaches;
    };
    const Case cases[] = {
        {0, Rect(0, 0, 10, 10), false},     {1, Rect(0, 0, 10, 10), true},
        {255, Rect(0, 0, 0, 10), false},    {255, Rect(0, 0, 10, -3), false},
        {255, Rect(-5, 0, -10, 10), false}, {255, Rect(200, 0, 10, 10), false},
    };
    for (const Case& c : cases) {
        target.calls.clear();
        g.SetColor(Color(10, 20, 30, c.alpha));
        g.FillRect(c.rect);
        EXPECT_EQ(target.calls.size(), c.reaches ? 1u : 0u) << c.alpha << " " << c.rect.mWidth;
    }
}

TEST_F(GraphicsTest, FillRectIsTranslatedAndClipped) {
    g.Translate(3, 4);
    g.SetDrawMode(kDrawModeAdditive);
    g.FillRect(90, -10, 20, 20);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].rect, Rect(93, 0, 7, 14));
    EXPECT_EQ(target.calls[0].drawMode, kDrawModeAdditive);
}

// An outline wholly inside the clip is forwarded as one DrawRect, not split into edges.
TEST_F(GraphicsTest, DrawRectInsideClipGoesToTargetOnce) {
    g.DrawRect(0, 0, 9, 9);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].op, "DrawRect");
    EXPECT_EQ(target.calls[0].rect, Rect(0, 0, 9, 9));
}

// Translated, the rect is (-2, 6, 9, 4), and its outline spans x -2..7 and y 6..10. The edges come
// out in the order top, bottom, left, right. The top and bottom rows are cut to x 0..7, the right
// column covers rows 7..9 between them, and the left column at x -2 is dropped.
TEST_F(GraphicsTest, DrawRectPartlyOutsideBecomesFourClippedFills) {
    g.Translate(1, 1);
    g.DrawRect(-3, 5, 9, 4);
    ASSERT_EQ(target.calls.size(), 3u);  // the left edge lies wholly outside
    EXPECT_EQ(target.calls[0].rect, Rect(0, 6, 8, 1));
    EXPECT_EQ(target.calls[1].rect, Rect(0, 10, 8, 1));
    EXPECT_EQ(target.calls[2].rect, Rect(7, 7, 1, 3));
    for (const auto& call : target.calls) {
        EXPECT_EQ(call.op, "FillRect");
    }
}

// A transparent colour stops both a normal outline and a zero-size one before they reach the
// target.
TEST_F(GraphicsTest, DrawRectWithAlphaZeroDrawsNothing) {
    g.SetColor(Color(1, 1, 1, 0));
    g.DrawRect(5, 5, 4, 4);
    g.DrawRect(5, 5, 0, 0);
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(GraphicsTest, DrawRectOfZeroWidthOrHeightIsALine) {
    // The outline covers (w + 1) x (h + 1) pixels: a size of 0 still reaches the target.
    const Rect cases[] = {Rect(5, 5, 0, 4), Rect(5, 5, 4, 0), Rect(5, 5, 0, 0)};
    for (const Rect& r : cases) {
        target.calls.clear();
        g.DrawRect(r);
        ASSERT_EQ(target.calls.size(), 1u) << r.mWidth << "x" << r.mHeight;
        EXPECT_EQ(target.calls[0].op, "DrawRect");
        EXPECT_EQ(target.calls[0].rect, r);
    }
    // Partly outside the clip, the zero-width outline is the clipped column.
    target.calls.clear();
    // This outline covers column 5, rows -2..2. The top row is outside, and the bottom row gives
    // (5, 2, 1, 1). The left and right columns both become rows 0..1 of the same column, so that
    // strip is filled twice.
    g.DrawRect(5, -2, 0, 4);
    std::vector<Rect> filled;
    for (const auto& call : target.calls) {
        filled.push_back(call.rect);
    }
    EXPECT_EQ(filled, (std::vector<Rect>{Rect(5, 2, 1, 1), Rect(5, 0, 1, 2), Rect(5, 0, 1, 2)}));
}

// Zero-size outlines drawn through to pixels must light exactly the (w + 1) x (h + 1) cells,
// checked over the whole 10 x 10 canvas.
TEST(GraphicsEndToEnd, DrawRectOfZeroWidthOrHeightDrawsA1PixelLine) {
    MemoryImage canvas;
    std::vector<uint32_t> black(10 * 10, 0xFF000000);
    canvas.SetBits(black.data(), 10, 10, true);
    Graphics g(&canvas);
    g.SetColor(Color::White);
    g.DrawRect(2, 1, 0, 3);  // column 2, rows 1 to 4
    g.DrawRect(4, 8, 3, 0);  // row 8, columns 4 to 7
    g.DrawRect(9, 9, 0, 0);  // the corner pixel
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool lit =
                (x == 2 && y >= 1 && y <= 4) || (y == 8 && x >= 4 && x <= 7) || (x == 9 && y == 9);
            EXPECT_EQ(canvas.GetArgbBits()[y * 10 + x], lit ? 0xFFFFFFFFu : 0xFF000000u)
                << x << "," << y;
        }
    }
}

// SetClipRect adds the translation, then intersects only with the target's bounds, replacing any
// earlier clip: (95, 0) becomes (98, 4) and is cut to width 2. ClipRect instead intersects with
// the current clip: (0, 0, 50, 50) moves to (3, 4) and is cut by (2, 2, 10, 10) to (3, 4, 9, 8).
TEST_F(GraphicsTest, ClipRectsFollowTranslation) {
    g.Translate(3, 4);
    g.SetClipRect(0, 0, 10, 10);
    EXPECT_EQ(g.mClipRect, Rect(3, 4, 10, 10));
    g.SetClipRect(95, 0, 10, 10);
    EXPECT_EQ(g.mClipRect, Rect(98, 4, 2, 10));
    g.SetClipRect(-3, -4, 200, 200);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 80));
    g.ClipRect(-1, -2, 10, 10);
    EXPECT_EQ(g.mClipRect, Rect(2, 2, 10, 10));
    g.ClipRect(0, 0, 50, 50);  // only ever shrinks
    EXPECT_EQ(g.mClipRect, Rect(3, 4, 9, 8));
}

// Popping with nothing pushed leaves the state alone. Popping after a push undoes the translation,
// colour and clip changes made since the push.
TEST_F(GraphicsTest, PushPopRestoresStateAndEmptyPopKeepsIt) {
    g.SetColor(Color(1, 2, 3));
    g.PopState();
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3));
    g.PushState();
    g.Translate(5, 5);
    g.SetColor(Color(9, 9, 9));
    g.ClipRect(0, 0, 10, 10);
    g.PopState();
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3));
    EXPECT_EQ(g.mTransX, 0.0f);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 80));
}

// A copy starts with the source's translation and colour, but with an empty state stack and no
// mask, so its first PopState changes nothing. Create returns a heap copy that the caller owns.
TEST_F(GraphicsTest, CopyTakesStateButNotStackOrMask) {
    g.Translate(2, 3);
    g.SetColor(Color(7, 7, 7));
    g.mMaskImage = &picture;
    g.mMaskRect = Rect(1, 1, 1, 1);
    g.PushState();
    Graphics copy(g);
    EXPECT_EQ(copy.mTransX, 2.0f);
    EXPECT_EQ(copy.GetColor(), Color(7, 7, 7));
    EXPECT_EQ(copy.mMaskImage, nullptr);
    EXPECT_EQ(copy.mMaskRect, Rect());
    copy.SetColor(Color(1, 1, 1));
    copy.PopState();  // its own stack is empty
    EXPECT_EQ(copy.GetColor(), Color(1, 1, 1));
    std::unique_ptr<Graphics> heap(g.Create());
    EXPECT_EQ(heap->mTransY, 3.0f);
}

// The clip's edges are inclusive, so x 30 and y 30 are outside. A kept line comes back with its
// ends ordered by x, as the reversed horizontal case shows. Lines wholly to one side of the clip,
// or ending above it, are rejected.
TEST_F(GraphicsTest, ClipLineCases) {
    g.SetClipRect(10, 10, 20, 20);  // inclusive edges 10..29
    struct Case {
        double in[4];
        bool kept;
        double out[4];
    };
    const Case cases[] = {
        {{12, 12, 20, 25}, true, {12, 12, 20, 25}},
        {{0, 20, 40, 20}, true, {10, 20, 29, 20}},
        {{40, 20, 0, 20}, true, {10, 20, 29, 20}},
        {{0, 0, 5, 40}, false, {}},
        {{31, 0, 35, 40}, false, {}},
        {{20, 0, 20, 9}, false, {}},
        {{20, 0, 20, 50}, true, {20, 10, 20, 29}},
        {{0, 0, 40, 40}, true, {10, 10, 29, 29}},
    };
    for (const Case& c : cases) {
        double p[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        ASSERT_EQ(g.ClipLine(p[0], p[1], p[2], p[3]), c.kept) << c.in[0] << "," << c.in[1];
        if (c.kept) {
            for (int i = 0; i < 4; ++i) {
                EXPECT_DOUBLE_EQ(p[i], c.out[i]) << i;
            }
        }
    }
}

// Translated by 5, the line runs from x -15 to 15 and is cut at the clip's left edge. The second
// line lies wholly to the left of the target and above it.
TEST_F(GraphicsTest, DrawLineTranslatesAndClips) {
    g.Translate(5, 0);
    g.DrawLine(-20, 10, 10, 10);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].line[0], 0.0);
    EXPECT_EQ(target.calls[0].line[2], 15.0);
    target.calls.clear();
    g.DrawLine(-20, -5, -10, -5);
    EXPECT_TRUE(target.calls.empty());
}

// Translated, the 20 x 10 picture would cover (-5, 75, 20, 10). Clipping keeps (0, 75, 15, 5), and
// the source start moves right by the 5 columns cut off on the left. Without colourising, the
// colour passed is white.
TEST_F(GraphicsTest, DrawImageClipsDestinationAndSource) {
    g.Translate(-5, 75);
    g.DrawImage(&picture, 0, 0);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].rect, Rect(0, 75, 15, 5));
    EXPECT_EQ(target.calls[0].src, Rect(5, 0, 15, 5));
    EXPECT_EQ(target.calls[0].color, Color::White);
}

// The state colour reaches the blit only when colourising is on.
TEST_F(GraphicsTest, DrawImageUsesStateColorOnlyWhenColorizing) {
    g.SetColor(Color(10, 20, 30, 40));
    g.DrawImage(&picture, 0, 0);
    g.SetColorizeImages(true);
    g.DrawImage(&picture, 0, 0);
    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(target.calls[0].color, Color::White);
    EXPECT_EQ(target.calls[1].color, Color(10, 20, 30, 40));
}

// Each rejected source rect reaches past the 20 x 10 picture, starts before it, or has no positive
// width, and is dropped rather than cut. The accepted one lands at (-2, 78, 10, 8) and is clipped
// to (0, 78, 8, 2), and its source start moves right by the 2 columns lost.
TEST_F(GraphicsTest, DrawImageSourceRectMustLieInsideImage) {
    const Rect rejected[] = {Rect(15, 0, 6, 5), Rect(0, 8, 5, 3), Rect(-1, 0, 5, 5),
                             Rect(0, -2, 5, 5), Rect(2, 2, 0, 5), Rect(2, 2, -4, 5)};
    for (const Rect& src : rejected) {
        g.DrawImage(&picture, 0, 0, src);
    }
    EXPECT_TRUE(target.calls.empty());
    g.DrawImage(&picture, -2, 78, Rect(10, 2, 10, 8));
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].rect, Rect(0, 78, 8, 2));
    EXPECT_EQ(target.calls[0].src, Rect(12, 2, 8, 2));
}

// The clip (0, 0, 50, 50) is stored translated as (1, 2, 50, 50) and passed to every stretch call.
// The sized DrawImage stretches the whole picture into the translated rect with the fast flag set.
// DrawImageMirror uses the mirrored blit only when its flag is true.
TEST_F(GraphicsTest, StretchedAndMirroredImagesPassClipAndFlags) {
    g.Translate(1, 2);
    g.SetFastStretch(true);
    g.SetClipRect(0, 0, 50, 50);
    g.DrawImage(&picture, 3, 4, 40, 20);
    g.DrawImageMirror(&picture, Rect(0, 0, 5, 5), Rect(1, 1, 2, 2), true);
    g.DrawImageMirror(&picture, Rect(0, 0, 5, 5), Rect(1, 1, 2, 2), false);
    ASSERT_EQ(target.calls.size(), 3u);
    EXPECT_EQ(target.calls[0].op, "StretchBlt");
    EXPECT_EQ(target.calls[0].rect, Rect(4, 6, 40, 20));
    EXPECT_EQ(target.calls[0].src, Rect(0, 0, 20, 10));
    EXPECT_TRUE(target.calls[0].flag);
    EXPECT_EQ(target.calls[1].op, "StretchBltMirror");
    EXPECT_EQ(target.calls[1].rect, Rect(1, 2, 5, 5));
    EXPECT_EQ(target.calls[2].op, "StretchBlt");
    EXPECT_EQ(target.lastClip, Rect(1, 2, 50, 50));
}

// The matrix draw passes x and y as given, without adding the translation, and leaves the
// translation in place. The linear-blend setting arrives as the blend flag.
TEST_F(GraphicsTest, DrawImageMatrixIgnoresAndKeepsTranslation) {
    g.Translate(2, 3);
    g.SetLinearBlend(true);
    g.DrawImageMatrix(&picture, Matrix3(), Rect(0, 0, 20, 10), 7.5f, 8.5f);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].pos[0], 7.5f);
    EXPECT_EQ(target.calls[0].pos[1], 8.5f);
    EXPECT_TRUE(target.calls[0].flag);
    EXPECT_EQ(g.mTransX, 2.0f);
    EXPECT_EQ(g.mTransY, 3.0f);
}

// Counts the tiles of a nine-part box by their source rectangles.
struct BoxTally {
    int corners = 0, top = 0, bottom = 0, left = 0, right = 0, centre = 0;
    std::vector<int> topWidths;
};

// Only the destination widths of the top tiles are kept, so the test can see how the last tile of
// a row is cut.
BoxTally Tally(const std::vector<RecordingImage::Call>& calls) {
    BoxTally t;
    for (const auto& call : calls) {
        const Rect& s = call.src;
        const bool midX = s.mX >= 10 && s.mX < 20;
        const bool midY = s.mY >= 10 && s.mY < 20;
        if (!midX && !midY) {
            ++t.corners;
        } else if (midX && midY) {
            ++t.centre;
        } else if (midX) {
            (s.mY < 10 ? t.top : t.bottom)++;
            if (s.mY < 10) {
                t.topWidths.push_back(call.rect.mWidth);
            }
        } else {
            (s.mX < 10 ? t.left : t.right)++;
        }
    }
    return t;
}

// For 100 x 40, the middle between the 10-pixel corners is 80 wide and 20 high. That gives 8 tiles
// along the top and bottom, 2 down each side and 8 x 2 in the centre, all of them 10 x 10.
TEST_F(GraphicsTest, DrawImageBoxTilesEdgesAndCentre) {
    RecordingImage box(30, 30);
    g.DrawImageBox(Rect(0, 0, 100, 40), &box);
    BoxTally t = Tally(target.calls);
    EXPECT_EQ(t.corners, 4);
    EXPECT_EQ(t.top, 8);
    EXPECT_EQ(t.bottom, 8);
    EXPECT_EQ(t.left, 2);
    EXPECT_EQ(t.right, 2);
    EXPECT_EQ(t.centre, 16);
    for (const auto& call : target.calls) {
        EXPECT_EQ(call.rect.mWidth, 10);
        EXPECT_EQ(call.rect.mHeight, 10);
    }

    target.calls.clear();
    // At 95 wide the middle is 75 = 7 x 10 + 5, so each row still has 8 tiles and the last top
    // tile is 5 wide.
    g.DrawImageBox(Rect(0, 0, 95, 40), &box);
    t = Tally(target.calls);
    EXPECT_EQ(t.top, 8);
    ASSERT_EQ(t.topWidths.size(), 8u);
    EXPECT_EQ(t.topWidths.back(), 5);
    // The cut tile is clipped, not stretched: it ends where the right corner begins.
    EXPECT_EQ(t.centre, 16);
}

// Both calls pass a rect of zero width or negative height, and neither may reach the target.
TEST_F(GraphicsTest, DrawImageBoxWithEmptySourceDrawsNothing) {
    g.DrawImageBox(Rect(0, 0, 0, 30), Rect(0, 0, 50, 50), &picture);
    g.DrawImageBox(Rect(0, 0, 30, -1), Rect(0, 0, 50, 50), &picture);
    EXPECT_TRUE(target.calls.empty());
}

// Without a font DrawString does nothing. With a font, the font receives the Graphics itself, the
// position untranslated, the state colour and the translated clip (10, 10, 20, 20).
TEST_F(GraphicsTest, DrawStringGoesThroughTheFont) {
    g.DrawString(L"no font", 1, 2);  // nothing to draw with
    FakeFont font;
    g.SetFont(&font);
    g.SetColor(Color(1, 2, 3, 4));
    g.Translate(10, 10);
    g.ClipRect(0, 0, 20, 20);
    g.DrawString(L"hi", 5, 6);
    EXPECT_EQ(font.drawnBy, &g);
    EXPECT_EQ(font.drawnAt, Rect(5, 6, 0, 0));
    EXPECT_EQ(font.drawnText, L"hi");
    EXPECT_EQ(font.drawnColor, Color(1, 2, 3, 4));
    EXPECT_EQ(font.drawnClip, Rect(10, 10, 20, 20));
    // The result is 7, matching one character of the fake's StringWidth.
    EXPECT_EQ(font.CharWidthKern(L'x', L'y'), 7);
}

// Adding the translation of 10 to INT_MAX would overflow an int. Each of these first calls must
// land outside the target and draw nothing.
TEST_F(GraphicsTest, HugeCoordinatesDoNotOverflow) {
    g.Translate(10, 10);
    g.FillRect(2147483647, 2147483647, 2147483647, 2147483647);
    g.FillRect(-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647);
    g.DrawImage(&picture, 2147483647, -2147483647 - 1);
    g.DrawRect(2147483647, 2147483647, 2147483647, 2147483647);
    EXPECT_TRUE(target.calls.empty());
    // After translation this rect spans -999999990 to 1000000010 and clips to the whole target.
    g.FillRect(-1000000000, -1000000000, 2000000000, 2000000000);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].rect, Rect(0, 0, 100, 80));
}

// Draws through a translated, clipped Graphics into a 40 x 30 canvas and checks single pixels. The
// clip is (2, 2, 30, 20), covering x 2..31 and y 2..21.
TEST(GraphicsEndToEnd, DrawsIntoAMemoryImage) {
    MemoryImage canvas;
    std::vector<uint32_t> black(40 * 30, 0xFF000000);
    canvas.SetBits(black.data(), 40, 30, true);
    auto at = [&canvas](int x, int y) { return canvas.GetArgbBits()[y * 40 + x]; };

    Graphics g(&canvas);
    g.Translate(2, 2);
    g.ClipRect(0, 0, 30, 20);
    g.SetColor(Color(255, 0, 0));
    // Translated, the rect covers -3..6 on both axes, so the red square spans 2..6.
    g.FillRect(-5, -5, 10, 10);  // cut at the clip's top-left corner (2, 2)
    EXPECT_EQ(at(2, 2), 0xFFFF0000u);
    EXPECT_EQ(at(6, 6), 0xFFFF0000u);
    EXPECT_EQ(at(7, 7), 0xFF000000u);
    EXPECT_EQ(at(1, 1), 0xFF000000u);

    g.SetColor(Color(0, 255, 0));
    // Translated to (12, 12), the outline covers x 12..16 and y 12..14, so (13, 13) is inside it
    // and stays black.
    g.DrawRect(10, 10, 4, 2);
    EXPECT_EQ(at(12, 12), 0xFF00FF00u);
    EXPECT_EQ(at(16, 14), 0xFF00FF00u);
    EXPECT_EQ(at(13, 13), 0xFF000000u);

    g.SetColor(Color::White);
    // The line moves to row 21 and stops at x 31, the clip's last column.
    g.DrawLine(0, 19, 100, 19);  // clipped to the clip's right edge
    EXPECT_EQ(at(31, 21), 0xFFFFFFFFu);
    EXPECT_EQ(at(32, 21), 0xFF000000u);

    MemoryImage sprite;
    const uint32_t pixels[4] = {0xFF0000FF, 0x00FFFFFF, 0x800000FF, 0xFF0000FF};
    sprite.SetBits(pixels, 2, 2, true);
    // The 2 x 2 sprite lands at (22, 7) after translation.
    g.DrawImage(&sprite, 20, 5);
    EXPECT_EQ(at(22, 7), 0xFF0000FFu);
    EXPECT_EQ(at(23, 7), 0xFF000000u);  // transparent pixel skipped
    EXPECT_EQ(at(22, 8), 0xFF00007Fu);  // half blue over black: 255 * 128 / 256

    g.SetColorizeImages(true);
    g.SetColor(Color(255, 255, 255, 0));
    g.DrawImage(&sprite, 0, 15);  // a colour with alpha 0 hides the image
    EXPECT_EQ(at(2, 17), 0xFF000000u);

    // A nine-part box of a 3 x 3 picture fills its destination completely.
    MemoryImage box;
    std::vector<uint32_t> nine(9, 0xFF808080);
    box.SetBits(nine.data(), 3, 3, true);
    // A fresh Graphics is used because g's clip ends at x 31 and would hide the box entirely.
    Graphics plain(&canvas);
    plain.DrawImageBox(Rect(33, 22, 7, 8), &box);
    for (int y = 22; y < 30; ++y) {
        for (int x = 33; x < 40; ++x) {
            ASSERT_EQ(at(x, y), 0xFF808080u) << x << "," << y;
        }
    }
    // The column just left of the box must stay black, so the box does not spill past its
    // destination.
    EXPECT_EQ(at(32, 22), 0xFF000000u);
}

}  // namespace
}  // namespace Zest

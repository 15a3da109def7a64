/*
 * Tests how WidgetManager paints its widget tree onto the screen image, and tests Widget's number
 * and centred-text helpers. RecordingImage and FixedFont turn each clipped fill, blit and string
 * draw into a log line. FillWidget logs its draw flags and fills its whole rectangle, so the log
 * shows draw order, clipping and whether colour state leaks. The fixture maps the mouse one to one
 * onto an 800 x 600 screen image, and owns the widgets it makes so that they outlive the manager's
 * use of them.
 */
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RecordingWidget.h"
#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetManager.h"

namespace Zest {
namespace {

using ::testing::ElementsAre;
using testing::EventLog;
using testing::FakeHost;
using ::testing::IsEmpty;

// Formats as "x,y wxh", e.g. "10,20 30x40", to match the expected log lines.
std::string RectText(const Rect& r) {
    return std::to_string(r.mX) + "," + std::to_string(r.mY) + " " + std::to_string(r.mWidth) +
           "x" + std::to_string(r.mHeight);
}

// A target that writes the fills and blits it receives, already clipped, into a log.
class RecordingImage : public Image {
public:
    RecordingImage(int width, int height, EventLog* log) : mLog(log) {
        mWidth = width;
        mHeight = height;
    }
    // Only the red component is logged, because the widgets encode their tag in red.
    void FillRect(const Rect& rect, const Color& color, int) override {
        mLog->push_back("fill " + RectText(rect) + " r" + std::to_string(color.mRed));
    }
    void Blt(Image*, int x, int y, const Rect& src, const Color&, int) override {
        mLog->push_back("blt " + std::to_string(x) + "," + std::to_string(y) + " src " +
                        RectText(src));
    }

private:
    EventLog* mLog;
};

// Fills its whole rectangle in a colour whose red is its tag, then changes the context's
// colour to show whether that leaks into its children.
class FillWidget : public Widget {
public:
    FillWidget(int tag, Rect rect, EventLog* log) : mTag(tag), mLog(log) { ResizeRect(rect); }
    // The log line shows whether the graphics context arrived with fast stretch or linear blend
    // set. A tag of 0 keeps the context's current colour, which exposes any colour inherited from
    // a parent.
    void Draw(Graphics& g) override {
        mLog->push_back("draw " + std::to_string(mTag) + (g.mFastStretch ? " fast" : "") +
                        (g.mLinearBlend ? " linear" : ""));
        if (mTag != 0) {
            g.SetColor(Color(mTag, 0, 0));
        }
        g.FillRect(0, 0, mWidth, mHeight);
    }
    int mTag;
    EventLog* mLog;
};

class WidgetDrawFixture : public ::testing::Test {
protected:
    WidgetDrawFixture() {
        // An identity mapping keeps widget coordinates equal to screen-image coordinates in most
        // tests.
        mManager.SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600});
        mManager.mScreenImage = &mScreen;
    }

    FillWidget* Make(int tag, Rect rect) {
        mWidgets.push_back(std::make_unique<FillWidget>(tag, rect, &mLog));
        return mWidgets.back().get();
    }

    // Members initialise in declaration order: the log must exist before mScreen stores its
    // address, and mHost before mManager receives it.
    EventLog mLog;
    FakeHost mHost;
    WidgetManager mManager{&mHost};
    RecordingImage mScreen{800, 600, &mLog};
    std::vector<std::unique_ptr<FillWidget>> mWidgets;
};

using WidgetManagerDraw = WidgetDrawFixture;

TEST_F(WidgetManagerDraw, DrawsDirtyTopLevelWidgetsWithTheirSubtrees) {
    // inner sits at 15,25 on screen, but its parent ends at x 40 and y 60, so its fill is clipped
    // to 25x35.
    FillWidget* a = Make(10, {10, 20, 30, 40});
    FillWidget* b = Make(20, {500, 500, 10, 10});
    FillWidget* inner = Make(30, {5, 5, 100, 100});  // reaches past its parent: clipped
    a->AddWidget(inner);
    mManager.AddWidget(a);
    mManager.AddWidget(b);
    // Each top-level widget is drawn before the next one, and a parent is drawn before its
    // children. The overlay is drawn once, and the surface is locked and released once.
    EXPECT_TRUE(mManager.DrawScreen(&mHost));
    EXPECT_THAT(mLog,
                ElementsAre("draw 10 fast", "fill 10,20 30x40 r10", "draw 30 fast",
                            "fill 15,25 25x35 r30", "draw 20 fast", "fill 500,500 10x10 r20"));
    EXPECT_FALSE(a->mDirty);
    EXPECT_FALSE(inner->mDirty);
    EXPECT_EQ(mHost.mOverlays, 1);
    EXPECT_EQ(mHost.mLocks, 1);
    EXPECT_EQ(mHost.mUnlocks, 1);

    // Nothing dirty: nothing drawn, no overlay, but the surface is still locked and released.
    mLog.clear();
    // Returns false when nothing was drawn.
    EXPECT_FALSE(mManager.DrawScreen(&mHost));
    EXPECT_THAT(mLog, IsEmpty());
    EXPECT_EQ(mHost.mOverlays, 1);
    EXPECT_EQ(mHost.mUnlocks, 2);

    mLog.clear();
    // Only b is redrawn; the clean a and its child are skipped.
    b->MarkDirty();
    mManager.DrawScreen(&mHost);
    EXPECT_THAT(mLog, ElementsAre("draw 20 fast", "fill 500,500 10x10 r20"));
}

TEST_F(WidgetManagerDraw, DrawStateChangesDoNotReachChildren) {
    FillWidget* parent = Make(10, {0, 0, 100, 100});
    FillWidget* child = Make(0, {0, 0, 5, 5});  // fills in whatever colour it is given
    parent->AddWidget(child);
    mManager.AddWidget(parent);
    mManager.DrawScreen(&mHost);
    // The child fills with red 0, showing that the parent's SetColor did not carry into the
    // child's context.
    EXPECT_THAT(mLog, ElementsAre("draw 10 fast", "fill 0,0 100x100 r10", "draw 0 fast",
                                  "fill 0,0 5x5 r0"));
}

TEST_F(WidgetManagerDraw, InvisibleDirtyWidgetStaysDirtyUntilDrawn) {
    FillWidget* hidden = Make(10, {0, 0, 10, 10});
    mManager.AddWidget(hidden);
    hidden->SetVisible(false);
    hidden->MarkDirty();
    // A hidden widget is neither drawn nor cleared, so it paints on the first pass after it
    // becomes visible again.
    mManager.DrawScreen(&mHost);
    EXPECT_THAT(mLog, IsEmpty());
    EXPECT_TRUE(hidden->mDirty);

    hidden->SetVisible(true);
    mManager.DrawScreen(&mHost);
    EXPECT_THAT(mLog, ElementsAre("draw 10 fast", "fill 0,0 10x10 r10"));
    EXPECT_FALSE(hidden->mDirty);
}

TEST_F(WidgetManagerDraw, InvisibleChildKeepsItsMark) {
    FillWidget* parent = Make(10, {0, 0, 100, 100});
    FillWidget* child = Make(20, {0, 0, 5, 5});
    parent->AddWidget(child);
    mManager.AddWidget(parent);
    child->SetVisible(false);
    // Sets the flag directly so the parent itself is not marked.
    child->mDirty = true;
    mManager.DrawScreen(&mHost);
    EXPECT_THAT(mLog, ElementsAre("draw 10 fast", "fill 0,0 100x100 r10"));
    EXPECT_TRUE(child->mDirty);
}

TEST_F(WidgetManagerDraw, NullScreenImageDrawsNothing) {
    FillWidget* a = Make(10, {0, 0, 10, 10});
    mManager.AddWidget(a);
    mManager.mScreenImage = nullptr;
    // Without a screen image there is no lock and no overlay, and widgets keep their dirty marks.
    EXPECT_FALSE(mManager.DrawScreen(&mHost));
    EXPECT_THAT(mLog, IsEmpty());
    EXPECT_EQ(mHost.mLocks, 0);
    EXPECT_EQ(mHost.mOverlays, 0);
    EXPECT_TRUE(a->mDirty);  // drawn once the display is back
    mManager.mScreenImage = &mScreen;
    EXPECT_TRUE(mManager.DrawScreen(&mHost));
}

TEST_F(WidgetManagerDraw, AcceleratedDrawingAsksForLinearBlendAndAFailedLockIsNotReleased) {
    mManager.AddWidget(Make(10, {0, 0, 10, 10}));
    mHost.mAccelerated = true;
    mHost.mLockSucceeds = false;
    // An accelerated host gets linear blend instead of fast stretch. A lock that fails is never
    // followed by an unlock.
    mManager.DrawScreen(&mHost);
    EXPECT_EQ(mLog.front(), "draw 10 linear");
    EXPECT_EQ(mHost.mLocks, 1);
    EXPECT_EQ(mHost.mUnlocks, 0);

    // Without an application nothing is asked of it.
    mLog.clear();
    mManager.MarkAllDirty();
    // A null host still draws, with the unaccelerated settings.
    EXPECT_TRUE(mManager.DrawScreen(nullptr));
    EXPECT_EQ(mLog.front(), "draw 10 fast");
}

TEST_F(WidgetManagerDraw, DrawAreaOriginMapsToTheScreenImageOrigin) {
    // With the draw area offset to 112,84, a widget at that point fills at the image's 0,0, so the
    // draw-area origin is subtracted.
    mManager.SetMouseMapping({112, 84, 800, 600}, {0, 0, 1024, 768});
    mManager.AddWidget(Make(10, {112, 84, 10, 10}));
    mManager.DrawScreen(&mHost);
    EXPECT_THAT(mLog, ElementsAre("draw 10 fast", "fill 0,0 10x10 r10"));
}

TEST_F(WidgetManagerDraw, ModalLayerCanMaskDrawingBelow) {
    FillWidget* below = Make(10, {0, 0, 10, 10});
    FillWidget* dialog = Make(20, {0, 0, 10, 10});
    FillWidget* above = Make(30, {0, 0, 10, 10});
    for (FillWidget* w : {below, dialog, above}) {
        mManager.AddWidget(w);
    }
    // The flags pair removes kWidgetFlagDraw below the layer: below is not drawn, while the dialog
    // and the widget above it are.
    mManager.PushModalWithFlags(dialog, {0, kWidgetFlagDraw});
    mManager.DrawScreen(&mHost);
    EXPECT_THAT(mLog, ElementsAre("draw 20 fast", "fill 0,0 10x10 r20", "draw 30 fast",
                                  "fill 0,0 10x10 r30"));
    EXPECT_FALSE(below->mDirty);  // walked, just not drawn
}

TEST_F(WidgetManagerDraw, UnclippedWidgetDrawsPastItsRectangle) {
    FillWidget* parent = Make(10, {0, 0, 10, 10});
    FillWidget* child = Make(20, {5, 5, 20, 20});
    // Both the parent and the child must drop clipping for the child's 20x20 fill to reach past
    // the parent's 10x10.
    parent->mClip = false;
    parent->AddWidget(child);
    child->mClip = false;
    mManager.AddWidget(parent);
    mManager.DrawScreen(&mHost);
    EXPECT_EQ(mLog.back(), "fill 5,5 20x20 r20");
}

// ---- digit strips and centred text ---------------------------------------------------------

using WidgetTreeText = WidgetDrawFixture;

TEST_F(WidgetTreeText, NumbersFromADigitStrip) {
    EventLog unused;
    // The 100 px wide strip gives ten cells of 10 px; digit d is blitted from source x d*10.
    RecordingImage strip(100, 12, &unused);  // cells of 10 pixels
    Widget widget;
    struct Case {
        int n;
        std::vector<std::string> blits;
    };
    // Each digit advances by cell width plus spacing, 10 + 2 = 12, so 305 blits cells 3, 0 and 5
    // at x 20, 32 and 44. Negatives draw only their magnitude, and INT_MIN's ten-digit magnitude
    // is written out in full.
    const Case cases[] = {
        {305, {"blt 20,5 src 30,0 10x12", "blt 32,5 src 0,0 10x12", "blt 44,5 src 50,0 10x12"}},
        {0, {"blt 20,5 src 0,0 10x12"}},
        {-42, {"blt 20,5 src 40,0 10x12", "blt 32,5 src 20,0 10x12"}},  // the magnitude
        {INT_MIN,
         {"blt 20,5 src 20,0 10x12", "blt 32,5 src 10,0 10x12", "blt 44,5 src 40,0 10x12",
          "blt 56,5 src 70,0 10x12", "blt 68,5 src 40,0 10x12", "blt 80,5 src 80,0 10x12",
          "blt 92,5 src 30,0 10x12", "blt 104,5 src 60,0 10x12", "blt 116,5 src 40,0 10x12",
          "blt 128,5 src 80,0 10x12"}},
    };
    for (const Case& c : cases) {
        mLog.clear();
        Graphics g(&mScreen);
        widget.WriteNumberFromStrip(g, c.n, 20, 5, &strip, 2);
        EXPECT_EQ(mLog, c.blits) << c.n;
    }

    mLog.clear();
    Graphics g(&mScreen);
    // A 9 px strip yields cells 0 px wide, and a null strip draws nothing; neither case blits.
    RecordingImage narrow(9, 12, &unused);
    widget.WriteNumberFromStrip(g, 5, 0, 0, &narrow, 0);
    widget.WriteNumberFromStrip(g, 5, 0, 0, nullptr, 0);
    EXPECT_THAT(mLog, IsEmpty());
}

class FixedFont : public Font {
public:
    // Every character is 10 px wide, with ascent 8 and height 12, so the expected rectangles can
    // be computed by hand.
    explicit FixedFont(EventLog* log) : mLog(log) {
        mAscent = 8;
        mHeight = 12;
    }
    int StringWidth(const std::wstring& text) override {
        return 10 * static_cast<int>(text.size());
    }
    void DrawString(Graphics*, int x, int y, const std::wstring&, const Color& color,
                    const Rect&) override {
        mLog->push_back("text " + std::to_string(x) + "," + std::to_string(y) + " r" +
                        std::to_string(color.mRed));
    }
    Font* Duplicate() override { return new FixedFont(mLog); }

private:
    EventLog* mLog;
};

TEST_F(WidgetTreeText, CenteredLines) {
    FixedFont font(&mLog);
    Widget widget;
    widget.mWidth = 100;
    Graphics g(&mScreen);
    // Without a font the helper returns an empty rectangle and draws nothing.
    EXPECT_EQ(widget.WriteCenteredLine(g, 50, L"abcd"), Rect());  // no font: nothing
    EXPECT_THAT(mLog, IsEmpty());

    g.SetFont(&font);
    // "abcd" is 40 px wide, so x = (100 - 40) / 2 = 30. The text is drawn at baseline 50 and its
    // box starts at 50 - 8 = 42.
    EXPECT_EQ(widget.WriteCenteredLine(g, 50, L"abcd"), Rect(30, 42, 40, 12));
    // The shadow is drawn first at offset 2,3 (32,53 in colour 2), then the text at 30,50 in
    // colour 1. The box grows by the offset to 42x15.
    EXPECT_EQ(
        widget.WriteCenteredLineShadowed(g, 50, L"abcd", Color(1, 0, 0), Color(2, 0, 0), 2, 3),
        Rect(30, 42, 42, 15));
    // With offset -1,-1 the shadow lies up and left at 39,49, so the box starts there and is 20 +
    // 1 wide and 12 + 1 high.
    EXPECT_EQ(
        widget.WriteCenteredLineShadowed(g, 50, L"ab", Color(1, 0, 0), Color(2, 0, 0), -1, -1),
        Rect(39, 41, 21, 13));
    EXPECT_THAT(mLog, ElementsAre("text 30,50 r0", "text 32,53 r2", "text 30,50 r1",
                                  "text 39,49 r2", "text 40,50 r1"));
}

TEST_F(WidgetTreeText, ColouredWritingHonoursTagsForOneCall) {
    FixedFont font(&mLog);
    Widget widget;
    Graphics g(&mScreen);
    g.SetFont(&font);
    // Tags are off on the context; the widget helpers must turn them on only for their own call.
    g.mWriteColoredString = false;
    // With tags honoured the tag is not text: two characters of width 10.
    EXPECT_EQ(widget.WriteColoredString(g, L"^FF0000^ab", 0, 20), 20);
    EXPECT_FALSE(g.mWriteColoredString);
    // With tags off, all ten characters count as text: 100 px.
    EXPECT_EQ(g.WriteString(L"^FF0000^ab", 0, 20), 100);
    // One wrapped line of the 12 px font gives height 12, and the flag is false again afterwards.
    EXPECT_EQ(widget.WriteWordWrapped(g, Rect(0, 0, 1000, 0), L"^00FF00^ab"), 12);
    EXPECT_FALSE(g.mWriteColoredString);
    // The widget's wrapped-height helper gives the same answer as the context's own.
    EXPECT_EQ(widget.GetWordWrappedHeight(g, 1000, L"ab\n"), g.GetWordWrappedHeight(1000, L"ab\n"));
}

}  // namespace
}  // namespace Zest

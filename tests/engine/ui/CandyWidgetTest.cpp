/*
 * Checks KCCandyWidget's bounds, clipping, alpha, visibility, effects and children. Bounds tests
 * place a widget under a parent with a scale and scale point, and compare GetBounds with the
 * parent-offset, parent-clipped rectangle. Clip tests compare texture clip rects against the 1024
 * x 768 screen and against a shifted parent. Effect tests attach effects parsed from XML and check
 * when setters apply, how show messages behave and which render params remain after a draw. The
 * rest cover image locking along the visible chain, duplicate child names, enter and leave tasks,
 * and attribute loading.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/Texture.h"
#include "engine/fx/EffectCallbacks.h"
#include "engine/fx/ExportedCallbacks.h"
#include "engine/ui/CandyWidget.h"
#include "engine/ui/Dialog.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/RecordingCallbacks.h"

namespace EngineTest {
namespace {

using CandyWidgetTest = UiFixture;

// Counts OnShow calls, so a test can see whether Show reached it.
class CountingWidget : public KCCandyWidget {
public:
    using KCCandyWidget::KCCandyWidget;
    void OnShow() override { ++mShows; }
    int mShows = 0;
};

// Counts Run calls for the enter and leave task slots.
class CountingTask : public KCTask {
public:
    void Run() override { ++mRuns; }
    int mRuns = 0;
};

// The onshow message starts timer a and the render_ps message calls Render; the show test relies
// on the first and the render test on the second.
constexpr const char* kShowEffect = R"(<effect name="e">
  <timers><timer name="a" type="usual" ftime="1" direction="forward"/></timers>
  <messages>
    <message name="onshow" timer_id="a" command="start"/>
    <message name="render_ps" timer_id="Render" command="call"/>
  </messages>
</effect>)";

struct BoundsCase {
    const char* name;
    Zest::Rect parent;
    Zest::Rect child;
    float scale;
    Zest::Point2I scalePoint;
    Zest::Rect expected;
};

TEST_F(CandyWidgetTest, BoundsFollowTransformAndParent) {
    // Child coordinates are offsets into the parent: (5, 5) in a parent at (10, 20) gives (15,
    // 25). Scaling 50 x 50 at (100, 100) by 2 about (125, 125) gives 100 x 100 from 125 - 50 = 75;
    // about (0, 0), every value doubles. A 50 x 50 child at (80, 80) in a 100 x 100 parent keeps
    // only 20 x 20, and a child wholly outside gives an empty rect.
    const BoundsCase cases[] = {
        {"plain", {10, 20, 200, 200}, {5, 5, 10, 10}, 1.0f, {0, 0}, {15, 25, 10, 10}},
        {"scale 2 about centre",
         {0, 0, 1024, 768},
         {100, 100, 50, 50},
         2.0f,
         {125, 125},
         {75, 75, 100, 100}},
        {"scale 2 about parent origin",
         {0, 0, 1024, 768},
         {100, 100, 50, 50},
         2.0f,
         {0, 0},
         {200, 200, 100, 100}},
        {"clipped to parent", {0, 0, 100, 100}, {80, 80, 50, 50}, 1.0f, {0, 0}, {80, 80, 20, 20}},
        {"outside parent", {0, 0, 100, 100}, {200, 200, 10, 10}, 1.0f, {0, 0}, {0, 0, 0, 0}},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.name);
        KCCandyWidget parent(nullptr);
        parent.Resize(c.parent.mX, c.parent.mY, c.parent.mWidth, c.parent.mHeight);
        auto* child = new KCCandyWidget(&parent);
        child->Resize(c.child.mX, c.child.mY, c.child.mWidth, c.child.mHeight);
        child->SetScale(c.scale);
        child->SetScalePointX(c.scalePoint.x);
        child->SetScalePointY(c.scalePoint.y);
        // Marked dirty after the scale setters so GetBounds computes the transform afresh.
        child->MarkTransformDirty();
        parent.AddChild("child", child);
        EXPECT_EQ(child->GetBounds(), c.expected);
    }
}

TEST_F(CandyWidgetTest, BoundsOfSizesBeyondTheIntRangeStayWithinIt) {
    // A description may give any size: the bounds' width and height stop at the int range.
    KCCandyWidget widget(nullptr);
    widget.Resize(-2000000000, 0, 2000000000, 10);
    widget.SetScale(2.0f);
    widget.MarkTransformDirty();
    const Zest::Rect bounds = widget.GetBounds();
    EXPECT_GE(bounds.mWidth, 0);
    EXPECT_EQ(bounds.mHeight, 20);
    KCCandyWidget negative(nullptr);
    // 2000000000 + INT_MIN = -147483648, so the corners lie 2147483648 apart, one past INT_MAX,
    // and the width is expected to stop at INT_MAX.
    negative.Resize(2000000000, 0, INT_MIN, 10);
    EXPECT_EQ(negative.GetBounds().mWidth, INT_MAX);  // the corners span more than the range
}

TEST_F(CandyWidgetTest, TextureClipNeverLeavesTheScreen) {
    AddPicture("pic", 4, 4, 0xFFFFFFFF);
    KCCandyWidget widget(nullptr);
    widget.AddTexture(0, MakeTexture("pic"));
    widget.Resize(1000, 700, 100, 100);
    widget.Update();
    // The 1024 x 768 screen clips the 100 x 100 widget at (1000, 700): 1024 - 1000 = 24 and 768 -
    // 700 = 68.
    EXPECT_EQ(widget.GetTexture()->GetClipRect(), Zest::Rect(1000, 700, 24, 68));
    widget.Resize(-50, -60, 100, 100);
    widget.SetScreenShift(10, 0);
    widget.Update();
    // Shifted 10 to the right, the widget spans x -40 to 60 and y -60 to 40, so clipping at 0
    // leaves 60 x 40.
    EXPECT_EQ(widget.GetTexture()->GetClipRect(), Zest::Rect(0, 0, 60, 40));
}

// A page given a screen shift of its own (the book's turning page) slides its content within
// the place it holds: its picture and its children's are seen only there, never beside it.
TEST_F(CandyWidgetTest, AShiftedPageIsSeenOnlyWithinItsPlace) {
    AddPicture("pic", 4, 4, 0xFFFFFFFF);
    KCCandyWidget book(nullptr);
    book.Resize(0, 0, 1000, 100);
    auto* page = new KCCandyWidget(&book);
    page->AddTexture(0, MakeTexture("pic"));
    page->Resize(300, 0, 100, 100);
    book.AddChild("page", page);
    auto* text = new KCCandyWidget(page);
    text->AddTexture(0, MakeTexture("pic"));
    text->Resize(20, 10, 300, 20);
    page->AddChild("text", text);
    struct Case {
        int shift;
        Zest::Rect pageSeen;
        Zest::Rect textSeen;
    };
    // The page keeps its place whatever the shift; the text moves with the shift (left under
    // the page's edge, right, or wholly out of the page's place) and is seen only within it.
    constexpr Case kCases[] = {
        {0, {300, 0, 100, 100}, {320, 10, 80, 20}},
        {-50, {300, 0, 100, 100}, {300, 10, 100, 20}},
        {30, {300, 0, 100, 100}, {350, 10, 50, 20}},
        {-400, {300, 0, 100, 100}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.shift);
        // The text starts at 300 + 20 = 320 and is cut at the page's right edge, 400, leaving 80.
        // Shift -50 places it at 270 to 570, cut to 300 to 400; shift 30 gives 350 to 400, which
        // is 50 wide; shift -400 puts it wholly left of the page, so nothing is seen.
        page->SetScreenShift(c.shift, 0);
        page->Update();
        text->Update();
        EXPECT_EQ(page->GetTexture()->GetClipRect(), c.pageSeen);
        // In every case the drawn bounds match the texture clip rect.
        EXPECT_EQ(page->GetDrawnBounds(), c.pageSeen);
        EXPECT_EQ(text->GetTexture()->GetClipRect(), c.textSeen);
        EXPECT_EQ(text->GetDrawnBounds(), c.textSeen);
    }
}

TEST_F(CandyWidgetTest, EffectSettersApplyAtTheNextUpdate) {
    KCCandyWidget widget(nullptr);
    widget.Resize(10, 10, 20, 20);
    widget.SetEffect(MakeEffect(R"(<effect name="e"><timers/><messages/></effect>)"));
    EXPECT_EQ(widget.GetBounds(), Zest::Rect(10, 10, 20, 20));
    KCIEffect& target = widget;
    // Offsets set through the KCIEffect interface wait for the next Update, which moves (10, 10)
    // by (5, -4) to (15, 6).
    target.SetOffsetX(5);
    target.SetOffsetY(-4);
    EXPECT_EQ(widget.GetBounds(), Zest::Rect(10, 10, 20, 20));  // stored only
    widget.Update();
    EXPECT_EQ(widget.GetBounds(), Zest::Rect(15, 6, 20, 20));
    // A widget never given a name reports "undefined" through the effect interface.
    EXPECT_EQ(target.GetName(), "undefined");
}

// A show (or hide, or any message) whose effect moves the widget after the widget's update in a
// frame: the frame drawn next shows the widget where the effect put it, its textures as well as
// its text.
TEST_F(CandyWidgetTest, ATriggeredEffectMovesTheTexturesByTheNextDraw) {
    // Installs the exported callbacks so DlgShow and DlgBigScaleDownAccel resolve. They are reset
    // to empty at the end so later tests see none.
    SetEffectCallbacks(GetExportedCallbacks());
    AddPicture("pic", 10, 10, 0xFFFFFFFF);
    KCCandyWidget widget(nullptr);
    auto texture = std::make_unique<KCTexture>();
    texture->LoadFromXml(mTextures, Parse(R"(<texture texture="pic"/>)"), 10, 10);
    widget.AddTexture(0, std::move(texture));
    widget.Resize(100, 100, 10, 10);
    // (105, 105) is the middle of the 10 x 10 widget at (100, 100); at scale 2 it covers 95 to
    // 115.
    widget.SetScalePointX(105);
    widget.SetScalePointY(105);
    widget.SetScale(2.0f);
    // Starts the show at 4x about its middle.
    widget.SetEffect(MakeEffect(R"(<effect name="e">
      <timers><timer name="a" type="usual" ftime="1" direction="forward">
        <control id="0" type="point" starttime="0" function="DlgShow" active="1"/>
        <control id="1" type="range" starttime="0" endtime="1" function="DlgBigScaleDownAccel"
                 active="1"/>
      </timer></timers>
      <messages><message name="onshow" timer_id="a" command="start"/></messages>
    </effect>)"));
    // Update runs before Show, so the effect changes the widget after this frame's update, the
    // order this test is about.
    widget.Update();
    widget.Show();
    ASSERT_TRUE(widget.mVisible);
    Zest::MemoryImage target;
    target.Create(200, 200);
    Zest::Graphics graphics(&target);
    widget.Draw(graphics);
    const uint32_t* bits = target.GetArgbBits();
    // 4x about (105, 105) covers 85..125; the 2x of the update before, 95..115.
    EXPECT_EQ(bits[88 * 200 + 88] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(bits[122 * 200 + 122] & 0xFFFFFF, 0xFFFFFFu);
    // (80, 80) lies outside even the 4x square, so its colour bits stay 0.
    EXPECT_EQ(bits[80 * 200 + 80] & 0xFFFFFF, 0u);
    SetEffectCallbacks({});
}

TEST_F(CandyWidgetTest, TreeAlphaIsTheProductAlongTheParentChain) {
    KCCandyWidget parent(nullptr);
    auto* child = new KCCandyWidget(&parent);
    parent.AddChild("child", child);
    parent.SetAlpha(0.5f);
    child->SetAlpha(0.5f);
    // 255 x 0.25 = 63.75 comes out as 63 and 255 x 0.5 = 127.5 as 127, so the fraction is dropped.
    EXPECT_EQ(child->GetTreeColor(), Zest::Color(255, 255, 255, 63));
    EXPECT_EQ(parent.GetTreeColor().mAlpha, 127);
}

TEST_F(CandyWidgetTest, ShowThroughTheEffectRunsOnce) {
    CountingWidget widget(nullptr);
    widget.SetEffect(MakeEffect(kShowEffect));
    // A second Show while the effect's show is under way does not call OnShow again.
    widget.Show();
    widget.Show();
    EXPECT_EQ(widget.mShows, 1);
    EXPECT_TRUE(widget.IsShowing());
    EXPECT_FALSE(widget.mVisible);  // the effect makes it visible itself
    widget.SetVisible(true);
    // Making the widget visible ends the showing state.
    EXPECT_FALSE(widget.IsShowing());

    CountingWidget plain(nullptr);
    // Without an effect, Show makes the widget visible at once and leaves no showing state.
    plain.Show();
    EXPECT_TRUE(plain.mVisible);
    EXPECT_FALSE(plain.IsShowing());
    plain.Hide();
    EXPECT_FALSE(plain.mVisible);
}

TEST_F(CandyWidgetTest, ImagesAreLockedExactlyWhileTheWholeChainIsVisible) {
    AddPicture("back", 4, 4, 0xFF000000);
    AddPicture("icon", 4, 4, 0xFFFFFFFF);
    KCCandyWidget dialog(nullptr);
    dialog.AddTexture(0, MakeTexture("back"));
    auto* child = new KCCandyWidget(&dialog);
    child->AddTexture(0, MakeTexture("icon"));
    dialog.AddChild("icon", child);

    child->SetVisible(true);  // under an invisible parent
    EXPECT_EQ(mHost.LiveImages(), 0);
    dialog.SetVisible(true);
    // Showing the dialog locks its own image and that of the already-visible child.
    EXPECT_EQ(mHost.LiveImages(), 2);
    child->SetVisible(false);
    EXPECT_EQ(mHost.LiveImages(), 1);
    child->SetVisible(true);
    EXPECT_EQ(mHost.LiveImages(), 2);
    dialog.SetVisible(false);
    EXPECT_EQ(mHost.LiveImages(), 0);
    // The icon was loaded once for each time its chain became visible, so hidden images are
    // released and loaded again rather than kept.
    EXPECT_EQ(mHost.Loads("icon.png"), 2);
}

TEST_F(CandyWidgetTest, DuplicateNamesKeepTheFirstForNamedWalks) {
    KCCandyWidget parent(nullptr);
    auto* first = new KCCandyWidget(&parent);
    auto* second = new KCCandyWidget(&parent);
    parent.AddChild("same", first);
    parent.AddChild("same", second);
    // FindChild returns the first of two same-named children, yet both are kept and the second
    // still reports the name.
    EXPECT_EQ(parent.FindChild("same"), first);
    EXPECT_EQ(parent.FindChild("other"), nullptr);
    EXPECT_EQ(parent.mChildren.size(), 2u);
    EXPECT_EQ(parent.GetChildList().size(), 2u);
    EXPECT_EQ(second->GetName(), "same");
    parent.ShowChildren();
    EXPECT_TRUE(first->mVisible);
    // ShowChildren shows only the child that its name finds, so the second duplicate stays hidden.
    EXPECT_FALSE(second->mVisible);
}

TEST_F(CandyWidgetTest, RenderContextIsClearedAfterTheDraw) {
    TestSupport::RecordingTable table;
    KCCandyWidget widget(nullptr);
    widget.SetEffect(MakeEffect(kShowEffect));
    Zest::MemoryImage target;
    target.Create(8, 8);
    Zest::Graphics graphics(&target);
    // RecordingTable records effect callbacks; the draw sends render_ps, which calls Render once.
    widget.Draw(graphics);
    ASSERT_EQ(TestSupport::gRecordedCalls.size(), 1u);
    EXPECT_EQ(TestSupport::gRecordedCalls[0].mName, "Render");
    EXPECT_TRUE(widget.GetEffect()->HasParam(kParamGraphics));
    // After the draw, the graphics param is still present but null, so no pointer to the
    // stack-local Graphics remains; the widget param and the owner stay set.
    EXPECT_EQ(widget.GetEffect()->GetParam(kParamGraphics), nullptr);
    EXPECT_EQ(widget.GetEffect()->GetParam(kParamWidget), &widget);
    EXPECT_EQ(widget.GetEffect()->GetOwner(), &widget);
}

TEST_F(CandyWidgetTest, EnterAndLeaveTasksRun) {
    KCCandyWidget widget(nullptr);
    // Entering with no task installed must complete without running anything.
    widget.MouseEnter();  // no task installed
    CountingTask enter;
    CountingTask leave;
    widget.mEnterTask = &enter;
    widget.mLeaveTask = &leave;
    widget.MouseEnter();
    widget.MouseLeave();
    // Leave runs its task on each call, even when the pointer has already left.
    widget.MouseLeave();
    EXPECT_EQ(enter.mRuns, 1);
    EXPECT_EQ(leave.mRuns, 2);
}

TEST_F(CandyWidgetTest, CommonAttributesAreRead) {
    KCCandyWidget widget(nullptr);
    // visible and has_alpha accept true and false as well as 1 and 0; an effect name found in no
    // file leaves the widget without an effect.
    widget.LoadFromXml(Parse(R"(<element x="3" y="4" width="50" height="60" visible="true"
        has_alpha="false" mousevisible="0" scalepointx="7" scalepointy="8" scale="1.5"
        effect="not-in-any-file"/>)"));
    EXPECT_EQ(widget.GetRect(), Zest::Rect(3, 4, 50, 60));
    EXPECT_TRUE(widget.mVisible);
    EXPECT_FALSE(widget.mHasAlpha);
    EXPECT_FALSE(widget.mMouseVisible);
    EXPECT_EQ(widget.GetScale(), 1.5f);
    EXPECT_EQ(widget.GetEffect(), nullptr);

    KCCandyWidget plain(nullptr);
    plain.LoadFromXml(Parse("<element/>"));
    // With no attributes a widget starts hidden, with alpha, and visible to the mouse.
    EXPECT_FALSE(plain.mVisible);
    EXPECT_TRUE(plain.mHasAlpha);
    EXPECT_TRUE(plain.mMouseVisible);
}

}  // namespace
}  // namespace EngineTest

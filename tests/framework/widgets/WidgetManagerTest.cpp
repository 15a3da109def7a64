/*
 * Drives WidgetManager through its public input, focus, modal and update entry points, and reads
 * its fields to check the state they leave. RecordingWidget logs every event in the widget's own
 * coordinates, so each test compares the exact order of enter, leave, press, release and focus
 * calls. The fixture builds an 800 x 600 screen with side-by-side buttons A and B and a panel P
 * holding N, whose screen origin is 410,310. Tests clear the log after setup and remove
 * stack-allocated widgets before they go out of scope.
 */
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RecordingWidget.h"
#include "framework/widgets/WidgetManager.h"

namespace Zest {
namespace {

using ::testing::ElementsAre;
using testing::EventLog;
using testing::FakeHost;
using ::testing::IsEmpty;
using testing::RecordingWidget;

// Key codes for tab, shift and control as the manager's key handling receives them.
constexpr int kVkTab = 9;
constexpr int kVkShift = 16;
constexpr int kVkControl = 17;

// A manager of 800 x 600 with two side-by-side buttons and a panel holding a nested button.
class WidgetManagerFixture : public ::testing::Test {
protected:
    WidgetManagerFixture() {
        mManager.SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600});
        mA = Make("A", {100, 100, 50, 50});
        mB = Make("B", {200, 100, 50, 50});
        mPanel = Make("P", {400, 300, 200, 200});
        mNested = Make("N", {10, 10, 20, 20});
        mPanel->AddWidget(mNested);
        for (RecordingWidget* w : {mA, mB, mPanel}) {
            mManager.AddWidget(w);
        }
        // Drops whatever adding the widgets logged, so each test's expectations start empty.
        mLog.clear();
    }

    RecordingWidget* Make(const std::string& name, Rect rect) {
        mWidgets.push_back(std::make_unique<RecordingWidget>(name, &mLog, rect));
        return mWidgets.back().get();
    }

    FakeHost mHost;
    WidgetManager mManager{&mHost};
    EventLog mLog;
    std::vector<std::unique_ptr<RecordingWidget>> mWidgets;
    RecordingWidget* mA;
    RecordingWidget* mB;
    RecordingWidget* mPanel;
    RecordingWidget* mNested;
};

// ---- mouse mapping -------------------------------------------------------------------------

TEST(WidgetManagerMapping, SizeFollowsTheDrawArea) {
    // The manager's size comes from the second rectangle's size, 1024 x 768, and its mManager
    // points at itself.
    WidgetManager manager(nullptr);
    manager.SetMouseMapping({112, 84, 800, 600}, {0, 0, 1024, 768});
    EXPECT_EQ(manager.mWidth, 1024);
    EXPECT_EQ(manager.mHeight, 768);
    EXPECT_EQ(manager.mManager, &manager);
}

TEST(WidgetManagerMapping, RemapMouse) {
    struct Case {
        Rect draw, window;
        int x, y, expectedX, expectedY;
    };
    // The mapping is draw.x + (x - window.x) * draw.w / window.w, truncated toward zero. For
    // example 801 * 800 / 1600 = 400.5 gives 400, and (97 - 100) * 800 / 1600 = -1.5 gives -1. A
    // zero window dimension skips scaling on that axis only: y 150 * 600 / 300 + 4 = 304.
    const Case cases[] = {
        {{0, 0, 800, 600}, {0, 0, 800, 600}, 17, 33, 17, 33},        // identity
        {{0, 0, 800, 600}, {0, 0, 1600, 1200}, 801, 599, 400, 299},  // truncating halves
        {{112, 84, 800, 600}, {10, 20, 400, 300}, 10, 20, 112, 84},  // offsets both ways
        {{0, 0, 800, 600}, {100, 100, 1600, 1200}, 99, 99, 0, 0},    // -1 / 2 truncates to 0
        {{0, 0, 800, 600}, {100, 100, 1600, 1200}, 97, 100, -1, 0},  // -3 / 2 is -1
        {{0, 0, 800, 600}, {5, 7, 0, 0}, 25, 17, 20, 10},            // zero-size window
        {{3, 4, 800, 600}, {0, 0, 0, 300}, 40, 150, 43, 304},        // zero width only
        // The product exceeds 32 bits before the division.
        {{0, 0, 1024, 768}, {0, 0, 2048, 1536}, 3000000, 3000000, 1500000, 1500000},
    };
    for (const Case& c : cases) {
        WidgetManager manager(nullptr);
        manager.SetMouseMapping(c.draw, c.window);
        int x = c.x;
        int y = c.y;
        manager.RemapMouse(x, y);
        EXPECT_EQ(x, c.expectedX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.expectedY) << c.x << "," << c.y;
    }
}

// ---- hit test ------------------------------------------------------------------------------

using WidgetManagerHitTest = WidgetManagerFixture;

// N's local point is 415 - 410, 312 - 310 = 5,2. The right edge is exclusive: A covers x 100 to
// 149, so 150 misses.
TEST_F(WidgetManagerHitTest, FindsTheTopmostWidgetWithLocalCoordinates) {
    int lx = 0;
    int ly = 0;
    EXPECT_EQ(mManager.GetWidgetAt(105, 107, &lx, &ly), mA);
    EXPECT_EQ(lx, 5);
    EXPECT_EQ(ly, 7);
    EXPECT_EQ(mManager.GetWidgetAt(415, 312, &lx, &ly), mNested);
    EXPECT_EQ(lx, 5);
    EXPECT_EQ(ly, 2);
    EXPECT_EQ(mManager.GetWidgetAt(450, 450, &lx, &ly), mPanel);
    EXPECT_EQ(mManager.GetWidgetAt(150, 100, &lx, &ly), nullptr);  // right edge is outside
    EXPECT_EQ(mManager.GetWidgetAt(5, 5, &lx, &ly), nullptr);

    RecordingWidget* over = Make("over", {120, 120, 100, 10});
    // The widget added last lies on top, so it wins where it overlaps A.
    mManager.AddWidget(over);
    EXPECT_EQ(mManager.GetWidgetAt(125, 125, &lx, &ly), over);
}

// Positions and sizes come from data files: widgets and a panel's child at the ends of the int
// range are tested against the mouse without wrapping round onto it.
TEST_F(WidgetManagerHitTest, WidgetsAtTheEndsOfTheRangeNeverWrapOntoTheMouse) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    RecordingWidget* farLeft = Make("far left", {kMin, kMin, 10, 10});
    // This widget covers up to kMax - 1, so the point kMax itself misses.
    RecordingWidget* farRight = Make("far right", {kMax - 5, kMax - 5, 5, 5});
    RecordingWidget* wide = Make("wide", {kMin, 0, kMax, 50});
    wide->mInsets = {kMin, 0, kMax, 0};
    mManager.AddWidget(farLeft);
    mManager.AddWidget(farRight);
    mManager.AddWidget(wide);
    // Inside the panel at 400 this would overflow; the absolute position saturates at kMax instead
    // of wrapping.
    mNested->Resize(kMax - 5, kMax - 5, 5, 5);
    int lx = 0;
    int ly = 0;
    EXPECT_EQ(mManager.GetWidgetAt(105, 107, &lx, &ly), mA);
    EXPECT_EQ(mManager.GetWidgetAt(450, 450, &lx, &ly), mPanel);
    EXPECT_EQ(mManager.GetWidgetAt(kMax, kMax, &lx, &ly), nullptr);
    EXPECT_EQ(mManager.GetWidgetAt(kMin, kMin, &lx, &ly), farLeft);
    EXPECT_EQ(lx, 0);
    EXPECT_EQ(mNested->GetAbsPos().x, kMax);

    // Pressed at the far corner and dragged and released across the screen: the widget is told
    // where the mouse is in its own coordinates, saturated.
    mLog.clear();
    mManager.MouseDown(kMin, kMin, kClickLeft);
    // The captured widget's local x is kMax - kMin, which does not fit in an int and is reported
    // clamped to kMax.
    mManager.MouseUp(kMax, kMax, kClickLeft);
    EXPECT_THAT(mLog, ::testing::Contains("far left down 0,0 b0 n1"));
    EXPECT_THAT(mLog, ::testing::Contains("far left up 2147483647,2147483647 b0 n1"));
}

TEST_F(WidgetManagerHitTest, DisabledWidgetHidesWhatLiesBelow) {
    RecordingWidget* cover = Make("cover", {90, 90, 100, 100});
    mManager.AddWidget(cover);
    cover->SetDisabled(true);
    int lx = 0;
    int ly = 0;
    // A disabled widget still blocks the hit test for widgets below it; GetAnyWidgetAt returns it
    // regardless.
    EXPECT_EQ(mManager.GetWidgetAt(105, 105, &lx, &ly), nullptr);
    EXPECT_EQ(mManager.GetAnyWidgetAt(105, 105, &lx, &ly), cover);
}

TEST_F(WidgetManagerHitTest, MouseInvisibleWidgetPassesToItsChildrenAndBelow) {
    mPanel->mMouseVisible = false;
    int lx = 0;
    int ly = 0;
    // The panel itself is skipped, but its children are still tested.
    EXPECT_EQ(mManager.GetWidgetAt(415, 315, &lx, &ly), mNested);
    EXPECT_EQ(mManager.GetWidgetAt(450, 450, &lx, &ly), nullptr);
}

TEST_F(WidgetManagerHitTest, InsetsHiddenAndMouseFlagDecide) {
    int lx = 0;
    int ly = 0;
    // Left and top insets of 10 shrink A's hit area, so 105 misses and 115 hits.
    mA->mInsets = {10, 10, 0, 0};
    EXPECT_EQ(mManager.GetWidgetAt(105, 105, &lx, &ly), nullptr);
    EXPECT_EQ(mManager.GetWidgetAt(115, 115, &lx, &ly), mA);

    mPanel->SetVisible(false);
    EXPECT_EQ(mManager.GetWidgetAt(415, 315, &lx, &ly), nullptr);
    mPanel->SetVisible(true);
    // Removing the mouse flag from the panel hides both the panel and its child from the mouse.
    mPanel->mFlagsMod = {0, kWidgetFlagMouse};
    EXPECT_EQ(mManager.GetWidgetAt(415, 315, &lx, &ly), nullptr);
    EXPECT_EQ(mManager.GetWidgetAt(450, 450, &lx, &ly), nullptr);
}

TEST_F(WidgetManagerHitTest, PointVisibilityIsAskedInLocalCoordinates) {
    struct Round : RecordingWidget {
        using RecordingWidget::RecordingWidget;
        bool IsPointVisible(int x, int y) override { return x + y < 10; }
    };
    Round round("round", &mLog, {600, 0, 20, 20});
    mManager.AddWidget(&round);
    int lx = 0;
    int ly = 0;
    // 604,4 is 4,4 locally, and 8 < 10 hits; 6,6 gives 12 and misses.
    EXPECT_EQ(mManager.GetWidgetAt(604, 4, &lx, &ly), &round);
    EXPECT_EQ(mManager.GetWidgetAt(606, 6, &lx, &ly), nullptr);
    // Removed before the stack widget is destroyed.
    mManager.RemoveWidget(&round);
}

// ---- mouse capture and hover ---------------------------------------------------------------

using WidgetManagerMouse = WidgetManagerFixture;

TEST_F(WidgetManagerMouse, HoverEntersMovesAndLeaves) {
    mA->mShowFingerOnHover = true;
    mManager.MouseMove(105, 105);
    mManager.MouseMove(106, 105);
    mManager.MouseMove(106, 105);  // no change: no move event
    mManager.MouseMove(205, 105);
    // A repeated position sends no move. Crossing from A to B gives leave before enter.
    EXPECT_THAT(mLog, ElementsAre("A enter", "A move 5,5", "A move 6,5", "A leave", "B enter",
                                  "B move 5,5"));
    EXPECT_TRUE(mB->mIsOver);
    EXPECT_FALSE(mA->mIsOver);
    // Entering A with mShowFingerOnHover records cursor 1; moving on to B records 0.
    EXPECT_THAT(mHost.mCursors, ElementsAre(1, 0));

    mLog.clear();
    // Leaving the window ends hover and clears mMouseIn.
    mManager.MouseExit(900, 900);
    EXPECT_THAT(mLog, ElementsAre("B leave"));
    EXPECT_EQ(mManager.mOverWidget, nullptr);
    EXPECT_FALSE(mManager.mMouseIn);
}

TEST_F(WidgetManagerMouse, DragOffAndBack) {
    mManager.MouseMove(105, 105);
    mManager.MouseDown(105, 105, kClickLeft);
    mManager.MouseMove(300, 105);  // off the button, over B
    EXPECT_FALSE(mA->mIsOver);
    EXPECT_FALSE(mB->mIsOver);
    mManager.MouseMove(110, 110);  // back
    EXPECT_TRUE(mA->mIsOver);
    mManager.MouseMove(205, 105);  // over B
    mManager.MouseUp(205, 105, kClickLeft);
    // While A holds the press, moves go to it as drags in A's coordinates (300 - 100 = 200). Leave
    // and enter still track its rectangle. Release sends upat then up, and only after that is
    // hover re-evaluated, giving B enter.
    EXPECT_THAT(mLog, ElementsAre("A enter", "A move 5,5", "A down 5,5 b0 n1", "A drag 200,5",
                                  "A leave", "A drag 10,10", "A enter", "A drag 105,5", "A leave",
                                  "A upat 105,5", "A up 105,5 b0 n1", "B enter", "B move 5,5"));
    EXPECT_FALSE(mA->mIsDown);
    EXPECT_EQ(mManager.mDownWidget, nullptr);
    EXPECT_EQ(mManager.mDownButtons, 0);
}

TEST_F(WidgetManagerMouse, RightPressDuringALeftCaptureGoesToTheCapture) {
    mManager.MouseMove(105, 105);
    mManager.MouseDown(105, 105, kClickLeft);
    mManager.MouseMove(205, 105);
    mManager.MouseDown(205, 105, kClickRight);
    // Both buttons are held, as bits 1 and 2. A second press during a capture leaves
    // mLastDownButtonId at -1.
    EXPECT_EQ(mManager.mDownButtons, 3);
    EXPECT_EQ(mManager.mLastDownButtonId, -1);
    mManager.MouseUp(205, 105, kClickLeft);
    // The capture lasts until every button is up; B never receives a press.
    EXPECT_EQ(mManager.mDownWidget, mA);  // still held by the right button
    mManager.MouseUp(205, 105, kClickRight);
    EXPECT_EQ(mManager.mDownWidget, nullptr);

    std::vector<std::string> aEvents;
    for (const std::string& line : mLog) {
        if (line.starts_with("A down") || line.starts_with("A up ")) {
            aEvents.push_back(line);
        }
    }
    EXPECT_THAT(aEvents, ElementsAre("A down 5,5 b0 n1", "A down 105,5 b1 n1", "A up 105,5 b0 n1",
                                     "A up 105,5 b1 n1"));
    EXPECT_THAT(mLog, ::testing::Not(::testing::Contains(::testing::StartsWith("B down"))));
}

TEST_F(WidgetManagerMouse, PressOnNothingHoldsNoWidget) {
    mManager.MouseDown(5, 5, kClickLeft);
    EXPECT_EQ(mManager.mDownWidget, nullptr);
    EXPECT_EQ(mManager.mDownButtons, 1);
    EXPECT_EQ(mManager.mActualDownButtons, 1);
    // With a button held and nothing captured, hover is not updated.
    mManager.MouseMove(105, 105);  // a drag with no capture: no hover either
    EXPECT_THAT(mLog, IsEmpty());
    mManager.MouseUp(105, 105, kClickLeft);
    EXPECT_EQ(mManager.mDownButtons, 0);
    // Hover is re-evaluated on release at the current position.
    EXPECT_THAT(mLog, ElementsAre("A enter", "A move 5,5"));
}

TEST_F(WidgetManagerMouse, PressGivesFocusToWidgetsThatWantIt) {
    mA->mWantsFocus = true;
    mManager.MouseDown(205, 105, kClickLeft);
    mManager.MouseUp(205, 105, kClickLeft);
    // Pressing B, which does not want focus, leaves the focus empty.
    EXPECT_EQ(mManager.mFocusWidget, nullptr);
    mManager.MouseDown(105, 105, kClickMiddle);
    EXPECT_EQ(mManager.mFocusWidget, mA);
    EXPECT_TRUE(mA->mHasFocus);
    EXPECT_EQ(mManager.mLastDownButtonId, 2);
    EXPECT_EQ(mManager.mDownButtons, WidgetManager::kButtonMiddle);
}

TEST_F(WidgetManagerMouse, ReleaseAllButtonsSendsEveryHeldRelease) {
    mManager.MouseDown(105, 105, kClickLeft);
    mManager.MouseDown(105, 105, kClickMiddle);
    mManager.MouseMove(120, 130);
    mLog.clear();
    mManager.ReleaseAllButtons();
    // One upat and up pair per held button, left before middle, at the last local position 20,30.
    EXPECT_THAT(
        mLog, ElementsAre("A upat 20,30", "A up 20,30 b0 n1", "A upat 20,30", "A up 20,30 b2 n1"));
    EXPECT_EQ(mManager.mDownWidget, nullptr);
    EXPECT_EQ(mManager.mDownButtons, 0);
    EXPECT_FALSE(mA->mIsDown);
}

TEST_F(WidgetManagerMouse, TreeChangesUnderAStillMouseUpdateHover) {
    mManager.MouseMove(105, 105);
    RecordingWidget* cover = Make("cover", {90, 90, 100, 100});
    // Hover follows tree changes without the mouse moving: adding, hiding and moving widgets each
    // re-evaluate it.
    mManager.AddWidget(cover);
    EXPECT_TRUE(cover->mIsOver);
    EXPECT_FALSE(mA->mIsOver);
    cover->SetVisible(false);
    EXPECT_TRUE(mA->mIsOver);
    mA->Move(300, 300);
    EXPECT_FALSE(mA->mIsOver);
    EXPECT_EQ(mManager.mOverWidget, nullptr);
}

TEST_F(WidgetManagerMouse, ReenablingChecksTheMouseOnTheScreenRectangle) {
    // The nested widget lies at (410, 310) on the screen but at (10, 10) in its parent: the
    // check must use the former.
    mManager.MouseMove(415, 315);
    // Disabling clears N's hover, and re-enabling tests the mouse against N's screen rectangle.
    mNested->SetDisabled(true);
    EXPECT_FALSE(mNested->mIsOver);
    mNested->SetDisabled(false);
    EXPECT_TRUE(mNested->mIsOver);
    EXPECT_EQ(mManager.mOverWidget, mNested);
}

TEST_F(WidgetManagerMouse, DisablingTheCaptureReleasesItsButtons) {
    mA->mWantsFocus = true;
    mManager.MouseMove(105, 105);
    mManager.MouseDown(105, 105, kClickLeft);
    mLog.clear();
    mA->SetDisabled(true);
    // Order: leave, release of the held button, then loss of focus.
    EXPECT_THAT(mLog, ElementsAre("A leave", "A upat 5,5", "A up 5,5 b0 n1", "A lostfocus"));
    EXPECT_EQ(mManager.mDownWidget, nullptr);
    EXPECT_EQ(mManager.mDownButtons, 0);
    EXPECT_EQ(mManager.mFocusWidget, nullptr);
}

// A button whose release asks a question: the question's own loop takes the mouse to B and
// clicks there. Once the release returns, hover stays on B, where the mouse now is.
TEST_F(WidgetManagerMouse, AReleaseWhoseHandlerRanItsOwnLoopKeepsTheMouseWhereItWent) {
    class Asking : public RecordingWidget {
    public:
        using RecordingWidget::RecordingWidget;
        // Re-enters the manager from inside its own release dispatch; the outer release must not
        // undo the hover state these calls leave.
        void MouseButtonUp(int x, int y, int button, int count) override {
            RecordingWidget::MouseButtonUp(x, y, button, count);
            mManager->MouseMove(205, 105);
            mManager->MouseDown(205, 105, kClickLeft);
            mManager->MouseUp(205, 105, kClickLeft);
        }
    };
    Asking asking("Q", &mLog, {100, 200, 50, 50});
    mManager.AddWidget(&asking);
    mManager.MouseMove(105, 205);
    mManager.MouseDown(105, 205, kClickLeft);
    mManager.MouseUp(105, 205, kClickLeft);
    EXPECT_EQ(mManager.mOverWidget, mB);
    EXPECT_TRUE(mB->mIsOver);
    EXPECT_FALSE(asking.mIsOver);
    EXPECT_EQ(mManager.mLastMouseX, 205);
    EXPECT_EQ(mManager.mLastMouseY, 105);
    mManager.RemoveWidget(&asking);
}

TEST_F(WidgetManagerMouse, RemovingASubtreeDropsEveryReferenceToIt) {
    mNested->mWantsFocus = true;
    mManager.MouseMove(415, 315);
    mManager.MouseDown(415, 315, kClickLeft);
    mManager.PushModal(mPanel);
    ASSERT_EQ(mManager.mFocusWidget, mNested);
    // Removing the panel also removes its child N from the hover, capture, focus and modal state.
    mManager.RemoveWidget(mPanel);
    EXPECT_EQ(mManager.mOverWidget, nullptr);
    EXPECT_EQ(mManager.mDownWidget, nullptr);
    EXPECT_EQ(mManager.mFocusWidget, nullptr);
    EXPECT_EQ(mManager.mBaseModalWidget, nullptr);
    EXPECT_FALSE(mNested->mIsOver);
    EXPECT_FALSE(mNested->mIsDown);
}

TEST_F(WidgetManagerMouse, WheelGoesToTheFocusWidgetOnly) {
    mManager.MouseMove(105, 105);
    // With no focus, the wheel goes nowhere, even though the mouse is over A.
    mManager.MouseWheel(-2);
    EXPECT_THAT(mLog, ElementsAre("A enter", "A move 5,5"));
    mManager.SetFocus(mB);
    mManager.MouseWheel(-2);
    EXPECT_THAT(mLog.back(), "B wheel -2");
}

TEST_F(WidgetManagerMouse, EveryInputRecordsTheUpdateCount) {
    mManager.UpdateFrame();
    mManager.UpdateFrame();
    mManager.KeyChar(L'x');
    // Inputs record the update count current when they arrive: 2 after two frames, and 3 after the
    // third.
    EXPECT_EQ(mManager.mLastInputUpdate, 2);
    mManager.UpdateFrame();
    mManager.MouseExit(0, 0);
    EXPECT_EQ(mManager.mLastInputUpdate, 3);
}

// ---- modal layers --------------------------------------------------------------------------

using WidgetManagerModal = WidgetManagerFixture;

TEST_F(WidgetManagerModal, PushReleasesTheCaptureHoverAndFocusBelow) {
    mA->mWantsFocus = true;
    mManager.MouseMove(105, 105);
    mManager.MouseDown(105, 105, kClickLeft);
    mManager.MouseDown(105, 105, kClickRight);
    ASSERT_EQ(mManager.mFocusWidget, mA);
    mLog.clear();

    mManager.PushModal(mPanel);
    // Pushing a layer that does not contain A ends A's hover, releases each held button in order,
    // then takes A's focus.
    EXPECT_THAT(mLog, ElementsAre("A leave", "A upat 5,5", "A up 5,5 b0 n1", "A upat 5,5",
                                  "A up 5,5 b1 n1", "A lostfocus"));
    EXPECT_EQ(mManager.mDownWidget, nullptr);
    EXPECT_EQ(mManager.mDownButtons, 0);
    EXPECT_EQ(mManager.mFocusWidget, nullptr);
    EXPECT_EQ(mManager.mBaseModalWidget, mPanel);

    // Below the layer the mouse reaches nothing; the dialog itself still works.
    int lx = 0;
    int ly = 0;
    // Widgets below the layer are hidden from the mouse, while the layer's own subtree still
    // answers.
    EXPECT_EQ(mManager.GetWidgetAt(105, 105, &lx, &ly), nullptr);
    EXPECT_EQ(mManager.GetWidgetAt(415, 315, &lx, &ly), mNested);

    // Widgets below still update.
    mLog.clear();
    mManager.UpdateFrame();
    // Modal layers do not stop updates; every widget updates, parent before child.
    EXPECT_THAT(mLog, ElementsAre("A update", "B update", "P update", "N update"));
}

TEST_F(WidgetManagerModal, PushKeepsTheCaptureAndHoverOfTheLayerItself) {
    mManager.MouseMove(415, 315);
    mManager.MouseDown(415, 315, kClickLeft);
    mManager.PushModal(mPanel);
    // A capture and hover inside the new layer survive the push.
    EXPECT_EQ(mManager.mDownWidget, mNested);
    EXPECT_EQ(mManager.mOverWidget, mNested);
    mManager.MouseUp(415, 315, kClickLeft);

    mManager.PopModal(mPanel);
    mManager.MouseMove(450, 450);
    mManager.MouseDown(450, 450, kClickLeft);
    mManager.PushModal(mPanel);
    EXPECT_EQ(mManager.mDownWidget, mPanel);
    EXPECT_EQ(mManager.mOverWidget, mPanel);
}

TEST_F(WidgetManagerModal, PopRestoresFocusAndWrongOrderChangesNothing) {
    mManager.SetFocus(mA);
    RecordingWidget* first = Make("first", {0, 0, 10, 10});
    RecordingWidget* second = Make("second", {20, 0, 10, 10});
    mManager.AddWidget(first);
    mManager.AddWidget(second);
    mManager.PushModal(first);
    EXPECT_EQ(mManager.mFocusWidget, nullptr);
    mManager.SetFocus(first);
    mManager.PushModal(second);

    // Popping a widget that is not the top layer does nothing.
    mManager.PopModal(first);  // not on top
    EXPECT_EQ(mManager.mBaseModalWidget, second);
    EXPECT_EQ(mManager.mModalLayers.size(), 2u);

    mManager.PopModal(second);
    // Each pop restores the focus saved when that layer was pushed: first, then A, which gets
    // mHasFocus again.
    EXPECT_EQ(mManager.mBaseModalWidget, first);
    EXPECT_EQ(mManager.mFocusWidget, first);
    mManager.SetFocus(nullptr);
    mManager.PopModal(first);
    EXPECT_EQ(mManager.mBaseModalWidget, nullptr);
    // With the stack empty, the below-layer flags return to their default.
    EXPECT_EQ(mManager.mBelowModalFlagsMod, WidgetFlagsMod{});
    EXPECT_EQ(mManager.mFocusWidget, mA);
    EXPECT_TRUE(mA->mHasFocus);
    EXPECT_TRUE(mManager.mModalLayers.empty());

    // Popping an empty stack is a no-op.
    mManager.PopModal(first);  // empty stack
    EXPECT_TRUE(mManager.mModalLayers.empty());
}

TEST_F(WidgetManagerModal, PopUnwindsLayersWhoseWidgetLeftTheTree) {
    RecordingWidget* first = Make("first", {0, 0, 10, 10});
    RecordingWidget* second = Make("second", {20, 0, 10, 10});
    mManager.AddWidget(first);
    mManager.AddWidget(second);
    mManager.SetFocus(mB);
    mManager.PushModal(first);
    mManager.PushModal(second);
    mManager.RemoveWidget(first);  // clears the second layer's saved base-modal widget
    // The second layer's saved base is gone, so the pop unwinds both layers, restoring the focus
    // saved before the first push.
    mManager.PopModal(second);
    EXPECT_TRUE(mManager.mModalLayers.empty());
    EXPECT_EQ(mManager.mBaseModalWidget, nullptr);
    EXPECT_EQ(mManager.mFocusWidget, mB);
}

TEST_F(WidgetManagerModal, FocusCannotMoveToADetachedWidget) {
    RecordingWidget* loose = Make("loose", {});
    mManager.SetFocus(mA);
    mManager.SetFocus(loose);
    // A widget outside the tree cannot take focus: A loses it, and the detached widget gets no
    // gotfocus.
    EXPECT_EQ(mManager.mFocusWidget, nullptr);
    EXPECT_THAT(mLog, ElementsAre("A gotfocus", "A lostfocus"));
}

// ---- keyboard ------------------------------------------------------------------------------

using WidgetManagerKeyboard = WidgetManagerFixture;

TEST_F(WidgetManagerKeyboard, TabMovesAlongTheChain) {
    mA->mTabNext = mB;
    mB->mTabPrev = mA;
    mManager.SetFocus(mA);
    mManager.KeyDown(kVkTab);
    EXPECT_EQ(mManager.mFocusWidget, mB);
    mManager.KeyUp(kVkTab);
    // With no mTabNext the focus stays on B; shift+tab follows mTabPrev back to A.
    mManager.KeyDown(kVkTab);  // B has no next: the focus stays
    EXPECT_EQ(mManager.mFocusWidget, mB);
    mManager.KeyUp(kVkTab);
    mManager.KeyDown(kVkShift);
    mManager.KeyDown(kVkTab);
    EXPECT_EQ(mManager.mFocusWidget, mA);
}

TEST_F(WidgetManagerKeyboard, CtrlTabDeliversOnlyTheKeyDown) {
    mA->mTabNext = mB;
    mManager.SetFocus(mA);
    mManager.KeyDown(kVkControl);
    mManager.KeyDown(kVkTab);
    mManager.KeyChar(L'\t');
    mManager.KeyUp(kVkTab);
    mManager.KeyUp(kVkControl);
    // With control held the tab key-down still reaches A and still moves the focus. The tab char
    // and tab key-up that follow are swallowed, while control's release goes to the new focus, B.
    EXPECT_THAT(mLog, ElementsAre("A gotfocus", "A keydown 17", "A keydown 9", "A lostfocus",
                                  "B gotfocus", "B keyup 17"));
    mManager.KeyChar(L'\t');
    // The swallowing covers only that one keystroke; a later tab char reaches B.
    EXPECT_EQ(mLog.back(), "B char 9");
}

TEST_F(WidgetManagerKeyboard, LosingTheAppFocusReleasesHeldKeys) {
    mManager.SetFocus(mA);
    mManager.KeyDown(kVkShift);
    mManager.KeyDown(65);
    mManager.MouseDown(5, 5, kClickLeft);
    mLog.clear();
    mManager.LostFocus();
    // Each held key gets a keyup, in ascending code order, before the focused widget's lostfocus;
    // held mouse buttons are cleared too.
    EXPECT_THAT(mLog, ElementsAre("A keyup 16", "A keyup 65", "A lostfocus"));
    for (bool held : mManager.mKeyDown) {
        EXPECT_FALSE(held);
    }
    EXPECT_EQ(mManager.mActualDownButtons, 0);
    EXPECT_EQ(mManager.mFocusWidget, mA);  // the keyboard focus stays

    // A second LostFocus sends nothing.
    mManager.LostFocus();   // already lost
    // Moving the focus while the application is unfocused still sends A lostfocus, but B's
    // gotfocus waits for GotFocus.
    mManager.SetFocus(mB);  // no GotFocus without the application focus
    mManager.GotFocus();
    EXPECT_THAT(
        mLog, ElementsAre("A keyup 16", "A keyup 65", "A lostfocus", "A lostfocus", "B gotfocus"));
}

TEST_F(WidgetManagerKeyboard, KeysOutsideTheTableAreDeliveredButNotStored) {
    mManager.SetFocus(mA);
    mManager.KeyDown(-1);
    mManager.KeyDown(300);
    mManager.KeyUp(255);
    // Codes outside the key table, and a keyup with no recorded press, are still passed to the
    // focused widget.
    EXPECT_THAT(mLog, ElementsAre("A gotfocus", "A keydown -1", "A keydown 300", "A keyup 255"));
}

// ---- update entry --------------------------------------------------------------------------

TEST(WidgetManagerUpdate, UpdateFrameCountsAndAnswersDirty) {
    // UpdateFrame returns false with no widgets and true once a new, dirty widget is added. The
    // count rises on every call, and mLastManagerUpdate follows it.
    EventLog log;
    WidgetManager manager(nullptr);
    EXPECT_FALSE(manager.UpdateFrame());
    RecordingWidget w("w", &log, {0, 0, 10, 10});
    manager.AddWidget(&w);
    EXPECT_TRUE(manager.UpdateFrame());
    EXPECT_EQ(manager.mUpdateCount, 2);
    EXPECT_EQ(manager.mLastManagerUpdate, 2);
    // UpdateFrameF reaches the widgets but leaves mUpdateCount unchanged.
    EXPECT_TRUE(manager.UpdateFrameF(0.5f));
    EXPECT_THAT(log, ElementsAre("w update", "w updateF"));
    EXPECT_EQ(manager.mUpdateCount, 2);
    manager.RemoveWidget(&w);
}

}  // namespace
}  // namespace Zest

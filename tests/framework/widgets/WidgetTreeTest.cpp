/*
 * Tests the widget tree kept by WidgetManager: where children are inserted and moved within zOrder
 * groups, how parent and manager links follow attaching and detaching, how update walks survive
 * removal, reordering and re-entry during the walk, how dirty marks spread to overlapping
 * siblings, and the geometry, color, digit and click helpers of Widget. Each test builds
 * RecordingWidgets that write lines such as "a update" or "c zorder" into one shared EventLog.
 * Expectations compare that log, the child order read straight from mChildren, and the mDirty
 * flags.
 */
#include <climits>
#include <functional>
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
using testing::RecordingWidget;

// A manager of 800 x 600 and a pool of recording widgets it owns for the test.
class WidgetTreeFixture : public ::testing::Test {
protected:
    // Both rects are the same 800 x 600 area, so the mouse mapping is one-to-one.
    WidgetTreeFixture() { mManager.SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600}); }

    // The fixture, not the manager, owns every widget made here, so tests detach them with a
    // non-deleting RemoveAllWidgets. Rect defaults to empty and zOrder to 0.
    RecordingWidget* Make(const std::string& name, Rect rect = {}, int zOrder = 0) {
        mWidgets.push_back(std::make_unique<RecordingWidget>(name, &mLog, rect, zOrder));
        return mWidgets.back().get();
    }

    // Lists children in list order, which is drawing order: the first name is the bottom widget.
    // The cast assumes every child is a RecordingWidget, so only fixture widgets may be attached
    // when this is called.
    std::vector<std::string> Order(WidgetContainer& parent) {
        std::vector<std::string> names;
        for (Widget* child : parent.mChildren) {
            names.push_back(static_cast<RecordingWidget*>(child)->mName);
        }
        return names;
    }

    // Adding widgets already sets dirty flags, so tests call this right before the step under
    // test. Afterwards only that step's marks remain.
    void ClearDirty() {
        mManager.mDirty = false;
        for (auto& widget : mWidgets) {
            widget->mDirty = false;
        }
    }

    // Names come out in creation order, not tree order. That is why, for example, "child" is
    // listed after "middle" when it was made after it.
    std::vector<std::string> DirtyNames() {
        std::vector<std::string> names;
        for (auto& widget : mWidgets) {
            if (widget->mDirty) {
                names.push_back(widget->mName);
            }
        }
        return names;
    }

    // mHost is declared before mManager because its address initializes the manager. mWidgets is
    // declared last, so the widgets are destroyed before the log and manager they point to.
    FakeHost mHost;
    WidgetManager mManager{&mHost};
    EventLog mLog;
    std::vector<std::unique_ptr<RecordingWidget>> mWidgets;
};

// ---- z-order -------------------------------------------------------------------------------

using WidgetTreeOrder = WidgetTreeFixture;

// Trace: a(0) then c(0) goes after a and below b(5), and low(-1) goes to the front. Each of the
// six reorder calls below logs one "zorder" line, while AddWidget logs none.
TEST_F(WidgetTreeOrder, InsertsByZOrderAndReordersWithinGroups) {
    RecordingWidget* a = Make("a", {}, 0);
    RecordingWidget* b = Make("b", {}, 5);
    RecordingWidget* c = Make("c", {}, 0);
    RecordingWidget* low = Make("low", {}, -1);
    mManager.AddWidget(a);
    mManager.AddWidget(b);
    mManager.AddWidget(c);
    EXPECT_THAT(Order(mManager), ElementsAre("a", "c", "b"));  // the second 0 above the first

    mManager.AddWidget(low);
    EXPECT_THAT(Order(mManager), ElementsAre("low", "a", "c", "b"));

    mManager.BringToBack(c);  // below the other 0, never below the -1
    EXPECT_THAT(Order(mManager), ElementsAre("low", "c", "a", "b"));
    mManager.BringToFront(c);  // above the other 0, never above the 5
    EXPECT_THAT(Order(mManager), ElementsAre("low", "a", "c", "b"));
    mManager.PutBehind(c, a);
    EXPECT_THAT(Order(mManager), ElementsAre("low", "c", "a", "b"));
    mManager.PutInFront(c, a);
    EXPECT_THAT(Order(mManager), ElementsAre("low", "a", "c", "b"));
    // A reference with another zOrder cannot pull a child out of its group.
    mManager.PutInFront(a, b);
    EXPECT_THAT(Order(mManager), ElementsAre("low", "c", "a", "b"));
    mManager.PutBehind(a, low);
    EXPECT_THAT(Order(mManager), ElementsAre("low", "a", "c", "b"));
    EXPECT_THAT(
        mLog, ElementsAre("c zorder", "c zorder", "c zorder", "c zorder", "a zorder", "a zorder"));
}

// A reference that is not a child counts as the end of the list, so both PutBehind and PutInFront
// move the child to the top of its group.
TEST_F(WidgetTreeOrder, ReferenceOutsideTheListActsAsTheEnd) {
    RecordingWidget* a = Make("a");
    RecordingWidget* b = Make("b");
    RecordingWidget* stranger = Make("stranger");
    mManager.AddWidget(a);
    mManager.AddWidget(b);
    mManager.PutBehind(a, stranger);
    EXPECT_THAT(Order(mManager), ElementsAre("b", "a"));
    mManager.PutInFront(b, stranger);
    EXPECT_THAT(Order(mManager), ElementsAre("a", "b"));
}

// A child that is not in the list is neither moved nor notified, so no "zorder" line is logged.
TEST_F(WidgetTreeOrder, ReorderingAChildNotInTheListDoesNothing) {
    RecordingWidget* a = Make("a");
    RecordingWidget* stranger = Make("stranger");
    mManager.AddWidget(a);
    mManager.BringToFront(stranger);
    mManager.BringToBack(stranger);
    EXPECT_THAT(Order(mManager), ElementsAre("a"));
    EXPECT_TRUE(mLog.empty());
}

// The rects overlap, yet a change of stacking order alone sets no dirty flag.
TEST_F(WidgetTreeOrder, ReorderingMarksNothingDirty) {
    RecordingWidget* a = Make("a", {0, 0, 10, 10});
    RecordingWidget* b = Make("b", {0, 0, 10, 10});
    mManager.AddWidget(a);
    mManager.AddWidget(b);
    ClearDirty();
    mManager.BringToFront(a);
    EXPECT_TRUE(DirtyNames().empty());
}

// A second AddWidget to the same parent keeps the position and leaves the manager's own mDirty
// flag clear too.
TEST_F(WidgetTreeOrder, AddingAChildTwiceChangesNothing) {
    RecordingWidget* a = Make("a", {0, 0, 10, 10});
    RecordingWidget* b = Make("b", {0, 0, 10, 10});
    mManager.AddWidget(a);
    mManager.AddWidget(b);
    ClearDirty();
    mManager.AddWidget(a);
    EXPECT_THAT(Order(mManager), ElementsAre("a", "b"));
    EXPECT_TRUE(DirtyNames().empty());
    EXPECT_FALSE(mManager.mDirty);
}

// AddWidget to another parent first takes the child out of its old list.
TEST_F(WidgetTreeOrder, AddingElsewhereMovesAndCyclesAreRefused) {
    RecordingWidget* panel = Make("panel");
    RecordingWidget* other = Make("other");
    RecordingWidget* child = Make("child");
    mManager.AddWidget(panel);
    mManager.AddWidget(other);
    panel->AddWidget(child);
    other->AddWidget(child);  // leaves the first parent instead of being in two lists
    EXPECT_TRUE(panel->mChildren.empty());
    EXPECT_EQ(child->mParent, other);

    // other is child's parent, so adding it under child would form a cycle. Like adding child to
    // itself, the call leaves both lists and other's parent link unchanged.
    child->AddWidget(other);  // an ancestor under its own descendant
    child->AddWidget(child);
    EXPECT_TRUE(child->mChildren.empty());
    EXPECT_EQ(other->mParent, &mManager);
}

// The subtree is built before it is attached, so no node has a manager until panel joins one.
// Attaching then sets mManager on every descendant.
TEST_F(WidgetTreeOrder, AttachingPropagatesTheManagerAndDetachingWithdrawsIt) {
    RecordingWidget* panel = Make("panel");
    RecordingWidget* child = Make("child");
    RecordingWidget* grandchild = Make("grandchild");
    panel->AddWidget(child);
    child->AddWidget(grandchild);
    EXPECT_EQ(grandchild->mManager, nullptr);

    mManager.AddWidget(panel);
    EXPECT_EQ(child->mManager, &mManager);
    EXPECT_EQ(grandchild->mManager, &mManager);

    // Detaching clears the removed node's parent and the manager pointer throughout its subtree.
    // Parent links inside the subtree stay as they were.
    mManager.RemoveWidget(panel);
    EXPECT_EQ(panel->mManager, nullptr);
    EXPECT_EQ(panel->mParent, nullptr);
    EXPECT_EQ(grandchild->mManager, nullptr);
    EXPECT_EQ(grandchild->mParent, child);  // the detached subtree keeps its structure
}

TEST_F(WidgetTreeOrder, RemoveAllWidgetsRecursiveEmptiesTheSubtree) {
    RecordingWidget* panel = Make("panel");
    RecordingWidget* child = Make("child");
    panel->AddWidget(child);
    mManager.AddWidget(panel);
    // The first argument chooses deletion and the second recursion, as the two calls here show.
    // Fixture widgets must not be deleted, so this call only detaches them.
    mManager.RemoveAllWidgets(false, true);
    EXPECT_TRUE(mManager.mChildren.empty());
    EXPECT_TRUE(panel->mChildren.empty());
    EXPECT_EQ(child->mParent, nullptr);
    EXPECT_EQ(child->mManager, nullptr);

    // With delete the children are destroyed (checked by the sanitizer for leaks).
    auto* owned = new RecordingWidget("owned", nullptr);
    owned->AddWidget(new RecordingWidget("ownedChild", nullptr));
    mManager.AddWidget(owned);
    mManager.RemoveAllWidgets(true, true);
    EXPECT_TRUE(mManager.mChildren.empty());
}

// Focus is cleared first so the check below shows that deleting doomed itself reset the manager's
// focus.
TEST_F(WidgetTreeOrder, DeletingAnAttachedWidgetTakesItOut) {
    mManager.SetFocus(nullptr);
    auto* doomed = new RecordingWidget("doomed", nullptr, {0, 0, 10, 10});
    RecordingWidget* child = Make("child");
    doomed->AddWidget(child);
    mManager.AddWidget(doomed);
    mManager.SetFocus(doomed);
    // The destructor unlinks doomed from the manager and its focus. It detaches the fixture-owned
    // child rather than destroying it, since the child's parent link is still read afterwards.
    delete doomed;
    EXPECT_TRUE(mManager.mChildren.empty());
    EXPECT_EQ(mManager.mFocusWidget, nullptr);
    EXPECT_EQ(child->mParent, nullptr);
    // Runs a frame after the deletion to check that the walk no longer reaches the freed widget.
    mManager.UpdateFrame();
}

// ---- walks ---------------------------------------------------------------------------------

using WidgetTreeWalk = WidgetTreeFixture;

// The walk is depth-first with a parent before its children, so the order is a, inner, b.
TEST_F(WidgetTreeWalk, UpdateRunsOncePerManagerUpdateInTreeOrder) {
    RecordingWidget* a = Make("a");
    RecordingWidget* b = Make("b");
    RecordingWidget* inner = Make("inner");
    a->AddWidget(inner);
    mManager.AddWidget(a);
    mManager.AddWidget(b);
    mManager.UpdateFrame();
    // A second walk of the same manager update does not update again.
    WidgetWalkFlags walk = mManager.CalcFlags();
    mManager.UpdateAll(walk);
    EXPECT_THAT(mLog, ElementsAre("a update", "inner update", "b update"));
    EXPECT_EQ(a->mUpdateCount, 1);
    EXPECT_EQ(mManager.mUpdateCount, 1);
}

// root was never attached to a manager. Even with the update flag given explicitly, the walk
// updates nothing.
TEST_F(WidgetTreeWalk, DetachedTreesAreNotUpdated) {
    RecordingWidget* root = Make("root");
    root->AddWidget(Make("child"));
    WidgetWalkFlags walk{kWidgetFlagUpdate, kWidgetFlagUpdate, true};
    root->UpdateAll(walk);
    EXPECT_TRUE(mLog.empty());
}

// b removes a widget from inside its own update. The walk must neither revisit a widget nor visit
// one already taken out.
TEST_F(WidgetTreeWalk, RemovalDuringTheWalkSkipsAndRepeatsNothing) {
    struct Case {
        const char* remover;
        const char* removed;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"b", "b", {"a update", "b update", "c update"}},  // removes itself
        {"b", "c", {"a update", "b update"}},              // removes a later sibling
        {"b", "a", {"a update", "b update", "c update"}},  // removes an earlier sibling
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.remover) + " removes " + c.removed);
        mLog.clear();
        // Detaches the previous case's widgets without deleting them; mWidgets still owns them and
        // grows with each case.
        mManager.RemoveAllWidgets(false, false);
        std::vector<RecordingWidget*> widgets = {Make("a"), Make("b"), Make("c")};
        for (RecordingWidget* w : widgets) {
            mManager.AddWidget(w);
        }
        // Maps "a", "b" and "c" to indexes 0, 1 and 2 of this case's widgets.
        auto byName = [&](const char* name) { return widgets[name[0] - 'a']; };
        RecordingWidget* removed = byName(c.removed);
        // removed is captured by reference; it lives until the end of this loop body, which
        // outlasts the UpdateFrame call.
        byName(c.remover)->mOnUpdate = [&] { mManager.RemoveWidget(removed); };
        mManager.UpdateFrame();
        EXPECT_EQ(mLog, c.expected);
    }
}

// However b reorders the list from inside its update, each child must be updated exactly once in
// the frame.
TEST_F(WidgetTreeWalk, ReorderingDuringTheWalkVisitsEachChildOnce) {
    using Reorder = std::function<void(WidgetManager&, Widget * a, Widget * b, Widget * c)>;
    struct Case {
        const char* name;
        Reorder reorder;  // run by b's update
        std::vector<std::string> finalOrder;
    };
    const Case cases[] = {
        {"b to front",
         [](WidgetManager& m, Widget*, Widget* b, Widget*) { m.BringToFront(b); },
         {"a", "c", "b"}},
        {"b to back",
         [](WidgetManager& m, Widget*, Widget* b, Widget*) { m.BringToBack(b); },
         {"b", "a", "c"}},
        {"unvisited c to back",
         [](WidgetManager& m, Widget*, Widget*, Widget* c) { m.BringToBack(c); },
         {"c", "a", "b"}},
        {"visited a to front",
         [](WidgetManager& m, Widget* a, Widget*, Widget*) { m.BringToFront(a); },
         {"b", "c", "a"}},
        {"back and forth",
         [](WidgetManager& m, Widget* a, Widget*, Widget* c) {
             // Trace from a, b, c: PutInFront(a, c) gives b, c, a; PutBehind(c, a) leaves b, c, a;
             // BringToBack(c) gives c, b, a.
             m.PutInFront(a, c);
             m.PutBehind(c, a);
             m.BringToBack(c);
         },
         {"c", "b", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.clear();
        mManager.RemoveAllWidgets(false, false);
        RecordingWidget* a = Make("a");
        RecordingWidget* b = Make("b");
        RecordingWidget* last = Make("c");
        for (RecordingWidget* w : {a, b, last}) {
            mManager.AddWidget(w);
        }
        // The widget pointers are copied in because the loop variables are replaced in each case.
        // c, the current Case, is captured by reference and stays valid while UpdateFrame runs.
        b->mOnUpdate = [&, a, b, last] { c.reorder(mManager, a, b, last); };
        mManager.UpdateFrame();
        std::vector<std::string> updates;
        // Reorder calls add "zorder" lines to the log, so only the update lines are kept for the
        // comparison.
        for (const std::string& line : mLog) {
            if (line.ends_with(" update")) {
                updates.push_back(line);
            }
        }
        EXPECT_THAT(updates, ElementsAre("a update", "b update", "c update"));
        EXPECT_EQ(Order(mManager), c.finalOrder);
    }
}

// Inside a's update, late (zOrder 1) lands after the walk's position and is visited. early (-1)
// lands before it and is not visited this frame.
TEST_F(WidgetTreeWalk, ChildrenAddedAfterTheCursorAreVisited) {
    RecordingWidget* a = Make("a");
    RecordingWidget* late = Make("late", {}, 1);
    RecordingWidget* early = Make("early", {}, -1);
    mManager.AddWidget(a);
    a->mOnUpdate = [&] {
        mManager.AddWidget(late);
        mManager.AddWidget(early);
    };
    mManager.UpdateFrame();
    EXPECT_THAT(mLog, ElementsAre("a update", "late update"));
}

TEST_F(WidgetTreeWalk, NestedWalksKeepTheirOwnCursors) {
    // A confirmation box runs the application loop from inside a widget's step: the whole tree
    // is walked again, and changed, while the outer walk stands on the first child.
    RecordingWidget* a = Make("a");
    RecordingWidget* b = Make("b");
    RecordingWidget* c = Make("c");
    RecordingWidget* d = Make("d");
    for (RecordingWidget* w : {a, b, c, d}) {
        mManager.AddWidget(w);
    }
    // Each hook clears itself before acting, so the nested walk's visit to a does not start a
    // third walk. It also stops c's second visit from removing b again.
    a->mOnUpdateF = [&] {
        a->mOnUpdateF = nullptr;
        mManager.UpdateFrameF(0.5f);
        mLog.push_back("-- nested walk done");
    };
    c->mOnUpdateF = [&] {
        c->mOnUpdateF = nullptr;
        // The nested walk has passed b, so nothing changes for it. The outer walk still stands on
        // a and must skip b, going on to c and d.
        mManager.RemoveWidget(b);  // behind the nested cursor, ahead of the outer one
    };
    mManager.UpdateFrameF(0.25f);
    EXPECT_THAT(mLog, ElementsAre("a updateF",                                         // outer
                                  "a updateF", "b updateF", "c updateF", "d updateF",  // nested
                                  "-- nested walk done", "c updateF", "d updateF"));   // outer
}

// Trace: the nested UpdateFrame raises the count to 2 and updates a again, then b. When the outer
// walk reaches b, b is already at count 2, so it is not updated again.
TEST_F(WidgetTreeWalk, NestedUpdateWalkUpdatesEachWidgetOncePerCount) {
    RecordingWidget* a = Make("a");
    RecordingWidget* b = Make("b");
    mManager.AddWidget(a);
    mManager.AddWidget(b);
    a->mOnUpdate = [&] {
        a->mOnUpdate = nullptr;
        mManager.UpdateFrame();
    };
    mManager.UpdateFrame();
    EXPECT_THAT(mLog, ElementsAre("a update", "a update", "b update"));
    EXPECT_EQ(mManager.mUpdateCount, 2);
}

TEST_F(WidgetTreeWalk, AboveModalPersistsThroughLaterSiblingsAndAncestors) {
    // Below the modal widget the update flag is removed: only the modal widget, its subtree
    // and everything after it in walk order are updated.
    RecordingWidget* below = Make("below");
    RecordingWidget* screen = Make("screen");
    RecordingWidget* before = Make("before");
    RecordingWidget* dialog = Make("dialog");
    RecordingWidget* button = Make("button");
    RecordingWidget* after = Make("after");
    RecordingWidget* top = Make("top");
    mManager.AddWidget(below);
    mManager.AddWidget(screen);
    mManager.AddWidget(top);
    screen->AddWidget(before);
    screen->AddWidget(dialog);
    screen->AddWidget(after);
    dialog->AddWidget(button);
    // The second field takes the update flag away below the modal widget. screen is the dialog's
    // ancestor but comes before it in walk order, so it is skipped along with below and before.
    mManager.PushModalWithFlags(dialog, {0, kWidgetFlagUpdate});
    mManager.UpdateFrame();
    EXPECT_THAT(mLog, ElementsAre("dialog update", "button update", "after update", "top update"));
}

// The results show the first field of mFlagsMod adds flags and the second removes them. frozen's
// removal also reaches inside, and marked's added flag makes the walk mark it dirty.
TEST_F(WidgetTreeWalk, FlagsModApliesToTheSubtreeAndMarkDirtyFlagMarks) {
    RecordingWidget* frozen = Make("frozen");
    RecordingWidget* inside = Make("inside");
    RecordingWidget* marked = Make("marked");
    frozen->AddWidget(inside);
    frozen->mFlagsMod = {0, kWidgetFlagUpdate};
    marked->mFlagsMod = {kWidgetFlagMarkDirty, 0};
    mManager.AddWidget(frozen);
    mManager.AddWidget(marked);
    ClearDirty();
    mManager.UpdateFrame();
    EXPECT_THAT(mLog, ElementsAre("marked update"));
    EXPECT_THAT(DirtyNames(), ElementsAre("marked"));
}

TEST_F(WidgetTreeWalk, SysColorChangedReachesEveryNode) {
    // A plain local Widget subclass that counts calls. It must be detached before the test ends,
    // because these objects are destroyed at scope exit while the manager outlives them.
    struct Counting : Widget {
        void SysColorChanged() override { ++(*mCount); }
        int* mCount = nullptr;
    };
    int count = 0;
    Counting a, b, c;
    for (Counting* w : {&a, &b, &c}) {
        w->mCount = &count;
    }
    a.AddWidget(&b);
    mManager.AddWidget(&a);
    mManager.AddWidget(&c);
    mManager.SysColorChangedAll();
    // All three nodes are counted, including b, which is nested under a.
    EXPECT_EQ(count, 3);
    mManager.RemoveAllWidgets(false, true);
}

// ---- dirty marking -------------------------------------------------------------------------

using WidgetTreeDirty = WidgetTreeFixture;

// child's mark goes up to its top-level ancestor bottom and then to later siblings that overlap
// bottom. middle (50..150) overlaps it, apart does not, and touching starts at x 150, so it only
// meets middle's edge.
TEST_F(WidgetTreeDirty, MarkingReachesTheTopLevelAndOverlappingWidgetsAbove) {
    RecordingWidget* bottom = Make("bottom", {0, 0, 100, 100});
    RecordingWidget* middle = Make("middle", {50, 50, 100, 100});
    RecordingWidget* apart = Make("apart", {300, 300, 10, 10});
    RecordingWidget* touching = Make("touching", {150, 50, 10, 10});  // edges touch only
    RecordingWidget* child = Make("child", {5, 5, 10, 10});
    bottom->AddWidget(child);
    for (RecordingWidget* w : {bottom, middle, apart, touching}) {
        mManager.AddWidget(w);
    }
    ClearDirty();
    child->MarkDirty();
    EXPECT_THAT(DirtyNames(), ElementsAre("bottom", "middle", "child"));
    EXPECT_TRUE(mManager.mDirty);

    // A second mark in the same frame stops at once and does no sibling work.
    middle->mDirty = false;
    bottom->MarkDirty();
    EXPECT_FALSE(middle->mDirty);
}

// glass has alpha, so the search also goes down the list until an opaque widget covers it. Order
// below glass is small, seeThrough, cover, deepest.
TEST_F(WidgetTreeDirty, AlphaWidgetMarksBelowUntilAnOpaqueCover) {
    RecordingWidget* deepest = Make("deepest", {0, 0, 800, 600});
    RecordingWidget* cover = Make("cover", {0, 0, 400, 400});
    RecordingWidget* seeThrough = Make("seeThrough", {0, 0, 400, 400});
    RecordingWidget* small = Make("small", {500, 500, 5, 5});
    RecordingWidget* glass = Make("glass", {100, 100, 50, 50});
    seeThrough->mHasTransparencies = true;
    glass->mHasAlpha = true;
    for (RecordingWidget* w : {deepest, cover, seeThrough, small, glass}) {
        mManager.AddWidget(w);
    }
    ClearDirty();
    glass->MarkDirty();
    // small does not intersect; seeThrough is not opaque; cover covers glass and stops the search.
    EXPECT_THAT(DirtyNames(), ElementsAre("cover", "seeThrough", "glass"));
}

// On screen, glass spans 750..800 by 550..600, which lies inside cover's 700..800 by 500..600. So
// cover stops the search and deepest stays clean.
TEST_F(WidgetTreeDirty, OnScreenPartDecidesWhetherASiblingCovers) {
    // The alpha widget reaches past the screen's edge; only its on-screen part must be covered.
    RecordingWidget* deepest = Make("deepest", {0, 0, 800, 600});
    RecordingWidget* cover = Make("cover", {700, 500, 100, 100});
    RecordingWidget* glass = Make("glass", {750, 550, 200, 200});
    glass->mHasAlpha = true;
    for (RecordingWidget* w : {deepest, cover, glass}) {
        mManager.AddWidget(w);
    }
    ClearDirty();
    glass->MarkDirty();
    EXPECT_THAT(DirtyNames(), ElementsAre("cover", "glass"));
}

// Hiding marks what lies below and above the subject. Showing without alpha marks only the subject
// and the widgets above it.
TEST_F(WidgetTreeDirty, HidingMarksBelowAndShowingMarksAbove) {
    RecordingWidget* under = Make("under", {0, 0, 100, 100});
    RecordingWidget* subject = Make("subject", {50, 50, 100, 100});
    RecordingWidget* over = Make("over", {100, 100, 100, 100});
    for (RecordingWidget* w : {under, subject, over}) {
        mManager.AddWidget(w);
    }
    ClearDirty();
    subject->SetVisible(false);
    EXPECT_THAT(DirtyNames(), ElementsAre("under", "subject", "over"));

    ClearDirty();
    subject->SetVisible(true);
    EXPECT_THAT(DirtyNames(), ElementsAre("subject", "over"));

    ClearDirty();
    subject->mHasAlpha = true;
    subject->SetVisible(false);
    // The subject is cleared so that the next mark is not stopped by an earlier dirty flag, since
    // a widget already dirty returns at once.
    subject->mDirty = false;
    subject->SetVisible(true);
    EXPECT_THAT(DirtyNames(), ElementsAre("under", "subject", "over"));

    ClearDirty();
    subject->SetVisible(true);  // unchanged: nothing happens
    EXPECT_TRUE(DirtyNames().empty());
}

// mover leaves left's area and lands on right's. The area it uncovered, left, is marked along with
// mover itself.
TEST_F(WidgetTreeDirty, MovingMarksWhatItUncovered) {
    RecordingWidget* left = Make("left", {0, 0, 100, 100});
    RecordingWidget* right = Make("right", {400, 0, 100, 100});
    RecordingWidget* mover = Make("mover", {50, 50, 10, 10});
    for (RecordingWidget* w : {left, right, mover}) {
        mManager.AddWidget(w);
    }
    ClearDirty();
    mover->Move(450, 50);
    EXPECT_TRUE(left->mDirty);
    EXPECT_TRUE(mover->mDirty);
    EXPECT_EQ(mover->GetRect(), Rect(450, 50, 10, 10));

    ClearDirty();
    // Setting the same rect again marks nothing.
    mover->ResizeRect({450, 50, 10, 10});  // unchanged
    EXPECT_TRUE(DirtyNames().empty());
}

// hidden overlaps subject and lies above it, but invisible widgets are passed over when marks
// spread.
TEST_F(WidgetTreeDirty, InvisibleSiblingsAreNotMarked) {
    RecordingWidget* subject = Make("subject", {0, 0, 100, 100});
    RecordingWidget* hidden = Make("hidden", {0, 0, 100, 100});
    mManager.AddWidget(subject);
    mManager.AddWidget(hidden);
    hidden->SetVisible(false);
    ClearDirty();
    subject->MarkDirty();
    EXPECT_THAT(DirtyNames(), ElementsAre("subject"));
}

TEST_F(WidgetTreeDirty, MarkAllDirtyMarksTheWholeTree) {
    RecordingWidget* a = Make("a");
    RecordingWidget* b = Make("b");
    RecordingWidget* inner = Make("inner");
    a->AddWidget(inner);
    mManager.AddWidget(a);
    mManager.AddWidget(b);
    ClearDirty();
    mManager.MarkAllDirty();
    EXPECT_THAT(DirtyNames(), ElementsAre("a", "b", "inner"));
    EXPECT_TRUE(mManager.mDirty);
}

TEST_F(WidgetTreeDirty, RemovingMarksTheAreaItCovered) {
    RecordingWidget* under = Make("under", {0, 0, 100, 100});
    RecordingWidget* leaving = Make("leaving", {50, 50, 10, 10});
    mManager.AddWidget(under);
    mManager.AddWidget(leaving);
    ClearDirty();
    mManager.RemoveWidget(leaving);
    EXPECT_TRUE(under->mDirty);
}

// ---- geometry and the widget's own state ---------------------------------------------------

using WidgetTreeGeometry = WidgetTreeFixture;

// The rect is half-open, so x and y run from 10 up to 14. Points are given in the parent's
// coordinates, the same space as the rect.
TEST_F(WidgetTreeGeometry, ContainsUsesParentCoordinates) {
    RecordingWidget* w = Make("w", {10, 10, 5, 5});
    struct Case {
        int x, y;
        bool inside;
    };
    const Case cases[] = {{10, 10, true}, {14, 14, true},  {15, 15, false},
                          {9, 10, false}, {14, 15, false}, {0, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(w->Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
}

TEST_F(WidgetTreeGeometry, AbsolutePositionInsetsAndIntersection) {
    RecordingWidget* panel = Make("panel", {100, 50, 200, 200});
    RecordingWidget* child = Make("child", {10, 20, 30, 40});
    panel->AddWidget(child);
    mManager.AddWidget(panel);
    // Absolute position adds the parent's origin: 100 + 10 = 110 and 50 + 20 = 70.
    const Point2I pos = child->GetAbsPos();
    EXPECT_EQ(pos.x, 110);
    EXPECT_EQ(pos.y, 70);
    EXPECT_EQ(child->GetAbsRect(), Rect(110, 70, 30, 40));

    // The inset rect gives the order left, top, right, bottom: 10+1 = 11, 20+2 = 22, 30-1-3 = 26
    // and 40-2-4 = 34.
    child->mInsets = {1, 2, 3, 4};
    EXPECT_EQ(child->GetInsetRect(), Rect(11, 22, 26, 34));

    // Intersects compares the rects as stored, not absolute ones. touching starts at x 40, where
    // child ends (10+30), so they only share an edge. overlapping shares one pixel at 39,59.
    RecordingWidget* touching = Make("touching", {40, 20, 10, 10});
    RecordingWidget* overlapping = Make("overlapping", {39, 59, 10, 10});
    EXPECT_FALSE(child->Intersects(touching));
    EXPECT_TRUE(child->Intersects(overlapping));
    EXPECT_TRUE(overlapping->Intersects(child));
}

// Below means earlier in drawing order, which puts a parent below its own children.
TEST_F(WidgetTreeGeometry, IsBelowFollowsDrawingOrder) {
    RecordingWidget* a = Make("a");
    RecordingWidget* aChild = Make("aChild");
    RecordingWidget* b = Make("b");
    RecordingWidget* stranger = Make("stranger");
    a->AddWidget(aChild);
    mManager.AddWidget(a);
    mManager.AddWidget(b);
    EXPECT_TRUE(mManager.IsBelow(a, b));
    EXPECT_TRUE(mManager.IsBelow(aChild, b));
    EXPECT_TRUE(mManager.IsBelow(a, aChild));  // a parent comes before its children
    EXPECT_FALSE(mManager.IsBelow(b, aChild));
    // mWidgets.back() is stranger itself. A widget outside the tree is never below anything, while
    // a tree widget counts as below a stranger.
    EXPECT_FALSE(mManager.IsBelow(stranger, mWidgets.back().get()));
    EXPECT_TRUE(mManager.IsBelow(a, stranger));
    EXPECT_FALSE(mManager.IsBelow(a, a));
}

using WidgetTreeWidget = WidgetTreeFixture;

TEST_F(WidgetTreeWidget, ColorTableGrowsWithOpaqueBlack) {
    RecordingWidget* w = Make("w");
    const int rgb[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // Rows of three values get an alpha of 255. Reading past the table gives opaque black, and
    // GetColorOr gives its fallback instead.
    w->SetColors3(rgb, 3);
    EXPECT_EQ(w->GetColor(1), Color(4, 5, 6, 255));
    EXPECT_EQ(w->GetColor(7), Color(0, 0, 0, 255));
    EXPECT_EQ(w->GetColorOr(7, Color::White), Color::White);

    // Writing past the end grows the table to index 7 and fills the gap from 3 to 6 with opaque
    // black.
    w->SetColor(7, Color(10, 20, 30, 40));
    ASSERT_EQ(w->mColors.size(), 8u);
    for (int i = 3; i < 7; ++i) {
        EXPECT_EQ(w->GetColor(i), Color(0, 0, 0, 255));
    }
    EXPECT_EQ(w->GetColor(7), Color(10, 20, 30, 40));

    const int rgba[1][4] = {{9, 8, 7, 6}};
    // Loading a new table replaces the old one entirely, so the size drops from 8 to 1.
    w->SetColors4(rgba, 1);
    ASSERT_EQ(w->mColors.size(), 1u);
    EXPECT_EQ(w->GetColor(0), Color(9, 8, 7, 6));

    // A negative index is ignored when writing and reads as opaque black.
    w->SetColor(-1, Color::White);  // ignored
    EXPECT_EQ(w->mColors.size(), 1u);
    EXPECT_EQ(w->GetColor(-1), Color(0, 0, 0, 255));
}

TEST_F(WidgetTreeWidget, NumberOfDigitsIncludingNegatives) {
    RecordingWidget* w = Make("w");
    struct Case {
        int n, digits;
    };
    // The minus sign is not counted. INT_MIN gives 10 even though its magnitude does not fit in an
    // int.
    const Case cases[] = {{0, 1},  {9, 1},   {10, 2},     {99, 2},       {100, 3},     {-1, 1},
                          {-9, 1}, {-10, 2}, {-12345, 5}, {INT_MAX, 10}, {INT_MIN, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(w->GetNumDigits(c.n), c.digits) << c.n;
    }
}

TEST_F(WidgetTreeWidget, ClickCodesTranslateToButtonsAndCounts) {
    RecordingWidget* w = Make("w");
    struct Case {
        int code;
        const char* down;
        const char* up;
    };
    const Case cases[] = {
        {kClickLeft, "w down 1,2 b0 n1", "w up 1,2 b0 n1"},
        {kClickLeftDouble, "w down 1,2 b0 n2", "w up 1,2 b0 n2"},
        {kClickRight, "w down 1,2 b1 n1", "w up 1,2 b1 n1"},
        {kClickRightDouble, "w down 1,2 b1 n2", "w up 1,2 b1 n2"},
        {kClickMiddle, "w down 1,2 b2 n1", "w up 1,2 b2 n1"},
    };
    for (const Case& c : cases) {
        mLog.clear();
        // The qualified calls run the Widget base versions directly. They turn the click code into
        // a button (0 left, 1 right, 2 middle) and a click count (2 for doubles). MouseUp logs an
        // "upat" line before the translated up.
        w->Widget::MouseDown(1, 2, c.code);
        w->Widget::MouseUp(1, 2, c.code);
        EXPECT_THAT(mLog, ElementsAre(c.down, "w upat 1,2", c.up)) << c.code;
    }
}

// A detached widget leaves the host's cursor alone. Once attached, showing the finger records 1 on
// the host and hiding it records 0.
TEST_F(WidgetTreeWidget, ShowFingerOnlyForAttachedWidgets) {
    RecordingWidget* w = Make("w");
    w->ShowFinger(true);
    EXPECT_TRUE(mHost.mCursors.empty());
    mManager.AddWidget(w);
    w->ShowFinger(true);
    w->ShowFinger(false);
    EXPECT_THAT(mHost.mCursors, ElementsAre(1, 0));
}

}  // namespace
}  // namespace Zest

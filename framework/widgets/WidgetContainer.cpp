/*
 * Maintains one node of the widget tree: its child list, kept sorted by zOrder; its links to
 * parent and manager; the spreading of dirty marks; and the update and hit-test walks. Every pass
 * over the children that calls out goes through WalkChildren, whose cursors sit in mWalkCursors.
 * Unlink, ForgetInCursors and Reorder keep those cursors valid when a visited widget removes or
 * moves a sibling. AddWidget and RemoveWidget keep mParent and mManager in step with the list, and
 * removal detaches the subtree from the manager before unlinking. Dirty marks climb through
 * MarkDirty to the parentless node, which widens them to overlapping siblings.
 */
#include "framework/widgets/WidgetContainer.h"

#include <cstdint>
#include <iterator>

#include "framework/app/IntConversion.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

namespace Zest {

// Unregisters the cursor however the walk ends, so that Unlink and Reorder never touch a cursor
// whose stack frame is gone; the constructor registered it, so the find succeeds.
WidgetContainer::CursorGuard::~CursorGuard() {
    auto& cursors = mOwner.mWalkCursors;
    cursors.erase(std::find(cursors.begin(), cursors.end(), &mCursor));
}

WidgetContainer::~WidgetContainer() {
    // The children outlive the list; they must not point back at a node that is gone.
    for (Widget* child : mChildren) {
        child->mParent = nullptr;
    }
}

Rect WidgetContainer::GetRect() {
    return Rect(mX, mY, mWidth, mHeight);
}

// Example: r1 at x 0 with width 10 and r2 at x 10 gives 10 < 0 + 10, which fails, so rectangles
// that only share an edge give false.
bool WidgetContainer::Intersects(WidgetContainer* other) {
    const Rect r1 = other->GetRect();
    const Rect r2 = GetRect();
    // Widened so that rectangles near the int limits cannot overflow.
    return r2.mX < static_cast<long long>(r1.mX) + r1.mWidth &&
           r2.mY < static_cast<long long>(r1.mY) + r1.mHeight &&
           r1.mX < static_cast<long long>(r2.mX) + r2.mWidth &&
           r1.mY < static_cast<long long>(r2.mY) + r2.mHeight;
}

WidgetContainer::ChildList::iterator WidgetContainer::Find(WidgetContainer* child) {
    return std::find(mChildren.begin(), mChildren.end(), child);
}

bool WidgetContainer::HasWidget(Widget* widget) {
    return Find(widget) != mChildren.end();
}

Widget* WidgetContainer::BaseModalWidget() const {
    return mManager ? mManager->mBaseModalWidget : nullptr;
}

// Example with zOrders [0,0,1,1,2] and z 1: from end, the first loop does nothing and the second
// backs past the 2, so the widget lands after the last 1; from begin, it stops at the first 1 and
// lands before it.
void WidgetContainer::InsertByPriority(ChildList::iterator start, Widget* widget) {
    const int z = widget->mZOrder;
    auto it = start;
    while (it != mChildren.end() && (*it)->mZOrder < z) {
        ++it;
    }
    // An equal zOrder reached moving forward: the widget goes in front of it, first among the
    // equals met from start.
    if (it != mChildren.end() && (*it)->mZOrder == z) {
        mChildren.insert(it, widget);
        return;
    }
    // A larger zOrder or the end: back up past every larger zOrder, then land just above the
    // first child that is not larger.
    while (it != mChildren.begin() && (*std::prev(it))->mZOrder > z) {
        --it;
    }
    mChildren.insert(it, widget);
}

// Null, a widget already here, and this node or any of its ancestors are ignored without any
// change.
void WidgetContainer::AddWidget(Widget* widget) {
    if (widget == nullptr || HasWidget(widget)) {
        return;
    }
    // A widget belongs to one container at a time, and a node cannot hold its own ancestor:
    // either would corrupt the tree.
    for (WidgetContainer* node = this; node != nullptr; node = node->mParent) {
        if (node == widget) {
            return;
        }
    }
    // Leaving the old parent also detaches the widget's subtree from its manager; the code below
    // attaches it again with this node's manager.
    if (widget->mParent != nullptr) {
        widget->mParent->RemoveWidget(widget);
    }
    InsertByPriority(mChildren.end(), widget);
    widget->mManager = mManager;
    widget->mParent = this;
    // On a detached node the widget only takes the null manager; it gets a manager through
    // AddedToManager once this node is attached.
    if (mManager != nullptr) {
        widget->AddedToManager(mManager);
        widget->MarkDirtyFull();
        mManager->RehupMouse();
    }
    MarkDirty();
}

// Recursive: each child's AddedToManager repeats the walk for its own children, so the manager
// reaches the whole subtree; the caller sets the node's own mManager.
void WidgetContainer::AddedToManager(WidgetManager* manager) {
    WalkChildren([&](Widget* child) {
        child->mManager = manager;
        child->AddedToManager(manager);
        MarkDirty();
    });
}

// Example: a walk standing on B in [A,B,C] that removes B is moved to C with moved set, so
// WalkChildren visits C next instead of stepping past it.
void WidgetContainer::Unlink(ChildList::iterator it) {
    for (WalkCursor* cursor : mWalkCursors) {
        if (cursor->pos == it) {
            ++cursor->pos;
            cursor->moved = true;
        }
    }
    mChildren.erase(it);
}

// A removed child must leave skip and pending, or a walk in progress would still visit it from
// pending after it left the list.
void WidgetContainer::ForgetInCursors(Widget* child) {
    for (WalkCursor* cursor : mWalkCursors) {
        std::erase(cursor->skip, child);
        std::erase(cursor->pending, child);
    }
}

void WidgetContainer::RemoveWidget(Widget* widget) {
    if (!HasWidget(widget)) {
        return;
    }
    // Detaching runs while the parent link still stands, so the full dirty marking that
    // DetachFromManager makes reaches this node and the siblings the widget overlapped.
    widget->DetachFromManager();
    // What the detaching called may already have moved the widget out.
    auto it = Find(widget);
    if (it == mChildren.end()) {
        return;
    }
    widget->mParent = nullptr;
    ForgetInCursors(widget);
    Unlink(it);
}

// Children detach first, depth-first; mManager is cleared last so the disabling, the modal-layer
// cleanup and the hook still see the manager. A second call returns at once.
void WidgetContainer::DetachFromManager() {
    if (mManager == nullptr) {
        return;
    }
    WalkChildren([](Widget* child) { child->DetachFromManager(); });
    WidgetManager* manager = mManager;
    manager->DisableWidget(this);
    manager->ForgetInModalLayers(this);
    RemovedFromManager(manager);
    MarkDirtyFullChild(this);
    mManager = nullptr;
}

void WidgetContainer::RemovedFromManager(WidgetManager* manager) {
    WalkChildren([&](Widget* child) {
        manager->DisableWidget(child);
        child->RemovedFromManager(manager);
        child->mManager = nullptr;
    });
}

void WidgetContainer::DisableWidget(WidgetContainer*) {}

void WidgetContainer::SetFocus(Widget*) {}

// Takes the front child each time, because RemoveWidget shrinks the list; a child is deleted only
// after it has left the list and had its own children removed.
void WidgetContainer::RemoveAllWidgets(bool deleteWidgets, bool recursive) {
    while (!mChildren.empty()) {
        Widget* child = mChildren.front();
        RemoveWidget(child);
        if (recursive) {
            child->RemoveAllWidgets(deleteWidgets, recursive);
        }
        if (deleteWidgets) {
            delete child;
        }
    }
}

// Depth-first in draw order: a child is checked before its subtree, and the first of a or b met
// decides the answer, which found carries up through the outer loops.
bool WidgetContainer::FindInDrawOrder(WidgetContainer* a, WidgetContainer* b, bool* found) {
    for (Widget* child : mChildren) {
        if (child == a) {
            *found = true;
            return true;
        }
        if (child == b) {
            *found = true;
            return false;
        }
        const bool below = child->FindInDrawOrder(a, b, found);
        if (*found) {
            return below;
        }
    }
    return false;
}

bool WidgetContainer::IsBelow(WidgetContainer* a, WidgetContainer* b) {
    // A widget is not below itself: a modal widget keeps its own hover and capture.
    if (a == b) {
        return false;
    }
    bool found = false;
    return FindInDrawOrder(a, b, &found);
}

// True when the walk has already reached the child. Example: in [A,B,C] with the cursor on B, A
// and B give true and C gives false.
bool WidgetContainer::IsAtOrBehindCursor(const WalkCursor& cursor, Widget* child) {
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it) {
        if (*it == child) {
            return true;
        }
        if (it == cursor.pos) {
            return false;
        }
    }
    return false;
}

// A child is visited when it stands at or behind the cursor and is not pending, or stands ahead
// and is in skip. After the move, a visited child now ahead goes into skip and an unvisited child
// now behind goes into pending. Example: a walk on A in [A,B,C] brings A to the front, giving
// [B,C,A]; A counts as visited and is now ahead, so the walk skips it.
template <typename Place>
void WidgetContainer::Reorder(Widget* child, Place&& place) {
    auto it = Find(child);
    if (it == mChildren.end()) {
        return;
    }
    // Whether each running walk has visited the child already, so that the move neither
    // repeats nor loses its visit.
    std::vector<bool> visited(mWalkCursors.size());
    for (size_t i = 0; i < mWalkCursors.size(); ++i) {
        WalkCursor& cursor = *mWalkCursors[i];
        const bool inSkip = std::erase(cursor.skip, child) > 0;
        const bool inPending = std::erase(cursor.pending, child) > 0;
        visited[i] = IsAtOrBehindCursor(cursor, child) ? !inPending : inSkip;
    }
    Unlink(it);
    place();
    for (size_t i = 0; i < mWalkCursors.size(); ++i) {
        WalkCursor& cursor = *mWalkCursors[i];
        const bool ahead = !IsAtOrBehindCursor(cursor, child);
        if (visited[i] && ahead) {
            cursor.skip.push_back(child);
        } else if (!visited[i] && !ahead) {
            cursor.pending.push_back(child);
        }
    }
    child->ZOrderChanged();
}

void WidgetContainer::BringToFront(Widget* child) {
    Reorder(child, [&] { InsertByPriority(mChildren.end(), child); });
}

void WidgetContainer::BringToBack(Widget* child) {
    Reorder(child, [&] { InsertByPriority(mChildren.begin(), child); });
}

// The search starts at the reference. Example, all zOrders equal: [A,R,B] gives [A,C,R,B]; if the
// reference is missing, the child goes in front of all children of its zOrder.
void WidgetContainer::PutBehind(Widget* child, Widget* reference) {
    Reorder(child, [&] { InsertByPriority(Find(reference), child); });
}

// The search starts just after the reference. Example, all zOrders equal: [A,R,B] gives [A,R,C,B];
// a last or missing reference puts the child last among its zOrder.
void WidgetContainer::PutInFront(Widget* child, Widget* reference) {
    Reorder(child, [&] {
        auto start = Find(reference);
        InsertByPriority(start == mChildren.end() ? start : std::next(start), child);
    });
}

// Adds the offsets of every ancestor up to the parentless node, summing in 64 bits before
// converting back.
Point2I WidgetContainer::GetAbsPos() {
    if (mParent == nullptr) {
        return {mX, mY};
    }
    const Point2I parent = mParent->GetAbsPos();
    return {ClampToInt(int64_t{mX} + parent.x), ClampToInt(int64_t{mY} + parent.y)};
}

// Only the parentless node keeps its own flag here; any other node is flagged by its parent, which
// in turn marks itself.
void WidgetContainer::MarkDirty() {
    if (mParent != nullptr) {
        mParent->MarkDirtyChild(this);
    } else {
        mDirty = true;
    }
}

void WidgetContainer::MarkDirtyFull() {
    if (mParent != nullptr) {
        mParent->MarkDirtyFullChild(this);
    } else {
        mDirty = true;
    }
}

// Later siblings are drawn over the child, so every visible one that overlaps it must be redrawn.
void WidgetContainer::MarkSiblingsAbove(ChildList::iterator from, WidgetContainer* child) {
    for (auto it = from; it != mChildren.end(); ++it) {
        Widget* sibling = *it;
        if (sibling->mVisible && sibling->Intersects(child)) {
            MarkDirtyChild(sibling);
        }
    }
}

// Already dirty ends the call, so spreading that comes back to a child ends there.
void WidgetContainer::MarkDirtyChild(WidgetContainer* child) {
    if (child->mDirty) {
        return;
    }
    MarkDirty();
    // Set before the spreading below, so any sibling's spread that reaches this child stops.
    child->mDirty = true;
    if (mParent != nullptr) {
        // Below the top level a parent's redraw redraws all its children.
        return;
    }
    // Alpha blends with what lies beneath, so siblings below must redraw too.
    if (child->mHasAlpha) {
        MarkDirtyFullChild(child);
        return;
    }
    auto it = Find(child);
    if (it != mChildren.end()) {
        MarkSiblingsAbove(std::next(it), child);
    }
}

// Walks backward toward the bottom of the z-order, with the corners of the child's area clipped to
// this node. Example: a child at (10,10) sized 20 by 20 gives corners (10,10) and (29,29).
void WidgetContainer::MarkSiblingsBelow(ChildList::iterator childPos, WidgetContainer* child) {
    const Rect onScreen = child->GetRect().Intersection(Rect(0, 0, mWidth, mHeight));
    const int right = onScreen.mX + onScreen.mWidth - 1;
    const int bottom = onScreen.mY + onScreen.mHeight - 1;
    for (auto it = childPos; it != mChildren.begin();) {
        Widget* sibling = *--it;
        if (!sibling->mVisible) {
            continue;
        }
        if (!sibling->mHasTransparencies && !sibling->mHasAlpha &&
            sibling->Contains(onScreen.mX, onScreen.mY) && sibling->Contains(right, bottom)) {
            // An opaque sibling covering the whole area hides everything further down.
            sibling->MarkDirty();
            return;
        }
        if (sibling->Intersects(child)) {
            MarkDirtyChild(sibling);
        }
    }
}

// Unlike MarkDirtyChild, this marks even an already dirty child and spreads downward as well as
// upward. MarkSiblingsAbove starts at the child itself, which it finds already dirty.
void WidgetContainer::MarkDirtyFullChild(WidgetContainer* child) {
    MarkDirtyFull();
    child->mDirty = true;
    if (mParent != nullptr) {
        return;
    }
    auto it = Find(child);
    if (it == mChildren.end()) {
        return;
    }
    MarkSiblingsBelow(it, child);
    MarkSiblingsAbove(it, child);
}

void WidgetContainer::MarkAllDirty() {
    MarkDirty();
    WalkChildren([](Widget* child) {
        child->mDirty = true;
        child->MarkAllDirty();
    });
}

void WidgetContainer::Update() {
    ++mUpdateCount;
}

void WidgetContainer::UpdateF(float) {}

// Update runs at most once per manager update count, even if a nested walk reaches the node again
// in the same manager update.
void WidgetContainer::UpdateAll(WidgetWalkFlags& walk) {
    ScopedWalkFlags scoped(walk, mFlagsMod);
    if (walk.Has(kWidgetFlagMarkDirty)) {
        MarkDirty();
    }
    if (mManager == nullptr) {
        return;
    }
    if (walk.Has(kWidgetFlagUpdate) && mManager->mUpdateCount != mLastManagerUpdate) {
        mLastManagerUpdate = mManager->mUpdateCount;
        Update();
    }
    // aboveModal is not restored afterwards, so the base-modal widget and everything the walk
    // visits after it use aboveFlags.
    WalkChildren([&](Widget* child) {
        if (child == BaseModalWidget()) {
            walk.aboveModal = true;
        }
        child->UpdateAll(walk);
    });
}

// Unlike UpdateAll, UpdateF runs on every call and the mark-dirty flag is not consulted.
void WidgetContainer::UpdateFAll(WidgetWalkFlags& walk, float fraction) {
    ScopedWalkFlags scoped(walk, mFlagsMod);
    if (mManager == nullptr) {
        return;
    }
    if (walk.Has(kWidgetFlagUpdate)) {
        UpdateF(fraction);
    }
    WalkChildren([&](Widget* child) {
        if (child == BaseModalWidget()) {
            walk.aboveModal = true;
        }
        child->UpdateFAll(walk, fraction);
    });
}

void WidgetContainer::SysColorChangedAll() {
    SysColorChanged();
    WalkChildren([](Widget* child) { child->SysColorChangedAll(); });
}

void WidgetContainer::SysColorChanged() {}

// Searches from the topmost child down; a child's subtree is searched before the child itself, so
// descendants win. Example: x 50 with child mX 20 gives childX 30.
Widget* WidgetContainer::FindWidget(int x, int y, int flags, int* localX, int* localY) {
    flags = mFlagsMod.Apply(flags);
    Widget* const baseModal = BaseModalWidget();
    const WidgetFlagsMod belowModal = mManager ? mManager->mBelowModalFlagsMod : WidgetFlagsMod{};
    bool passedModal = false;
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        Widget* child = *it;
        int childFlags = child->mFlagsMod.Apply(flags);
        // Children below the base-modal widget also take the manager's below-modal modifier; the
        // base-modal widget itself does not.
        if (passedModal) {
            childFlags = belowModal.Apply(childFlags);
        }
        if (child == baseModal) {
            passedModal = true;
        }
        if ((childFlags & kWidgetFlagMouse) == 0 || !child->mVisible) {
            continue;
        }
        // Positions come from data files: a child far off at one end of the range stays far
        // off instead of wrapping round to the point.
        const int childX = ClampToInt(int64_t{x} - child->mX);
        const int childY = ClampToInt(int64_t{y} - child->mY);
        if (Widget* hit = child->FindWidget(childX, childY, childFlags, localX, localY)) {
            return hit;
        }
        if (child->mMouseVisible && child->GetInsetRect().Contains(x, y) &&
            child->IsPointVisible(childX, childY)) {
            *localX = childX;
            *localY = childY;
            return child;
        }
    }
    return nullptr;
}

}  // namespace Zest

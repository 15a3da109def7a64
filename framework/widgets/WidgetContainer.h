// A node of the widget tree: children in z-order, links to the parent and the manager, a
// rectangle in the parent's coordinates, the dirty flag with the marking rules that keep
// redrawing to what changed, and the update, draw and hit-test walks.
#pragma once

#include <algorithm>
#include <list>
#include <vector>

#include "framework/graphics/Rect.h"
#include "framework/widgets/WidgetFlags.h"

namespace Zest {

class Graphics;
class Widget;
class WidgetManager;

struct Point2I {
    int x = 0;
    int y = 0;
};

class WidgetContainer {
public:
    using ChildList = std::list<Widget*>;

    WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    // Frees the list only: owners remove (and delete) the children before. Children still in
    // the list lose their parent link.
    virtual ~WidgetContainer();

    virtual Rect GetRect();
    // Strict overlap: rectangles that only touch do not intersect.
    virtual bool Intersects(WidgetContainer* other);
    virtual void AddWidget(Widget* widget);
    virtual void RemoveWidget(Widget* widget);
    virtual bool HasWidget(Widget* widget);
    virtual void DisableWidget(WidgetContainer* widget);
    virtual void RemoveAllWidgets(bool deleteWidgets, bool recursive);
    virtual void SetFocus(Widget* widget);
    // True when a comes before b in drawing order within this subtree (a parent before its
    // children); false when b comes first or neither is found.
    virtual bool IsBelow(WidgetContainer* a, WidgetContainer* b);
    virtual void MarkAllDirty();
    virtual void BringToFront(Widget* child);
    virtual void BringToBack(Widget* child);
    virtual void PutBehind(Widget* child, Widget* reference);
    virtual void PutInFront(Widget* child, Widget* reference);
    virtual Point2I GetAbsPos();
    virtual void MarkDirtyChild(WidgetContainer* child);
    virtual void MarkDirty();
    virtual void MarkDirtyFullChild(WidgetContainer* child);
    virtual void MarkDirtyFull();
    virtual void AddedToManager(WidgetManager* manager);
    virtual void RemovedFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateAll(WidgetWalkFlags& walk);
    virtual void UpdateF(float fraction);
    virtual void UpdateFAll(WidgetWalkFlags& walk, float fraction);
    // Draws the node itself; the context is translated to the node's origin.
    virtual void Draw(Graphics& graphics);
    // The draw walk over the node and its visible subtree.
    virtual void DrawAll(WidgetWalkFlags& walk, Graphics& graphics);
    virtual void SysColorChangedAll();
    virtual void SysColorChanged();

    // Inserts the widget so that the children stay sorted by zOrder, searching from start
    // (where the widget lands among equal zOrders depends on start).
    void InsertByPriority(ChildList::iterator start, Widget* widget);
    // Withdraws this node and its subtree from the manager.
    void DetachFromManager();
    // The topmost widget of the subtree under the point (in this node's coordinates) that the
    // flags let the mouse reach, with the point local to it; null when none.
    Widget* FindWidget(int x, int y, int flags, int* localX, int* localY);

    ChildList mChildren;
    WidgetManager* mManager = nullptr;
    WidgetContainer* mParent = nullptr;
    int mLastManagerUpdate = 0;
    int mUpdateCount = 0;
    bool mDirty = false;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mHasAlpha = false;
    bool mClip = true;
    WidgetFlagsMod mFlagsMod;
    int mZOrder = 0;

protected:
    // One walk over the children in progress. Walks may nest (a modal loop runs a whole update
    // from inside a widget's Update), so each keeps its own cursor, registered with the node so
    // that removing or reordering a child moves every cursor standing on it. Each child present
    // when the walk starts and still present is visited exactly once, whatever is reordered.
    struct WalkCursor {
        ChildList::iterator pos;
        bool moved = false;
        // Children already visited that a reorder put ahead of the cursor.
        std::vector<Widget*> skip;
        // Children not yet visited that a reorder put behind the cursor; visited at the end.
        std::vector<Widget*> pending;
    };

    // Calls visit(child) for every child in order, safely against changes made by the calls.
    template <typename Visit>
    void WalkChildren(Visit&& visit);

    // The manager's base-modal widget when this node is attached, else null.
    Widget* BaseModalWidget() const;

private:
    class CursorGuard;
    ChildList::iterator Find(WidgetContainer* child);
    // Unlinks a child, moving any walk cursor that stands on it to the next child.
    void Unlink(ChildList::iterator it);
    void ForgetInCursors(Widget* child);
    template <typename Place>
    void Reorder(Widget* child, Place&& place);
    bool IsAtOrBehindCursor(const WalkCursor& cursor, Widget* child);
    void MarkSiblingsAbove(ChildList::iterator from, WidgetContainer* child);
    void MarkSiblingsBelow(ChildList::iterator childPos, WidgetContainer* child);
    bool FindInDrawOrder(WidgetContainer* a, WidgetContainer* b, bool* found);

    std::vector<WalkCursor*> mWalkCursors;
};

class WidgetContainer::CursorGuard {
public:
    CursorGuard(WidgetContainer& owner, WalkCursor& cursor) : mOwner(owner), mCursor(cursor) {
        mOwner.mWalkCursors.push_back(&mCursor);
    }
    ~CursorGuard();
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;

private:
    WidgetContainer& mOwner;
    WalkCursor& mCursor;
};

template <typename Visit>
void WidgetContainer::WalkChildren(Visit&& visit) {
    WalkCursor cursor;
    cursor.pos = mChildren.begin();
    CursorGuard guard(*this, cursor);
    while (cursor.pos != mChildren.end()) {
        Widget* child = *cursor.pos;
        if (!cursor.skip.empty()) {
            auto skipped = std::find(cursor.skip.begin(), cursor.skip.end(), child);
            if (skipped != cursor.skip.end()) {
                cursor.skip.erase(skipped);
                ++cursor.pos;
                continue;
            }
        }
        cursor.moved = false;
        visit(child);
        if (!cursor.moved) {
            ++cursor.pos;
        }
    }
    while (!cursor.pending.empty()) {
        Widget* child = cursor.pending.front();
        cursor.pending.erase(cursor.pending.begin());
        visit(child);
    }
}

}  // namespace Zest

/*
 * Routes mouse, keyboard and application-focus events from the host into the widget tree, keeping
 * four roles in step: the hovered widget (mOverWidget), the widget that captured the mouse on a
 * press (mDownWidget, with its held bits in mDownButtons), the keyboard focus (mFocusWidget) and
 * the current base-modal widget. A role is cleared before the widget losing it is told, so a
 * handler that calls back into the manager already finds the new state. Modal layers form a stack:
 * a push saves the previous base-modal widget, focus and below-modal modifier, and PopModal
 * restores them. Hit points reach widgets in their own coordinates through ToLocal.
 */
#include "framework/widgets/WidgetManager.h"

#include <cstdint>

#include "framework/app/IntConversion.h"

namespace Zest {

namespace {

// A point of the manager in the widget's own coordinates. Positions come from data files, so
// the difference saturates instead of wrapping.
Point2I ToLocal(Widget* widget, int x, int y) {
    // The subtraction runs in 64 bits and is clamped back to int, so x = INT_MAX with pos.x = -10
    // gives INT_MAX rather than a wrapped negative value.
    const Point2I pos = widget->GetAbsPos();
    return {ClampToInt(int64_t{x} - pos.x), ClampToInt(int64_t{y} - pos.y)};
}

// Key codes used by the Ctrl+Tab filter; KeyChar compares the typed character itself against
// kVkTab.
constexpr int kVkTab = 9;
constexpr int kVkControl = 17;

// The bit of mDownButtons a click code holds.
constexpr int ButtonBitOfClick(int clickCode) {
    // Any negative click code counts as the right button, and every other code except kClickMiddle
    // counts as the left one, so MouseDown and MouseUp with one code always touch the same bit.
    if (clickCode < 0) {
        return WidgetManager::kButtonRight;
    }
    return clickCode == kClickMiddle ? WidgetManager::kButtonMiddle : WidgetManager::kButtonLeft;
}

// The id of the last pressed button: 1 left, -1 right, 2 middle.
constexpr int ButtonIdOfClick(int clickCode) {
    if (clickCode < 0) {
        return -1;
    }
    return clickCode == kClickMiddle ? 2 : 1;
}

// Each held-button bit and the click code its release is reported with.
struct ButtonRelease {
    int bit;
    int clickCode;
};
// ReleaseMouseButtons walks this array in order, so a mask holding several bits releases left,
// then right, then middle.
constexpr ButtonRelease kButtonReleases[] = {
    {WidgetManager::kButtonLeft, kClickLeft},
    {WidgetManager::kButtonRight, kClickRight},
    {WidgetManager::kButtonMiddle, kClickMiddle},
};

constexpr bool IsKeyInTable(int vk) {
    // Bounds the mKeyDown index: a code outside 0..kNumKeys-1 still reaches the focused widget but
    // is not tracked as held.
    return vk >= 0 && vk < WidgetManager::kNumKeys;
}

}  // namespace

WidgetManager::WidgetManager(WidgetHost* app) : mApp(app) {
    // The manager's own manager pointer names itself, so the mManager check in SetFocus accepts
    // the manager as a focus target.
    mManager = this;
}

WidgetManager::~WidgetManager() = default;

void WidgetManager::SetMouseMapping(const Rect& drawArea, const Rect& windowArea) {
    mDrawArea = drawArea;
    mWindowArea = windowArea;
    // Treats the draw area's x and y as a margin on both sides: a 640-wide area at x 80 gives a
    // manager 800 wide.
    mWidth = drawArea.mWidth + 2 * drawArea.mX;
    mHeight = drawArea.mHeight + 2 * drawArea.mY;
}

void WidgetManager::RemapMouse(int& x, int& y) const {
    // Each axis is mapped on its own, from the window rectangle to the draw rectangle stored by
    // SetMouseMapping.
    x = MapAxis(x, mWindowArea.mX, mWindowArea.mWidth, mDrawArea.mX, mDrawArea.mWidth);
    y = MapAxis(y, mWindowArea.mY, mWindowArea.mHeight, mDrawArea.mY, mDrawArea.mHeight);
}

WidgetWalkFlags WidgetManager::CalcFlags() const {
    WidgetWalkFlags walk;
    // Without a base-modal widget the whole walk counts as above any modal layer; widgets below
    // one get mWidgetFlags altered by the current layer's modifier.
    walk.aboveModal = mBaseModalWidget == nullptr;
    walk.aboveFlags = mWidgetFlags;
    walk.belowFlags = mBelowModalFlagsMod.Apply(mWidgetFlags);
    return walk;
}

bool WidgetManager::UpdateFrame() {
    WidgetWalkFlags walk = CalcFlags();
    ++mUpdateCount;
    // The manager's own Update does not run in its walk.
    mLastManagerUpdate = mUpdateCount;
    // mUpdateCount is raised before the walk, so every widget updated in it, and any input stamped
    // by RecordInput, sees the new frame number.
    UpdateAll(walk);
    return mDirty;
}

bool WidgetManager::UpdateFrameF(float fraction) {
    WidgetWalkFlags walk = CalcFlags();
    // The fractional update leaves mUpdateCount alone; only UpdateFrame advances the frame number.
    UpdateFAll(walk, fraction);
    return mDirty;
}

Widget* WidgetManager::GetAnyWidgetAt(int x, int y, int* localX, int* localY) {
    int ignoredX = 0;
    int ignoredY = 0;
    // FindWidget's own local outputs are discarded and the point is recomputed through ToLocal;
    // localX and localY are written only on a hit, so callers keep their defaults on a miss.
    Widget* widget = FindWidget(x, y, mWidgetFlags, &ignoredX, &ignoredY);
    if (widget != nullptr) {
        const Point2I local = ToLocal(widget, x, y);
        *localX = local.x;
        *localY = local.y;
    }
    return widget;
}

Widget* WidgetManager::GetWidgetAt(int x, int y, int* localX, int* localY) {
    Widget* widget = GetAnyWidgetAt(x, y, localX, localY);
    return widget != nullptr && widget->mDisabled ? nullptr : widget;
}

void WidgetManager::EnterWidget(Widget* widget) {
    // mIsOver is set before MouseEnter, so the handler already sees itself hovered; the finger
    // cursor follows only for widgets that ask for it.
    widget->mIsOver = true;
    widget->MouseEnter();
    if (widget->mShowFingerOnHover) {
        widget->ShowFinger(true);
    }
}

void WidgetManager::LeaveWidget(Widget* widget) {
    widget->mIsOver = false;
    widget->MouseLeave();
    if (widget->mShowFingerOnHover) {
        widget->ShowFinger(false);
    }
}

void WidgetManager::ClearOver() {
    Widget* old = mOverWidget;
    // mOverWidget is cleared before MouseLeave runs, so a leave handler that re-enters the manager
    // finds no hover left to clear twice.
    mOverWidget = nullptr;
    if (old != nullptr) {
        LeaveWidget(old);
    }
}

void WidgetManager::MousePosition(int x, int y) {
    // The new position is stored before any handler runs; the old one only decides whether an
    // unchanged hover target still gets a move.
    const int previousX = mLastMouseX;
    const int previousY = mLastMouseY;
    mLastMouseX = x;
    mLastMouseY = y;
    int localX = 0;
    int localY = 0;
    Widget* widget = GetWidgetAt(x, y, &localX, &localY);
    // On a change of target the old widget leaves before the new one enters, and the new one gets
    // a MouseMove at once; an unchanged target gets MouseMove only when the coordinates differ.
    if (widget != mOverWidget) {
        ClearOver();
        mOverWidget = widget;
        if (widget != nullptr) {
            EnterWidget(widget);
            widget->MouseMove(localX, localY);
        }
    } else if (widget != nullptr && (x != previousX || y != previousY)) {
        widget->MouseMove(localX, localY);
    }
}

void WidgetManager::RehupMouse() {
    // While a button holds the capture, hover is never moved to another widget here; it is only
    // dropped once the pointer is off the capturing widget.
    if (mDownWidget != nullptr) {
        int localX = 0;
        int localY = 0;
        if (mOverWidget != nullptr &&
            GetWidgetAt(mLastMouseX, mLastMouseY, &localX, &localY) != mDownWidget) {
            ClearOver();
        }
    } else if (mMouseIn) {
        MousePosition(mLastMouseX, mLastMouseY);
    }
}

bool WidgetManager::MouseMove(int x, int y) {
    RecordInput();
    // With any button held the move is handled as a drag, so hover stays tied to the capturing
    // widget.
    if (mDownButtons != 0) {
        MouseDrag(x, y);
    } else {
        mMouseIn = true;
        MousePosition(x, y);
    }
    return true;
}

bool WidgetManager::MouseDrag(int x, int y) {
    RecordInput();
    mMouseIn = true;
    mLastMouseX = x;
    mLastMouseY = y;
    if (mOverWidget != nullptr && mOverWidget != mDownWidget) {
        ClearOver();
    }
    if (mDownWidget == nullptr) {
        return true;
    }
    Widget* down = mDownWidget;
    const Point2I local = ToLocal(down, x, y);
    // The capturing widget gets the drag in its own coordinates even outside its bounds, where the
    // local point can be negative.
    down->MouseDrag(local.x, local.y);
    int localX = 0;
    int localY = 0;
    // down == mDownWidget rechecks the capture after the drag handler ran, since that handler may
    // have released it; hover returns to the capturing widget only while the pointer is over it.
    if (GetWidgetAt(x, y, &localX, &localY) == down && down == mDownWidget) {
        if (mOverWidget == nullptr) {
            mOverWidget = down;
            EnterWidget(down);
        }
    } else if (mOverWidget != nullptr) {
        ClearOver();
    }
    return true;
}

bool WidgetManager::MouseDown(int x, int y, int clickCode) {
    RecordInput();
    const int bit = ButtonBitOfClick(clickCode);
    // mActualDownButtons follows the physical buttons, while mDownButtons tracks the buttons tied
    // to a capture; hover is refreshed first so the press meets the widget now under the pointer.
    mActualDownButtons |= bit;
    MousePosition(x, y);
    Widget* target = nullptr;
    // A second button pressed during a capture goes to the capturing widget: left down on A, move
    // onto B, right down, and A gets both presses.
    if (mDownButtons != 0 && mDownWidget != nullptr) {
        target = mDownWidget;
    } else {
        int localX = 0;
        int localY = 0;
        target = GetWidgetAt(x, y, &localX, &localY);
    }
    mDownButtons |= bit;
    mLastDownButtonId = ButtonIdOfClick(clickCode);
    // A press over no widget still records its bit with a null capture; MouseUp then only clears
    // the bit.
    mDownWidget = target;
    if (target == nullptr) {
        return true;
    }
    // Focus moves before MouseDown is delivered, so the handler runs with the focus already on its
    // widget.
    if (target->WantsFocus()) {
        SetFocus(target);
    }
    target->mIsDown = true;
    const Point2I local = ToLocal(target, x, y);
    target->MouseDown(local.x, local.y, clickCode);
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int clickCode) {
    RecordInput();
    const int bit = ButtonBitOfClick(clickCode);
    mActualDownButtons &= ~bit;
    const int lastX = mLastMouseX;
    const int lastY = mLastMouseY;
    // Only a button held by the capture sends a MouseUp, and the capture ends with its last held
    // bit: with left and right held, releasing left keeps the widget captured until right is
    // released too.
    if (mDownWidget != nullptr && (mDownButtons & bit) != 0) {
        mDownButtons &= ~bit;
        Widget* widget = mDownWidget;
        if (mDownButtons == 0) {
            mDownWidget = nullptr;
        }
        widget->mIsDown = false;
        const Point2I local = ToLocal(widget, x, y);
        widget->MouseUp(local.x, local.y, clickCode);
    } else {
        mDownButtons &= ~bit;
    }
    // A release whose handler ran a loop of its own (a question box) saw the mouse move on:
    // hover, and the cursor drawn at the last position, stay where the mouse is now instead of
    // going back to the point of this release.
    if (mLastMouseX != lastX || mLastMouseY != lastY) {
        MousePosition(mLastMouseX, mLastMouseY);
    } else {
        MousePosition(x, y);
    }
    return true;
}

// The exit coordinates are unused; marking the mouse out stops RehupMouse from re-running hover.
bool WidgetManager::MouseExit(int, int) {
    RecordInput();
    mMouseIn = false;
    ClearOver();
    return true;
}

bool WidgetManager::MouseWheel(int notches) {
    RecordInput();
    if (mFocusWidget != nullptr) {
        // Wheel notches go to the keyboard focus, not to the hovered widget.
        mFocusWidget->MouseWheel(notches);
    }
    return true;
}

void WidgetManager::ReleaseMouseButtons(Widget* widget, int mask) {
    // Sends one MouseUp per set bit at the last mouse position in the widget's coordinates; other
    // bits are ignored, so a mask of 5 sends a left release, then a middle one.
    for (const ButtonRelease& release : kButtonReleases) {
        if ((mask & release.bit) == 0) {
            continue;
        }
        widget->mIsDown = false;
        const Point2I local = ToLocal(widget, mLastMouseX, mLastMouseY);
        widget->MouseUp(local.x, local.y, release.clickCode);
    }
}

void WidgetManager::ReleaseAllButtons() {
    Widget* widget = mDownWidget;
    const int held = mDownButtons;
    // Cleared before the releases go out, so that a release handler that reaches the manager
    // again finds no capture left to release twice.
    mDownButtons = 0;
    mDownWidget = nullptr;
    // mActualDownButtons is left as it is; only the capture is dropped.
    if (widget != nullptr && held != 0) {
        ReleaseMouseButtons(widget, held);
    }
}

bool WidgetManager::KeyDown(int vk) {
    RecordInput();
    if (IsKeyInTable(vk)) {
        // The key is marked held before the focused widget hears of it, so IsKeyHeld inside the
        // handler already counts it.
        mKeyDown[vk] = true;
    }
    if (mFocusWidget != nullptr) {
        mFocusWidget->KeyDown(vk);
    }
    return true;
}

bool WidgetManager::KeyUp(int vk) {
    RecordInput();
    // The held mark drops even for a filtered Ctrl+Tab, so the table does not keep a released key
    // held.
    if (IsKeyInTable(vk)) {
        mKeyDown[vk] = false;
    }
    // Ctrl+Tab belongs to the system's window switching: only its key-down reaches widgets.
    if (vk == kVkTab && IsKeyHeld(kVkControl)) {
        return true;
    }
    if (mFocusWidget != nullptr) {
        mFocusWidget->KeyUp(vk);
    }
    return true;
}

bool WidgetManager::KeyChar(wchar_t character) {
    RecordInput();
    // The Ctrl+Tab filter also applies to the typed character.
    if (character == kVkTab && IsKeyHeld(kVkControl)) {
        return true;
    }
    if (mFocusWidget != nullptr) {
        mFocusWidget->KeyChar(character);
    }
    return true;
}

void WidgetManager::SetFocus(Widget* widget) {
    if (widget == mFocusWidget) {
        return;
    }
    Widget* old = mFocusWidget;
    // The old focus is cleared and told first; null, or a widget of another manager, leaves
    // nothing focused.
    mFocusWidget = nullptr;
    if (old != nullptr) {
        old->LostFocus();
    }
    if (widget == nullptr || widget->mManager != this) {
        return;
    }
    mFocusWidget = widget;
    // While the application lacks input focus the widget is stored but not told; GotFocus on the
    // manager tells it later.
    if (mHasAppFocus) {
        widget->GotFocus();
    }
}

void WidgetManager::DisableWidget(WidgetContainer* widget) {
    // Each role the widget holds is dropped in turn, a held capture with one MouseUp per held
    // button so the widget does not stay pressed.
    if (widget == mOverWidget) {
        ClearOver();
    }
    if (widget == mDownWidget) {
        Widget* down = mDownWidget;
        const int held = mDownButtons;
        mDownWidget = nullptr;
        mDownButtons = 0;
        ReleaseMouseButtons(down, held);
    }
    if (widget == mFocusWidget) {
        Widget* focus = mFocusWidget;
        mFocusWidget = nullptr;
        focus->LostFocus();
    }
    // The modal layer stack is left as it is.
    if (widget == mBaseModalWidget) {
        mBaseModalWidget = nullptr;
    }
}

void WidgetManager::GotFocus() {
    if (mHasAppFocus) {
        return;
    }
    // Repeated notices are ignored; the widget that kept the focus meanwhile is told again.
    mHasAppFocus = true;
    if (mFocusWidget != nullptr) {
        mFocusWidget->GotFocus();
    }
}

void WidgetManager::LostFocus() {
    if (!mHasAppFocus) {
        return;
    }
    // Runs while mHasAppFocus is still true, so each synthetic KeyUp reaches the focused widget
    // before it gets LostFocus.
    mActualDownButtons = 0;
    // Keys held while the focus goes elsewhere would never see their release.
    for (int vk = 0; vk < kNumKeys; ++vk) {
        if (mKeyDown[vk]) {
            KeyUp(vk);
        }
    }
    mHasAppFocus = false;
    if (mFocusWidget != nullptr) {
        mFocusWidget->LostFocus();
    }
}

void WidgetManager::PushModal(Widget* widget) {
    PushModalWithFlags(widget, mDefaultModalFlagsMod);
}

void WidgetManager::PushModalWithFlags(Widget* widget, const WidgetFlagsMod& belowFlagsMod) {
    // The layer records what PopModal restores, pushed before SetBaseModal may take the focus
    // away.
    mModalLayers.push_back({widget, mBaseModalWidget, mFocusWidget, mBelowModalFlagsMod});
    SetBaseModal(widget, belowFlagsMod);
}

void WidgetManager::SetBaseModal(Widget* widget, const WidgetFlagsMod& belowFlagsMod) {
    mBaseModalWidget = widget;
    mBelowModalFlagsMod = belowFlagsMod;
    // Without a base-modal widget no layer is in force and nothing lies below one.
    if (widget == nullptr) {
        return;
    }
    // When widgets below lose mouse input, hover and capture below the new modal are dropped, the
    // capture with a MouseUp per held button; a keyboard removal drops a focus below it without
    // picking a new one.
    if (belowFlagsMod.Removes(kWidgetFlagMouse)) {
        if (mOverWidget != nullptr && IsBelow(mOverWidget, widget)) {
            ClearOver();
        }
        if (mDownWidget != nullptr && IsBelow(mDownWidget, widget)) {
            Widget* down = mDownWidget;
            const int held = mDownButtons;
            mDownWidget = nullptr;
            mDownButtons = 0;
            ReleaseMouseButtons(down, held);
        }
    }
    if (belowFlagsMod.Removes(kWidgetFlagKeyboard) && mFocusWidget != nullptr &&
        IsBelow(mFocusWidget, widget)) {
        Widget* focus = mFocusWidget;
        mFocusWidget = nullptr;
        focus->LostFocus();
    }
}

void WidgetManager::PopModal(Widget* widget) {
    // Only the top layer pops, and only for its own modal widget; any other call does nothing.
    if (mModalLayers.empty() || mModalLayers.back().modalWidget != widget) {
        return;
    }
    // With A pushed over nothing and B over A, popping B restores A and stops; if A was forgotten,
    // B's saved reference is null, so the same pop also unwinds A's layer.
    while (!mModalLayers.empty()) {
        const ModalLayer layer = mModalLayers.back();
        mModalLayers.pop_back();
        SetBaseModal(layer.savedBaseModalWidget, layer.savedBelowModalFlagsMod);
        // The focus saved with a layer comes back only if nothing holds the focus after restoring.
        if (mFocusWidget == nullptr) {
            mFocusWidget = layer.savedFocusWidget;
            if (mFocusWidget != nullptr) {
                mFocusWidget->GotFocus();
            }
        }
        // A layer whose saved base-modal widget has left the tree is stale: unwind it too.
        if (mBaseModalWidget != nullptr) {
            break;
        }
    }
}

void WidgetManager::ForgetInModalLayers(WidgetContainer* widget) {
    // Only saved references are cleared; a layer's own modalWidget stays, so PopModal can still
    // match it.
    for (ModalLayer& layer : mModalLayers) {
        if (layer.savedBaseModalWidget == widget) {
            layer.savedBaseModalWidget = nullptr;
        }
        if (layer.savedFocusWidget == widget) {
            layer.savedFocusWidget = nullptr;
        }
    }
}

}  // namespace Zest

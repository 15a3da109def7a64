/*
 * Implements the base widget's state changes and the translation of its raw input. Each setter
 * returns early when nothing changes; otherwise it marks the widget dirty and, when the widget has
 * a manager, tells the manager so the mouse can be re-evaluated. The colour table grows on demand
 * and falls back to a default colour for any missing index. Mouse click codes are split into a
 * button number and a click count before the overridable handlers see them. Tab moves focus along
 * the prev/next links.
 */
#include "framework/widgets/Widget.h"

#include <cstdint>
#include <cstdlib>

#include "framework/app/IntConversion.h"
#include "framework/widgets/WidgetManager.h"

namespace Zest {

namespace {

// Virtual-key codes; the Shift code doubles as an index into the manager's key-down table.
constexpr int kVkTab = 9;
constexpr int kVkShift = 16;

// Mouse button of a click code: 0 left, 1 right, 2 middle.
constexpr int ButtonOfClick(int clickCode) {
    if (clickCode == kClickMiddle) {
        return 2;
    }
    // Example: kClickRightDouble (-2) gives 1 (right), and kClickLeftDouble (2) gives 0 (left).
    return clickCode < 0 ? 1 : 0;
}

constexpr int ClickCountOfClick(int clickCode) {
    // The middle code is 3 but always counts as a single click; for the others the magnitude is
    // the count, so -2 gives 2.
    return clickCode == kClickMiddle ? 1 : std::abs(clickCode);
}

}  // namespace

Widget::~Widget() {
    // Owners remove a widget before deleting it; one deleted while still in a container would
    // leave a dangling entry in the list and in the manager, so it takes itself out.
    if (mParent != nullptr) {
        mParent->RemoveWidget(this);
    }
}

void Widget::ZOrderChanged() {}

void Widget::SetVisible(bool visible) {
    if (visible == mVisible) {
        return;
    }
    mVisible = visible;
    if (visible) {
        MarkDirty();
    } else {
        // What lay under the widget must be drawn again.
        MarkDirtyFull();
    }
    // A widget not yet added to a manager has none to notify.
    if (mManager != nullptr) {
        mManager->RehupMouse();
    }
}

// Clearing first drops entries beyond count; with three channels alpha is 255, with four it is
// c[3].
template <int Channels>
void Widget::SetColorTable(const int (*colors)[Channels], int count) {
    mColors.clear();
    for (int i = 0; i < count; ++i) {
        const int* c = colors[i];
        SetColor(i, Color(c[0], c[1], c[2], Channels == 4 ? c[Channels - 1] : 255));
    }
}

void Widget::SetColors4(const int (*colors)[4], int count) {
    SetColorTable(colors, count);
}

void Widget::SetColors3(const int (*colors)[3], int count) {
    SetColorTable(colors, count);
}

void Widget::SetColor(int index, const Color& color) {
    if (index < 0) {
        return;
    }
    if (static_cast<size_t>(index) >= mColors.size()) {
        // Example: index 5 on an empty table makes six entries, 0 to 4 opaque black until set.
        mColors.resize(index + 1, Color(0, 0, 0, 255));
    }
    mColors[index] = color;
    MarkDirty();
}

Color Widget::GetColorOr(int index, const Color& defaultColor) {
    if (index < 0 || static_cast<size_t>(index) >= mColors.size()) {
        return defaultColor;
    }
    return mColors[index];
}

Color Widget::GetColor(int index) {
    return GetColorOr(index, Color(0, 0, 0, 255));
}

Rect Widget::GetAbsRect() {
    const Point2I pos = GetAbsPos();
    return Rect(pos.x, pos.y, mWidth, mHeight);
}

void Widget::SetDisabled(bool disabled) {
    if (disabled == mDisabled) {
        return;
    }
    mDisabled = disabled;
    if (disabled && mManager != nullptr) {
        // The manager is told before the redraw, only on disabling.
        mManager->DisableWidget(this);
    }
    MarkDirty();
    // The manager's mouse position is in screen coordinates, so it is tested against the
    // widget's rectangle on the screen.
    if (!disabled && mManager != nullptr &&
        GetAbsRect().Contains(mManager->mLastMouseX, mManager->mLastMouseY)) {
        // The last mouse position is fed in again so the manager can reassess the widget now under
        // the pointer.
        mManager->MousePosition(mManager->mLastMouseX, mManager->mLastMouseY);
    }
}

void Widget::ShowFinger(bool on) {
    if (mManager == nullptr || mManager->mApp == nullptr) {
        return;
    }
    mManager->mApp->SetCursor(on ? WidgetHost::kCursorHand : WidgetHost::kCursorArrow);
}

void Widget::ResizeRect(const Rect& rect) {
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Widget::Resize(int x, int y, int width, int height) {
    if (x == mX && y == mY && width == mWidth && height == mHeight) {
        return;
    }
    // Marked before the fields change so the old rectangle is redrawn, then again after for the
    // new one.
    MarkDirtyFull();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirty();
    if (mManager != nullptr) {
        mManager->RehupMouse();
    }
}

void Widget::Move(int x, int y) {
    Resize(x, y, mWidth, mHeight);
}

bool Widget::WantsFocus() {
    return mWantsFocus;
}

void Widget::GotFocus() {
    mHasFocus = true;
}

void Widget::LostFocus() {
    mHasFocus = false;
}

void Widget::KeyChar(wchar_t) {}

void Widget::KeyDown(int vk) {
    if (vk != kVkTab || mManager == nullptr) {
        return;
    }
    // Shift held picks the previous link; an unset link leaves the focus where it is.
    Widget* target = mManager->mKeyDown[kVkShift] ? mTabPrev : mTabNext;
    if (target != nullptr) {
        mManager->SetFocus(target);
    }
}

void Widget::KeyUp(int) {}

void Widget::MouseEnter() {}

void Widget::MouseLeave() {}

void Widget::MouseMove(int, int) {}

void Widget::MouseButtonDown(int, int, int, int) {}

void Widget::MouseDown(int x, int y, int clickCode) {
    MouseButtonDown(x, y, ButtonOfClick(clickCode), ClickCountOfClick(clickCode));
}

void Widget::MouseButtonUp(int, int, int, int) {}

void Widget::MouseUp(int x, int y, int clickCode) {
    // MouseUpAt always runs before MouseButtonUp, with the untranslated coordinates.
    MouseUpAt(x, y);
    MouseButtonUp(x, y, ButtonOfClick(clickCode), ClickCountOfClick(clickCode));
}

void Widget::MouseUpAt(int, int) {}

void Widget::MouseDrag(int, int) {}

void Widget::MouseWheel(int) {}

bool Widget::IsPointVisible(int, int) {
    return true;
}

int Widget::GetNumDigits(int n) {
    // Counted on the magnitude in 64 bits, so that the most negative int works too.
    long long magnitude = std::llabs(static_cast<long long>(n));
    // Example: -1234 gives magnitude 1234, divided three times, so 4 digits; 0 gives 1.
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

bool Widget::Contains(int x, int y) {
    return GetRect().Contains(x, y);
}

Rect Widget::GetInsetRect() {
    // Sums are taken in 64 bits and clamped to int. Example: width 100 with insets 10 and 15 gives
    // 75; insets wider than the widget give a negative width.
    return Rect(ClampToInt(int64_t{mX} + mInsets.left), ClampToInt(int64_t{mY} + mInsets.top),
                ClampToInt(int64_t{mWidth} - mInsets.left - mInsets.right),
                ClampToInt(int64_t{mHeight} - mInsets.top - mInsets.bottom));
}

}  // namespace Zest

// The window procedure of both windows and the handling of queued input on the main thread:
// what happens at once, what is queued (and coalesced), and how queued events reach the widget
// manager, with focus tracking and the mouse-leave check.
#include <cstdint>

#include "framework/app/ZestAppBase.h"
#include "framework/display/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Window.h"

namespace Zest {

namespace {

using Plat::EventType;

bool IsKeyDown(EventType type) {
    return type == EventType::KeyDown || type == EventType::SysKeyDown;
}

bool IsKeyUp(EventType type) {
    return type == EventType::KeyUp || type == EventType::SysKeyUp;
}

// Click code of a press: 1 left, 2 left double, -1 right, -2 right double, 3 middle.
int DownClickCode(const Plat::Event& event) {
    // Two or more clicks in the event count as a double click; any other button yields 0, which
    // HandleMouseMessage drops without capturing the mouse.
    switch (event.button) {
        case Plat::MouseButton::Left:
            return event.clicks >= 2 ? kClickLeftDouble : kClickLeft;
        case Plat::MouseButton::Right:
            return event.clicks >= 2 ? kClickRightDouble : kClickRight;
        case Plat::MouseButton::Middle:
            return kClickMiddle;
        default:
            return 0;
    }
}

// Pairs a released button with the code passed to MouseUp and with its bit in the widget manager's
// mask of held buttons.
struct ButtonRelease {
    Plat::MouseButton button;
    int clickCode;
    int bit;
};

// HandleMouseMessage looks releases up here; a release of a button not listed gets only the mouse
// move.
constexpr ButtonRelease kReleases[] = {
    {Plat::MouseButton::Left, kClickLeft, WidgetManager::kButtonLeft},
    {Plat::MouseButton::Right, kClickRight, WidgetManager::kButtonRight},
    {Plat::MouseButton::Middle, kClickMiddle, WidgetManager::kButtonMiddle},
};

}  // namespace

// Runs for each platform event as DrainPlatformEvents polls it. Paint, end of session and
// notifications are handled at once and never queued. Everything else that the queue accepts is
// offered to it for HandleQueuedMessages to act on later, unless a popup is active.
void ZestAppBase::AppWindowProc(const Plat::Event& event) {
    // An event with window id 0 counts as one for the main window.
    const bool atMainWindow =
        event.window == 0 || (mMainWindow && event.window == mMainWindow->Id());
    switch (event.type) {
        case EventType::Paint:
            // Paints before initialization, outside the running main loop or after a crash are
            // dropped.
            if (mInitialized && !mCrashed && mInMainLoop) {
                Redraw(nullptr);
            }
            return;
        case EventType::EndSession:
            // The session is ending: save and quit without asking the player anything.
            ShutdownWithoutAsking();
            return;
        case EventType::Notify:
            HandleNotifyMessage(event.param1, event.param2);
            return;
        // mActive is recorded at once, so it is already current when the queued Activate reaches
        // UpdateFocusState; the event still falls through to be queued.
        case EventType::Activate:
            if (atMainWindow) {
                mActive = event.active;
            }
            break;
        default:
            break;
    }
    // While a popup is active, input is neither queued nor tracked, so the modifier flags are not
    // updated either.
    if (!MessageQueue::IsQueuedType(event.type) || mPopupActive) {
        return;
    }
    // Modifiers are tracked here, before queuing, so that PreviewKeyDown sees Ctrl and Alt as they
    // are for this very key.
    if (IsKeyDown(event.type) || IsKeyUp(event.type)) {
        const bool down = IsKeyDown(event.type);
        if (event.key == Plat::Key::Control) {
            mCtrlDown = down;
        } else if (event.key == Plat::Key::Alt) {
            mAltDown = down;
        }
        // A key down that the preview consumes is never queued; key ups are queued whatever the
        // preview does.
        if (down && PreviewKeyDown(event.key, mCtrlDown, mAltDown)) {
            return;
        }
    }
    mMessageQueue.Offer(event);
    // mWindowMinimized follows the size event at offer time, while mMinimized changes only when
    // HandleSizeMessage takes the queued event.
    if (event.type == EventType::Size) {
        mWindowMinimized = event.sizeKind == Plat::SizeKind::Minimized;
    } else if (event.type == EventType::Close) {
        CloseRequested();
    }
}

// Takes queued events in order and dispatches each; with onlyOne set it stops after the first, as
// StepApp does so that input and pacing alternate. Returns whether events remain.
bool ZestAppBase::HandleQueuedMessages(bool onlyOne) {
    Plat::Event event;
    while (mMessageQueue.Take(event)) {
        const bool atMainWindow =
            event.window == 0 || (mMainWindow && event.window == mMainWindow->Id());
        switch (event.type) {
            case EventType::Move:
                // The preferred position is saved only for a windowed main window that is not
                // minimized, so a full screen or minimized position never replaces it.
                if (atMainWindow && mWindowed && mMainWindow && !mMainWindow->IsMinimized()) {
                    const Plat::Point position = mMainWindow->Position();
                    mSettings.mPreferredX = position.x;
                    mSettings.mPreferredY = position.y;
                }
                break;
            case EventType::Size:
                if (atMainWindow && !mShuttingDown) {
                    HandleSizeMessage(event);
                }
                break;
            case EventType::DisplayChange:
                mWidgetManager->SysColorChangedAll();
                mWidgetManager->MarkAllDirty();
                break;
            case EventType::Activate:
                if (atMainWindow && !mCrashed && !mShuttingDown) {
                    UpdateFocusState();
                    // Regaining activation in full screen repaints everything.
                    if (mActive && !mWindowed) {
                        mWidgetManager->MarkAllDirty();
                    }
                }
                break;
            case EventType::KeyDown:
            case EventType::SysKeyDown:
                // Input is stamped with the tick of the last handled timer event, not the live
                // clock, so it lags by the time since that event.
                mLastInputTime = mLastTimerTick;
                HandleKeyDownMessage(event);
                break;
            case EventType::KeyUp:
            case EventType::SysKeyUp:
                mLastInputTime = mLastTimerTick;
                KeyUpHook(event.key);
                mWidgetManager->KeyUp(event.key);
                break;
            case EventType::Char:
                mLastInputTime = mLastTimerTick;
                mWidgetManager->KeyChar(static_cast<wchar_t>(event.ch));
                break;
            case EventType::Timer:
                if (mInMainLoop && !mCrashed) {
                    HandleTimerMessage();
                }
                break;
            case EventType::MouseMove:
            case EventType::MouseDown:
            case EventType::MouseUp:
                if (!mCrashed) {
                    HandleMouseMessage(event);
                }
                break;
            case EventType::MouseWheel:
                // One notch is 120; finer reports round towards zero.
                mWidgetManager->MouseWheel(static_cast<std::int8_t>(event.wheelDelta / 120));
                break;
            case EventType::Close:
                // CloseRequested already ran when the close was offered; taking it from the queue
                // is what shuts the application down.
                Shutdown();
                break;
            default:
                break;
        }
        if (onlyOne) {
            break;
        }
    }
    return !mMessageQueue.Empty();
}

// Mutes or unmutes only when the minimized state changes, and restoring also repaints everything.
// Focus is rechecked afterwards because it depends on mMinimized.
void ZestAppBase::HandleSizeMessage(const Plat::Event& event) {
    const bool minimized = event.sizeKind == Plat::SizeKind::Minimized;
    if (minimized != mMinimized) {
        mMinimized = minimized;
        if (minimized) {
            Mute(true);
        } else {
            Unmute(true);
            mWidgetManager->MarkAllDirty();
        }
    }
    UpdateFocusState();
    // Maximizing the window switches to full screen.
    if (event.sizeKind == Plat::SizeKind::Maximized) {
        ToggleScreenMode(false);
    }
}

void ZestAppBase::HandleKeyDownMessage(const Plat::Event& event) {
    // Alt+Enter arrives as a system key down. It toggles between windowed and full screen unless
    // full screen is forced or has failed, never reaches the widgets, and clears the key states so
    // that no key stays marked as held.
    if (event.type == EventType::SysKeyDown && event.key == Plat::Key::Return &&
        !mForcedFullScreen && !mFullScreenFailed) {
        ToggleScreenMode(!mWindowed);
        ResetKeyStates();
        return;
    }
    mWidgetManager->KeyDown(event.key);
}

// Every mouse event first moves the widget mouse to the remapped point, so each press or release
// is preceded by a move to the same point.
void ZestAppBase::HandleMouseMessage(const Plat::Event& event) {
    int x = event.x;
    int y = event.y;
    mWidgetManager->RemapMouse(x, y);
    mLastInputTime = mLastTimerTick;
    mWidgetManager->MouseMove(x, y);
    // The first mouse event after the pointer left marks it inside again; HandleTimerMessage is
    // what clears the flag.
    if (!mMouseInWindow) {
        mMouseInWindow = true;
        ApplyCursor();
    }
    if (event.type == EventType::MouseDown) {
        const int code = DownClickCode(event);
        if (code == 0) {
            return;
        }
        // The capture keeps releases coming to the main window while the pointer is dragged
        // outside it.
        if (mMainWindow) {
            Plat::CaptureMouse(*mMainWindow);
        }
        mWidgetManager->MouseDown(x, y, code);
        return;
    }
    if (event.type != EventType::MouseUp) {
        return;
    }
    for (const ButtonRelease& release : kReleases) {
        if (release.button != event.button) {
            continue;
        }
        // The capture stays while another button is still held.
        if ((mWidgetManager->mDownButtons & ~release.bit) == 0) {
            Plat::ReleaseMouseCapture();
        }
        mWidgetManager->MouseUp(x, y, release.clickCode);
    }
}

// Each timer event stamps mLastTimerTick, which input handling uses as its time, and then checks
// whether the pointer crossed the edge of the draw area.
void ZestAppBase::HandleTimerMessage() {
    mLastTimerTick = Plat::TickCount();
    if (!mMainWindow || mDisplay == nullptr) {
        return;
    }
    const Plat::MouseState mouse = Plat::GetMouseState();
    // The draw area is where the frame is shown: in full screen the bars around it are outside.
    const bool inside =
        mouse.window == mMainWindow->Id() && mDisplay->mPresentationRect.Contains(mouse.x, mouse.y);
    if (inside == mMouseInWindow) {
        return;
    }
    // Only leaving is reported to the widgets here; entering shows up through the next mouse move.
    if (!inside) {
        int x = mouse.x;
        int y = mouse.y;
        mWidgetManager->RemapMouse(x, y);
        mWidgetManager->MouseExit(x, y);
    }
    mMouseInWindow = inside;
    ApplyCursor();
}

// Focus means active and not minimized. Acting only on a change keeps the Mute and Unmute calls
// paired. Losing focus also releases the capture and every held button, so no button stays down
// while the window is away.
void ZestAppBase::UpdateFocusState() {
    const bool has = mActive && !mMinimized;
    if (has == mHasFocus) {
        return;
    }
    mHasFocus = has;
    if (has) {
        Unmute(true);
        mWidgetManager->GotFocus();
        AppGotFocus();
        return;
    }
    Mute(true);
    mWidgetManager->LostFocus();
    AppLostFocus();
    Plat::ReleaseMouseCapture();
    mWidgetManager->ReleaseAllButtons();
}

// Clears the widget manager's held keys and both modifier flags without sending any key ups.
void ZestAppBase::ResetKeyStates() {
    mWidgetManager->mKeyDown.fill(false);
    mCtrlDown = false;
    mAltDown = false;
}

}  // namespace Zest

// Everything that ties the widgets to the screen: the main window and its recreation on a mode
// or 3D switch, the display's (re)initialisation, the system and software cursors, message
// boxes over a full-screen display and the clipboard.
#include <algorithm>
#include <cstdio>

#include "framework/app/Strings.h"
#include "framework/app/ZestAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clipboard.h"
#include "platform/Cursor.h"
#include "platform/D3D.h"
#include "platform/MessageBox.h"
#include "platform/Utf.h"
#include "platform/Window.h"

namespace Zest {

namespace {

// The system cursor of each kind; kinds 1 and 2 use the program's own hands, 11 and 12 none.
enum class KindCursor { Arrow, Hand, Drag, System, Hidden };

// Pairs a cursor kind with how its cursor is picked; the shape is read only for System entries,
// and a System cursor is created from that shape.
struct CursorKindEntry {
    KindCursor use;
    Plat::SystemCursor shape;
};

// Indexed by cursor kind, so ApplyCursor clamps the kind before reading it. Kind 0 (Arrow) gets a
// null cursor from SystemCursorFor, just as the Hidden kinds do, but it is still shown.
constexpr CursorKindEntry kCursorKinds[kNumCursorKinds] = {
    {KindCursor::Arrow, Plat::SystemCursor::Arrow},
    {KindCursor::Hand, Plat::SystemCursor::Arrow},
    {KindCursor::Drag, Plat::SystemCursor::Arrow},
    {KindCursor::System, Plat::SystemCursor::IBeam},
    {KindCursor::System, Plat::SystemCursor::No},
    {KindCursor::System, Plat::SystemCursor::SizeAll},
    {KindCursor::System, Plat::SystemCursor::SizeNESW},
    {KindCursor::System, Plat::SystemCursor::SizeNS},
    {KindCursor::System, Plat::SystemCursor::SizeNWSE},
    {KindCursor::System, Plat::SystemCursor::SizeWE},
    {KindCursor::System, Plat::SystemCursor::Wait},
    {KindCursor::Hidden, Plat::SystemCursor::Arrow},
    {KindCursor::Hidden, Plat::SystemCursor::Arrow},
};

// Gap kept between a framed window and each edge of the desktop work area.
constexpr int kWindowMargin = 4;
// Where a framed window is first created; CreateAppWindow moves it once the frame borders are
// known.
constexpr int kInitialWindowPos = 64;

}  // namespace

// A preferredX of -1 means no preference: the window is centred across and set 0.382 of the free
// height down, ignoring preferredY. Example: work height 1080, outer height 600 gives top + 183.
// Otherwise the position is first kept a margin from the left and top, then pulled back from the
// right and bottom. Example: work right 1920, x 1500, width 500 ends 2000 >= 1916, so x becomes
// 1416. The right and bottom checks run last, so they win when the window is larger than the work
// area.
Plat::Point ZestAppBase::PlaceFramedWindow(int preferredX, int preferredY, int outerWidth,
                                           int outerHeight, const Plat::Area& work) {
    if (preferredX == -1) {
        return {work.left + (work.Width() - outerWidth) / 2,
                work.top + static_cast<int>(0.382 * (work.Height() - outerHeight))};
    }
    Plat::Point at{std::max(preferredX, work.left + kWindowMargin),
                   std::max(preferredY, work.top + kWindowMargin)};
    if (at.x + outerWidth >= work.right - kWindowMargin) {
        at.x = work.right - kWindowMargin - outerWidth;
    }
    if (at.y + outerHeight >= work.bottom - kWindowMargin) {
        at.y = work.bottom - kWindowMargin - outerHeight;
    }
    return at;
}

// The global presenter is cleared only if it is this one, so another registered presenter stays.
// It is unregistered before being destroyed, so the global never points at a freed object.
void ZestAppBase::RemovePresenter() {
    if (Plat::GetDDPresenter() == mPresenter.get()) {
        Plat::SetDDPresenter(nullptr);
    }
    mPresenter.reset();
}

void ZestAppBase::ApplyScreenSaverRule() {
    // Loading and full screen keep the screen saver away; a framed window lets it start once the
    // game is up, like any other desktop program.
    Plat::AllowScreenSaver(mHandoverDone && mWindowCreatedWindowed);
}

// Atomic load, so other threads can read the value that CreateAppWindow stores.
int ZestAppBase::GetScreenDpi() {
    return mScreenDpi.load();
}

// Used both for the first window and for every recreation after a mode or 3D switch.
void ZestAppBase::CreateAppWindow() {
    // The old presenter and window go first, and the widgets lose the old screen image.
    // ScreenImageChanged gives them the new one at the end.
    if (mMainWindow) {
        RemovePresenter();
        mMainWindow.reset();
        mWidgetManager->mScreenImage = nullptr;
    }
    Plat::WindowDesc desc;
    desc.title = mTitle;
    desc.width = mWidth;
    desc.height = mHeight;
    if (mWindowed) {
        desc.framed = true;
        desc.x = kInitialWindowPos;
        desc.y = kInitialWindowPos;
    } else {
        desc.framed = false;
        desc.fullScreen = true;
        desc.visible = true;
    }
    mMainWindow = Plat::Window::Create(desc);
    if (!mMainWindow) {
        ShowFatalErrorWide(
            GetString("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: ") +
            L"the main window could not be created");
        DoExit(1);
        return;
    }
    mPresenter = std::make_unique<Plat::WindowPresenter>(mMainWindow.get());
    Plat::SetDDPresenter(mPresenter.get());
    // The mode the window really has. InitDisplay, the screen saver rule and the popups read this,
    // not mWindowed.
    mWindowCreatedWindowed = mWindowed;
    ApplyScreenSaverRule();
    if (mWindowed) {
        const Plat::Area borders = mMainWindow->FrameBorders();
        const Plat::Point at = PlaceFramedWindow(
            mSettings.mPreferredX, mSettings.mPreferredY, mWidth + borders.left + borders.right,
            mHeight + borders.top + borders.bottom, Plat::DesktopWorkArea());
        mMainWindow->Move(at.x, at.y);
    }
    mScreenDpi = mMainWindow->ScreenDpi();
    // The update timer belongs to every main window, whatever becomes of its display below.
    mMainWindow->SetTimer(kUpdateTimerId, static_cast<std::uint32_t>(mUpdatePeriodMs));

    // The display services take the real desktop's size, which the full-screen window covers.
    const Plat::Size desktop = FullScreenSize();
    Plat::SetDDDesktopSize(desktop.width, desktop.height);

    Registry& registry = mSettings.GetRegistry();
    // The display object is made only with the first window. Recreations keep it and its 3D
    // choice. Software 3D is enabled before it is constructed.
    if (mDisplay == nullptr) {
        bool software3D = false;
        if (registry.RegistryReadBoolean(kSoftware3DValue, software3D) && software3D) {
            Plat::EnableSoftware3D();
        }
        mDisplay = new DDInterface(this);
        bool is3D = false;
        if (registry.RegistryReadBoolean(kIs3DValue, is3D)) {
            mDisplay->mIs3D = is3D;
        }
    }
    // Cleared so that only a test run during this initialisation drops the stored 3D choice.
    mDisplay->mTestRanAnew = false;
    const int result = InitDisplay();
    if (mDisplay->mTestRanAnew) {
        registry.RegistryDeleteValue(kIs3DValue);
    }
    // Two flags stop the modes from alternating forever. A windowed display with a bad colour
    // depth forces full screen. A failing full screen sets mFullScreenFailed and goes windowed. A
    // bad depth there again is fatal.
    if (result != RESULT_OK) {
        if (mWindowed && result == RESULT_INVALID_COLORDEPTH) {
            if (mFullScreenFailed) {
                ShowFatalErrorWide(GetString("PLEASE_SET_COLOR_DEPTH",
                                             L"Please set your desktop color depth to 16 bit."));
                DoExit(1);
                return;
            }
            // Forced full screen also makes SwitchScreenMode refuse every later windowed request.
            mForcedFullScreen = true;
            ToggleScreenMode(false);
            return;
        }
        if (!mWindowed && (result == RESULT_EXCLUSIVE_FAIL || result == RESULT_DISPCHANGE_FAIL)) {
            mFullScreenFailed = true;
            ToggleScreenMode(true);
        } else if (result == RESULT_3D_FAIL || Is3DAccelerated()) {
            Set3DAcceleration(false, true);
            return;
        } else {
            HandleDisplayInitFailure(result);
            return;
        }
    }
    // Activation is recomputed for the new window. The focus state is updated when coming back
    // from minimised, with sound unmuted, or when activation changed.
    mWindowMinimized = false;
    const bool wasActive = mActive;
    mActive = Plat::ActiveWindow() == mMainWindow->Id();
    if (mMinimized) {
        Unmute(true);
        mMinimized = false;
        UpdateFocusState();
    } else if (wasActive != mActive) {
        UpdateFocusState();
    }
    // Images are rebuilt for the new display before the widgets are pointed at its screen image.
    ReinitImages();
    ScreenImageChanged();
}

void ZestAppBase::HandleDisplayInitFailure(int result) {
    ShowFatalErrorWide(GetString("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: ") +
                       ToWideString(ResultCodeName(result)) + L" " +
                       ToWideString(mDisplay->mErrorText));
    DoExit(1);
}

// Native image data is dropped before the display is initialised, and the hooks frame the attempt.
// The refresh rate is copied even on failure, while the post hook runs only on success.
int ZestAppBase::InitDisplay() {
    PreDisplayInitHook();
    DropNativeImageData();
    const int result = mDisplay->Init(mMainWindow.get(), mWindowCreatedWindowed);
    mRefreshRate = mDisplay->mRefreshRate;
    if (result == RESULT_OK) {
        // The display's size is centred in the application's size. Example: width 800 with a 640
        // display gives x 80.
        mDrawArea = Rect((mWidth - mDisplay->mWidth) / 2, (mHeight - mDisplay->mHeight) / 2,
                         mDisplay->mWidth, mDisplay->mHeight);
        mWidgetManager->SetMouseMapping(mDrawArea, mDisplay->mPresentationRect);
        PostDisplayInitHook();
    }
    return result;
}

// Marking everything dirty makes the widgets redraw in full onto the new image.
void ZestAppBase::ScreenImageChanged() {
    if (mDisplay == nullptr) {
        return;
    }
    mWidgetManager->mScreenImage = mDisplay->GetScreenImage();
    mWidgetManager->MarkAllDirty();
}

// Without a mode change or force, only the 3D setting is changed, with its own reinitialisation.
// With one, the 3D flag is set without reinitialising, because CreateAppWindow initialises the
// display itself.
void ZestAppBase::SwitchScreenMode(bool wantWindowed, bool want3D, bool force) {
    if (mForcedFullScreen) {
        wantWindowed = false;
    }
    if (!mMainWindow) {
        // Before the window exists (the profile store asks early) the wish is only recorded;
        // the window is created in that mode.
        mWindowed = wantWindowed;
        return;
    }
    if (wantWindowed != mWindowed || force) {
        Set3DAcceleration(want3D, false);
        mWindowed = wantWindowed;
        CreateAppWindow();
        // The recreated window is shown and raised so it keeps the user's focus.
        if (mMainWindow) {
            mMainWindow->Show(Plat::ShowCommand::ShowNormal);
            mMainWindow->BringToForeground();
        }
        return;
    }
    Set3DAcceleration(want3D, true);
}

// Keeps the current 3D setting and rebuilds only if the mode really changes.
void ZestAppBase::ToggleScreenMode(bool wantWindowed) {
    SwitchScreenMode(wantWindowed, Is3DAccelerated(), false);
}

// Forces a rebuild in the current mode.
void ZestAppBase::RecreateScreenMode() {
    SwitchScreenMode(mWindowed, Is3DAccelerated(), true);
}

// Does nothing without a display or when the setting already matches. With reinitialize false, the
// caller must initialise the display afterwards.
void ZestAppBase::Set3DAcceleration(bool on, bool reinitialize) {
    if (mDisplay == nullptr || mDisplay->mIs3D == on) {
        return;
    }
    mThreeDChanged = true;
    mDisplay->mIs3D = on;
    if (!reinitialize) {
        return;
    }
    const int result = InitDisplay();
    if (result != RESULT_OK) {
        // A failure with 3D on retries once with 3D off. That call either succeeds or ends in a
        // fatal error, so the recursion stops.
        if (on) {
            Set3DAcceleration(false, true);
        } else {
            HandleDisplayInitFailure(result);
        }
        return;
    }
    ReinitImages();
    ScreenImageChanged();
}

bool ZestAppBase::Is3DAccelerated() {
    return mDisplay != nullptr && mDisplay->mIs3D;
}

// The wish is kept even without a display. The widgets are pointed at the display's screen image
// again after it changes.
void ZestAppBase::SetBackBufferDrawing(bool on) {
    if (on == mBackBufferDrawing) {
        return;
    }
    mBackBufferDrawing = on;
    if (mDisplay != nullptr) {
        mDisplay->SetBackBufferDrawing(on);
        ScreenImageChanged();
    }
}

// The kind is stored unclamped. ApplyCursor clamps it, so 20 would act as 12.
void ZestAppBase::SetCursor(int kind) {
    mCursorKind = kind;
    ApplyCursor();
}

// A null image is allowed and falls back to the kind's system cursor.
void ZestAppBase::SetCursorImage(int kind, Image* image) {
    if (kind < 0 || kind >= kNumCursorKinds) {
        return;
    }
    mCursorImages[kind] = image;
    ApplyCursor();
}

void ZestAppBase::EnableCustomCursors(bool on) {
    mSettings.EnableCustomCursors(on);
    ApplyCursor();
}

// The caller must pass a kind in range. System cursors are created lazily and cached per kind.
// Hand and Drag use the program's own cursors, and the others get null.
const Plat::Cursor* ZestAppBase::SystemCursorFor(int kind) {
    const CursorKindEntry& entry = kCursorKinds[kind];
    switch (entry.use) {
        case KindCursor::Hand:
            return mHandCursor.get();
        case KindCursor::Drag:
            return mDragCursor.get();
        case KindCursor::System:
            if (!mSystemCursors[kind]) {
                mSystemCursors[kind] = Plat::Cursor::FromSystem(entry.shape);
            }
            return mSystemCursors[kind].get();
        default:
            return nullptr;
    }
}

// In three cases: after a crash or with the mouse outside, no software cursor is used and a system
// cursor is shown. A custom image is used when enabled, or for kCursorCustomOnly whatever the
// setting. Otherwise the kind's system cursor is used. mCursorImageChanged is set only when the
// display reports a change.
void ZestAppBase::ApplyCursor() {
    if (mDisplay == nullptr) {
        return;
    }
    const int kind = std::clamp(mCursorKind, 0, kNumCursorKinds - 1);
    bool changed = false;
    Image* image = mCursorImages[kind];
    if (mCrashed || !mMouseInWindow) {
        Plat::SetCursor(nullptr);
        Plat::ShowCursor(true);
        changed = mDisplay->SetCursorImage(nullptr);
    } else if (image != nullptr && (mSettings.mCustomCursorsEnabled || kind == kCursorCustomOnly)) {
        changed = mDisplay->SetCursorImage(image);
        Plat::ShowCursor(false);
        mSystemCursorShown = false;
    } else {
        Plat::SetCursor(SystemCursorFor(kind));
        Plat::ShowCursor(kCursorKinds[kind].use != KindCursor::Hidden);
        changed = mDisplay->SetCursorImage(nullptr);
        mSystemCursorShown = true;
    }
    if (changed) {
        mCursorImageChanged = true;
    }
}

// Only a window created full screen needs this. The display flips to its GDI surface so the box
// can be seen.
void ZestAppBase::BeginPopup() {
    if (!mWindowCreatedWindowed && mDisplay != nullptr) {
        mDisplay->FlipToGDISurface();
        mPopupActive = true;
    }
}

// Runs after every box in either mode. Frame clock and key states are reset, and any mouse buttons
// the widget manager still counts as down are released along with the mouse capture.
void ZestAppBase::EndPopup() {
    if (!mWindowCreatedWindowed) {
        mPopupActive = false;
    }
    ResetFrameClock();
    ResetKeyStates();
    if (mWidgetManager->mDownButtons != 0) {
        mWidgetManager->ReleaseAllButtons();
        Plat::ReleaseMouseCapture();
    }
}

// Only YesNo gets yes and no buttons. Any answer other than Yes or No is reported as Ok.
MsgBoxResult ZestAppBase::MsgBoxWide(const std::wstring& text, const std::wstring& caption,
                                     MsgBoxType type) {
    BeginPopup();
    Plat::MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.owner = mMainWindow.get();
    if (type == MsgBoxType::YesNo) {
        request.buttons = Plat::MessageBoxButtons::YesNo;
    } else {
        request.defaultResult = Plat::MessageBoxResult::Ok;
    }
    const Plat::MessageBoxResult answer = Plat::ShowMessageBox(request);
    EndPopup();
    switch (answer) {
        case Plat::MessageBoxResult::Yes:
            return MsgBoxResult::Yes;
        case Plat::MessageBoxResult::No:
            return MsgBoxResult::No;
        default:
            return MsgBoxResult::Ok;
    }
}

MsgBoxResult ZestAppBase::MsgBox(const std::string& text, const std::string& caption,
                                 MsgBoxType type) {
    return MsgBoxWide(ToWideString(text), ToWideString(caption), type);
}

// While shutting down, no box is shown, but the text still reaches stderr. This does not exit;
// callers call DoExit themselves.
void ZestAppBase::ShowFatalErrorWide(const std::wstring& text) {
    // Also on stderr: a program started from a terminal, or where no box can be shown, still
    // says why it ends.
    std::fprintf(stderr, "%s\n", Plat::WideToUtf8(text).c_str());
    BeginPopup();
    if (!mShuttingDown) {
        Plat::MessageBoxRequest request;
        request.text = text;
        request.caption = GetString("FATAL_ERROR", L"FATAL ERROR");
        request.icon = Plat::MessageBoxIcon::Error;
        request.owner = mMainWindow.get();
        request.defaultResult = Plat::MessageBoxResult::Ok;
        Plat::ShowMessageBox(request);
    }
    EndPopup();
}

void ZestAppBase::ShowFatalError(const std::string& text) {
    ShowFatalErrorWide(ToWideString(text));
}

void ZestAppBase::CopyToClipboard(const std::string& text) {
    Plat::SetClipboardText(text);
}

std::string ZestAppBase::GetClipboardText() {
    return Plat::GetClipboardText();
}

}  // namespace Zest

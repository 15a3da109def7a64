/*
 * Builds the program's display and presents its frames. Init creates the display object, may run
 * the 3D capability test once, and then takes the windowed or the full-screen path to create the
 * primary surface, the draw surface and a clipper. It then creates two 64 x 64 cursor work
 * surfaces, reads the primary's pixel format into shifts, bit counts and saturation tables, and
 * starts the 3D layer when 3D is on. For each frame, RedrawDisplay maps the requested cursor
 * position into draw coordinates, draws the cursor into the frame, blits or flips the frame to the
 * screen and puts back the pixels that were under the cursor. ReleaseAll undoes Init, and the
 * re-entrant mCritSect serialises set-up, surface creation, the image set and presentation.
 */
#include "framework/display/DDInterface.h"

#include <algorithm>
#include <utility>

#include "framework/app/Log.h"
#include "framework/app/Strings.h"
#include "framework/app/ZestAppBase.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/D3DTester.h"
#include "framework/display/DDImage.h"
#include "framework/display/DirectXErrorName.h"
#include "framework/graphics/Graphics.h"
#include "platform/DDraw.h"
#include "platform/Window.h"

namespace Zest {

// Rewritten by CreateDisplaySurface each time a surface is made while a primary exists, so code
// that holds no display pointer can still read the channel order.
std::atomic<bool> gDisplayRGBOrder{false};

namespace {

// Indexed by DisplayInitResult value, so the order must follow the enum; ResultCodeName checks
// bounds against this array's length, not against the enum.
constexpr const char* kResultNames[] = {
    "RESULT_OK",
    "RESULT_FAIL",
    "RESULT_DD_CREATE_FAIL",
    "RESULT_SURFACE_FAIL",
    "RESULT_EXCLUSIVE_FAIL",
    "RESULT_DISPCHANGE_FAIL",
    "RESULT_INVALID_COLORDEPTH",
};

// Init clamps the measured refresh rate to this range and records that the refresh lock is broken
// whenever it clamps.
constexpr int kMinRefresh = 60;
constexpr int kMaxRefresh = 100;

// a/b narrower than c/d, in the truncating integer arithmetic the display has always used.
bool IsNarrowerThan(const Ratio& self, const Ratio& other) {
    const int a = self.mNumerator;
    const int b = self.mDenominator;
    const int c = other.mNumerator;
    const int d = other.mDenominator;
    if (b == 0 || d == 0) {
        return false;
    }
    // Example: a 4:3 buffer against a 16:9 desktop gives 4*9/3 = 12 < 16, so it is narrower; 16:9
    // against 4:3 gives 16*3/9 = 5, not below 4, and 16 is not below 4*9/3 = 12, so it is not. A
    // zero denominator counts as not narrower, which sends FittedRect to the full-width branch.
    return a * d / b < c || a < c * b / d;
}

// The largest rectangle of the draw buffer's aspect centred on the desktop: full height with bars
// left and right on a wider desktop, full width with bars above and below otherwise.
Rect FittedRect(int width, int height, const Ratio& aspect, int desktopWidth, int desktopHeight,
                const Ratio& desktopAspect) {
    // Example: an 800 x 600 buffer on a 1920 x 1080 desktop gives fitted = 800*1080/600 = 1440 and
    // the rect (240, 0, 1440, 1080). The 64-bit product keeps large sizes from overflowing before
    // the division.
    if (IsNarrowerThan(aspect, desktopAspect)) {
        const int fitted = int(std::int64_t(width) * desktopHeight / height);
        return Rect((desktopWidth - fitted) / 2, 0, fitted, desktopHeight);
    }
    // Example: a 1280 x 720 buffer on a 1024 x 768 desktop gives fitted = 720*1024/1280 = 576 and
    // the rect (0, 96, 1024, 576).
    const int fitted = int(std::int64_t(height) * desktopWidth / width);
    return Rect(0, (desktopHeight - fitted) / 2, desktopWidth, fitted);
}

// Returns the index of the lowest set bit, which is the channel's shift; the red mask 0xF800 of a
// 16-bit display gives 11. An empty mask gives 0.
int LowestBit(std::uint32_t mask) {
    for (int bit = 0; bit < 32; ++bit) {
        if (mask & (1u << bit)) {
            return bit;
        }
    }
    return 0;
}

// Returns the index of the highest set bit; 0xF800 gives 15, so ReadPixelFormat counts 15 - 11 + 1
// = 5 red bits.
int HighestBit(std::uint32_t mask) {
    for (int bit = 31; bit >= 0; --bit) {
        if (mask & (1u << bit)) {
            return bit;
        }
    }
    return 0;
}

// Turns x, y, width and height into left, top, right and bottom, with right and bottom exclusive;
// (10, 20, 64, 64) becomes {10, 20, 74, 84}.
Plat::DDRect ToDDRect(const Rect& rect) {
    return {rect.mX, rect.mY, rect.mX + rect.mWidth, rect.mY + rect.mHeight};
}

}  // namespace

const char* ResultCodeName(int code) {
    if (code < 0 || code >= int(std::size(kResultNames))) {
        return "RESULT_UNKNOWN";
    }
    return kResultNames[code];
}

// Registers itself as the global SurfaceDisplay so that images made later can find it. The 3D
// layer is created here even if 3D is never switched on.
DDInterface::DDInterface(ZestAppBase* app) : mApp(app), mD3D(std::make_unique<D3DInterface>()) {
    SurfaceDisplay::Set(this);
}

DDInterface::~DDInterface() {
    ReleaseAll();
    // Images may outlive the display; they must not call back into it once it is gone.
    {
        ScopedLock lock(mCritSect);
        // The exchange empties mDDImageSet before the loop, so the loop walks its own copy and no
        // change made to the set during DetachFromDisplay can disturb it.
        for (DDImage* image : std::exchange(mDDImageSet, {})) {
            image->DetachFromDisplay();
        }
    }
    // Clears the global registration only when no other display has replaced it.
    if (SurfaceDisplay::Get() == this) {
        SurfaceDisplay::Set(nullptr);
    }
}

bool DDInterface::IsDrawSurface(const Plat::DDSurface* surface) {
    return surface != nullptr && surface == mDrawSurface.get();
}

bool DDInterface::IsCursorAreaImage(const DDImage* image) {
    return image != nullptr && (image == mOldCursorAreaImage || image == mNewCursorAreaImage);
}

// mInitialized is dropped first so that a RedrawDisplay waiting on the lock returns early. The
// images are deleted before the surfaces they wrap, and the surfaces before the display object.
// The cooperative level goes back to normal, giving up full-screen exclusivity, just before mDD is
// released. Calling this again is harmless because every step checks for null or resets to null.
void DDInterface::ReleaseAll() {
    ScopedLock lock(mCritSect);
    mInitialized = false;
    if (mD3D) {
        mD3D->ReleaseAll();
    }
    delete mOldCursorAreaImage;
    mOldCursorAreaImage = nullptr;
    delete mNewCursorAreaImage;
    mNewCursorAreaImage = nullptr;
    mOldCursorArea.reset();
    mNewCursorArea.reset();
    delete mScreenImage;
    mScreenImage = nullptr;
    mDrawSurface.reset();
    mBackBuffer.reset();
    mPrimarySurface.reset();
    if (mDD) {
        mDD->SetCooperativeLevel(mWindowId, Plat::kDDCoopNormal);
        mDD.reset();
    }
}

// The sense is inverted so callers can write if (CheckResult(...)) return code. A success leaves
// mErrorText untouched, so the text keeps the last failure.
bool DDInterface::CheckResult(std::int32_t result, const char* what) {
    if (!Plat::DDFailed(result)) {
        return false;
    }
    mErrorText = FormatString("%s: %s", what, DirectXErrorName(std::uint32_t(result)).c_str());
    return true;
}

int DDInterface::Init(Plat::Window* window, bool windowed) {
    ScopedLock lock(mCritSect);
    mInitialized = false;
    ReleaseAll();
    mErrorText.clear();
    // The creation result is checked only after the sizes are recorded and the 3D test has run, so
    // the debug log still shows the requested size and the test sees mDD, which may be null.
    const Plat::DDResult created = Plat::DDrawCreate(&mDD);
    // This call can change mIs3D before any surface is created, and every later surface takes its
    // 3D caps from that flag.
    RunD3DTest(window);

    mWidth = mApp->mWidth;
    mHeight = mApp->mHeight;
    mAspect.Set(mWidth, mHeight);
    // Without a display object the desktop size keeps its earlier value, which is 0 on the first
    // call; InitFullScreen treats a 0 size as an unknown desktop and does not scale.
    if (mDD) {
        Plat::DDSurfaceDesc desktop;
        mDD->GetDisplayMode(&desktop);
        mDesktopWidth = desktop.width;
        mDesktopHeight = desktop.height;
    }
    mDesktopAspect.Set(mDesktopWidth, mDesktopHeight);
    mDisplayWidth = mWidth;
    mDisplayHeight = mHeight;
    mDisplayAspect = mAspect;
    mIsAspectCorrected = false;
    mPresentationRect = Rect(0, 0, mWidth, mHeight);
    mRequestedBitCount = mApp->mColorDepth;
    mWindowId = window != nullptr ? window->Id() : 0;
    mIsWindowed = windowed;
    mCursorOnScreen = false;
    DebugOutput(FormatString("Application requests %4d x %4d [%2d:%2d]\n", mWidth, mHeight,
                             mAspect.mNumerator, mAspect.mDenominator));
    if (CheckResult(created, "DirectDrawCreate") || !mDD) {
        return RESULT_DD_CREATE_FAIL;
    }
    const int result = windowed ? InitWindowed() : InitFullScreen();
    if (result != RESULT_OK) {
        return result;
    }
    DebugOutput(FormatString("Draw buffer is       %4d x %4d [%2d:%2d]\n", mWidth, mHeight,
                             mAspect.mNumerator, mAspect.mDenominator));

    int hertz = 0;
    // Example: 144 Hz is cut to 100 Hz, while 50 Hz or a failed query becomes 60 Hz; both cases
    // flag the refresh lock as broken.
    if (Plat::DDFailed(mDD->GetMonitorFrequency(&hertz)) || hertz < kMinRefresh) {
        hertz = kMinRefresh;
        mApp->mRefreshLockBroken = true;
    }
    if (hertz > kMaxRefresh) {
        hertz = kMaxRefresh;
        mApp->mRefreshLockBroken = true;
    }
    mRefreshRate = hertz;
    // Whole milliseconds: 60 Hz gives 16, 75 Hz gives 13 and 100 Hz gives 10.
    mFrameTime = 1000 / hertz;

    // The two cursor work areas are plain system-memory surfaces of mCursorAreaWidth x
    // mCursorAreaHeight; DrawCursor and RestoreCursorArea use only the old one.
    for (auto* area : {&mOldCursorArea, &mNewCursorArea}) {
        Plat::DDSurfaceDesc desc;
        desc.flags = Plat::kDDDescCaps | Plat::kDDDescWidth | Plat::kDDDescHeight;
        desc.caps = Plat::kDDCapsOffscreenPlain | Plat::kDDCapsSystemMemory;
        desc.width = mCursorAreaWidth;
        desc.height = mCursorAreaHeight;
        const char* what =
            area == &mOldCursorArea ? "CreateSurface OldCursorArea" : "CreateSurface NewCursorArea";
        if (CheckResult(CreateDisplaySurface(desc, area), what)) {
            return RESULT_SURFACE_FAIL;
        }
    }
    mOldCursorAreaImage = new DDImage(this);
    mOldCursorAreaImage->SetSurface(mOldCursorArea);
    mOldCursorAreaImage->SetImageMode(false, false);
    mNewCursorAreaImage = new DDImage(this);
    mNewCursorAreaImage->SetSurface(mNewCursorArea);
    mNewCursorAreaImage->SetImageMode(false, false);
    // The pixel format is read from the primary only after every surface exists; any depth other
    // than 16 or 32 bits fails Init here.
    if (const int format = ReadPixelFormat(); format != RESULT_OK) {
        return format;
    }
    // Rebuilds mScreenImage over the new surfaces and keeps the back-buffer choice that was in
    // force before Init.
    SetBackBufferDrawing(mBackBufferDrawing);
    // The 3D layer starts last because it builds on the finished surfaces; its failure text comes
    // from gLastD3DError.
    if (mIs3D && !mD3D->InitFromDisplay(this)) {
        mErrorText = "3D init error: " + gLastD3DError;
        return RESULT_3D_FAIL;
    }
    mInitialized = true;
    return RESULT_OK;
}

// In a window there is no flip chain: a normal cooperative level, a primary shared with the
// desktop, a draw surface of the buffer's size, and a clipper that limits blits to the window.
int DDInterface::InitWindowed() {
    DebugOutput(FormatString("Hack aspect is                   [%2d:%2d]\n", 1, 1));
    DebugOutput(FormatString("Window is            %4d x %4d [%2d:%2d]\n", mDisplayWidth,
                             mDisplayHeight, mDisplayAspect.mNumerator,
                             mDisplayAspect.mDenominator));
    mDD->SetCooperativeLevel(mWindowId, Plat::kDDCoopNormal);
    Plat::DDSurfaceDesc desc;
    desc.flags = Plat::kDDDescCaps;
    desc.caps = Plat::kDDCapsPrimary | (mIs3D ? std::uint32_t{Plat::kDDCaps3DDevice} : 0u);
    const Plat::DDResult result = CreateDisplaySurface(desc, &mPrimarySurface);
    // An invalid pixel format is tested before the general failure so that a wrong desktop depth
    // gets its own code; CheckResult is still called so that the error text is filled in.
    if (result == Plat::kDDErrInvalidPixelFormat) {
        CheckResult(result, "CreateSurface Windowed Primary");
        return RESULT_INVALID_COLORDEPTH;
    }
    if (CheckResult(result, "CreateSurface Windowed Primary")) {
        return RESULT_SURFACE_FAIL;
    }
    if (const int draw = CreateDrawSurface("CreateSurface Windowed DrawSurface"); draw != 0) {
        return draw;
    }
    return CreateClipper("CreateClipper Windowed");
}

int DDInterface::InitFullScreen() {
    DebugOutput(FormatString("Desktop is           %4d x %4d [%2d:%2d]\n", mDesktopWidth,
                             mDesktopHeight, mDesktopAspect.mNumerator,
                             mDesktopAspect.mDenominator));
    // The screen's mode is never changed here: a full-screen window covers the whole desktop.
    // Whenever the desktop differs from the draw size, in 2D as in 3D, the display takes the
    // desktop's size and shows the draw buffer scaled into the presentation rectangle, with black
    // bars around it.
    const bool desktopKnown = mDesktopWidth > 0 && mDesktopHeight > 0;
    // Example: 800 x 600 on a 1920 x 1080 desktop gives a 1920 x 1080 display with the
    // presentation rect (240, 0, 1440, 1080). When the sizes match, the display stays the draw
    // size and the presentation rect covers the whole buffer.
    if (desktopKnown && (mDesktopWidth != mWidth || mDesktopHeight != mHeight)) {
        mDisplayWidth = mDesktopWidth;
        mDisplayHeight = mDesktopHeight;
        mDisplayAspect = mDesktopAspect;
        mIsAspectCorrected = true;
        mPresentationRect =
            FittedRect(mWidth, mHeight, mAspect, mDesktopWidth, mDesktopHeight, mDesktopAspect);
    }
    DebugOutput(FormatString("Display is           %4d x %4d [%2d:%2d]\n", mDisplayWidth,
                             mDisplayHeight, mDisplayAspect.mNumerator,
                             mDisplayAspect.mDenominator));
    const Plat::WindowId window = mWindowId;
    if (CheckResult(
            mDD->SetCooperativeLevel(window, Plat::kDDCoopFullScreen | Plat::kDDCoopExclusive),
            "SetCooperativeLevel FullScreen")) {
        return RESULT_EXCLUSIVE_FAIL;
    }
    if (CheckResult(mDD->SetDisplayMode(mDisplayWidth, mDisplayHeight, mRequestedBitCount),
                    "SetDisplayMode FullScreen")) {
        return RESULT_DISPCHANGE_FAIL;
    }
    Plat::DDSurfaceDesc desc;
    desc.flags = Plat::kDDDescCaps | Plat::kDDDescBackBufferCount;
    desc.caps = Plat::kDDCapsPrimary | Plat::kDDCapsFlip | Plat::kDDCapsComplex |
                (mIs3D ? std::uint32_t{Plat::kDDCaps3DDevice} : 0u);
    // One back buffer in a flip chain; GetAttachedSurface below fetches it into mBackBuffer.
    desc.backBufferCount = 1;
    const Plat::DDResult result = CreateDisplaySurface(desc, &mPrimarySurface);
    if (result == Plat::kDDErrInvalidPixelFormat) {
        CheckResult(result, "CreateSurface FullScreen Primary");
        return RESULT_INVALID_COLORDEPTH;
    }
    if (CheckResult(result, "CreateSurface FullScreen Primary")) {
        return RESULT_SURFACE_FAIL;
    }
    if (CheckResult(mPrimarySurface->GetAttachedSurface(Plat::kDDCapsBackBuffer, &mBackBuffer),
                    "GetAttachedSurface")) {
        return RESULT_SURFACE_FAIL;
    }
    // Cleared to black only when there are bars, because presentation writes only inside
    // mPresentationRect and the rest of the screen would otherwise show whatever it held.
    if (mIsAspectCorrected) {
        ClearSurface(mPrimarySurface.get());
        ClearSurface(mBackBuffer.get());
    }
    if (const int draw = CreateDrawSurface("CreateSurface FullScreen DrawSurface"); draw != 0) {
        return draw;
    }
    if (const int clipper = CreateClipper("CreateClipper FullScreen"); clipper != 0) {
        return clipper;
    }
    // Without flipping, RedrawDisplay blits straight to the primary, so the GDI surface is brought
    // to the front here.
    if (!mApp->mFullScreenFlip) {
        mDD->FlipToGDISurface();
    }
    return RESULT_OK;
}

int DDInterface::CreateDrawSurface(const char* what) {
    Plat::DDSurfaceDesc desc;
    desc.flags = Plat::kDDDescCaps | Plat::kDDDescWidth | Plat::kDDDescHeight;
    // With 3D the draw surface is a video-memory 3D device surface; without it the surface is in
    // system memory.
    desc.caps =
        Plat::kDDCapsOffscreenPlain |
        (mIs3D ? Plat::kDDCapsVideoMemory | Plat::kDDCaps3DDevice : Plat::kDDCapsSystemMemory);
    desc.width = mWidth;
    desc.height = mHeight;
    if (CheckResult(CreateDisplaySurface(desc, &mDrawSurface), what)) {
        return RESULT_SURFACE_FAIL;
    }
    return RESULT_OK;
}

int DDInterface::CreateClipper(const char* what) {
    std::shared_ptr<Plat::DDClipper> clipper;
    if (CheckResult(mDD->CreateClipper(&clipper), what)) {
        return RESULT_FAIL;
    }
    const Plat::WindowId window = mWindowId;
    // If the clipper cannot take the window, the primary is left without a clipper and the call
    // still returns RESULT_OK.
    if (!Plat::DDFailed(clipper->SetWindow(window))) {
        mPrimarySurface->SetClipper(clipper);
    }
    return RESULT_OK;
}

int DDInterface::ReadPixelFormat() {
    // Without a primary there is nothing to read, and the earlier format values stay as they were.
    if (!mPrimarySurface) {
        return RESULT_OK;
    }
    Plat::DDSurfaceDesc desc;
    mPrimarySurface->GetSurfaceDesc(&desc);
    if (desc.format.bitCount != 16 && desc.format.bitCount != 32) {
        return RESULT_INVALID_COLORDEPTH;
    }
    mBitCount = int(desc.format.bitCount);
    mRedMask = desc.format.redMask;
    mGreenMask = desc.format.greenMask;
    mBlueMask = desc.format.blueMask;
    mRedShift = LowestBit(mRedMask);
    mGreenShift = LowestBit(mGreenMask);
    mBlueShift = LowestBit(mBlueMask);
    // Example for 5:6:5: red 0xF800 gives shift 11 and 5 bits, green 0x07E0 gives shift 5 and 6
    // bits, and blue 0x001F gives shift 0 and 5 bits.
    mRedBits = HighestBit(mRedMask) - mRedShift + 1;
    mGreenBits = HighestBit(mGreenMask) - mGreenShift + 1;
    mBlueBits = HighestBit(mBlueMask) - mBlueShift + 1;
    mSaturation.Build(mRedBits, mGreenBits, mBlueBits);
    return RESULT_OK;
}

Plat::DDResult DDInterface::CreateDisplaySurface(const Plat::DDSurfaceDesc& desc,
                                                 std::shared_ptr<Plat::DDSurface>* out) {
    ScopedLock lock(mCritSect);
    if (!mDD) {
        // Before Init, or after a recovery from a lost display failed to make a new one.
        out->reset();
        return Plat::kDDErrInvalidObject;
    }
    const Plat::DDResult result = mDD->CreateSurface(desc, out);
    if (Plat::DDFailed(result)) {
        return result;
    }
    // The format is taken from the new surface when it is the primary and from the existing
    // primary otherwise; with no primary at all the surface is returned unchecked.
    const Plat::DDSurface* primary =
        (desc.caps & Plat::kDDCapsPrimary) ? out->get() : mPrimarySurface.get();
    if (primary == nullptr) {
        return result;
    }
    const Plat::DDPixelFormat& format = primary->Format();
    // Example: 32-bit masks of red 0xFF0000, green 0xFF00 and blue 0xFF give true.
    mRGBOrder = format.blueMask < format.greenMask && format.greenMask < format.redMask;
    gDisplayRGBOrder = mRGBOrder;
    // The new surface is dropped and an invalid pixel format is returned, which InitWindowed and
    // InitFullScreen turn into RESULT_INVALID_COLORDEPTH.
    if (format.bitCount != 16 && format.bitCount != 32) {
        out->reset();
        return Plat::kDDErrInvalidPixelFormat;
    }
    return result;
}

void DDInterface::ClearSurface(Plat::DDSurface* surface) {
    if (surface == nullptr) {
        return;
    }
    Plat::DDSurfaceDesc desc;
    if (Plat::DDFailed(surface->Lock(nullptr, &desc, Plat::kDDLockWait | Plat::kDDLockWriteOnly))) {
        return;
    }
    // Only the visible bytes of each row are zeroed, for example 1920 * 4 = 7680 at 32 bits; rows
    // are stepped by pitch, so any padding past them is left as it was.
    const int rowBytes = desc.width * int(desc.format.bitCount / 8);
    auto* pixels = static_cast<std::uint8_t*>(desc.pixels);
    for (int y = 0; y < desc.height; ++y) {
        std::fill_n(pixels + std::size_t(y) * std::size_t(desc.pitch), rowBytes, 0);
    }
    surface->Unlock();
}

void DDInterface::SetBackBufferDrawing(bool on) {
    ScopedLock lock(mCritSect);
    mBackBufferDrawing = on;
    // Full screen already has the flip back buffer, so an offscreen video-memory surface is made
    // only in a window; if it cannot be made, back-buffer drawing turns itself off.
    if (on && !mBackBuffer && mDD) {
        Plat::DDSurfaceDesc desc;
        desc.flags = Plat::kDDDescCaps | Plat::kDDDescWidth | Plat::kDDDescHeight;
        desc.caps = Plat::kDDCapsOffscreenPlain | Plat::kDDCapsVideoMemory;
        desc.width = mWidth;
        desc.height = mHeight;
        if (Plat::DDFailed(CreateDisplaySurface(desc, &mBackBuffer))) {
            mBackBufferDrawing = false;
        }
    }
    // The screen image is always rebuilt, over the back buffer or over the draw surface; a
    // video-memory back buffer is drawn without locking.
    delete mScreenImage;
    mScreenImage = new DDImage(this);
    mScreenImage->SetSurface(mBackBufferDrawing ? mBackBuffer : mDrawSurface);
    mScreenImage->mNoLock = mBackBufferDrawing;
    mScreenImage->mUseVideoMemory = mBackBufferDrawing;
    mScreenImage->SetImageMode(false, false);
}

void DDInterface::AddImage(DDImage* image) {
    ScopedLock lock(mCritSect);
    mDDImageSet.insert(image);
}

void DDInterface::RemoveImage(DDImage* image) {
    ScopedLock lock(mCritSect);
    mDDImageSet.erase(image);
}

bool DDInterface::SetCursorImage(Image* image) {
    ScopedLock lock(mCritSect);
    // Returns false for the same image so the caller can skip a needless redraw.
    if (image == mCursorImage) {
        return false;
    }
    mCursorImage = image;
    return true;
}

void DDInterface::RequestCursorPos(int x, int y) {
    mCursorX = x;
    mCursorY = y;
}

void DDInterface::SetCursorPos(int x, int y) {
    RequestCursorPos(x, y);
    // The flag is read before taking the lock, so a call made while a presentation runs only
    // records the position, which the running or the next presentation picks up.
    if (mRedrawInProgress) {
        return;
    }
    ScopedLock lock(mCritSect);
    if (!mInitialized || mCursorImage == nullptr) {
        return;
    }
    // The cursor is composed into the frame, so moving it presents the last frame again with
    // the cursor at its new place.
    RedrawDisplay(nullptr);
}

Rect DDInterface::ScreenOffsetRect(const Rect& rect) const {
    // The stand-in's primary surface is the window's own picture: client coordinates are
    // screen coordinates there.
    return rect;
}

// Example: with the cursor drawn at (10, 10), the whole area is (-22, -22, 64, 64) and the clipped
// area is (0, 0, 42, 42); those pixels are saved at (22, 22) within the cursor surface, so the
// part off the buffer stays unused.
void DDInterface::DrawCursor() {
    mCursorOnScreen = false;
    if (mCursorImage == nullptr || !mPrimarySurface || mScreenImage == nullptr) {
        return;
    }
    const Rect whole(mCursorDrawnX - mCursorAreaWidth / 2, mCursorDrawnY - mCursorAreaHeight / 2,
                     mCursorAreaWidth, mCursorAreaHeight);
    const Rect area = whole.Intersection(Rect(0, 0, mWidth, mHeight));
    if (IsEmpty(area)) {
        return;
    }
    // Keep the pixels under the cursor, at their place within the cursor area.
    const Plat::DDRect from = ToDDRect(area);
    const Plat::DDRect to =
        ToDDRect(Rect(area.mX - whole.mX, area.mY - whole.mY, area.mWidth, area.mHeight));
    if (Plat::DDFailed(mOldCursorArea->Blt(&to, mDrawSurface.get(), &from, Plat::kDDBltWait))) {
        return;  // nothing to restore it from: no cursor this frame rather than one left behind
    }
    mCursorOnScreen = true;
    mSavedCursorArea = area;
    Graphics graphics(mScreenImage);
    // The cursor image is centred in the area; a 32 x 32 image on that area is drawn at (-22 + 16,
    // -22 + 16).
    graphics.DrawImage(mCursorImage, whole.mX + (mCursorAreaWidth - mCursorImage->GetWidth()) / 2,
                       whole.mY + (mCursorAreaHeight - mCursorImage->GetHeight()) / 2);
}

// The whole area is recomputed from mCursorDrawnX and mCursorDrawnY, so they must not change
// between DrawCursor and this call; RedrawDisplay holds the lock across both.
void DDInterface::RestoreCursorArea() {
    if (!mCursorOnScreen || !mPrimarySurface) {
        return;
    }
    const Rect& area = mSavedCursorArea;
    const Rect whole(mCursorDrawnX - mCursorAreaWidth / 2, mCursorDrawnY - mCursorAreaHeight / 2,
                     mCursorAreaWidth, mCursorAreaHeight);
    const Plat::DDRect from =
        ToDDRect(Rect(area.mX - whole.mX, area.mY - whole.mY, area.mWidth, area.mHeight));
    const Plat::DDRect to = ToDDRect(area);
    mDrawSurface->Blt(&to, mOldCursorArea.get(), &from, Plat::kDDBltWait);
    mCursorOnScreen = false;
}

bool DDInterface::RedrawDisplay(const Rect* rect) {
    ScopedLock lock(mCritSect);
    if (!mInitialized) {
        return false;
    }
    mRedrawInProgress = true;
    if (mIs3D) {
        // A device call failed during the frame: the frame is not shown and the display is
        // rebuilt without 3D.
        if (!gLastD3DError.empty()) {
            mRedrawInProgress = false;
            // Clearing mIs3D makes the next Init build the surfaces without 3D caps; gLastD3DError
            // is not cleared here.
            mIs3D = false;
            return false;
        }
        mD3D->Flush();
    }
    Rect source(0, 0, mWidth, mHeight);
    Rect dest = mPresentationRect;
    // A partial rect is used only without aspect correction; a scaled presentation always
    // stretches the whole buffer into the presentation rect.
    if (rect != nullptr && !mIsAspectCorrected) {
        source = *rect;
        dest = *rect;
    }
    const Plat::DDRect sourceRect = ToDDRect(source);
    const Plat::DDRect destRect = ToDDRect(ScreenOffsetRect(dest));
    const bool flipping = !mIsWindowed && mApp->mFullScreenFlip && !mApp->mPopupActive;
    Plat::DDResult result = Plat::kDDOk;
    const char* what = "Redraw Windowed";
    // The cursor is asked for in window coordinates and drawn into the frame before it is
    // scaled: map it back through the presentation rectangle.
    const Rect& shown = mPresentationRect;
    // The cursor position is mapped from the presentation rect's span onto the draw buffer's span,
    // one axis at a time.
    mCursorDrawnX = MapAxis(mCursorX, shown.mX, shown.mWidth, 0, mWidth);
    mCursorDrawnY = MapAxis(mCursorY, shown.mY, shown.mHeight, 0, mHeight);
    // Only windowed and flipping full-screen frames carry the software cursor; a plain full-screen
    // blit shows the frame without it.
    const bool withCursor = mIsWindowed || flipping;
    if (withCursor) {
        DrawCursor();
    }
    // A read lock makes sure every drawing into the surface has finished.
    Plat::DDSurfaceDesc locked;
    if (!Plat::DDFailed(
            mDrawSurface->Lock(nullptr, &locked, Plat::kDDLockWait | Plat::kDDLockReadOnly))) {
        mDrawSurface->Unlock();
    }
    const std::uint32_t blt =
        Plat::kDDBltWait | (mIsAspectCorrected ? std::uint32_t{Plat::kDDBltArithStretchY} : 0u);
    if (mIsWindowed) {
        // In a window the source is the back buffer whenever back-buffer drawing is on, since
        // drawing then goes there instead of to the draw surface.
        Plat::DDSurface* from = mBackBufferDrawing ? mBackBuffer.get() : mDrawSurface.get();
        result = mPrimarySurface->Blt(&destRect, from, &sourceRect, blt);
    } else if (flipping) {
        what = "Redraw FullScreen Flip";
        // The frame is composed into the flip chain's back buffer and the flip makes it visible.
        result = mBackBuffer->Blt(&destRect, mDrawSurface.get(), &sourceRect, blt);
        if (!Plat::DDFailed(result)) {
            result = mPrimarySurface->Flip(Plat::kDDBltWait);
        }
    } else {
        what = "Redraw FullScreen Blt";
        result = mPrimarySurface->Blt(&destRect, mDrawSurface.get(), &sourceRect, blt);
    }
    if (withCursor) {
        RestoreCursorArea();
    }
    // The frame is shown once, whatever the number of blits that made it (a flip has shown it
    // already).
    if (!Plat::DDFailed(result)) {
        mPrimarySurface->PresentChanges();
    }
    mRedrawInProgress = false;
    // CheckResult returns true on failure, so the negation makes this return true on success; a
    // failure leaves its text in mErrorText.
    return !CheckResult(result, what);
}

bool DDInterface::RunD3DTest(Plat::Window* window) {
    // The test runs at most once for each display and only when the application asks to test 3D or
    // to choose 3D automatically.
    if (mTester || (!mApp->mTest3D && !mApp->mAuto3D)) {
        return false;
    }
    mTester = std::make_unique<D3DTester>();
    mTester->SetMemoryThresholds(mApp->mMinVideoMemoryMB, mApp->mRecommendedVideoMemoryMB);
    // The test gets the display object that Init has just created, which may be null if creation
    // failed.
    mTester->TestDevice(window != nullptr ? window->Id() : 0, mDD);
    mTestFailure = mTester->GetFailureReason();
    mTestWarning = mTester->GetWarning();
    // A warning alone keeps the 3D flag as it was: only a clean pass turns 3D on by itself,
    // and only a failure turns it off.
    if (mApp->mAuto3D && mTestFailure.empty() && mTestWarning.empty()) {
        mIs3D = true;
    }
    if (!mTestFailure.empty()) {
        mIs3D = false;
    }
    // mTestRanAnew marks that this Init ran the test; the application is told through On3DTestRun.
    mTestRanAnew = true;
    mApp->On3DTestRun();
    return true;
}

bool DDInterface::TestPassedCleanly() const {
    // False before any test has run, since there is no tester yet.
    return mTester && mTestFailure.empty() && mTestWarning.empty();
}

void DDInterface::DropImageTextures(MemoryImage* image) {
    ScopedLock lock(mCritSect);
    // Locked so that the 3D layer's texture set is not changed while a presentation or Init is
    // using it.
    mD3D->DropImageTextures(image);
}

bool DDInterface::CopyTextureToBits(MemoryImage* image) {
    return mD3D->CopyTextureToBits(image);
}

Draw3D* DDInterface::Get3D() {
    return mD3D.get();
}

bool DDInterface::Had3DTrouble() const {
    // Reads a global flag of the 3D layer, not state of this display.
    return gRenderTargetFailed;
}

void DDInterface::Clear3DTrouble() {
    gRenderTargetFailed = false;
}

void DDInterface::FlipToGDISurface() {
    ScopedLock lock(mCritSect);
    // Does nothing while no display object exists, before Init or after ReleaseAll.
    if (mDD) {
        mDD->FlipToGDISurface();
    }
}

void DDInterface::RestoreDisplayMode() {
    ScopedLock lock(mCritSect);
    // Also does nothing without a display object, so it can be called at any point in shutdown.
    if (mDD) {
        mDD->RestoreDisplayMode();
    }
}

}  // namespace Zest

#include "framework/display/DDInterface.h"

#include <algorithm>
#include <type_traits>

#include "framework/app/Log.h"
#include "framework/app/Strings.h"
#include "framework/app/ZestAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DirectXErrorName.h"
#include "framework/graphics/Graphics.h"
#include "platform/DDraw.h"
#include "platform/Window.h"

namespace Zest {

bool gDisplayRGBOrder = false;

namespace {

constexpr const char* kResultNames[] = {
    "RESULT_OK",
    "RESULT_FAIL",
    "RESULT_DD_CREATE_FAIL",
    "RESULT_SURFACE_FAIL",
    "RESULT_EXCLUSIVE_FAIL",
    "RESULT_DISPCHANGE_FAIL",
    "RESULT_INVALID_COLORDEPTH",
};

constexpr int kMinRefresh = 60;
constexpr int kMaxRefresh = 100;

// What the 3D capability test reports while no 3D layer exists in this build.
constexpr const char* kNo3DLayer = "No 3D device is available";

template <typename Target = DDImage>
Target* MakeDisplayImage(DDInterface* display) {
    if constexpr (std::is_constructible_v<Target, DDInterface*>) {
        return new Target(display);
    } else {
        (void)display;
        return new Target();
    }
}

// a/b narrower than c/d, in the truncating integer arithmetic the display has always used.
bool IsNarrowerThan(const Ratio& self, const Ratio& other) {
    const int a = self.mNumerator;
    const int b = self.mDenominator;
    const int c = other.mNumerator;
    const int d = other.mDenominator;
    if (b == 0 || d == 0) {
        return false;
    }
    return a * d / b < c || a < c * b / d;
}

int LowestBit(std::uint32_t mask) {
    for (int bit = 0; bit < 32; ++bit) {
        if (mask & (1u << bit)) {
            return bit;
        }
    }
    return 0;
}

int HighestBit(std::uint32_t mask) {
    for (int bit = 31; bit >= 0; --bit) {
        if (mask & (1u << bit)) {
            return bit;
        }
    }
    return 0;
}

Plat::DDRect ToDDRect(const Rect& rect) {
    return {rect.mX, rect.mY, rect.mX + rect.mWidth, rect.mY + rect.mHeight};
}

// Copies a rectangle of pixels between two memory images as they are, without blending.
void CopyPixels(MemoryImage& source, const Rect& sourceRect, MemoryImage& target, int x, int y) {
    const uint32_t* from = source.GetArgbBits();
    uint32_t* to = target.GetArgbBits();
    for (int row = 0; row < sourceRect.mHeight; ++row) {
        const int sy = sourceRect.mY + row;
        const int ty = y + row;
        if (sy < 0 || sy >= source.mHeight || ty < 0 || ty >= target.mHeight) {
            continue;
        }
        for (int col = 0; col < sourceRect.mWidth; ++col) {
            const int sx = sourceRect.mX + col;
            const int tx = x + col;
            if (sx < 0 || sx >= source.mWidth || tx < 0 || tx >= target.mWidth) {
                continue;
            }
            to[ty * target.mWidth + tx] = from[sy * source.mWidth + sx];
        }
    }
    target.BitsChanged();
}

}  // namespace

const char* ResultCodeName(int code) {
    if (code < 0 || code >= int(std::size(kResultNames))) {
        return "RESULT_UNKNOWN";
    }
    return kResultNames[code];
}

DDInterface::DDInterface(ZestAppBase* app) : mApp(app) {}

DDInterface::~DDInterface() {
    ReleaseAll();
}

void DDInterface::ReleaseAll() {
    ScopedLock lock(mCritSect);
    mInitialized = false;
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
        mDD->SetCooperativeLevel(mWindow != nullptr ? mWindow->Id() : 0, Plat::kDDCoopNormal);
        mDD.reset();
    }
}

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
    const Plat::DDResult created = Plat::DDrawCreate(&mDD);
    RunD3DTest(window);

    mWidth = mApp->mWidth;
    mHeight = mApp->mHeight;
    mAspect.Set(mWidth, mHeight);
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
    mWindow = window;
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
    if (Plat::DDFailed(mDD->GetMonitorFrequency(&hertz)) || hertz < kMinRefresh) {
        hertz = kMinRefresh;
        mApp->mRefreshLockBroken = true;
    }
    if (hertz > kMaxRefresh) {
        hertz = kMaxRefresh;
        mApp->mRefreshLockBroken = true;
    }
    mRefreshRate = hertz;
    mFrameTime = 1000 / hertz;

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
    for (DDImage** image : {&mOldCursorAreaImage, &mNewCursorAreaImage}) {
        *image = MakeDisplayImage(this);
        (*image)->Create(mCursorAreaWidth, mCursorAreaHeight);
        (*image)->SetImageMode(false, false);
    }
    if (const int format = ReadPixelFormat(); format != RESULT_OK) {
        return format;
    }
    SetBackBufferDrawing(mBackBufferDrawing);
    if (mIs3D) {
        // The 3D layer is not part of this build: starting it always fails.
        mErrorText = std::string("3D init error: ") + kNo3DLayer;
        return RESULT_3D_FAIL;
    }
    mInitialized = true;
    return RESULT_OK;
}

int DDInterface::InitWindowed() {
    DebugOutput(FormatString("Hack aspect is                   [%2d:%2d]\n", 1, 1));
    DebugOutput(FormatString("Window is            %4d x %4d [%2d:%2d]\n", mDisplayWidth,
                             mDisplayHeight, mDisplayAspect.mNumerator,
                             mDisplayAspect.mDenominator));
    mDD->SetCooperativeLevel(mWindow != nullptr ? mWindow->Id() : 0, Plat::kDDCoopNormal);
    Plat::DDSurfaceDesc desc;
    desc.flags = Plat::kDDDescCaps;
    desc.caps = Plat::kDDCapsPrimary | (mIs3D ? Plat::kDDCaps3DDevice : 0);
    const Plat::DDResult result = CreateDisplaySurface(desc, &mPrimarySurface);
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
    if (mIs3D && IsNarrowerThan(mAspect, mDesktopAspect)) {
        mDisplayWidth = mDesktopWidth;
        mDisplayHeight = mDesktopHeight;
        mDisplayAspect = mDesktopAspect;
        mIsAspectCorrected = true;
        const int width = mWidth * mDesktopHeight / mHeight;
        mPresentationRect = Rect((mDesktopWidth - width) / 2, 0, width, mDesktopHeight);
    }
    DebugOutput(FormatString("Display is           %4d x %4d [%2d:%2d]\n", mDisplayWidth,
                             mDisplayHeight, mDisplayAspect.mNumerator,
                             mDisplayAspect.mDenominator));
    const Plat::WindowId window = mWindow != nullptr ? mWindow->Id() : 0;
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
                (mIs3D ? Plat::kDDCaps3DDevice : 0);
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
    if (!mApp->mFullScreenFlip) {
        mDD->FlipToGDISurface();
    }
    return RESULT_OK;
}

int DDInterface::CreateDrawSurface(const char* what) {
    Plat::DDSurfaceDesc desc;
    desc.flags = Plat::kDDDescCaps | Plat::kDDDescWidth | Plat::kDDDescHeight;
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
    const Plat::WindowId window = mWindow != nullptr ? mWindow->Id() : 0;
    if (!Plat::DDFailed(clipper->SetWindow(window))) {
        mPrimarySurface->SetClipper(clipper);
    }
    return RESULT_OK;
}

int DDInterface::ReadPixelFormat() {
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
    mRedBits = HighestBit(mRedMask) - mRedShift + 1;
    mGreenBits = HighestBit(mGreenMask) - mGreenShift + 1;
    mBlueBits = HighestBit(mBlueMask) - mBlueShift + 1;
    BuildSaturationTables();
    return RESULT_OK;
}

void DDInterface::BuildSaturationTables() {
    auto build = [](std::vector<std::uint32_t>& table, int bits) {
        const std::uint32_t max = (1u << bits) - 1;
        table.resize(2 * max + 1);
        for (std::uint32_t i = 0; i < table.size(); ++i) {
            table[i] = std::min(i, max);
        }
    };
    build(mRedAddTable, mRedBits);
    build(mGreenAddTable, mGreenBits);
    build(mBlueAddTable, mBlueBits);
}

std::int32_t DDInterface::CreateDisplaySurface(Plat::DDSurfaceDesc& desc,
                                               std::shared_ptr<Plat::DDSurface>* out) {
    ScopedLock lock(mCritSect);
    const Plat::DDResult result = mDD->CreateSurface(desc, out);
    if (Plat::DDFailed(result)) {
        return result;
    }
    const Plat::DDSurface* primary =
        (desc.caps & Plat::kDDCapsPrimary) ? out->get() : mPrimarySurface.get();
    if (primary == nullptr) {
        return result;
    }
    const Plat::DDPixelFormat& format = primary->Format();
    gDisplayRGBOrder = format.blueMask < format.greenMask && format.greenMask < format.redMask;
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
    delete mScreenImage;
    mScreenImage = MakeDisplayImage(this);
    mScreenImage->Create(mWidth, mHeight);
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

void DDInterface::DrawCursor(Plat::DDSurface*, bool) {
    if (mCursorImage == nullptr || !mPrimarySurface || mScreenImage == nullptr) {
        mCursorOnScreen = false;
        return;
    }
    const Rect area =
        Rect(mCursorDrawnX - mCursorAreaWidth / 2, mCursorDrawnY - mCursorAreaHeight / 2,
             mCursorAreaWidth, mCursorAreaHeight)
            .Intersection(Rect(0, 0, mWidth, mHeight));
    if (area.mWidth <= 0 || area.mHeight <= 0) {
        mCursorOnScreen = false;
        return;
    }
    CopyPixels(*mScreenImage, area, *mOldCursorAreaImage, 0, 0);
    mCursorOnScreen = true;
    const int x =
        mCursorDrawnX - mCursorAreaWidth / 2 + (mCursorAreaWidth - mCursorImage->GetWidth()) / 2;
    const int y =
        mCursorDrawnY - mCursorAreaHeight / 2 + (mCursorAreaHeight - mCursorImage->GetHeight()) / 2;
    Graphics graphics(mScreenImage);
    graphics.DrawImage(mCursorImage, x, y);
    mSavedCursorArea = area;
}

void DDInterface::RestoreCursorArea(Plat::DDSurface*, bool) {
    if (!mCursorOnScreen || mScreenImage == nullptr) {
        return;
    }
    CopyPixels(*mOldCursorAreaImage, Rect(0, 0, mSavedCursorArea.mWidth, mSavedCursorArea.mHeight),
               *mScreenImage, mSavedCursorArea.mX, mSavedCursorArea.mY);
    mCursorOnScreen = false;
}

void DDInterface::CopyScreenImageToDrawSurface() {
    Plat::DDSurfaceDesc desc;
    if (mScreenImage == nullptr ||
        Plat::DDFailed(
            mDrawSurface->Lock(nullptr, &desc, Plat::kDDLockWait | Plat::kDDLockWriteOnly))) {
        return;
    }
    const uint32_t* bits = mScreenImage->GetArgbBits();
    const int width = std::min(desc.width, mScreenImage->mWidth);
    const int height = std::min(desc.height, mScreenImage->mHeight);
    auto* pixels = static_cast<std::uint8_t*>(desc.pixels);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = pixels + std::size_t(y) * std::size_t(desc.pitch);
        const uint32_t* from = bits + std::size_t(y) * std::size_t(mScreenImage->mWidth);
        for (int x = 0; x < width; ++x) {
            const uint32_t argb = from[x];
            const uint32_t value = (((argb >> (24 - mRedBits)) << mRedShift) & mRedMask) |
                                   (((argb >> (16 - mGreenBits)) << mGreenShift) & mGreenMask) |
                                   (((argb >> (8 - mBlueBits)) << mBlueShift) & mBlueMask);
            if (desc.format.bitCount == 16) {
                reinterpret_cast<std::uint16_t*>(row)[x] = std::uint16_t(value);
            } else {
                reinterpret_cast<std::uint32_t*>(row)[x] = value;
            }
        }
    }
    mDrawSurface->Unlock();
}

bool DDInterface::RedrawDisplay(const Rect* rect) {
    ScopedLock lock(mCritSect);
    if (!mInitialized) {
        return false;
    }
    mRedrawInProgress = true;
    Rect source(0, 0, mWidth, mHeight);
    Rect dest = mPresentationRect;
    if (rect != nullptr && !mIsAspectCorrected) {
        source = *rect;
        dest = *rect;
    }
    const Plat::DDRect sourceRect = ToDDRect(source);
    const Plat::DDRect destRect = ToDDRect(ScreenOffsetRect(dest));
    const bool flipping = !mIsWindowed && mApp->mFullScreenFlip && !mApp->mPopupActive;
    Plat::DDResult result = Plat::kDDOk;
    const char* what = "Redraw Windowed";
    mCursorDrawnX = mCursorX;
    mCursorDrawnY = mCursorY;
    const bool withCursor = mIsWindowed || flipping;
    if (withCursor) {
        DrawCursor(mDrawSurface.get(), false);
    }
    CopyScreenImageToDrawSurface();
    const std::uint32_t blt =
        Plat::kDDBltWait | (mIsAspectCorrected ? Plat::kDDBltArithStretchY : 0);
    if (mIsWindowed) {
        Plat::DDSurface* from = mBackBufferDrawing ? mBackBuffer.get() : mDrawSurface.get();
        result = mPrimarySurface->Blt(&destRect, from, &sourceRect, blt);
    } else if (flipping) {
        what = "Redraw FullScreen Flip";
        result = mBackBuffer->Blt(&destRect, mDrawSurface.get(), &sourceRect, blt);
        if (!Plat::DDFailed(result)) {
            result = mPrimarySurface->Flip(Plat::kDDBltWait);
        }
    } else {
        what = "Redraw FullScreen Blt";
        result = mPrimarySurface->Blt(&destRect, mDrawSurface.get(), &sourceRect, blt);
    }
    if (withCursor) {
        RestoreCursorArea(mDrawSurface.get(), false);
    }
    mRedrawInProgress = false;
    return !CheckResult(result, what);
}

bool DDInterface::RunD3DTest(Plat::Window*) {
    if (mTesterCreated || (!mApp->mTest3D && !mApp->mAuto3D)) {
        return false;
    }
    mTesterCreated = true;
    mTestFailure = kNo3DLayer;
    mTestWarning.clear();
    if (mApp->mAuto3D && mTestFailure.empty() && mTestWarning.empty()) {
        mIs3D = true;
    }
    if (!mTestFailure.empty() || !mTestWarning.empty()) {
        mIs3D = false;
    }
    mTestRanAnew = true;
    mApp->On3DTestRun();
    return true;
}

bool DDInterface::TestPassedCleanly() const {
    return mTesterCreated && mTestFailure.empty() && mTestWarning.empty();
}

void DDInterface::DropImageTextures(MemoryImage* image) {
    ScopedLock lock(mCritSect);
    mTexturedImages.erase(image);
}

void DDInterface::FlipToGDISurface() {
    ScopedLock lock(mCritSect);
    if (mDD) {
        mDD->FlipToGDISurface();
    }
}

void DDInterface::RestoreDisplayMode() {
    ScopedLock lock(mCritSect);
    if (mDD) {
        mDD->RestoreDisplayMode();
    }
}

}  // namespace Zest

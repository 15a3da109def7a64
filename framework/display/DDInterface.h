// The program's one display: it owns the display services' object and every surface that is
// shown (primary, back buffer, draw surface, the software cursor's two work areas), describes the
// display's pixel format to the surface images, keeps the 3D switch, and presents each finished
// frame with the software cursor drawn into it. One re-entrant lock serialises the main thread
// and the cursor thread for set-up, presentation, surface creation, the image set and the cursor.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/app/CriticalSection.h"
#include "framework/app/Ratio.h"
#include "framework/display/SurfaceDisplay.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/Rect.h"

namespace Plat {
class Window;
}  // namespace Plat

namespace Zest {

class D3DInterface;
class D3DTester;
class DDImage;
class Image;
class MemoryImage;
class ZestAppBase;

// Result codes of DDInterface::Init.
enum DisplayInitResult : int {
    RESULT_OK = 0,
    RESULT_FAIL = 1,
    RESULT_DD_CREATE_FAIL = 2,
    RESULT_SURFACE_FAIL = 3,
    RESULT_EXCLUSIVE_FAIL = 4,
    RESULT_DISPCHANGE_FAIL = 5,
    RESULT_INVALID_COLORDEPTH = 6,
    RESULT_3D_FAIL = 7,
};

// "RESULT_OK" ... "RESULT_INVALID_COLORDEPTH" for 0-6, "RESULT_UNKNOWN" for anything else.
const char* ResultCodeName(int code);

// True when the display's masks order blue < green < red; rewritten after every surface
// creation.
extern std::atomic<bool> gDisplayRGBOrder;

class DDInterface : public NativeDisplay, public SurfaceDisplay {
public:
    explicit DDInterface(ZestAppBase* app);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    // Builds the whole display for the window, windowed or full screen; a result code.
    int Init(Plat::Window* window, bool windowed);
    void ReleaseAll();
    // Presents the frame (the whole draw area when rect is null); false when presentation failed
    // and the display must be initialised again.
    bool RedrawDisplay(const Rect* rect);
    DDImage* GetScreenImage() { return mScreenImage; }
    void SetBackBufferDrawing(bool on);
    // Creates a surface under the lock; refuses any display that is neither 16 nor 32 bits.
    Plat::DDResult CreateDisplaySurface(const Plat::DDSurfaceDesc& desc,
                                        std::shared_ptr<Plat::DDSurface>* out) override;
    void ClearSurface(Plat::DDSurface* surface);
    void AddImage(DDImage* image) override;
    void RemoveImage(DDImage* image) override;
    CriticalSection& GetDisplayLock() override { return mCritSect; }
    const NativeDisplay& GetNativeDisplay() override { return *this; }
    const SaturationTables& GetSaturationTables() override { return mSaturation; }
    bool IsRGBOrder() override { return mRGBOrder; }
    bool Is3D() override { return mIs3D; }
    bool IsDrawSurface(const Plat::DDSurface* surface) override;
    bool IsCursorAreaImage(const DDImage* image) override;
    Draw3D* Get3D() override;
    // True when the image differs from the current cursor image.
    bool SetCursorImage(Image* image);
    // Records the cursor position and, unless a presentation runs, moves the drawn cursor. Main
    // thread only: the cursor thread only records (RequestCursorPos).
    void SetCursorPos(int x, int y);
    // Records the cursor position for the next frame; safe from any thread.
    void RequestCursorPos(int x, int y);
    bool RunD3DTest(Plat::Window* window);
    // False for a success; otherwise sets the error text "<what>: <result name>" and answers true.
    bool CheckResult(std::int32_t result, const char* what);
    // Brings the desktop's own picture to the front before a system message box.
    void FlipToGDISurface();
    void RestoreDisplayMode();

    // The 3D capability test passed with neither a failure nor a warning.
    bool TestPassedCleanly() const;
    // The 3D layer's last attempt to begin drawing failed.
    bool Had3DTrouble() const;
    void Clear3DTrouble();
    // Forgets the image's textures and takes it out of the 3D layer's set (under the lock).
    void DropImageTextures(MemoryImage* image);
    // Copies the image's textures back into its pixels; false when it has none or they are older.
    bool CopyTextureToBits(MemoryImage* image);

    ZestAppBase* mApp;
    bool mIs3D = true;
    CriticalSection mCritSect;
    std::atomic<bool> mRedrawInProgress{false};
    std::shared_ptr<Plat::DDraw> mDD;
    std::shared_ptr<Plat::DDSurface> mPrimarySurface;
    std::shared_ptr<Plat::DDSurface> mBackBuffer;
    std::shared_ptr<Plat::DDSurface> mDrawSurface;
    std::shared_ptr<Plat::DDSurface> mOldCursorArea;
    std::shared_ptr<Plat::DDSurface> mNewCursorArea;
    int mWidth = 0;  // draw size
    int mHeight = 0;
    Ratio mAspect;
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    Ratio mDesktopAspect;
    int mDisplayWidth = 0;
    int mDisplayHeight = 0;
    Ratio mDisplayAspect;
    bool mIsAspectCorrected = false;
    Rect mPresentationRect;
    int mRequestedBitCount = 32;
    int mRefreshRate = 60;
    // Milliseconds per refresh; the cursor thread reads it while Init may rewrite it.
    std::atomic<int> mFrameTime{16};
    int mBitCount = 0;
    SaturationTables mSaturation;
    bool mRGBOrder = false;
    bool mInitialized = false;
    Plat::WindowId mWindowId = 0;  // the window is the application's; only its id is kept
    bool mIsWindowed = true;
    DDImage* mScreenImage = nullptr;
    std::set<DDImage*> mDDImageSet;
    bool mBackBufferDrawing = false;

    // Software cursor: a 64 x 64 area centred on the cursor.
    int mCursorAreaWidth = 64;
    int mCursorAreaHeight = 64;
    std::atomic<int> mCursorX{0};  // requested
    std::atomic<int> mCursorY{0};
    int mCursorDrawnX = 0;
    int mCursorDrawnY = 0;
    Image* mCursorImage = nullptr;
    bool mCursorOnScreen = false;
    DDImage* mOldCursorAreaImage = nullptr;
    DDImage* mNewCursorAreaImage = nullptr;
    Rect mSavedCursorArea;  // where the saved background goes back

    std::string mErrorText;

    // The 3D capability test and the 3D layer's state.
    std::unique_ptr<D3DTester> mTester;  // made by the first test, kept with its verdict
    bool mTestRanAnew = false;
    std::string mTestFailure;
    std::string mTestWarning;
    std::unique_ptr<D3DInterface> mD3D;  // the 3D layer, made with the display

private:
    int InitWindowed();
    int InitFullScreen();
    int CreateDrawSurface(const char* what);
    int CreateClipper(const char* what);
    int ReadPixelFormat();
    Rect ScreenOffsetRect(const Rect& rect) const;
    void DrawCursor();
    void RestoreCursorArea();
};

}  // namespace Zest

// The display over the display services: result codes through failure injection, the refresh
// clamp, the aspect-corrected presentation rectangle and the result names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "framework/app/ZestAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "platform/DDraw.h"

namespace Zest {
namespace {

// The colour of a pixel of a 32-bit surface.
uint32_t PixelAt(Plat::DDSurface& surface, int x, int y) {
    // Read-only lock: the row is found by stepping pitch bytes, and then x indexes 32-bit words,
    // so this helper only fits 32-bit surfaces.
    Plat::DDSurfaceDesc desc;
    EXPECT_FALSE(Plat::DDFailed(surface.Lock(nullptr, &desc, Plat::kDDLockReadOnly)));
    const uint32_t value = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(desc.pixels) + std::size_t(y) * desc.pitch)[x];
    // The unlock comes before the return, so no test leaves the surface locked; the mask drops the
    // top byte, which holds no colour.
    surface.Unlock();
    return value & 0xFFFFFF;
}

// A 4 x 4 cursor of opaque red.
void MakeRedCursor(MemoryImage& cursor) {
    // Filling 16 words covers the whole 4 x 4 image in ARGB order, with alpha FF and red FF.
    cursor.Create(4, 4);
    uint32_t* bits = cursor.GetArgbBits();
    std::fill(bits, bits + 16, 0xFFFF0000u);
    // The bits were written directly through the pointer, so the image is told they changed.
    cursor.BitsChanged();
}

// The shared configuration is reset on construction and on destruction, so failure injection and
// desktop settings never reach the next test. Turning off the 3D options keeps Init on the 2D path
// unless a test sets mIs3D itself.
class DDInterfaceTest : public ::testing::Test {
protected:
    DDInterfaceTest() {
        Plat::ResetDDConfig();
        mApp.mAuto3D = false;
        mApp.mTest3D = false;
        mDisplay.mIs3D = false;
    }
    ~DDInterfaceTest() override { Plat::ResetDDConfig(); }

    ZestAppBase mApp;
    // Declared after mApp, so the app exists before the display gets its address and is destroyed
    // after it.
    DDInterface mDisplay{&mApp};
};

// The names cover 0 to 6; values outside that range, above or below, fall back to RESULT_UNKNOWN.
TEST_F(DDInterfaceTest, ResultNames) {
    EXPECT_STREQ(ResultCodeName(0), "RESULT_OK");
    EXPECT_STREQ(ResultCodeName(4), "RESULT_EXCLUSIVE_FAIL");
    EXPECT_STREQ(ResultCodeName(6), "RESULT_INVALID_COLORDEPTH");
    EXPECT_STREQ(ResultCodeName(7), "RESULT_UNKNOWN");
    EXPECT_STREQ(ResultCodeName(-1), "RESULT_UNKNOWN");
}

TEST_F(DDInterfaceTest, WindowedInitialisationDescribesTheDisplay) {
    // The reset configuration gives a 32-bit desktop of the draw size, so the presentation
    // rectangle is the whole 1024 x 768 buffer.
    ASSERT_EQ(mDisplay.Init(nullptr, true), RESULT_OK);
    EXPECT_EQ(mDisplay.mBitCount, 32);
    EXPECT_EQ(mDisplay.mRedShift, 16);
    EXPECT_EQ(mDisplay.mGreenBits, 8);
    EXPECT_EQ(mDisplay.mPresentationRect, Rect(0, 0, 1024, 768));
    ASSERT_NE(mDisplay.GetScreenImage(), nullptr);
    EXPECT_EQ(mDisplay.GetScreenImage()->GetWidth(), 1024);
    EXPECT_TRUE(mDisplay.RedrawDisplay(nullptr));
}

// Each case fails one call of one operation, and its skip picks which call that is. In windowed
// mode the first CreateSurface is the primary and the second is the draw surface; in full screen
// the third and fourth are the cursor areas.
TEST_F(DDInterfaceTest, FailuresGiveTheirResultCodes) {
    struct Case {
        const char* operation;
        bool windowed;
        int skip;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"DirectDrawCreate", true, 0, RESULT_DD_CREATE_FAIL, "DirectDrawCreate: "},
        {"CreateSurface", true, 0, RESULT_SURFACE_FAIL, "CreateSurface Windowed Primary: "},
        {"CreateSurface", true, 1, RESULT_SURFACE_FAIL, "CreateSurface Windowed DrawSurface: "},
        {"CreateClipper", true, 0, RESULT_FAIL, "CreateClipper Windowed: "},
        {"SetCooperativeLevel", false, 1, RESULT_EXCLUSIVE_FAIL,
         "SetCooperativeLevel FullScreen: "},
        {"SetDisplayMode", false, 0, RESULT_DISPCHANGE_FAIL, "SetDisplayMode FullScreen: "},
        {"GetAttachedSurface", false, 0, RESULT_SURFACE_FAIL, "GetAttachedSurface: "},
        {"CreateSurface", false, 2, RESULT_SURFACE_FAIL, "CreateSurface OldCursorArea: "},
        {"CreateSurface", false, 3, RESULT_SURFACE_FAIL, "CreateSurface NewCursorArea: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.skip));
        // The reset is needed because each case reuses the one display, re-initialised after the
        // previous case's failure.
        Plat::ResetDDConfig();
        Plat::FailDDOperation(c.operation, Plat::kDDErrGeneric, c.skip, 1);
        EXPECT_EQ(mDisplay.Init(nullptr, c.windowed), c.code);
        // rfind(text, 0) is 0 only when the error text starts with the expected prefix; the full
        // text is printed when the check fails.
        EXPECT_EQ(mDisplay.mErrorText.rfind(c.text, 0), 0u) << mDisplay.mErrorText;
    }
}

TEST_F(DDInterfaceTest, UnusableDesktopDepthIsSix) {
    Plat::DDConfig config;
    // A desktop format with no channel masks cannot be drawn into, so Init stops with the
    // colour-depth result.
    config.desktop.format = {8, 0, 0, 0};
    Plat::SetDDConfig(config);
    EXPECT_EQ(mDisplay.Init(nullptr, true), RESULT_INVALID_COLORDEPTH);
}

TEST_F(DDInterfaceTest, ThreeDStartFailureIsSeven) {
    mDisplay.mIs3D = true;
    // In this environment 3D cannot start, so asking for it makes Init fail with its own code and
    // message prefix.
    EXPECT_EQ(mDisplay.Init(nullptr, true), RESULT_3D_FAIL);
    EXPECT_EQ(mDisplay.mErrorText.rfind("3D init error: ", 0), 0u);
}

TEST_F(DDInterfaceTest, RefreshIsClampedToSixtyToHundred) {
    // Each row holds the reported rate, the clamped rate and the frame time in milliseconds, which
    // is 1000 divided by the clamped rate with truncation: 1000 / 75 = 13 and 1000 / 85 = 11. The
    // lock counts as broken whenever clamping changed the rate.
    const int cases[][3] = {{0, 60, 16}, {59, 60, 16}, {75, 75, 13}, {85, 85, 11}, {120, 100, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        Plat::DDConfig config;
        config.refreshRate = c[0];
        Plat::SetDDConfig(config);
        // Cleared before each Init, so the check sees only what that Init did.
        mApp.mRefreshLockBroken = false;
        ASSERT_EQ(mDisplay.Init(nullptr, true), RESULT_OK);
        EXPECT_EQ(mDisplay.mRefreshRate, c[1]);
        EXPECT_EQ(mDisplay.mFrameTime.load(), c[2]);
        EXPECT_EQ(mApp.mRefreshLockBroken.load(), c[0] != c[1]);
    }
}

TEST_F(DDInterfaceTest, WideDesktopShowsTheDrawBufferCentredIn2DAnd3D) {
    Plat::DDConfig config;
    // The 4:3 draw buffer is scaled to the 1080-pixel height, giving 1080 × 4 / 3 = 1440 columns,
    // centred with (1920 − 1440) / 2 = 240 on each side.
    config.desktop = {1920, 1080, Plat::kDDFormat888};
    Plat::SetDDConfig(config);
    mDisplay.mIs3D = true;
    mDisplay.Init(nullptr, false);  // 3D cannot start here, but the mode is chosen first
    EXPECT_EQ(mDisplay.mPresentationRect, Rect(240, 0, 1440, 1080));
    EXPECT_TRUE(mDisplay.mIsAspectCorrected);
    // The window covers the desktop in 2D as well: the frame is scaled the same way.
    mDisplay.mIs3D = false;
    ASSERT_EQ(mDisplay.Init(nullptr, false), RESULT_OK);
    EXPECT_EQ(mDisplay.mPresentationRect, Rect(240, 0, 1440, 1080));
    EXPECT_TRUE(mDisplay.mIsAspectCorrected);
    // A desktop of the draw size needs no scaling.
    Plat::ResetDDConfig();
    ASSERT_EQ(mDisplay.Init(nullptr, false), RESULT_OK);
    EXPECT_EQ(mDisplay.mPresentationRect, Rect(0, 0, 1024, 768));
    EXPECT_FALSE(mDisplay.mIsAspectCorrected);
}

TEST_F(DDInterfaceTest, SixteenBitFullScreenOnAWideDesktop) {
    Plat::DDConfig config;
    config.desktop = {1920, 1080, Plat::kDDFormat888};
    Plat::SetDDConfig(config);
    // Full screen at 16 bits on a 32-bit wide desktop switches the depth but keeps the desktop
    // size, so the same centred rectangle comes out.
    mApp.mColorDepth = 16;
    ASSERT_EQ(mDisplay.Init(nullptr, false), RESULT_OK);
    EXPECT_EQ(mDisplay.mBitCount, 16);
    EXPECT_EQ(mDisplay.mPresentationRect, Rect(240, 0, 1440, 1080));
    EXPECT_TRUE(mDisplay.RedrawDisplay(nullptr));
}

TEST_F(DDInterfaceTest, CursorIsComposedIntoTheFrameAndGoneAfterwards) {
    ASSERT_EQ(mDisplay.Init(nullptr, true), RESULT_OK);
    MemoryImage cursor;
    MakeRedCursor(cursor);
    EXPECT_TRUE(mDisplay.SetCursorImage(&cursor));
    // Setting the image that is already set reports no change.
    EXPECT_FALSE(mDisplay.SetCursorImage(&cursor));
    mDisplay.RequestCursorPos(100, 100);
    ASSERT_TRUE(mDisplay.RedrawDisplay(nullptr));
    EXPECT_EQ(PixelAt(*mDisplay.mPrimarySurface, 100, 100), 0xFF0000u);
    // The draw surface starts black, so a 0 here shows the cursor went only to the primary.
    EXPECT_EQ(PixelAt(*mDisplay.mDrawSurface, 100, 100), 0u);  // the frame itself stays clean
    // Clears the cursor before the local image is destroyed, since the fixture's display lives on
    // past the test body.
    mDisplay.SetCursorImage(nullptr);
}

TEST_F(DDInterfaceTest, NoCursorIsDrawnWhenItsBackgroundCannotBeSaved) {
    ASSERT_EQ(mDisplay.Init(nullptr, true), RESULT_OK);
    MemoryImage cursor;
    MakeRedCursor(cursor);
    mDisplay.SetCursorImage(&cursor);
    mDisplay.RequestCursorPos(100, 100);
    // The first copy of the frame is the one that saves the pixels under the cursor.
    Plat::FailDDOperation("Blt", Plat::kDDErrSurfaceLost, 0, 1);
    ASSERT_TRUE(mDisplay.RedrawDisplay(nullptr));
    EXPECT_EQ(PixelAt(*mDisplay.mPrimarySurface, 100, 100), 0u);
    EXPECT_EQ(PixelAt(*mDisplay.mDrawSurface, 100, 100), 0u);  // no cursor left in the frame
    // The redraw still succeeds, but with no saved background the cursor is skipped and is not
    // marked as shown.
    EXPECT_FALSE(mDisplay.mCursorOnScreen);
    // The next frame shows it again.
    ASSERT_TRUE(mDisplay.RedrawDisplay(nullptr));
    EXPECT_EQ(PixelAt(*mDisplay.mPrimarySurface, 100, 100), 0xFF0000u);
    EXPECT_EQ(PixelAt(*mDisplay.mDrawSurface, 100, 100), 0u);
    mDisplay.SetCursorImage(nullptr);
}

TEST_F(DDInterfaceTest, SurfacesAreRefusedWithoutADisplayObject) {
    Plat::DDSurfaceDesc desc;
    desc.flags = Plat::kDDDescCaps | Plat::kDDDescWidth | Plat::kDDDescHeight;
    desc.caps = Plat::kDDCapsOffscreenPlain;
    desc.width = 4;
    desc.height = 4;
    const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    // Each attempt must fail without handing out a surface, both for a raw surface request and for
    // an image trying to make its own surface.
    auto tryAll = [&] {
        std::shared_ptr<Plat::DDSurface> surface;
        EXPECT_TRUE(Plat::DDFailed(mDisplay.CreateDisplaySurface(desc, &surface)));
        EXPECT_EQ(surface, nullptr);
        DDImage image(&mDisplay);
        image.SetBits(white, 2, 2, true);
        EXPECT_FALSE(image.GenerateSurface());
    };
    {
        SCOPED_TRACE("before Init");
        tryAll();
    }
    // A recovery whose new display object cannot be made leaves none.
    ASSERT_EQ(mDisplay.Init(nullptr, true), RESULT_OK);
    // The second Init fails at creation, so the display object from the first Init must not
    // survive as a usable one.
    Plat::FailDDOperation("DirectDrawCreate", Plat::kDDErrGeneric);
    ASSERT_EQ(mDisplay.Init(nullptr, true), RESULT_DD_CREATE_FAIL);
    {
        SCOPED_TRACE("after a failed Init");
        tryAll();
    }
}

// Not a fixture test, so the configuration is reset here at the start and at the end. The display
// is held by a unique_ptr so that it can be destroyed while the image still exists.
TEST(DDInterfaceLifetime, ImagesOutliveTheDisplay) {
    Plat::ResetDDConfig();
    ZestAppBase app;
    app.mAuto3D = false;
    app.mTest3D = false;
    auto display = std::make_unique<DDInterface>(&app);
    display->mIs3D = false;
    ASSERT_EQ(display->Init(nullptr, true), RESULT_OK);
    const std::vector<uint32_t> red(4 * 4, 0xFFFF0000);
    DDImage image(display.get());
    image.SetBits(red.data(), 4, 4, true);
    ASSERT_TRUE(image.GenerateSurface());
    // Drawn on the direct path: the surface holds the only copy of the pixels.
    image.FillRect(Rect(0, 0, 2, 2), Color(0, 0, 255), 0);
    // A null memory copy after the fill proves that the pixels lived only on the surface.
    ASSERT_EQ(image.mBits, nullptr);

    display.reset();
    // Destroying the display detaches the image and drops its surface, after reading the pixels
    // back into memory.
    EXPECT_EQ(image.mDisplay, nullptr);
    EXPECT_EQ(image.mSurface, nullptr);
    EXPECT_EQ(image.GetArgbBits()[0], 0xFF0000FEu);  // as the direct fill rounds it
    EXPECT_EQ(image.GetArgbBits()[15], 0xFFFF0000u);
    // Drawing goes on in software, and the image's end calls into nothing freed.
    image.FillRect(Rect(3, 3, 1, 1), Color(0, 255, 0), 0);
    EXPECT_EQ(image.GetArgbBits()[15], 0xFF00FF00u);
    Plat::ResetDDConfig();
}

// Counts what reaches the window: one presentation per frame, whatever the number of blits.
class CountingPresenter : public Plat::DDPresenter {
public:
    // The span is only valid during the call, so the changed rectangles are copied out.
    void Present(const Plat::DDSurfaceDesc& primary,
                 std::span<const Plat::DDRect> changed) override {
        ++mFrames;
        mWidth = primary.width;
        mHeight = primary.height;
        mChanged.assign(changed.begin(), changed.end());
    }
    int mFrames = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<Plat::DDRect> mChanged;
};

// The presenter is installed in the constructor and removed in the destructor body, which runs
// before mPresenter is destroyed, so the installed pointer never outlives it.
class PresentationDisplayTest : public DDInterfaceTest {
protected:
    PresentationDisplayTest() { Plat::SetDDPresenter(&mPresenter); }
    ~PresentationDisplayTest() override { Plat::SetDDPresenter(nullptr); }

    CountingPresenter mPresenter;
};

TEST_F(PresentationDisplayTest, OnePresentationPerRedrawWithTheChangedArea) {
    ASSERT_EQ(mDisplay.Init(nullptr, true), RESULT_OK);
    MemoryImage cursor;
    cursor.Create(4, 4);
    mDisplay.SetCursorImage(&cursor);  // the cursor adds blits of its own to every frame
    mDisplay.RequestCursorPos(10, 10);
    const int before = mPresenter.mFrames;
    ASSERT_TRUE(mDisplay.RedrawDisplay(nullptr));
    EXPECT_EQ(mPresenter.mFrames, before + 1);
    // DDRect holds edges while Rect holds a size: Rect(100, 200, 64, 64) arrives as {100, 200,
    // 164, 264}.
    EXPECT_EQ(mPresenter.mChanged, (std::vector<Plat::DDRect>{{0, 0, 1024, 768}}));
    const Rect area(100, 200, 64, 64);
    ASSERT_TRUE(mDisplay.RedrawDisplay(&area));
    EXPECT_EQ(mPresenter.mFrames, before + 2);
    EXPECT_EQ(mPresenter.mChanged, (std::vector<Plat::DDRect>{{100, 200, 164, 264}}));
    mDisplay.SetCursorImage(nullptr);
}

TEST_F(PresentationDisplayTest, FullScreenScalesInTheFrameItsOneBlit) {
    Plat::DDConfig config;
    config.desktop = {1920, 1080, Plat::kDDFormat888};
    Plat::SetDDConfig(config);
    for (bool popup : {false, true}) {
        SCOPED_TRACE(popup ? "blit onto the primary" : "flip");
        mApp.mPopupActive = popup;
        ASSERT_EQ(mDisplay.Init(nullptr, false), RESULT_OK);
        // After this frame, the redraws in the loop do not draw the bars again.
        ASSERT_TRUE(mDisplay.RedrawDisplay(nullptr));  // the first frame shows the bars too
        const int before = mPresenter.mFrames;
        const int blits = Plat::DDOperationCount("Blt");
        ASSERT_TRUE(mDisplay.RedrawDisplay(nullptr));
        // With the bars already drawn, each later frame copies the draw buffer once, scaled into
        // the 1440-wide area.
        EXPECT_EQ(Plat::DDOperationCount("Blt"), blits + 1);  // the scaling copy is the only one
        EXPECT_EQ(mPresenter.mFrames, before + 1);
        EXPECT_EQ(mPresenter.mWidth, 1920);
        EXPECT_EQ(mPresenter.mHeight, 1080);
        // 240 + 1440 gives the right edge, 1680. A blit onto the primary reports just that area,
        // while a flip presents the whole screen.
        const Plat::DDRect shown{240, 0, 1680, 1080};
        const Plat::DDRect whole{0, 0, 1920, 1080};
        EXPECT_EQ(mPresenter.mChanged, std::vector<Plat::DDRect>{popup ? shown : whole});
    }
    // Restores the app flag that the loop changed.
    mApp.mPopupActive = false;
}

}  // namespace
}  // namespace Zest

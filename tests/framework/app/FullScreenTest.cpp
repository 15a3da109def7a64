// Full screen on desktops of other sizes: the window covers the desktop, the frame is shown
// scaled into the centred presentation rectangle between black bars, and mouse and cursor
// positions come back through the same rectangle.
#include <gtest/gtest.h>

#include <unistd.h>

#include "framework/app/TestApp.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/RecordingWidget.h"
#include "platform/DDraw.h"
#include "platform/Events.h"

namespace Zest::testing {
namespace {

// One desktop size and the rectangle expected on it: the 1024 x 768 frame keeps its aspect and is
// scaled to fill one axis, e.g. 1080 / 768 = 1.40625 gives 1440 wide, centred at (1920 - 1440) / 2
// = 240; 1280 / 1024 = 1.25 gives 960 high, centred at (1024 - 960) / 2 = 32.
struct DesktopCase {
    Plat::Size desktop;
    Rect shown;  // where the 1024 x 768 frame appears on it
};

// The last case matches the frame size, so the rectangle is the whole desktop and no bars are
// checked.
constexpr DesktopCase kDesktops[] = {
    {{1920, 1080}, Rect(240, 0, 1440, 1080)},
    {{1280, 1024}, Rect(0, 32, 1280, 960)},
    {{1024, 768}, Rect(0, 0, 1024, 768)},
};

// Reads one pixel as 32 bits at row y times the pitch, keeping only the low 24 bits so the top
// byte never decides a comparison; the surface is unlocked before returning.
std::uint32_t PixelAt(Plat::DDSurface& surface, int x, int y) {
    Plat::DDSurfaceDesc desc;
    EXPECT_FALSE(Plat::DDFailed(surface.Lock(nullptr, &desc, Plat::kDDLockReadOnly)));
    const auto* row = static_cast<const std::uint8_t*>(desc.pixels) + std::size_t(y) * desc.pitch;
    const std::uint32_t value = reinterpret_cast<const std::uint32_t*>(row)[x];
    surface.Unlock();
    return value & 0xFFFFFFu;
}

class FullScreenTest : public ::testing::Test {
protected:
    // mClock is declared before mScoped, so it is built before the scoped clock is given it.
    FullScreenTest() : mScoped(mClock) {}
    ~FullScreenTest() override {
        // The application goes first, so its teardown still runs on the display setup it started
        // with; the events it leaves are then cleared.
        mApp.reset();
        Plat::ResetDDConfig();
        Plat::ClearEvents();
    }

    // A fresh full-screen application on the given desktop; false when it did not start so.
    bool Start(const Plat::Size& desktop) {
        mApp.reset();
        Plat::ResetDDConfig();
        mApp = std::make_unique<TestApp>();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // A name unique to test and process, so concurrent runs do not share an application
        // folder.
        mApp->mProductName =
            std::string("ZestFullScreenTest_") + test->name() + "_" + std::to_string(getpid());
        mApp->mDesktop = desktop;
        mApp->mWindowed = false;
        mApp->InitializeApp();
        // A fallback to a framed window also counts as failure, since every check here needs full
        // screen.
        return mApp->mExitCodes.empty() && !mApp->mWindowCreatedWindowed &&
               mApp->mDisplay != nullptr;
    }

    DDInterface& Display() { return *mApp->mDisplay; }

    Plat::ManualClock mClock{5000};
    Plat::ScopedClock mScoped;
    std::unique_ptr<TestApp> mApp;
};

TEST_F(FullScreenTest, FrameIsScaledIntoThePresentationRectangleBetweenBlackBars) {
    const Color kFrame(10, 20, 30);
    const Color kCorner(200, 100, 50);
    for (const DesktopCase& c : kDesktops) {
        SCOPED_TRACE(std::to_string(c.desktop.width) + "x" + std::to_string(c.desktop.height));
        ASSERT_TRUE(Start(c.desktop));
        EXPECT_EQ(Display().mPresentationRect, c.shown);
        ASSERT_TRUE(Display().mPrimarySurface);
        EXPECT_EQ(Display().mPrimarySurface->Width(), c.desktop.width);
        EXPECT_EQ(Display().mPrimarySurface->Height(), c.desktop.height);

        Graphics graphics(Display().GetScreenImage());
        graphics.SetColor(kFrame);
        graphics.FillRect(0, 0, 1024, 768);
        graphics.SetColor(kCorner);
        graphics.FillRect(0, 0, 1, 1);
        graphics.FillRect(1023, 767, 1, 1);
        ASSERT_TRUE(Display().RedrawDisplay(nullptr));

        Plat::DDSurface& primary = *Display().mPrimarySurface;
        const int right = c.shown.mX + c.shown.mWidth - 1;
        const int bottom = c.shown.mY + c.shown.mHeight - 1;
        // The draw surface gives both colours in the surface's own pixel format, so primary pixels
        // are compared with them, not with the Color values.
        const std::uint32_t frame = PixelAt(*Display().mDrawSurface, 1, 1);
        const std::uint32_t corner = PixelAt(*Display().mDrawSurface, 0, 0);
        ASSERT_NE(frame, corner);
        // Distinct colours on two opposite corners prove the frame is neither mirrored nor
        // flipped, and that its edges reach the rectangle's edges.
        EXPECT_EQ(PixelAt(primary, c.shown.mX, c.shown.mY), corner);
        EXPECT_EQ(PixelAt(primary, right, bottom), corner);
        EXPECT_EQ(PixelAt(primary, right, c.shown.mY), frame);
        EXPECT_EQ(PixelAt(primary, c.shown.mX, bottom), frame);
        const int middleX = c.shown.mX + c.shown.mWidth / 2;
        const int middleY = c.shown.mY + c.shown.mHeight / 2;
        // The pixel just outside the rectangle must be black, but only on an axis that has bars.
        if (c.shown.mX > 0) {
            EXPECT_EQ(PixelAt(primary, c.shown.mX - 1, middleY), 0u);
            EXPECT_EQ(PixelAt(primary, right + 1, middleY), 0u);
        }
        if (c.shown.mY > 0) {
            EXPECT_EQ(PixelAt(primary, middleX, c.shown.mY - 1), 0u);
            EXPECT_EQ(PixelAt(primary, middleX, bottom + 1), 0u);
        }
    }
}

TEST_F(FullScreenTest, MousePositionsMapBackThroughTheRectangle) {
    for (const DesktopCase& c : kDesktops) {
        SCOPED_TRACE(std::to_string(c.desktop.width) + "x" + std::to_string(c.desktop.height));
        ASSERT_TRUE(Start(c.desktop));
        EventLog log;
        RecordingWidget widget("w", &log, Rect(500, 370, 40, 40));
        mApp->mWidgetManager->AddWidget(&widget);

        const int right = c.shown.mX + c.shown.mWidth - 1;
        const int bottom = c.shown.mY + c.shown.mHeight - 1;
        const std::pair<Plat::Point, Plat::Point> corners[] = {
            {{c.shown.mX, c.shown.mY}, {0, 0}},
            {{right, bottom}, {1023, 767}},
            {{right, c.shown.mY}, {1023, 0}},
        };
        for (const auto& [window, draw] : corners) {
            int x = window.x;
            int y = window.y;
            // RemapMouse rewrites x and y in place from window to frame coordinates.
            mApp->mWidgetManager->RemapMouse(x, y);
            EXPECT_EQ(x, draw.x);
            EXPECT_EQ(y, draw.y);
        }

        // A click on the middle of the window lands on the middle of the frame.
        Plat::Event click;
        click.type = Plat::EventType::MouseDown;
        click.button = Plat::MouseButton::Left;
        click.clicks = 1;
        // On 1920 x 1080 this is (960, 540), which maps back to (512, 384), inside the widget at
        // (500, 370); hence the local position 12,14 in the log.
        click.x = c.shown.mX + c.shown.mWidth / 2;
        click.y = c.shown.mY + c.shown.mHeight / 2;
        mApp->AppWindowProc(click);
        // Drains the queue until nothing is left, so the click reaches the widget before the log
        // is read.
        while (mApp->HandleQueuedMessages(true)) {
        }
        EXPECT_NE(std::find(log.begin(), log.end(), "w down 12,14 b0 n1"), log.end());
        // The widget lives on this loop's stack and must be removed before the next Start replaces
        // the application.
        mApp->mWidgetManager->RemoveWidget(&widget);
    }
}

TEST_F(FullScreenTest, SoftwareCursorIsDrawnWhereTheMousePoints) {
    MemoryImage cursor;
    cursor.Create(4, 4);
    std::uint32_t* bits = cursor.GetArgbBits();
    std::fill(bits, bits + 16, 0xFFFF0000u);
    // Signals the image that its pixels were written directly.
    cursor.BitsChanged();
    for (const DesktopCase& c : kDesktops) {
        SCOPED_TRACE(std::to_string(c.desktop.width) + "x" + std::to_string(c.desktop.height));
        ASSERT_TRUE(Start(c.desktop));
        Display().SetCursorImage(&cursor);
        const int x = c.shown.mX + c.shown.mWidth / 2;
        const int y = c.shown.mY + c.shown.mHeight / 2;
        // The position is given in window coordinates; it is drawn at the frame coordinates 512,
        // 384.
        Display().RequestCursorPos(x, y);
        ASSERT_TRUE(Display().RedrawDisplay(nullptr));
        EXPECT_EQ(Display().mCursorDrawnX, 512);
        EXPECT_EQ(Display().mCursorDrawnY, 384);
        EXPECT_EQ(PixelAt(*Display().mPrimarySurface, x, y), 0xFF0000u);
        // The cursor lands only on the primary surface, leaving the draw surface's pixel black.
        EXPECT_EQ(PixelAt(*Display().mDrawSurface, 512, 384), 0u);  // the frame stays clean
        // Detaches the cursor before the next Start replaces the application.
        Display().SetCursorImage(nullptr);
    }
}

}  // namespace
}  // namespace Zest::testing

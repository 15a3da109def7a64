/*
 * Exercises the windowing layer of Plat: each fixture test opens the desktop connection in SetUp,
 * and TearDown pumps and then clears pending events before closing it, so changes still queued
 * from another thread do not carry into the next test. The tests cover framed and message-only
 * windows and looking them up by id, desktop metrics, and changes made off the main thread waiting
 * for the next PumpEvents. They also cover behaviour with the connection closed, the screen-saver
 * choice surviving a reconnect, the DPI fallback, the built-in hand cursors, cursor art checks and
 * which cursor is current.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/Cursor.h"
#include "platform/MainThread.h"
#include "platform/Window.h"

namespace {

class PlatformWindow : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so every fixture test may assume
    // an open connection.
    void SetUp() override { ASSERT_TRUE(Plat::InitWindowing()); }
    void TearDown() override {
        // Pumping first applies any change still queued while its window may exist; clearing then
        // empties what is left, and QuitWindowing comes last so no event is handled against a
        // closed connection.
        Plat::PumpEvents();
        Plat::ClearEvents();
        Plat::QuitWindowing();
    }
};

TEST_F(PlatformWindow, FramedAndMessageOnlyWindows) {
    Plat::WindowDesc desc;
    desc.title = L"Caf\xE9";
    desc.x = 40;
    desc.y = 30;
    desc.width = 640;
    desc.height = 480;
    // Create returns null when it cannot make the window (see the test with no desktop), so the
    // ASSERT below guards every dereference that follows.
    auto main = Plat::Window::Create(desc);
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->IsMessageOnly());
    EXPECT_TRUE(main->IsFramed());
    EXPECT_EQ(main->ClientSize().width, 640);
    EXPECT_EQ(main->ClientSize().height, 480);
    EXPECT_EQ(main->Position().x, 40);
    EXPECT_EQ(main->Position().y, 30);
    // A new window starts hidden even though it has a size and position; only Show makes it
    // visible.
    EXPECT_FALSE(main->IsVisible());
    main->Show(Plat::ShowCommand::Show);
    EXPECT_TRUE(main->IsVisible());
    main->Move(100, 90);
    EXPECT_EQ(main->Position().x, 100);
    EXPECT_EQ(main->Position().y, 90);
    // FromId maps an id back to the live Window object that owns it.
    EXPECT_EQ(Plat::Window::FromId(main->Id()), main.get());

    Plat::WindowDesc hiddenDesc;
    // A message-only window needs no size or position; Show is accepted but leaves it invisible,
    // as checked below.
    hiddenDesc.messageOnly = true;
    auto hidden = Plat::Window::Create(hiddenDesc);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->IsMessageOnly());
    EXPECT_NE(hidden->Id(), main->Id());
    hidden->Show(Plat::ShowCommand::Show);  // harmless
    EXPECT_FALSE(hidden->IsVisible());

    const Plat::WindowId id = main->Id();
    // Destroying the window unregisters its id, so looking up the old id yields null rather than
    // the freed object.
    main.reset();
    EXPECT_EQ(Plat::Window::FromId(id), nullptr);
}

TEST_F(PlatformWindow, TheDesktopHasAWorkAreaAndADisplaySize) {
    const Plat::Area work = Plat::DesktopWorkArea();
    const Plat::Size display = Plat::DisplaySize();
    EXPECT_GT(work.Width(), 0);
    EXPECT_GT(work.Height(), 0);
    // The work area fits inside the display, so neither of its sides is larger than the display's.
    EXPECT_GE(display.width, work.Width());
    EXPECT_GE(display.height, work.Height());
}

TEST_F(PlatformWindow, ChangesFromAnotherThreadWaitForTheNextPump) {
    Plat::WindowDesc desc;
    desc.width = 200;
    desc.height = 100;
    auto window = Plat::Window::Create(desc);
    ASSERT_NE(window, nullptr);
    window->Move(10, 10);
    // Calls made off the main thread are queued rather than applied; the mouse capture flag is the
    // exception and is visible to the main thread as soon as the worker has joined.
    std::thread worker([&] {
        EXPECT_FALSE(Plat::IsMainThread());
        window->Move(50, 60);
        Plat::CaptureMouse(*window);
    });
    worker.join();
    EXPECT_TRUE(Plat::IsMainThread());
    EXPECT_EQ(window->Position().x, 10);  // not yet applied
    EXPECT_TRUE(Plat::MouseCaptured());   // the flag itself is shared at once
    // PumpEvents on the main thread applies the queued Move, giving position (50, 60).
    Plat::PumpEvents();
    EXPECT_EQ(window->Position().x, 50);
    EXPECT_EQ(window->Position().y, 60);
    Plat::ReleaseMouseCapture();
    EXPECT_FALSE(Plat::MouseCaptured());

    // A change queued for a window that is gone by the next pump does nothing.
    std::thread late([&] { window->SetTitle(L"gone"); });
    // Joining before reset makes sure the title change is queued while the window still exists;
    // the pump then finds the window gone.
    late.join();
    window.reset();
    Plat::PumpEvents();
}

TEST_F(PlatformWindow, WithoutADesktopOnlyMessageOnlyWindowsExist) {
    // Closing the connection inside the test means TearDown's QuitWindowing runs a second time on
    // an already closed connection.
    Plat::QuitWindowing();
    Plat::WindowDesc desc;
    desc.width = 100;
    desc.height = 100;
    // Without a desktop a framed window cannot be created, while a message-only one can, and
    // desktop queries return zeros.
    EXPECT_EQ(Plat::Window::Create(desc), nullptr);
    desc.messageOnly = true;
    EXPECT_NE(Plat::Window::Create(desc), nullptr);
    EXPECT_EQ(Plat::DesktopWorkArea().Width(), 0);
    EXPECT_EQ(Plat::ActiveWindow(), 0u);
}

TEST_F(PlatformWindow, TheScreenSaverChoiceHoldsAcrossTheDesktopConnection) {
    Plat::AllowScreenSaver(false);
    EXPECT_FALSE(Plat::ScreenSaverAllowed());
    Plat::AllowScreenSaver(true);
    EXPECT_TRUE(Plat::ScreenSaverAllowed());
    // Opening the connection again keeps the choice (the desktop library blocks by default).
    Plat::QuitWindowing();
    // The new connection starts from the choice made before it, not from the desktop library's
    // default.
    ASSERT_TRUE(Plat::InitWindowing());
    EXPECT_TRUE(Plat::ScreenSaverAllowed());
    Plat::AllowScreenSaver(false);
    EXPECT_FALSE(Plat::ScreenSaverAllowed());
}

TEST_F(PlatformWindow, WithoutADpiFromTheDesktopWindowsReport96) {
    Plat::WindowDesc desc;
    desc.width = 100;
    desc.height = 100;
    auto window = Plat::Window::Create(desc);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ScreenDpi(), 96);  // the headless driver reports none
    desc.messageOnly = true;
    // Message-only windows fall back to 96 as well, since they have no screen at all.
    EXPECT_EQ(Plat::Window::Create(desc)->ScreenDpi(), 96);
}

TEST(PlatformCursor, TheHandCursorsAre32By32WithTheirHotSpotsOnTheShape) {
    struct Case {
        std::unique_ptr<Plat::Cursor> cursor;
        int hotX;
        int hotY;
    };
    // Each case pairs a built-in cursor with its expected hot spot: (11, 4) for the pointing hand
    // and (15, 10) for the open hand.
    Case cases[] = {{Plat::Cursor::PointingHand(), 11, 4}, {Plat::Cursor::OpenHand(), 15, 10}};
    for (const Case& c : cases) {
        ASSERT_NE(c.cursor, nullptr);
        EXPECT_EQ(c.cursor->Width(), 32);
        EXPECT_EQ(c.cursor->Height(), 32);
        EXPECT_EQ(c.cursor->HotX(), c.hotX);
        EXPECT_EQ(c.cursor->HotY(), c.hotY);
        // The hot spot must land on a drawn pixel, not a transparent one.
        EXPECT_NE(c.cursor->PixelAt(c.hotX, c.hotY), Plat::CursorPixel::Transparent);
        int black = 0;
        int white = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                black += c.cursor->PixelAt(x, y) == Plat::CursorPixel::Black;
                white += c.cursor->PixelAt(x, y) == Plat::CursorPixel::White;
            }
        }
        // More than 40 pixels of each colour shows that both black and white are really used, not
        // a blank or single-colour image.
        EXPECT_GT(black, 40);
        EXPECT_GT(white, 40);
    }
    // The pointing hand's hot spot is the finger's tip: nothing of the shape lies above it.
    const auto hand = Plat::Cursor::PointingHand();
    // Rows 0 to 3 lie above the hot spot's row 4, so every pixel in them must be transparent.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 32; ++x) {
            EXPECT_EQ(hand->PixelAt(x, y), Plat::CursorPixel::Transparent);
        }
    }
}

TEST(PlatformCursor, ArtMustBeEvenWithTheHotSpotInside) {
    // Every art row must have the same length and the hot spot must lie inside: {"X.", "."} has
    // uneven rows, (2, 0) is past the two-pixel width, and empty art has no pixel at all.
    EXPECT_NE(Plat::Cursor::FromArt({"X.", ".X"}, 1, 1), nullptr);
    EXPECT_EQ(Plat::Cursor::FromArt({"X.", "."}, 0, 0), nullptr);
    EXPECT_EQ(Plat::Cursor::FromArt({"X.", ".X"}, 2, 0), nullptr);
    EXPECT_EQ(Plat::Cursor::FromArt({}, 0, 0), nullptr);
}

TEST(PlatformCursor, SettingShowingAndDestroyingCursors) {
    // This test has no fixture, so it opens and closes the connection itself.
    ASSERT_TRUE(Plat::InitWindowing());
    {
        auto hand = Plat::Cursor::PointingHand();
        auto wait = Plat::Cursor::FromSystem(Plat::SystemCursor::Wait);
        EXPECT_TRUE(wait->IsSystem());
        EXPECT_EQ(wait->Shape(), Plat::SystemCursor::Wait);
        // SetCursor records the pointer that CurrentCursor returns until the next call.
        Plat::SetCursor(hand.get());
        EXPECT_EQ(Plat::CurrentCursor(), hand.get());
        Plat::SetCursor(wait.get());
        EXPECT_EQ(Plat::CurrentCursor(), wait.get());
        Plat::ShowCursor(false);
        EXPECT_FALSE(Plat::CursorShown());
        Plat::ShowCursor(true);
        EXPECT_TRUE(Plat::CursorShown());
    }
    // The cursor that was shown is gone, so none is asked for any more.
    EXPECT_EQ(Plat::CurrentCursor(), nullptr);
    // Setting null is accepted once no cursor is current, before the connection is closed.
    Plat::SetCursor(nullptr);
    Plat::QuitWindowing();
}

}  // namespace

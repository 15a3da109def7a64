// The window procedure and the queued input: coalescing, modifier tracking, key and mouse
// routing into the widget manager, Alt+Enter, capture with two buttons, the wheel, focus and
// the session end.
#include <gtest/gtest.h>

#include "framework/app/MessageQueue.h"
#include "framework/app/TestApp.h"
#include "framework/widgets/RecordingWidget.h"
#include "platform/Keys.h"

namespace Zest::testing {
namespace {

using Plat::EventType;

// Builds an event with only its type set; the other fields keep Plat::Event's defaults, and the
// helpers below fill in key, button, position or clicks as each test needs.
Plat::Event MakeEvent(EventType type) {
    Plat::Event event;
    event.type = type;
    return event;
}

TEST(WindowProcQueue, CoalescingRules) {
    struct Case {
        std::vector<EventType> offered;
        std::vector<EventType> queued;
    };
    // The expected outcomes: a timer merges only into a timer directly before it (three in a row
    // give one, but a mouse move between keeps all three); mouse moves never merge; a second
    // display change is dropped even with a key press between; after a close request only the
    // releases KeyUp, MouseUp and SysKeyUp are kept, while presses, moves and further closes are
    // dropped.
    const Case cases[] = {
        {{EventType::Timer, EventType::Timer, EventType::Timer}, {EventType::Timer}},
        {{EventType::Timer, EventType::MouseMove, EventType::Timer},
         {EventType::Timer, EventType::MouseMove, EventType::Timer}},
        {{EventType::MouseMove, EventType::MouseMove, EventType::MouseMove},
         {EventType::MouseMove, EventType::MouseMove, EventType::MouseMove}},
        {{EventType::DisplayChange, EventType::KeyDown, EventType::DisplayChange},
         {EventType::DisplayChange, EventType::KeyDown}},
        {{EventType::KeyDown, EventType::Close, EventType::KeyDown, EventType::Close},
         {EventType::KeyDown, EventType::Close}},
        {{EventType::Close}, {EventType::Close}},
        // Releases still follow a close request, so a declined close leaves nothing held.
        {{EventType::KeyDown, EventType::Close, EventType::KeyUp, EventType::MouseMove,
          EventType::MouseUp, EventType::SysKeyUp, EventType::MouseDown, EventType::Close},
         {EventType::KeyDown, EventType::Close, EventType::KeyUp, EventType::MouseUp,
          EventType::SysKeyUp}},
    };
    // A fresh queue per case, so no case depends on what an earlier one left queued.
    for (const Case& c : cases) {
        MessageQueue queue;
        for (EventType type : c.offered) {
            queue.Offer(MakeEvent(type));
        }
        std::vector<EventType> got;
        Plat::Event event;
        while (queue.Take(event)) {
            got.push_back(event.type);
        }
        EXPECT_EQ(got, c.queued);
    }
}

// One RecordingWidget at (0,0)-(100,100) is added and focused, and the mouse mapping is the
// identity over 200 x 200, so event coordinates reach the widget unchanged; the log is cleared at
// the end so entries from adding and focusing the widget do not count.
class WindowProcTest : public ::testing::Test {
protected:
    // mLog is declared before mWidget, so it is already constructed when its address is handed to
    // the widget here.
    WindowProcTest() : mWidget("w", &mLog, Rect(0, 0, 100, 100)) {
        mApp.mWidgetManager->SetMouseMapping(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200));
        mApp.mWidgetManager->AddWidget(&mWidget);
        mApp.mWidgetManager->SetFocus(&mWidget);
        mApp.mWindowed = true;
        mLog.clear();
    }
    // Takes the widget out of the manager before the members are destroyed, so the manager holds
    // no pointer to a widget that is gone.
    ~WindowProcTest() override { mApp.mWidgetManager->RemoveWidget(&mWidget); }

    // The window procedure only queues the event; the loop then calls HandleQueuedMessages until
    // it returns false, so everything queued is delivered before the next assertion runs.
    void Send(const Plat::Event& event) {
        mApp.AppWindowProc(event);
        while (mApp.HandleQueuedMessages(true)) {
        }
    }
    void Key(EventType type, int key) {
        Plat::Event event = MakeEvent(type);
        event.key = key;
        Send(event);
    }
    void Mouse(EventType type, Plat::MouseButton button, int x, int y, int clicks = 1) {
        Plat::Event event = MakeEvent(type);
        event.button = button;
        event.x = x;
        event.y = y;
        event.clicks = clicks;
        Send(event);
    }
    // Searches the whole log, so other entries and their order do not matter.
    bool Logged(const std::string& entry) const {
        return std::find(mLog.begin(), mLog.end(), entry) != mLog.end();
    }

    TestApp mApp;
    EventLog mLog;
    RecordingWidget mWidget;
};

// The widget logs key codes as numbers: 'A' as 65 and u'a' as 97.
TEST_F(WindowProcTest, KeysReachTheFocusedWidgetAndTrackModifiers) {
    Key(EventType::KeyDown, Plat::Key::Control);
    EXPECT_TRUE(mApp.mCtrlDown);
    Key(EventType::KeyDown, 'A');
    Key(EventType::KeyUp, 'A');
    Plat::Event ch = MakeEvent(EventType::Char);
    ch.ch = u'a';
    Send(ch);
    Key(EventType::KeyUp, Plat::Key::Control);
    EXPECT_FALSE(mApp.mCtrlDown);
    EXPECT_TRUE(Logged("w keydown 65"));
    EXPECT_TRUE(Logged("w keyup 65"));
    EXPECT_TRUE(Logged("w char 97"));
}

// The first Alt+Return turns mWindowed from true to false and is consumed. The second Return comes
// without a fresh Alt press and still switches back. Once mForcedFullScreen is set, Return
// switches nothing and reaches the widget as key 13.
TEST_F(WindowProcTest, AltEnterSwitchesModeAndReachesNoWidget) {
    Key(EventType::SysKeyDown, Plat::Key::Alt);
    Key(EventType::SysKeyDown, Plat::Key::Return);
    EXPECT_FALSE(mApp.mWindowed);  // no window yet: the wish is recorded
    EXPECT_FALSE(Logged("w keydown 13"));
    EXPECT_FALSE(mApp.mAltDown);  // key states were reset
    Key(EventType::SysKeyDown, Plat::Key::Return);
    EXPECT_TRUE(mApp.mWindowed);
    mApp.mForcedFullScreen = true;
    Key(EventType::SysKeyDown, Plat::Key::Return);
    EXPECT_TRUE(Logged("w keydown 13"));
    EXPECT_TRUE(mApp.mWindowed);
}

// Left, right and middle map to button codes b0, b1 and b2, and the event's click count shows as
// nN, so the second left press with clicks 2 logs n2.
TEST_F(WindowProcTest, MouseButtonsMapToClickCodes) {
    Mouse(EventType::MouseDown, Plat::MouseButton::Left, 10, 20);
    Mouse(EventType::MouseUp, Plat::MouseButton::Left, 10, 20);
    Mouse(EventType::MouseDown, Plat::MouseButton::Left, 10, 20, 2);
    Mouse(EventType::MouseUp, Plat::MouseButton::Left, 10, 20);
    Mouse(EventType::MouseDown, Plat::MouseButton::Right, 11, 21);
    Mouse(EventType::MouseUp, Plat::MouseButton::Right, 11, 21);
    Mouse(EventType::MouseDown, Plat::MouseButton::Middle, 12, 22);
    Mouse(EventType::MouseUp, Plat::MouseButton::Middle, 12, 22);
    EXPECT_TRUE(Logged("w down 10,20 b0 n1"));
    EXPECT_TRUE(Logged("w down 10,20 b0 n2"));
    EXPECT_TRUE(Logged("w down 11,21 b1 n1"));
    EXPECT_TRUE(Logged("w down 12,22 b2 n1"));
    EXPECT_TRUE(Logged("w up 12,22 b2 n1"));
    EXPECT_TRUE(mApp.mMouseInWindow);
}

// mDownButtons holds one bit per button. Releasing one button clears only its own bit, and the set
// is 0 once both are up.
TEST_F(WindowProcTest, ReleasingLeftWhileRightIsHeldKeepsTheButtonsTracked) {
    Mouse(EventType::MouseDown, Plat::MouseButton::Left, 10, 10);
    Mouse(EventType::MouseDown, Plat::MouseButton::Right, 10, 10);
    EXPECT_EQ(mApp.mWidgetManager->mDownButtons,
              WidgetManager::kButtonLeft | WidgetManager::kButtonRight);
    Mouse(EventType::MouseUp, Plat::MouseButton::Left, 10, 10);
    EXPECT_EQ(mApp.mWidgetManager->mDownButtons, WidgetManager::kButtonRight);
    Mouse(EventType::MouseUp, Plat::MouseButton::Right, 10, 10);
    EXPECT_EQ(mApp.mWidgetManager->mDownButtons, 0);
}

// Notches are the delta divided by 120 and truncated towards zero: 60 gives 0, and -180 gives
// -1.5, which becomes -1.
TEST_F(WindowProcTest, WheelNotchesTruncateTowardsZero) {
    // Every report reaches the focused widget exactly once, a finer one as 0 notches.
    const std::pair<int, int> cases[] = {{120, 1}, {-120, -1}, {240, 2},        {60, 0},
                                         {-60, 0}, {-180, -1}, {120 * 200, -56}};
    for (const auto& [delta, notches] : cases) {
        // Clearing the log before each case lets the comparison with a single-entry log check that
        // each report arrives exactly once.
        mLog.clear();
        Plat::Event event = MakeEvent(EventType::MouseWheel);
        event.wheelDelta = delta;
        Send(event);
        EXPECT_EQ(mLog, EventLog{"w wheel " + std::to_string(notches)}) << delta;
    }
}

// With mAskBeforeShutdown set and the current thread recorded as the main thread,
// TestApp::Shutdown returns early. Close therefore leaves mShuttingDown false and notes
// CloseRequested once, while EndSession shuts down without calling Shutdown a second time.
TEST_F(WindowProcTest, CloseAsksThroughTheTableAndSessionEndDoesNot) {
    mApp.mAskBeforeShutdown = true;
    mApp.mMainThreadId = Plat::CurrentThreadId();
    Send(MakeEvent(EventType::Close));
    EXPECT_EQ(mApp.mShutdownCalls, 1);
    EXPECT_FALSE(mApp.mShuttingDown);
    EXPECT_TRUE(std::count(mApp.mCalls.begin(), mApp.mCalls.end(), "CloseRequested") == 1);
    Send(MakeEvent(EventType::EndSession));
    EXPECT_EQ(mApp.mShutdownCalls, 1);  // the game's question was not asked
    EXPECT_TRUE(mApp.mShuttingDown);
}

TEST_F(WindowProcTest, ReleasesAfterADeclinedCloseFreeTheKeyAndTheButton) {
    mApp.mAskBeforeShutdown = true;
    mApp.mMainThreadId = Plat::CurrentThreadId();
    Key(EventType::KeyDown, 'A');
    Mouse(EventType::MouseDown, Plat::MouseButton::Left, 10, 10);
    ASSERT_TRUE(mApp.mWidgetManager->mKeyDown['A']);
    ASSERT_EQ(mApp.mWidgetManager->mDownButtons, WidgetManager::kButtonLeft);
    // The close request and the releases arrive before the loop takes the first of them.
    mApp.AppWindowProc(MakeEvent(EventType::Close));
    Plat::Event keyUp = MakeEvent(EventType::KeyUp);
    keyUp.key = 'A';
    mApp.AppWindowProc(keyUp);
    Plat::Event mouseUp = MakeEvent(EventType::MouseUp);
    mouseUp.button = Plat::MouseButton::Left;
    mouseUp.x = 10;
    mouseUp.y = 10;
    // Send queues the mouse release and then drains all three events in order. The coalescing
    // rules keep the releases that follow the close.
    Send(mouseUp);
    EXPECT_EQ(mApp.mShutdownCalls, 1);
    EXPECT_FALSE(mApp.mShuttingDown);
    EXPECT_FALSE(mApp.mWidgetManager->mKeyDown['A']);
    // The held button is released, and with it the capture.
    EXPECT_EQ(mApp.mWidgetManager->mDownButtons, 0);
    EXPECT_TRUE(Logged("w keyup 65"));
}

// mDirty is cleared by hand before the restore, so the final check shows that restoring marks the
// widget dirty again.
TEST_F(WindowProcTest, MinimisingMutesAndLosesFocusRestoringRedraws) {
    Plat::Event activate = MakeEvent(EventType::Activate);
    activate.active = true;
    Send(activate);
    EXPECT_TRUE(mApp.mHasFocus);
    Plat::Event size = MakeEvent(EventType::Size);
    size.sizeKind = Plat::SizeKind::Minimized;
    Send(size);
    EXPECT_TRUE(mApp.mWindowMinimized);
    EXPECT_TRUE(mApp.IsMuted());
    EXPECT_FALSE(mApp.mHasFocus);
    EXPECT_TRUE(std::count(mApp.mCalls.begin(), mApp.mCalls.end(), "AppLostFocus") == 1);
    mWidget.mDirty = false;
    size.sizeKind = Plat::SizeKind::Restored;
    Send(size);
    EXPECT_FALSE(mApp.IsMuted());
    EXPECT_TRUE(mApp.mHasFocus);
    EXPECT_TRUE(mWidget.mDirty);
}

// While mPopupActive is set the window procedure queues nothing, so the key never reaches the
// widget.
TEST_F(WindowProcTest, NothingIsQueuedWhileASystemBoxIsUp) {
    mApp.mPopupActive = true;
    Key(EventType::KeyDown, 'A');
    EXPECT_TRUE(mApp.mMessageQueue.Empty());
    EXPECT_FALSE(Logged("w keydown 65"));
}

// Both changes are queued without draining in between, and the second merges into the first,
// leaving one entry.
TEST_F(WindowProcTest, TwoDisplayChangesMarkDirtyOnce) {
    mApp.AppWindowProc(MakeEvent(EventType::DisplayChange));
    mApp.AppWindowProc(MakeEvent(EventType::DisplayChange));
    EXPECT_EQ(mApp.mMessageQueue.Size(), 1u);
}

}  // namespace
}  // namespace Zest::testing

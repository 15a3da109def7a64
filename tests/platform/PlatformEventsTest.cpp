/*
 * Checks how SDL events become the program's Plat::Event stream. The fixture opens one window, and
 * its helpers push hand-built SDL events into SDL's queue, each tagged with that window's id.
 * Drain then pumps and polls them back as translated events, so each test pushes, drains, and
 * compares field by field. Windowing must be initialised before the window is created, and the
 * window must be destroyed before windowing quits.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Events.h"
#include "platform/Keys.h"
#include "platform/Window.h"

namespace {

using Plat::Event;
using Plat::EventType;
using Plat::MouseButton;

// A window on the headless video driver, with SDL's own queue and ours empty.
class PlatformEvents : public ::testing::Test {
protected:
    // The closing Drain discards whatever creating the window queued, so every test starts with
    // nothing pending.
    void SetUp() override {
        ASSERT_TRUE(Plat::InitWindowing());
        Plat::WindowDesc desc;
        desc.title = L"Events";
        desc.width = 320;
        desc.height = 200;
        mWindow = Plat::Window::Create(desc);
        ASSERT_NE(mWindow, nullptr);
        Drain();
    }
    // The window is released while windowing is still up, and ClearEvents drops anything a test
    // left unpolled so the next test's first Drain does not see it.
    void TearDown() override {
        mWindow.reset();
        Plat::ClearEvents();
        Plat::QuitWindowing();
    }

    // PumpEvents runs first, so events pushed into SDL's queue are translated into ours before
    // PollEvent reads them. The result keeps their order.
    std::vector<Event> Drain() {
        Plat::PumpEvents();
        std::vector<Event> events;
        Event event;
        while (Plat::PollEvent(event)) {
            events.push_back(event);
        }
        return events;
    }

    // windowID is set so the translated event carries our window's id, which the tests compare
    // against. mod stays empty unless a test passes Ctrl or Alt bits.
    void PushKey(bool down, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = mWindow->Id();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }

    // SDL_strlcpy cuts the text to the event's fixed buffer and always terminates it.
    void PushText(const char* utf8) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = mWindow->Id();
        SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
        SDL_PushEvent(&event);
    }

    // clicks is SDL's count within a quick series; the translation may change it, as
    // MouseButtonsCarryClickCountsAndPositions shows.
    void PushButton(bool down, Uint8 button, Uint8 clicks, int x, int y) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = mWindow->Id();
        event.button.button = button;
        event.button.clicks = clicks;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }

    void PushWindowEvent(Uint8 which) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = mWindow->Id();
        event.window.event = which;
        SDL_PushEvent(&event);
    }

    std::unique_ptr<Plat::Window> mWindow;
};

// Each case pushes one press and one release, then drains, so exactly one KeyDown and one KeyUp
// must come back. Left and right Shift both give 16, left and right Ctrl both give 17, and the
// keypad Enter gives 13 like Return.
TEST_F(PlatformEvents, KeysArriveAsWin32VirtualKeys) {
    struct Case {
        SDL_Keycode sdl;
        int vk;
    };
    constexpr Case cases[] = {
        {SDLK_BACKSPACE, 8},     {SDLK_TAB, 9},           {SDLK_RETURN, 13},
        {SDLK_KP_ENTER, 13},     {SDLK_LSHIFT, 16},       {SDLK_RSHIFT, 16},
        {SDLK_LCTRL, 17},        {SDLK_RCTRL, 17},        {SDLK_PAUSE, 19},
        {SDLK_CAPSLOCK, 20},     {SDLK_ESCAPE, 27},       {SDLK_SPACE, 32},
        {SDLK_PAGEUP, 33},       {SDLK_PAGEDOWN, 34},     {SDLK_END, 35},
        {SDLK_HOME, 36},         {SDLK_LEFT, 37},         {SDLK_UP, 38},
        {SDLK_RIGHT, 39},        {SDLK_DOWN, 40},         {SDLK_INSERT, 45},
        {SDLK_DELETE, 46},       {SDLK_0, '0'},           {SDLK_9, '9'},
        {SDLK_a, 'A'},           {SDLK_z, 'Z'},           {SDLK_KP_0, 96},
        {SDLK_KP_9, 105},        {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107},
        {SDLK_KP_MINUS, 109},    {SDLK_KP_PERIOD, 110},   {SDLK_KP_DIVIDE, 111},
        {SDLK_F1, 112},          {SDLK_F12, 123},         {SDLK_SEMICOLON, 186},
        {SDLK_EQUALS, 187},      {SDLK_COMMA, 188},       {SDLK_MINUS, 189},
        {SDLK_PERIOD, 190},      {SDLK_SLASH, 191},       {SDLK_BACKQUOTE, 192},
        {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220},   {SDLK_RIGHTBRACKET, 221},
        {SDLK_QUOTE, 222},
    };
    for (const Case& c : cases) {
        PushKey(true, c.sdl);
        PushKey(false, c.sdl);
        int downs = 0;
        int ups = 0;
        for (const Event& event : Drain()) {
            if (event.type == EventType::KeyDown) {
                ++downs;
                EXPECT_EQ(event.key, c.vk) << SDL_GetKeyName(c.sdl);
                EXPECT_EQ(event.window, mWindow->Id());
            } else if (event.type == EventType::KeyUp) {
                ++ups;
                EXPECT_EQ(event.key, c.vk) << SDL_GetKeyName(c.sdl);
            }
        }
        EXPECT_EQ(downs, 1) << SDL_GetKeyName(c.sdl);
        EXPECT_EQ(ups, 1) << SDL_GetKeyName(c.sdl);
    }
    PushKey(true, SDLK_VOLUMEUP);  // keys the program does not know are dropped
    EXPECT_TRUE(Drain().empty());
}

// Backspace, Tab, Return and Escape give 0x08, 0x09, 0x0D and 0x1B; Ctrl+A gives 0x01 and Ctrl+Z
// 0x1A. The two-byte UTF-8 text gives the single unit 0xE9, and the four-byte sequence lies
// outside the 16-bit range, so it arrives as the pair 0xD83D 0xDE00.
TEST_F(PlatformEvents, ControlKeysAndTypedTextBecomeCharacters) {
    PushKey(true, SDLK_BACKSPACE);
    PushKey(true, SDLK_TAB);
    PushKey(true, SDLK_RETURN);
    PushKey(true, SDLK_ESCAPE);
    PushKey(true, SDLK_a, KMOD_LCTRL);
    PushKey(true, SDLK_z, KMOD_RCTRL);
    PushText("x");  // text that arrives with Ctrl held was already sent as the control character
    PushKey(true, SDLK_e);  // a plain letter types through the text event only
    PushText("\xC3\xA9\xF0\x9F\x98\x80");
    std::u16string chars;
    for (const Event& event : Drain()) {
        if (event.type == EventType::Char) {
            chars += event.ch;
        }
    }
    EXPECT_EQ(chars, std::u16string(u"\x08\x09\x0D\x1B\x01\x1A\xE9\xD83D\xDE00"));
}

// The expected list follows push order. Alt alone, F10 without modifiers and F4 with right Alt all
// become system keys. Only Alt+Return adds a SysChar 13. Ctrl+Alt+A stays an ordinary KeyDown with
// no character.
TEST_F(PlatformEvents, AltMakesSystemKeysAndAltEnterASystemCharacter) {
    PushKey(true, SDLK_LALT, KMOD_LALT);
    PushKey(true, SDLK_RETURN, KMOD_LALT);
    PushKey(false, SDLK_RETURN, KMOD_LALT);
    PushKey(false, SDLK_LALT, KMOD_NONE);
    PushKey(true, SDLK_F10);
    PushKey(true, SDLK_F4, KMOD_RALT);
    PushKey(true, SDLK_a, KMOD_LALT | KMOD_LCTRL);  // Ctrl+Alt is not a system key
    struct Expect {
        EventType type;
        int key;
        char16_t ch;
    };
    const std::vector<Expect> expected = {
        {EventType::SysKeyDown, Plat::Key::Alt, 0},
        {EventType::SysKeyDown, Plat::Key::Return, 0},
        {EventType::SysChar, 0, 13},
        {EventType::SysKeyUp, Plat::Key::Return, 0},
        {EventType::SysKeyUp, Plat::Key::Alt, 0},
        {EventType::SysKeyDown, Plat::Key::F10, 0},
        {EventType::SysKeyDown, Plat::Key::F4, 0},
        {EventType::KeyDown, 'A', 0},
    };
    const std::vector<Event> events = Drain();
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].type, expected[i].type) << i;
        EXPECT_EQ(events[i].key, expected[i].key) << i;
        EXPECT_EQ(events[i].ch, expected[i].ch) << i;
    }
}

// Seven presses go in and six events come out, because X1 is dropped. A release reports 0 clicks,
// a count of 2 passes through for left and right, and a count of 3 comes back as 1.
TEST_F(PlatformEvents, MouseButtonsCarryClickCountsAndPositions) {
    PushButton(true, SDL_BUTTON_LEFT, 1, 10, 20);
    PushButton(false, SDL_BUTTON_LEFT, 1, 10, 20);
    PushButton(true, SDL_BUTTON_LEFT, 2, 11, 21);  // the second click of a quick series
    PushButton(true, SDL_BUTTON_LEFT, 3, 11, 21);  // a third is an ordinary press again
    PushButton(true, SDL_BUTTON_RIGHT, 2, 5, 6);
    PushButton(true, SDL_BUTTON_MIDDLE, 1, 7, 8);
    PushButton(true, SDL_BUTTON_X1, 1, 7, 8);  // not a button the program knows
    struct Expect {
        EventType type;
        MouseButton button;
        int clicks;
        int x;
        int y;
    };
    const std::vector<Expect> expected = {
        {EventType::MouseDown, MouseButton::Left, 1, 10, 20},
        {EventType::MouseUp, MouseButton::Left, 0, 10, 20},
        {EventType::MouseDown, MouseButton::Left, 2, 11, 21},
        {EventType::MouseDown, MouseButton::Left, 1, 11, 21},
        {EventType::MouseDown, MouseButton::Right, 2, 5, 6},
        {EventType::MouseDown, MouseButton::Middle, 1, 7, 8},
    };
    const std::vector<Event> events = Drain();
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].type, expected[i].type) << i;
        EXPECT_EQ(events[i].button, expected[i].button) << i;
        EXPECT_EQ(events[i].clicks, expected[i].clicks) << i;
        EXPECT_EQ(events[i].x, expected[i].x) << i;
        EXPECT_EQ(events[i].y, expected[i].y) << i;
    }
    // The mouse state follows the translated events: the last press was at (7, 8) in our window.
    const Plat::MouseState mouse = Plat::GetMouseState();
    EXPECT_EQ(mouse.window, mWindow->Id());
    EXPECT_EQ(mouse.x, 7);
    EXPECT_EQ(mouse.y, 8);
}

// The precise value wins whenever it is non-zero, scaled by 120: 0.5 gives 60 even though the
// whole count is 0. A precise 0.0 falls back to the whole count, so -1 gives -120. A flipped
// direction negates, so 1.0 gives -120.
TEST_F(PlatformEvents, WheelTurnsAreIn120thsOfANotch) {
    struct Case {
        float precise;
        Sint32 whole;
        Uint32 direction;
        int delta;
    };
    constexpr Case cases[] = {
        {1.0f, 1, SDL_MOUSEWHEEL_NORMAL, 120},   {-1.0f, -1, SDL_MOUSEWHEEL_NORMAL, -120},
        {0.5f, 0, SDL_MOUSEWHEEL_NORMAL, 60},    {2.0f, 2, SDL_MOUSEWHEEL_NORMAL, 240},
        {1.0f, 1, SDL_MOUSEWHEEL_FLIPPED, -120}, {0.0f, -1, SDL_MOUSEWHEEL_NORMAL, -120},
    };
    // Each turn is pushed and drained on its own, so exactly one MouseWheel must come back per
    // case.
    for (const Case& c : cases) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = mWindow->Id();
        event.wheel.y = c.whole;
        event.wheel.preciseY = c.precise;
        event.wheel.direction = c.direction;
        SDL_PushEvent(&event);
        const std::vector<Event> events = Drain();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, EventType::MouseWheel);
        EXPECT_EQ(events[0].wheelDelta, c.delta) << c.precise;
    }
}

// Nine SDL events go in and nine come out in the same order. A restore reports the window's size,
// 320 by 200, in x and y. SDL_QUIT becomes EndSession, and leaving the window resets the mouse
// state's window to 0.
TEST_F(PlatformEvents, WindowEventsBecomeTheProgramsWindowMessages) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = mWindow->Id();
    motion.motion.x = 33;
    motion.motion.y = 44;
    SDL_PushEvent(&motion);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    const std::vector<Event> events = Drain();
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[0].type, EventType::MouseMove);
    EXPECT_EQ(events[0].x, 33);
    EXPECT_EQ(events[0].y, 44);
    EXPECT_EQ(events[1].type, EventType::Activate);
    EXPECT_TRUE(events[1].active);
    EXPECT_EQ(events[2].type, EventType::Activate);
    EXPECT_FALSE(events[2].active);
    EXPECT_EQ(events[3].type, EventType::Size);
    EXPECT_EQ(events[3].sizeKind, Plat::SizeKind::Minimized);
    EXPECT_EQ(events[4].type, EventType::Size);
    EXPECT_EQ(events[4].sizeKind, Plat::SizeKind::Restored);
    EXPECT_EQ(events[4].x, 320);
    EXPECT_EQ(events[4].y, 200);
    EXPECT_EQ(events[5].type, EventType::Paint);
    EXPECT_EQ(events[6].type, EventType::MouseLeave);
    EXPECT_EQ(events[7].type, EventType::Close);
    EXPECT_EQ(events[7].window, mWindow->Id());
    EXPECT_EQ(events[8].type, EventType::EndSession);
    EXPECT_EQ(Plat::GetMouseState().window, 0u);  // the mouse left our window
}

// The poster is joined before Drain, so all three posts are queued. Their param1 values 0, 1, 2
// must come back in posting order.
TEST_F(PlatformEvents, EventsPostedFromAnotherThreadArriveInOrder) {
    std::thread poster([] {
        for (int i = 0; i < 3; ++i) {
            Event event;
            event.type = EventType::Notify;
            event.param1 = i;
            Plat::PostEvent(event);
        }
    });
    poster.join();
    const std::vector<Event> events = Drain();
    ASSERT_EQ(events.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[static_cast<size_t>(i)].param1, i);
    }
}

}  // namespace

// The event queue between the desktop and the application: what the window procedure of the
// program handles, already translated into the program's terms (Win32 virtual-key numbers,
// UTF-16 character units, click counts, wheel deltas in 1/120 steps). The main thread pumps the
// desktop's events into the queue; any thread may post to it.
#pragma once

#include <cstdint>

namespace Plat {

using WindowId = std::uint32_t;

enum class EventType {
    Move,           // x, y: new position of the window
    Size,           // sizeKind; x, y: new client size
    Close,          // the window was asked to close
    EndSession,     // the user's session (or the process) is being ended
    Activate,       // active: the application became active or inactive
    DisplayChange,  // the desktop's displays changed
    Paint,          // the window's contents were lost and need presenting again
    KeyDown,        // key: virtual-key number; repeat: auto-repeat
    KeyUp,
    SysKeyDown,  // a key pressed together with Alt (and Alt itself, and F10)
    SysKeyUp,
    Char,     // ch: one UTF-16 unit of typed text, or a control character
    SysChar,  // ch: a character typed together with Alt
    MouseMove,
    MouseDown,   // x, y client position; button; clicks 1, or 2 for a double click
    MouseUp,     // x, y; button
    MouseWheel,  // wheelDelta: 120 per notch, positive away from the user
    MouseLeave,  // the mouse left the window
    Timer,       // timerId: a window timer came due
    Notify,      // param1, param2: a second instance of the program asked for attention
};

enum class SizeKind { Restored, Minimized, Maximized };
enum class MouseButton { None, Left, Right, Middle };

struct Event {
    EventType type = EventType::Paint;
    WindowId window = 0;  // 0: meant for the application as a whole
    int x = 0;
    int y = 0;
    int key = 0;
    char16_t ch = 0;
    bool repeat = false;
    bool active = false;
    SizeKind sizeKind = SizeKind::Restored;
    MouseButton button = MouseButton::None;
    int clicks = 0;
    int wheelDelta = 0;
    int timerId = 0;
    std::int64_t param1 = 0;
    std::int64_t param2 = 0;
};

// Main thread: runs the requests other threads queued for the main thread, fires the window
// timers that came due and translates the desktop's waiting events into the queue. The first
// call after an end signal (EndSignals.h) posts EndSession.
void PumpEvents();
// Takes the next event from the queue; false when it is empty.
bool PollEvent(Event& event);
// Waits up to timeoutMs of real time for an event posted by another thread (used where the
// program waits for another process).
bool WaitEvent(Event& event, std::uint32_t timeoutMs);
// Appends an event to the queue; safe from any thread.
void PostEvent(const Event& event);
// Empties the queue (tests, and a fresh start after a window is recreated).
void ClearEvents();

}  // namespace Plat

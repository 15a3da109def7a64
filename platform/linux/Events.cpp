/*
 * Turns SDL input, window, display and quit events into the platform's Event records and keeps
 * them in one process-wide queue, so they can be posted on one thread and taken on another.
 * PumpEvents runs on the main thread: it posts EndSession once after an end signal, runs queued
 * main-thread tasks, fires window timers, then, once video is ready, drains SDL and translates
 * each event. Translation follows Win32 conventions: Alt combinations become system keys, control
 * characters follow their key, even click counts become double clicks, and wheel deltas use 120
 * per notch. Key translation records the Ctrl and Alt state that the next text event reads.
 */
#include "platform/Events.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/MainThread.h"
#include "platform/System.h"
#include "platform/Utf.h"
#include "platform/Window.h"
#include "platform/linux/EndSignalsInternal.h"
#include "platform/linux/KeyMap.h"
#include "platform/linux/SdlInternal.h"

namespace Plat {
namespace {

// Events leave in the order they were posted; posted is notified after each push so WaitEvent
// wakes.
struct Queue {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<Event> events;
};

// Built on first call, so posting works before any other setup.
Queue& TheQueue() {
    static Queue queue;
    return queue;
}

// Modifier state as the translated key events last reported it; text events carry none.
struct Modifiers {
    bool ctrl = false;
    bool alt = false;
};
// Written only by TranslateKey and read by TranslateText, so a text event sees the modifiers of
// the latest key event.
Modifiers gModifiers;

Event MakeEvent(EventType type, WindowId window) {
    Event event;
    event.type = type;
    event.window = window;
    return event;
}

// Win32 sends keys pressed with Alt (but not with Ctrl), Alt itself and F10 as system keys.
bool IsSystemKey(int vk, const Modifiers& mods) {
    // Alt+A is a system key, Ctrl+Alt+A is not, and F10 alone is.
    return (mods.alt && !mods.ctrl) || vk == Key::Alt || vk == Key::F10;
}

// Modifiers are stored before the mapping check, so a key with no virtual key still updates the
// state the next text event uses.
void TranslateKey(const SDL_KeyboardEvent& key) {
    const int vk = Internal::VirtualKeyFor(key.keysym.sym);
    gModifiers.ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    gModifiers.alt = (key.keysym.mod & KMOD_ALT) != 0;
    // Keys with no virtual key produce no event at all.
    if (vk == 0) {
        return;
    }
    const bool down = key.type == SDL_KEYDOWN;
    const bool system = IsSystemKey(vk, gModifiers);
    Event event = MakeEvent(down ? (system ? EventType::SysKeyDown : EventType::KeyDown)
                                 : (system ? EventType::SysKeyUp : EventType::KeyUp),
                            key.windowID);
    event.key = vk;
    event.repeat = key.repeat != 0;
    PostEvent(event);
    if (!down) {
        return;
    }
    // SDL delivers no text for control characters; the text-entry widget expects them as
    // characters after the key, as Win32 sends them.
    const char16_t control = Internal::ControlCharFor(vk, gModifiers.ctrl && !gModifiers.alt);
    if (control != 0) {
        Event ch = MakeEvent(system ? EventType::SysChar : EventType::Char, key.windowID);
        ch.ch = control;
        PostEvent(ch);
    }
}

void TranslateText(const SDL_TextInputEvent& text) {
    // With Ctrl held the key already produced its control character.
    if (gModifiers.ctrl && !gModifiers.alt) {
        return;
    }
    const EventType type = gModifiers.alt ? EventType::SysChar : EventType::Char;
    // Each UTF-16 unit is its own event, so a character outside the Basic Multilingual Plane
    // arrives as two events carrying a surrogate pair.
    for (char16_t unit : Utf8ToUtf16(text.text)) {
        Event event = MakeEvent(type, text.windowID);
        event.ch = unit;
        PostEvent(event);
    }
}

MouseButton ButtonOf(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        default:
            // Any other button maps to None, and TranslateButton drops it.
            return MouseButton::None;
    }
}

void TranslateButton(const SDL_MouseButtonEvent& button) {
    const MouseButton which = ButtonOf(button.button);
    if (which == MouseButton::None) {
        return;
    }
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    Event event = MakeEvent(down ? EventType::MouseDown : EventType::MouseUp, button.windowID);
    event.x = button.x;
    event.y = button.y;
    event.button = which;
    // Win32 reports every second click of a quick series as the double click; a third click is
    // an ordinary press again.
    event.clicks = down ? (button.clicks > 0 && button.clicks % 2 == 0 ? 2 : 1) : 0;
    // The pointer position is recorded before the event is queued.
    Internal::NoteMouse(button.windowID, button.x, button.y);
    PostEvent(event);
}

void TranslateWheel(const SDL_MouseWheelEvent& wheel) {
    // The fractional amount is preferred when SDL supplies one; flipped wheels are negated so the
    // sign means the same direction on every device.
    float amount = wheel.preciseY != 0.0f ? wheel.preciseY : static_cast<float>(wheel.y);
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        amount = -amount;
    }
    Event event = MakeEvent(EventType::MouseWheel, wheel.windowID);
    const MouseState mouse = GetMouseState();
    event.x = mouse.x;
    event.y = mouse.y;
    // One notch gives 120 and a half notch 60; the position comes from the current mouse state,
    // not the wheel event.
    event.wheelDelta = static_cast<int>(std::lround(amount * 120.0f));
    PostEvent(event);
}

SizeKind SizeKindOf(WindowId id) {
    const Window* window = Window::FromId(id);
    // An unknown window or one without a native handle counts as restored.
    if (window == nullptr || window->Native() == nullptr) {
        return SizeKind::Restored;
    }
    const Uint32 flags = SDL_GetWindowFlags(static_cast<SDL_Window*>(window->Native()));
    // Minimized is tested first, so a minimized window that was maximized reports Minimized.
    if (flags & SDL_WINDOW_MINIMIZED) {
        return SizeKind::Minimized;
    }
    return (flags & SDL_WINDOW_MAXIMIZED) ? SizeKind::Maximized : SizeKind::Restored;
}

void PostSize(WindowId id, SizeKind kind) {
    Event event = MakeEvent(EventType::Size, id);
    event.sizeKind = kind;
    // If the window is gone, the event is still posted with x and y left at their defaults.
    if (const Window* window = Window::FromId(id)) {
        const Size size = window->ClientSize();
        event.x = size.width;
        event.y = size.height;
    }
    PostEvent(event);
}

void TranslateWindowEvent(const SDL_WindowEvent& window) {
    const WindowId id = window.windowID;
    switch (window.event) {
        case SDL_WINDOWEVENT_MOVED: {
            Event event = MakeEvent(EventType::Move, id);
            event.x = window.data1;
            event.y = window.data2;
            PostEvent(event);
            break;
        }
        // A plain resize asks the window flags for its kind; the state events below name the kind
        // directly.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            PostSize(id, SizeKindOf(id));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            PostSize(id, SizeKind::Minimized);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            PostSize(id, SizeKind::Maximized);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            PostSize(id, SizeKind::Restored);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            PostEvent(MakeEvent(EventType::Close, id));
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            Event event = MakeEvent(EventType::Activate, id);
            event.active = window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            PostEvent(event);
            break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
            PostEvent(MakeEvent(EventType::Paint, id));
            break;
        // Entering only records the pointer position and posts nothing; leaving also posts
        // MouseLeave.
        case SDL_WINDOWEVENT_ENTER: {
            const MouseState mouse = GetMouseState();
            Internal::NoteMouse(id, mouse.x, mouse.y);
            break;
        }
        case SDL_WINDOWEVENT_LEAVE:
            Internal::NoteMouseLeft(id);
            PostEvent(MakeEvent(EventType::MouseLeave, id));
            break;
        default:
            break;
    }
}

void Translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            // Window 0 marks events that belong to no single window.
            PostEvent(MakeEvent(EventType::EndSession, 0));
            break;
        case SDL_DISPLAYEVENT:
            PostEvent(MakeEvent(EventType::DisplayChange, 0));
            break;
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            TranslateKey(event.key);
            break;
        case SDL_TEXTINPUT:
            TranslateText(event.text);
            break;
        case SDL_MOUSEMOTION: {
            Event move = MakeEvent(EventType::MouseMove, event.motion.windowID);
            move.x = event.motion.x;
            move.y = event.motion.y;
            // The position is recorded before posting, matching button handling.
            Internal::NoteMouse(event.motion.windowID, move.x, move.y);
            PostEvent(move);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            TranslateButton(event.button);
            break;
        case SDL_MOUSEWHEEL:
            TranslateWheel(event.wheel);
            break;
        default:
            break;
    }
}

}  // namespace

void PumpEvents() {
    // A signal that asks the process to end is the end of the session, told once.
    if (Internal::TakeEndSignal()) {
        PostEvent(MakeEvent(EventType::EndSession, 0));
    }
    // One tick value is taken after tasks run, so every window's timers compare against the same
    // time.
    RunMainThreadTasks();
    const std::uint32_t now = TickCount();
    for (Window* window : Internal::AllWindows()) {
        window->FireTimers(now);
    }
    // Until video is ready SDL is not polled, but signals, tasks and timers are still served.
    if (!Internal::VideoReady()) {
        return;
    }
    SDL_Event event;
    // Drains every pending SDL event in one call rather than one per pump.
    while (SDL_PollEvent(&event) != 0) {
        Translate(event);
    }
}

bool PollEvent(Event& event) {
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    // Returns at once when nothing is queued; it never blocks.
    if (queue.events.empty()) {
        return false;
    }
    event = queue.events.front();
    queue.events.pop_front();
    return true;
}

bool WaitEvent(Event& event, std::uint32_t timeoutMs) {
    Queue& queue = TheQueue();
    std::unique_lock lock(queue.mutex);
    // The predicate guards against spurious wakeups; false means the timeout passed with the queue
    // still empty, and a timeout of 0 acts like PollEvent.
    if (!queue.posted.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&queue] { return !queue.events.empty(); })) {
        return false;
    }
    event = queue.events.front();
    queue.events.pop_front();
    return true;
}

void PostEvent(const Event& event) {
    Queue& queue = TheQueue();
    {
        std::lock_guard lock(queue.mutex);
        queue.events.push_back(event);
    }
    // Notifying after the lock is released lets a woken waiter take the mutex at once; every
    // waiter is woken, and those that find the queue empty go back to waiting.
    queue.posted.notify_all();
}

void ClearEvents() {
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    // Drops everything pending, including an EndSession already queued; TakeEndSignal answers true
    // only once, so a signal's EndSession is not posted again.
    queue.events.clear();
}

}  // namespace Plat

// Desktop windows: the application's main window (framed or covering the display) and its hidden
// window, which exists only as a target for events. Windows are created, changed and destroyed on
// the main thread; changes asked for on another thread are carried out at the next event pump.
// Window timers are driven by the platform clock, so tests that step the clock step them too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Events.h"

namespace Plat {

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int width = 0;
    int height = 0;
};

// A rectangle by its edges, as desktop areas are given (right and bottom excluded).
struct Area {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct WindowDesc {
    std::wstring title;
    int x = 0;  // outer top-left; a window covering the display ignores it
    int y = 0;
    int width = 0;  // client size
    int height = 0;
    bool framed = true;       // caption, system menu and minimise box; no maximise box
    bool fullScreen = false;  // covers the whole display, above other windows
    bool visible = false;
    bool messageOnly = false;  // no desktop window at all: a target for events only
};

enum class ShowCommand { Hide, Show, ShowNormal, Restore, Minimize };

// Opens the desktop connection; false when there is none, in which case only message-only
// windows can be made and the rest of the platform works headless.
bool InitWindowing();
void QuitWindowing();
bool WindowingAvailable();

class Window {
public:
    // Null when the desktop window cannot be made.
    static std::unique_ptr<Window> Create(const WindowDesc& desc);
    // The live window with this id, or null (main thread).
    static Window* FromId(WindowId id);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowId Id() const { return mId; }
    bool IsMessageOnly() const { return mNative == nullptr; }
    bool IsFramed() const { return mFramed; }

    void SetTitle(const std::wstring& title);
    // 32-bit ARGB pixels, rows top to bottom.
    void SetIcon(const std::vector<std::uint32_t>& argb, int width, int height);
    void Show(ShowCommand command);
    void BringToForeground();
    // Moves the window's outer top-left corner.
    void Move(int x, int y);

    // Queries answer on the main thread.
    Point Position() const;  // outer top-left
    Size ClientSize() const;
    Area FrameBorders() const;  // thickness of the frame on each side
    bool IsMinimized() const;
    bool IsVisible() const;
    bool HasFocus() const;
    // Vertical dots per inch of the display the window is on, as the desktop reports it; 96 when
    // it reports no plausible figure (message-only windows, the headless driver).
    int ScreenDpi() const;

    // Posts a Timer event every periodMs of platform time; a timer with the same id is replaced.
    void SetTimer(int timerId, std::uint32_t periodMs);
    void KillTimer(int timerId);
    // Posts the Timer events that have come due (called by PumpEvents).
    void FireTimers(std::uint32_t now);

    void* Native() const { return mNative; }

private:
    struct Timer {
        int id;
        std::uint32_t periodMs;
        std::uint32_t last;
    };
    Window() = default;

    WindowId mId = 0;
    void* mNative = nullptr;  // the SDL window
    bool mFramed = true;
    std::vector<Timer> mTimers;
};

// The desktop's usable area on the primary display (without panels and task bars), and the full
// size of that display (the client area of a window covering it). Zero without a desktop.
Area DesktopWorkArea();
Size DisplaySize();
// The window that has the keyboard focus; 0 when none of ours has it.
WindowId ActiveWindow();

// Whether the desktop's screen saver and display power saving may start while the program runs.
// Blocked until allowed; the choice holds across the desktop connection (main thread).
void AllowScreenSaver(bool allow);
bool ScreenSaverAllowed();

// While captured, the mouse keeps reporting to the window even outside it.
void CaptureMouse(const Window& window);
void ReleaseMouseCapture();
bool MouseCaptured();

// Where the mouse was last seen: the window under it (0 when none of ours) and the position in
// that window's client area. Safe from any thread (the cursor thread reads it).
struct MouseState {
    WindowId window = 0;
    int x = 0;
    int y = 0;
};
MouseState GetMouseState();

}  // namespace Plat

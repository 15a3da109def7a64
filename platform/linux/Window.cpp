#include "platform/Window.h"

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/System.h"
#include "platform/Utf.h"
#include "platform/linux/SdlInternal.h"

namespace Plat {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<WindowId, Window*> windows;
    // Message-only windows take ids far above SDL's own, which count up from 1.
    WindowId nextMessageOnlyId = 0x40000000;
};

Registry& Windows() {
    static Registry registry;
    return registry;
}

struct MouseTracking {
    std::mutex mutex;
    MouseState state;
    WindowId captured = 0;
};

MouseTracking& Mouse() {
    static MouseTracking tracking;
    return tracking;
}

std::atomic<bool> gVideoReady{false};
std::atomic<bool> gScreenSaverAllowed{false};

constexpr int kDefaultDpi = 96;
// Figures outside this range come from displays that report a wrong physical size.
constexpr float kMinPlausibleDpi = 48.0f;
constexpr float kMaxPlausibleDpi = 480.0f;

// Applies the screen-saver choice to the open desktop connection.
void ApplyScreenSaverChoice() {
    if (gScreenSaverAllowed.load()) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

SDL_Window* Sdl(const Window& window) {
    return static_cast<SDL_Window*>(window.Native());
}

// Runs a change of a window on the main thread; the window may be gone by the time a queued
// change runs, in which case nothing happens.
template <typename Change>
void OnMainThread(WindowId id, Change change) {
    RunOnMainThread([id, change] {
        if (Window* window = Window::FromId(id)) {
            change(*window);
        }
    });
}

}  // namespace

namespace Internal {

std::vector<Window*> AllWindows() {
    std::lock_guard lock(Windows().mutex);
    std::vector<Window*> all;
    for (const auto& entry : Windows().windows) {
        all.push_back(entry.second);
    }
    return all;
}

void NoteMouse(WindowId window, int x, int y) {
    std::lock_guard lock(Mouse().mutex);
    Mouse().state = {window, x, y};
}

void NoteMouseLeft(WindowId window) {
    std::lock_guard lock(Mouse().mutex);
    if (Mouse().state.window == window) {
        Mouse().state.window = 0;
    }
}

bool VideoReady() {
    return gVideoReady.load();
}

}  // namespace Internal

bool InitWindowing() {
    if (gVideoReady.load()) {
        return true;
    }
    // The program handles closing and termination itself (the close request goes through its
    // confirmation), so SDL must neither quit on the last window nor take over the signals.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Frames reach the window through its plain framebuffer: where SDL would otherwise put a
    // GL texture behind the window surface (software GL on many desktops), presenting a frame
    // costs many times the CPU. The environment's SDL_FRAMEBUFFER_ACCELERATION still decides.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log("Platform: no desktop available (%s); running headless", SDL_GetError());
        return false;
    }
    SetMainThread();
    gVideoReady.store(true);
    ApplyScreenSaverChoice();
    return true;
}

void QuitWindowing() {
    if (gVideoReady.exchange(false)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool WindowingAvailable() {
    return gVideoReady.load();
}

std::unique_ptr<Window> Window::Create(const WindowDesc& desc) {
    std::unique_ptr<Window> window(new Window());
    window->mFramed = desc.framed && !desc.fullScreen;
    if (desc.messageOnly) {
        std::lock_guard lock(Windows().mutex);
        window->mId = Windows().nextMessageOnlyId++;
        Windows().windows[window->mId] = window.get();
        return window;
    }
    if (!gVideoReady.load()) {
        return nullptr;
    }
    Uint32 flags = desc.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (desc.fullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALWAYS_ON_TOP;
    } else if (!desc.framed) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    // A window covering the display is made at the display's size and place: SDL only asks the
    // window manager to enlarge a full-screen window, and without one (a bare X server) the
    // window would keep the client size it was created with.
    SDL_Rect area{desc.x, desc.y, desc.width, desc.height};
    if (desc.fullScreen && SDL_GetDisplayBounds(0, &area) != 0) {
        area = {0, 0, desc.width, desc.height};
    }
    const std::string title = WideToUtf8(desc.title);
    SDL_Window* native = SDL_CreateWindow(title.c_str(), area.x, area.y, area.w, area.h, flags);
    if (native == nullptr) {
        Log("Platform: cannot create a window (%s)", SDL_GetError());
        return nullptr;
    }
    window->mNative = native;
    window->mId = SDL_GetWindowID(native);
    {
        std::lock_guard lock(Windows().mutex);
        Windows().windows[window->mId] = window.get();
    }
    // The position names the outer corner; SDL places the client area, so shift by the frame.
    if (!desc.fullScreen) {
        window->Move(desc.x, desc.y);
    }
    return window;
}

Window* Window::FromId(WindowId id) {
    std::lock_guard lock(Windows().mutex);
    const auto found = Windows().windows.find(id);
    return found == Windows().windows.end() ? nullptr : found->second;
}

Window::~Window() {
    {
        std::lock_guard lock(Windows().mutex);
        Windows().windows.erase(mId);
    }
    {
        std::lock_guard lock(Mouse().mutex);
        if (Mouse().captured == mId) {
            Mouse().captured = 0;
        }
        if (Mouse().state.window == mId) {
            Mouse().state.window = 0;
        }
    }
    if (mNative != nullptr) {
        SDL_DestroyWindow(Sdl(*this));
    }
}

void Window::SetTitle(const std::wstring& title) {
    OnMainThread(mId, [title](Window& window) {
        if (window.mNative != nullptr) {
            SDL_SetWindowTitle(Sdl(window), WideToUtf8(title).c_str());
        }
    });
}

void Window::SetIcon(const std::vector<std::uint32_t>& argb, int width, int height) {
    if (width <= 0 || height <= 0 ||
        argb.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return;
    }
    OnMainThread(mId, [argb, width, height](Window& window) {
        if (window.mNative == nullptr) {
            return;
        }
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb.data()), width,
                                               height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (surface != nullptr) {
            SDL_SetWindowIcon(Sdl(window), surface);
            SDL_FreeSurface(surface);
        }
    });
}

void Window::Show(ShowCommand command) {
    OnMainThread(mId, [command](Window& window) {
        SDL_Window* native = Sdl(window);
        if (native == nullptr) {
            return;
        }
        switch (command) {
            case ShowCommand::Hide:
                SDL_HideWindow(native);
                break;
            case ShowCommand::Show:
                SDL_ShowWindow(native);
                break;
            case ShowCommand::ShowNormal:
            case ShowCommand::Restore:
                SDL_ShowWindow(native);
                SDL_RestoreWindow(native);
                break;
            case ShowCommand::Minimize:
                SDL_MinimizeWindow(native);
                break;
        }
    });
}

void Window::BringToForeground() {
    OnMainThread(mId, [](Window& window) {
        if (window.mNative != nullptr) {
            SDL_RaiseWindow(Sdl(window));
        }
    });
}

void Window::Move(int x, int y) {
    OnMainThread(mId, [x, y](Window& window) {
        if (window.mNative == nullptr) {
            return;
        }
        const Area frame = window.FrameBorders();
        SDL_SetWindowPosition(Sdl(window), x + frame.left, y + frame.top);
    });
}

Point Window::Position() const {
    if (mNative == nullptr) {
        return {};
    }
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(Sdl(*this), &x, &y);
    const Area frame = FrameBorders();
    return {x - frame.left, y - frame.top};
}

Size Window::ClientSize() const {
    Size size;
    if (mNative != nullptr) {
        SDL_GetWindowSize(Sdl(*this), &size.width, &size.height);
    }
    return size;
}

int Window::ScreenDpi() const {
    if (mNative == nullptr) {
        return kDefaultDpi;
    }
    const int display = SDL_GetWindowDisplayIndex(Sdl(*this));
    float vertical = 0.0f;
    if (display < 0 || SDL_GetDisplayDPI(display, nullptr, nullptr, &vertical) != 0 ||
        !(vertical >= kMinPlausibleDpi && vertical <= kMaxPlausibleDpi)) {
        return kDefaultDpi;
    }
    return static_cast<int>(std::lround(vertical));
}

Area Window::FrameBorders() const {
    Area frame;
    if (mNative != nullptr && SDL_GetWindowBordersSize(Sdl(*this), &frame.top, &frame.left,
                                                       &frame.bottom, &frame.right) != 0) {
        frame = {};
    }
    return frame;
}

bool Window::IsMinimized() const {
    return mNative != nullptr && (SDL_GetWindowFlags(Sdl(*this)) & SDL_WINDOW_MINIMIZED) != 0;
}

bool Window::IsVisible() const {
    return mNative != nullptr && (SDL_GetWindowFlags(Sdl(*this)) & SDL_WINDOW_SHOWN) != 0;
}

bool Window::HasFocus() const {
    return mNative != nullptr && ActiveWindow() == mId;
}

void Window::SetTimer(int timerId, std::uint32_t periodMs) {
    const std::uint32_t now = TickCount();
    OnMainThread(mId, [timerId, periodMs, now](Window& window) {
        window.KillTimer(timerId);
        window.mTimers.push_back({timerId, periodMs, now});
    });
}

void Window::KillTimer(int timerId) {
    OnMainThread(mId, [timerId](Window& window) {
        std::erase_if(window.mTimers, [timerId](const Timer& t) { return t.id == timerId; });
    });
}

void Window::FireTimers(std::uint32_t now) {
    for (Timer& timer : mTimers) {
        if (static_cast<std::int32_t>(now - timer.last) <
            static_cast<std::int32_t>(timer.periodMs)) {
            continue;
        }
        timer.last = now;
        Event event;
        event.type = EventType::Timer;
        event.window = mId;
        event.timerId = timer.id;
        PostEvent(event);
    }
}

Area DesktopWorkArea() {
    SDL_Rect bounds{};
    if (!gVideoReady.load() || SDL_GetDisplayUsableBounds(0, &bounds) != 0) {
        return {};
    }
    return {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
}

Size DisplaySize() {
    SDL_DisplayMode mode{};
    if (!gVideoReady.load() || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return {};
    }
    return {mode.w, mode.h};
}

WindowId ActiveWindow() {
    if (!gVideoReady.load()) {
        return 0;
    }
    SDL_Window* focus = SDL_GetKeyboardFocus();
    return focus == nullptr ? 0 : SDL_GetWindowID(focus);
}

void AllowScreenSaver(bool allow) {
    gScreenSaverAllowed.store(allow);
    if (gVideoReady.load()) {
        ApplyScreenSaverChoice();
    }
}

bool ScreenSaverAllowed() {
    // With a desktop connection, what the connection has in force.
    return gVideoReady.load() ? SDL_IsScreenSaverEnabled() == SDL_TRUE : gScreenSaverAllowed.load();
}

void CaptureMouse(const Window& window) {
    const WindowId id = window.Id();
    {
        std::lock_guard lock(Mouse().mutex);
        Mouse().captured = id;
    }
    RunOnMainThread([] {
        // Not every desktop supports capturing (the headless driver does not); the program only
        // needs the releases it asks for to balance, which the flag keeps.
        if (gVideoReady.load()) {
            SDL_CaptureMouse(SDL_TRUE);
        }
    });
}

void ReleaseMouseCapture() {
    {
        std::lock_guard lock(Mouse().mutex);
        if (Mouse().captured == 0) {
            return;
        }
        Mouse().captured = 0;
    }
    RunOnMainThread([] {
        if (gVideoReady.load()) {
            SDL_CaptureMouse(SDL_FALSE);
        }
    });
}

bool MouseCaptured() {
    std::lock_guard lock(Mouse().mutex);
    return Mouse().captured != 0;
}

MouseState GetMouseState() {
    std::lock_guard lock(Mouse().mutex);
    return Mouse().state;
}

}  // namespace Plat

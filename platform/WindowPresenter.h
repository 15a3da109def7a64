// Shows the display's primary surface in a window: the changed rectangles of each presented
// picture are copied into the window's own surface at the same place, and only they are updated
// on the screen. When the window's surface has the primary's size, pitch and format, it is lent
// to the primary to keep its pixels in: drawing onto the primary then draws onto the window, and
// presenting copies nothing. Presentation happens on the thread that presents, which in this
// program is always the main thread. The presenter must go (or be replaced) before its window.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/DDraw.h"

namespace Plat {

class Window;

class WindowPresenter : public DDPresenter {
public:
    explicit WindowPresenter(const Window* window) : mWindow(window) {}
    void Present(const DDSurfaceDesc& primary, std::span<const DDRect> changed) override;
    void* Share(const DDSurfaceDesc& primary) override;
    void Unshare(const void* pixels) override;
    // What the window shows now, as 0x00RRGGBB pixels row after row (width x height of the
    // window); empty when there is no window picture to read.
    std::vector<std::uint32_t> Capture(int* width, int* height) const;

private:
    // The window's surface: fetched anew only while nothing is lent, as fetching frees a surface
    // the window has dropped.
    void* Target() const;

    const Window* mWindow;
    // The window surface last drawn into: a new one (the window changed) starts empty, so it
    // gets the whole picture.
    void* mTarget = nullptr;
    int mTargetWidth = 0;
    int mTargetHeight = 0;
    // The surface's pixels while a primary keeps its pixels there, and whether showing them
    // failed since (the window dropped that surface: the primary has to take them back).
    void* mLent = nullptr;
    bool mLentLost = false;
};

}  // namespace Plat

// Shows the display's primary surface in a window: the changed rectangles of each presented
// picture are copied into the window's own surface at the same place, and only they are updated
// on the screen. Presentation happens on the thread that presents, which in this program is
// always the main thread.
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
    // What the window shows now, as 0x00RRGGBB pixels row after row (width x height of the
    // window); empty when there is no window picture to read.
    std::vector<std::uint32_t> Capture(int* width, int* height) const;

private:
    const Window* mWindow;
    // The window surface last drawn into: a new one (the window changed) starts empty, so it
    // gets the whole picture.
    const void* mTarget = nullptr;
    int mTargetWidth = 0;
    int mTargetHeight = 0;
};

}  // namespace Plat

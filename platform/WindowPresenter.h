// Shows the display's primary surface in a window: every picture that reaches the primary is
// copied into the window's own surface and the window is updated. Presentation happens on the
// thread that presents, which in this program is always the main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/DDraw.h"

namespace Plat {

class Window;

class WindowPresenter : public DDPresenter {
public:
    explicit WindowPresenter(const Window* window) : mWindow(window) {}
    void Present(const DDSurfaceDesc& primary) override;
    // What the window shows now, as 0x00RRGGBB pixels row after row (width x height of the
    // window); empty when there is no window picture to read.
    std::vector<std::uint32_t> Capture(int* width, int* height) const;

private:
    const Window* mWindow;
};

}  // namespace Plat

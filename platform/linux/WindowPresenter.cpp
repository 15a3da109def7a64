/*
 * Shows a primary surface's picture in an SDL window, either by lending the window surface's own
 * pixel memory to the primary or by copying changed rectangles into that surface. Share lends the
 * pixels only when the primary's layout matches the surface exactly, and records the loan in
 * mLent. While a loan stands, Present only pushes changed rectangles to the screen, and Share ends
 * the loan once the window size changes or a screen update fails. Unshare also ends it when the
 * primary gives the pixels back. Without a loan, Present wraps the primary's pixels in a temporary
 * surface and blits into the window surface, while Capture reads that surface back.
 */
#include "platform/WindowPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/Window.h"

namespace Plat {

namespace {

// A null window gives null, so callers test one pointer for both a missing window and a missing
// native handle.
SDL_Window* NativeOf(const Window* window) {
    return window != nullptr ? static_cast<SDL_Window*>(window->Native()) : nullptr;
}

// The alpha mask is passed as 0, so the format comes from the bit count and colour masks alone;
// masks SDL cannot match give SDL_PIXELFORMAT_UNKNOWN, which Present checks for.
Uint32 FormatOf(const DDSurfaceDesc& primary) {
    return SDL_MasksToPixelFormatEnum(static_cast<int>(primary.format.bitCount),
                                      primary.format.redMask, primary.format.greenMask,
                                      primary.format.blueMask, 0);
}

// The changed rectangles within what the window shows.
std::vector<SDL_Rect> ShownAreas(std::span<const DDRect> changed, const SDL_Rect& shown) {
    std::vector<SDL_Rect> areas;
    areas.reserve(changed.size());
    for (const DDRect& rect : changed) {
        // Rectangles wholly outside the shown area are dropped and the rest clipped; a changed
        // rectangle 100 wide at left 600 against a shown width of 640 becomes an area 40 wide at x
        // 600.
        const SDL_Rect wanted{rect.left, rect.top, rect.Width(), rect.Height()};
        SDL_Rect area;
        if (SDL_IntersectRect(&wanted, &shown, &area) == SDL_TRUE) {
            areas.push_back(area);
        }
    }
    return areas;
}

}  // namespace

void* WindowPresenter::Target() const {
    SDL_Window* window = NativeOf(mWindow);
    if (window == nullptr) {
        return nullptr;
    }
    // While pixels are lent, the surface stored at lending time is returned instead of a freshly
    // fetched one, so callers keep working on the surface whose memory the primary holds.
    return mLent != nullptr ? mTarget : SDL_GetWindowSurface(window);
}

void* WindowPresenter::Share(const DDSurfaceDesc& primary) {
    SDL_Window* window = NativeOf(mWindow);
    if (mLent != nullptr) {
        if (primary.pixels != mLent) {
            return nullptr;  // another primary lives in the window
        }
        // A window of another size has dropped the surface; a failed update tells of a drop
        // at the same size. Either way the surface stays allocated until it is fetched anew,
        // after the primary has taken its pixels back.
        int width = 0;
        int height = 0;
        if (window != nullptr) {
            SDL_GetWindowSizeInPixels(window, &width, &height);
        }
        // With no failed update and an unchanged pixel size, the same pointer is handed out again.
        if (!mLentLost && width == mTargetWidth && height == mTargetHeight) {
            return mLent;
        }
        mLent = nullptr;
        mLentLost = false;
        return nullptr;
    }
    auto* target = static_cast<SDL_Surface*>(Target());
    // Lending needs a surface that needs no locking and has the primary's width, height, pitch and
    // pixel format; otherwise null is returned and Present copies instead.
    const bool fits = target != nullptr && !SDL_MUSTLOCK(target) && target->w == primary.width &&
                      target->h == primary.height && target->pitch == primary.pitch &&
                      target->format->format == FormatOf(primary);
    if (!fits) {
        return nullptr;
    }
    // The surface and its size are recorded so a later Share or Present can tell that the window
    // surface was replaced or resized.
    mTarget = target;
    mTargetWidth = target->w;
    mTargetHeight = target->h;
    mLent = target->pixels;
    return mLent;
}

void WindowPresenter::Unshare(const void* pixels) {
    // Only the lent pointer ends the loan; any other pointer leaves it in place.
    if (pixels == mLent) {
        mLent = nullptr;
        mLentLost = false;
    }
}

void WindowPresenter::Present(const DDSurfaceDesc& primary, std::span<const DDRect> changed) {
    SDL_Window* window = NativeOf(mWindow);
    if (window == nullptr || primary.pixels == nullptr) {
        return;
    }
    if (mLent != nullptr) {
        // The picture is in the window already: only the screen needs it. Another primary's
        // picture has no place while one lives in the window.
        if (primary.pixels == mLent) {
            const std::vector<SDL_Rect> areas =
                ShownAreas(changed, SDL_Rect{0, 0, mTargetWidth, mTargetHeight});
            if (!areas.empty() &&
                SDL_UpdateWindowSurfaceRects(window, areas.data(), int(areas.size())) != 0) {
                // A failed update marks the loan lost, so the next Share returns null and drops
                // it.
                mLentLost = true;
            }
        }
        return;
    }
    const Uint32 format = FormatOf(primary);
    if (format == SDL_PIXELFORMAT_UNKNOWN) {
        return;
    }
    auto* target = static_cast<SDL_Surface*>(Target());
    if (target == nullptr) {
        return;
    }
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        primary.pixels, primary.width, primary.height, static_cast<int>(primary.format.bitCount),
        primary.pitch, format);
    if (source == nullptr) {
        return;
    }
    // Only the overlap of surface and primary is copied; an 800x600 surface with a 640x480 primary
    // gives a 640x480 area.
    const SDL_Rect shown{0, 0, std::min(target->w, primary.width),
                         std::min(target->h, primary.height)};
    // After the surface or its size changes, the whole shown area is copied instead of only the
    // changed rectangles, which cover just what moved since the last picture.
    const bool fresh = target != mTarget || target->w != mTargetWidth || target->h != mTargetHeight;
    mTarget = target;
    mTargetWidth = target->w;
    mTargetHeight = target->h;
    const DDRect all{0, 0, shown.w, shown.h};
    const std::vector<SDL_Rect> areas =
        ShownAreas(fresh ? std::span<const DDRect>(&all, 1) : changed, shown);
    for (const SDL_Rect& area : areas) {
        // The destination rectangle is passed as a copy because SDL_BlitSurface writes the clipped
        // result back into it.
        SDL_Rect at = area;
        SDL_BlitSurface(source, &area, target, &at);
    }
    // The temporary surface only wraps the primary's pixels; freeing it leaves them alone.
    SDL_FreeSurface(source);
    if (!areas.empty()) {
        SDL_UpdateWindowSurfaceRects(window, areas.data(), static_cast<int>(areas.size()));
    }
}

std::vector<std::uint32_t> WindowPresenter::Capture(int* width, int* height) const {
    *width = 0;
    *height = 0;
    auto* surface = static_cast<SDL_Surface*>(Target());
    // The surface is locked before its pixels are read, since SDL surfaces may need locking.
    if (surface == nullptr || SDL_LockSurface(surface) != 0) {
        return {};
    }
    std::vector<std::uint32_t> pixels(std::size_t(surface->w) * std::size_t(surface->h));
    // Each pixel becomes one 32-bit RGB888 word, rows packed with no padding (width times 4
    // bytes).
    const int converted =
        SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                          surface->pitch, SDL_PIXELFORMAT_RGB888, pixels.data(), surface->w * 4);
    SDL_UnlockSurface(surface);
    if (converted != 0) {
        return {};
    }
    *width = surface->w;
    *height = surface->h;
    return pixels;
}

}  // namespace Plat

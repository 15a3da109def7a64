#include "platform/WindowPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/Window.h"

namespace Plat {

void WindowPresenter::Present(const DDSurfaceDesc& primary, std::span<const DDRect> changed) {
    auto* window = mWindow != nullptr ? static_cast<SDL_Window*>(mWindow->Native()) : nullptr;
    if (window == nullptr || primary.pixels == nullptr) {
        return;
    }
    const Uint32 format = SDL_MasksToPixelFormatEnum(
        static_cast<int>(primary.format.bitCount), primary.format.redMask, primary.format.greenMask,
        primary.format.blueMask, 0);
    if (format == SDL_PIXELFORMAT_UNKNOWN) {
        return;
    }
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr) {
        return;
    }
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        primary.pixels, primary.width, primary.height, static_cast<int>(primary.format.bitCount),
        primary.pitch, format);
    if (source == nullptr) {
        return;
    }
    const SDL_Rect shown{0, 0, std::min(target->w, primary.width),
                         std::min(target->h, primary.height)};
    const bool fresh = target != mTarget || target->w != mTargetWidth || target->h != mTargetHeight;
    mTarget = target;
    mTargetWidth = target->w;
    mTargetHeight = target->h;
    std::vector<SDL_Rect> areas;
    areas.reserve(fresh ? 1 : changed.size());
    auto copy = [&](const SDL_Rect& wanted) {
        SDL_Rect area;
        if (SDL_IntersectRect(&wanted, &shown, &area) == SDL_TRUE) {
            SDL_Rect at = area;
            SDL_BlitSurface(source, &area, target, &at);
            areas.push_back(area);
        }
    };
    if (fresh) {
        copy(shown);
    } else {
        for (const DDRect& rect : changed) {
            copy(SDL_Rect{rect.left, rect.top, rect.Width(), rect.Height()});
        }
    }
    SDL_FreeSurface(source);
    if (!areas.empty()) {
        SDL_UpdateWindowSurfaceRects(window, areas.data(), static_cast<int>(areas.size()));
    }
}

std::vector<std::uint32_t> WindowPresenter::Capture(int* width, int* height) const {
    *width = 0;
    *height = 0;
    auto* window = mWindow != nullptr ? static_cast<SDL_Window*>(mWindow->Native()) : nullptr;
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr || SDL_LockSurface(surface) != 0) {
        return {};
    }
    std::vector<std::uint32_t> pixels(std::size_t(surface->w) * std::size_t(surface->h));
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

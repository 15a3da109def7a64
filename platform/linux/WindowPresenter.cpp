#include "platform/WindowPresenter.h"

#include <SDL.h>

#include <algorithm>

#include "platform/Window.h"

namespace Plat {

void WindowPresenter::Present(const DDSurfaceDesc& primary) {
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
    SDL_Rect area{0, 0, std::min(target->w, primary.width), std::min(target->h, primary.height)};
    SDL_BlitSurface(source, &area, target, &area);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(window);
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

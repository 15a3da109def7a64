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

}  // namespace Plat

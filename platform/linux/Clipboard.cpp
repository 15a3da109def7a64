/*
 * Moves text between the program's Latin-1 strings and the SDL clipboard, converting through
 * UTF-8. Without SDL video both calls give up; setting off the main thread is queued there, and
 * reading off it returns empty.
 */
#include "platform/Clipboard.h"

#include <SDL.h>

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Utf.h"
#include "platform/linux/SdlInternal.h"

namespace Plat {
namespace {

bool PutText(const std::string& utf8) {
    if (SDL_SetClipboardText(utf8.c_str()) != 0) {
        Log("Clipboard: cannot set the text (%s)", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace

bool SetClipboardText(const std::string& latin1) {
    if (!Internal::VideoReady()) {
        return false;
    }
    std::string utf8 = Latin1ToUtf8(latin1);
    if (IsMainThread()) {
        return PutText(utf8);
    }
    // The queued write's outcome is only logged, so true here means queued, not stored.
    RunOnMainThread([utf8 = std::move(utf8)] { PutText(utf8); });
    return true;
}

std::string GetClipboardText() {
    if (!Internal::VideoReady() || !IsMainThread() || !SDL_HasClipboardText()) {
        return {};
    }
    char* text = SDL_GetClipboardText();
    if (text == nullptr) {
        return {};
    }
    std::string latin1 = Utf8ToLatin1(text);
    SDL_free(text);
    return latin1;
}

}  // namespace Plat

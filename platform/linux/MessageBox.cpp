/*
 * Shows a modal SDL message box and returns the button pressed, or a default answer when no box
 * can be shown. ShowMessageBox shows the box directly on the main thread or when headless. From
 * any other thread it queues the work with RunOnMainThread and blocks on a future until the main
 * thread runs its tasks. ShowOnThisThread only logs the request when headless, and gives SDL
 * buttons whose ids are the MessageBoxResult values.
 */
#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Utf.h"
#include "platform/Window.h"
#include "platform/linux/SdlInternal.h"

namespace Plat {
namespace {

bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

bool HeadlessVideoDriver() {
    // SDL's current driver is asked for only once video runs; before that, the environment
    // variable that selects SDL's driver is checked instead.
    const char* driver = Internal::VideoReady() ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver == nullptr) {
        driver = std::getenv("SDL_VIDEODRIVER");
    }
    return driver != nullptr &&
           (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// An Ok-only box always answers Ok; for Yes/No, any default other than No becomes Yes.
MessageBoxResult DefaultAnswer(const MessageBoxRequest& request) {
    if (request.buttons == MessageBoxButtons::Ok) {
        return MessageBoxResult::Ok;
    }
    return request.defaultResult == MessageBoxResult::No ? MessageBoxResult::No
                                                         : MessageBoxResult::Yes;
}

const char* AnswerName(MessageBoxResult result) {
    switch (result) {
        case MessageBoxResult::Yes:
            return "Yes";
        case MessageBoxResult::No:
            return "No";
        case MessageBoxResult::Ok:
            break;
    }
    return "Ok";
}

Uint32 FlagsFor(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Error:
            return SDL_MESSAGEBOX_ERROR;
        case MessageBoxIcon::Warning:
        case MessageBoxIcon::Question:
            return SDL_MESSAGEBOX_WARNING;
        case MessageBoxIcon::Information:
        case MessageBoxIcon::None:
            break;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

MessageBoxResult ShowOnThisThread(const MessageBoxRequest& request) {
    const MessageBoxResult fallback = DefaultAnswer(request);
    const std::string text = WideToUtf8(request.text);
    const std::string caption = WideToUtf8(request.caption);
    if (MessageBoxesHeadless()) {
        Log("MessageBox: %s: %s -> %s", caption.c_str(), text.c_str(), AnswerName(fallback));
        return fallback;
    }
    const bool yesNo = request.buttons == MessageBoxButtons::YesNo;
    const Uint32 enter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    SDL_MessageBoxButtonData ordered[2];
    int count = 1;
    if (yesNo) {
        // Return picks the default answer while Escape always picks No, so a box dismissed with
        // Escape answers No even when Yes is the default.
        ordered[0] = {fallback == MessageBoxResult::Yes ? enter : 0u,
                      static_cast<int>(MessageBoxResult::Yes), "Yes"};
        ordered[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT |
                          (fallback == MessageBoxResult::No ? enter : 0u),
                      static_cast<int>(MessageBoxResult::No), "No"};
        count = 2;
    } else {
        ordered[0] = {enter | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                      static_cast<int>(MessageBoxResult::Ok), "OK"};
    }
    SDL_Window* owner = nullptr;
    if (request.owner != nullptr && Internal::VideoReady()) {
        owner = static_cast<SDL_Window*>(request.owner->Native());
    }
    const SDL_MessageBoxData data{
        FlagsFor(request.icon), owner, caption.c_str(), text.c_str(), count, ordered, nullptr};
    int pressed = -1;
    // Both an SDL failure and a negative button id give the default answer, with SDL's error text
    // logged.
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) {
        Log("MessageBox: %s: %s -> %s (no box could be shown: %s)", caption.c_str(), text.c_str(),
            AnswerName(fallback), SDL_GetError());
        return fallback;
    }
    return static_cast<MessageBoxResult>(pressed);
}

}  // namespace

bool MessageBoxesHeadless() {
    if (EnvironmentSet("ZEST_NO_REPORT_WINDOW") || HeadlessVideoDriver()) {
        return true;
    }
    return !EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY");
}

MessageBoxResult ShowMessageBox(const MessageBoxRequest& request) {
    if (IsMainThread() || MessageBoxesHeadless()) {
        return ShowOnThisThread(request);
    }
    // The promise is shared so the queued lambda keeps it alive, and the request is copied into
    // the lambda. result.get() waits for as long as the main thread does not run
    // RunMainThreadTasks.
    auto answer = std::make_shared<std::promise<MessageBoxResult>>();
    std::future<MessageBoxResult> result = answer->get_future();
    RunOnMainThread([request, answer] { answer->set_value(ShowOnThisThread(request)); });
    return result.get();
}

}  // namespace Plat

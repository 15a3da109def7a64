// Blocking message boxes. They work before any window exists and without a desktop: headless
// (no display, the dummy video driver, or ZEST_NO_REPORT_WINDOW set) a box writes its text to the
// log and answers with its default button at once. A box asked for on another thread is shown by
// the main thread at its next event pump while the asking thread waits.
#pragma once

#include <string>

namespace Plat {

class Window;

enum class MessageBoxButtons { Ok, YesNo };
enum class MessageBoxIcon { None, Information, Warning, Error, Question };
enum class MessageBoxResult { Ok, Yes, No };

struct MessageBoxRequest {
    std::wstring text;
    std::wstring caption;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
    const Window* owner = nullptr;  // null: a box of its own, over no window
    // The answer of Enter, and of a headless box; Ok for an Ok box, Yes unless set otherwise.
    MessageBoxResult defaultResult = MessageBoxResult::Yes;
};

MessageBoxResult ShowMessageBox(const MessageBoxRequest& request);
// True when boxes would only be logged.
bool MessageBoxesHeadless();

}  // namespace Plat

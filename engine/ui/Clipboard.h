// The clipboard as the text field sees it: narrow (Latin-1) text in and out. The desktop's
// clipboard stands behind it in the program; tests put a fake in its place.
#pragma once

#include <string>

class KCClipboard {
public:
    virtual ~KCClipboard() = default;
    virtual void SetText(const std::string& latin1) = 0;
    // Empty when the clipboard holds no text.
    virtual std::string GetText() = 0;
};

// The desktop's clipboard (platform/Clipboard.h); main thread only.
KCClipboard& GetSystemClipboard();

// The desktop clipboard, holding text. The program's side is Latin-1 bytes; the desktop's side is
// UTF-8, and characters beyond Latin-1 read back as '?'. Where no clipboard exists (no desktop
// connection) writing fails and reading gives an empty text.
#pragma once

#include <string>

namespace Plat {

// Puts the text on the clipboard; false when there is no clipboard. From another thread the text
// is handed to the main thread, which puts it there at its next event pump.
bool SetClipboardText(const std::string& latin1);
// The clipboard's text; empty when there is none, no clipboard, or the caller is not the main
// thread.
std::string GetClipboardText();

}  // namespace Plat

// What the SDL implementation files share among themselves and nothing above the platform sees.
#pragma once

#include <vector>

#include "platform/Events.h"

namespace Plat {

class Window;

namespace Internal {

// Every live window, for the event pump's timers.
std::vector<Window*> AllWindows();
// Records where the mouse is (window 0: over none of ours).
void NoteMouse(WindowId window, int x, int y);
void NoteMouseLeft(WindowId window);
// True once SDL's video subsystem runs.
bool VideoReady();

}  // namespace Internal
}  // namespace Plat

// The main thread owns windows, cursors, the clipboard and message boxes. Other threads hand their
// requests over; the main thread runs them at its next event pump.
#pragma once

#include <functional>

namespace Plat {

// The main thread is the one that started the process, until SetMainThread names another.
void SetMainThread();
bool IsMainThread();
// On the main thread the task runs at once; on any other it is queued for the next pump.
void RunOnMainThread(std::function<void()> task);
// Runs the queued tasks; called by PumpEvents.
void RunMainThreadTasks();

}  // namespace Plat

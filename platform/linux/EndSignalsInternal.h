// What the event pump asks of the end-signal handlers (EndSignals.h).
#pragma once

namespace Plat::Internal {

// True once, the first time it is asked after an end signal came. Main thread only.
bool TakeEndSignal();

}  // namespace Plat::Internal

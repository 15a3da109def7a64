// Ending in order on the signals that ask a process to end: SIGTERM (kill, the end of the desktop
// session), SIGHUP (the terminal closed) and SIGINT (Ctrl+C). Their handler only records that one
// came; the main thread's next PumpEvents posts one EndSession event, so the program saves and ends
// from its main loop as it does when the session ends, and none of its code runs inside the
// handler. Signals after the first change nothing: the program is already ending. A signal that
// is ignored when the handlers are installed (nohup, a shell's background job) stays ignored.
//
// The handlers serve the whole process and may run on any thread; no signal is blocked on any
// thread. The application object installs them from the main thread when it is made, before
// anything loads, and takes them away when it goes; tests install them, raise a signal and pump.
#pragma once

namespace Plat {

// Installs the handlers. Installations nest: only the first installs (and forgets the signals of
// an earlier installation), and each must be paired with one UninstallEndSignalHandlers.
void InstallEndSignalHandlers();
// Ends one installation; the last puts back the handlers that were there before, on each signal
// whose handler is still this one (a handler set since by someone else stays).
void UninstallEndSignalHandlers();
// For a program whose session is over and saved: the end signals are ignored from here to its
// exit, so that one that comes while it exits (while the application object goes, and after)
// changes nothing, not even its exit code. An UninstallEndSignalHandlers after it keeps them
// ignored.
void IgnoreEndSignals();

}  // namespace Plat

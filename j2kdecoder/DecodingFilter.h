// The system-call filter of the JPEG 2000 decoder program: once installed, the process may read
// its input, write its answer, manage memory that is never executable, unwind a C++ exception,
// end, and signal itself (abort). Any other call, a call of another architecture or numbering
// (x32), and any of the calls above with other arguments (a signal to another process, executable
// memory, a futex operation other than the wake the unwinder makes) end the process at once.
#pragma once

namespace Plat {

// Installs the filter for the calling process, with no way back and no way to gain privileges.
// False when the system refuses it.
bool InstallDecodingFilter();

}  // namespace Plat

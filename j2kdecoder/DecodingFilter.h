// The system-call filter of the JPEG 2000 decoder program: once installed, the process holds no
// capability and may read its input, write its answer, tell a fault of the C library on its
// errors' descriptor (writev), manage memory that is never executable, unwind a C++ exception,
// end, and abort. Any other call, a call of another architecture (i386 through `int $0x80`) or
// numbering (x32), and any of the calls above with other arguments (a signal other than SIGABRT
// or to another process, executable memory, writev to another descriptor, a futex operation other
// than the wake the unwinder makes) end the process at once.
#pragma once

#include <linux/filter.h>

#include <cstdint>
#include <vector>

namespace J2kDecoder {

// The filter's program for the process whose id is given, as InstallDecodingFilter installs it.
std::vector<sock_filter> DecodingFilterProgram(std::uint32_t self);

// Gives up every capability, then installs the filter for the calling process, with no way back
// and no way to gain privileges. False when the system refuses either.
bool InstallDecodingFilter();

}  // namespace J2kDecoder

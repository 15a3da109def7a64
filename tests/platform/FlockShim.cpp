// flock as it fails where folders cannot be locked, for the tests: linked into the platform
// tests in place of the C library's, and built as a library that a test preloads into the
// program. ZEST_FLOCK_FAILS chooses the failure: "EBADF" fails it on a descriptor not open for
// writing, as an NFS client does (it locks byte ranges, which needs a descriptor open for
// writing); "ENOLCK" fails it always, as where no lock service answers. Unset, it is the
// system's own.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" int flock(int fd, int operation) noexcept {
    const char* fails = std::getenv("ZEST_FLOCK_FAILS");
    if (fails != nullptr && std::strcmp(fails, "ENOLCK") == 0) {
        errno = ENOLCK;
        return -1;
    }
    if (fails != nullptr && std::strcmp(fails, "EBADF") == 0) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
            errno = EBADF;
            return -1;
        }
    }
    return static_cast<int>(syscall(SYS_flock, fd, operation));
}

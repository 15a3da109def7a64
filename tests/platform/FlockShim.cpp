// flock as it fails where folders cannot be locked, and getuid as another user's process sees
// it, for the tests: linked into the platform and game tests in place of the C library's, and
// built as a library that a test preloads into the program.
//
// ZEST_FLOCK_FAILS chooses how flock behaves: "EBADF" fails it on a descriptor not open for
// writing, as an NFS client does (it locks byte ranges, which needs a descriptor open for
// writing); "ENOLCK" fails it always, as where no lock service answers; "UNSHARED" lets it
// succeed without locking anything, as on a view of the folder (FUSE) whose locks stay on its
// own side. Unset, it is the system's own.
//
// ZEST_PRETEND_UID makes getuid answer that number, so that this process takes the sockets of
// the real user for another user's.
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
    if (fails != nullptr && std::strcmp(fails, "UNSHARED") == 0) {
        return fcntl(fd, F_GETFD) < 0 ? -1 : 0;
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

extern "C" uid_t getuid() noexcept {
    if (const char* pretend = std::getenv("ZEST_PRETEND_UID")) {
        return static_cast<uid_t>(std::strtoul(pretend, nullptr, 10));
    }
    return static_cast<uid_t>(syscall(SYS_getuid));
}

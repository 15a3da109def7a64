#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Log.h"
#include "platform/linux/AbstractSocket.h"

namespace Plat {
namespace {

// The file locked where the folder itself cannot be; made once and kept, so that no holder ever
// removes a file another process has just opened.
constexpr const char* kLockFileName = ".lock";

// What one way of locking came to: the descriptor that holds the lock when held.
struct Outcome {
    FolderLock::State state = FolderLock::State::kNone;
    int fd = -1;
    int error = 0;
};

Outcome Failed(int error) {
    return {FolderLock::State::kNone, -1, error};
}

// flock on the descriptor (which may be -1 after a failed open); closed unless it holds the lock.
Outcome FlockOn(int fd) {
    if (fd < 0) {
        return Failed(errno);
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return {FolderLock::State::kHeld, fd, 0};
    }
    const int error = errno;
    close(fd);
    return {error == EWOULDBLOCK ? FolderLock::State::kBusy : FolderLock::State::kNone, -1, error};
}

Outcome LockFolder(int folder, const std::string& /*identity*/) {
    return FlockOn(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Outcome LockFileInFolder(int folder, const std::string& /*identity*/) {
    // Never through a link, never blocked by a FIFO, and only a plain file.
    int fd = openat(folder, kLockFileName, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                    0600);
    struct stat info {};
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        close(fd);
        return Failed(EINVAL);
    }
    return FlockOn(fd);
}

Outcome LockSocket(int /*folder*/, const std::string& identity) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return Failed(errno);
    }
    sockaddr_un address{};
    const socklen_t length = Internal::AbstractAddress("zest-folder-lock " + identity, address);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        return {FolderLock::State::kHeld, fd, 0};
    }
    const int error = errno;
    close(fd);
    return {error == EADDRINUSE ? FolderLock::State::kBusy : FolderLock::State::kNone, -1, error};
}

struct Way {
    FolderLock::Means means;
    const char* what;
    Outcome (*lock)(int folder, const std::string& identity);
};

constexpr Way kWays[] = {
    {FolderLock::Means::kFolder, "the folder", &LockFolder},
    {FolderLock::Means::kFile, "its file \".lock\"", &LockFileInFolder},
    {FolderLock::Means::kSocket, "a socket named after it", &LockSocket},
};

}  // namespace

// One locked descriptor; closing it releases the lock (unless a forked child still shares it).
struct FolderLock::Holder {
    Holder(int descriptor, dev_t folderDevice, ino_t folderInode)
        : fd(descriptor), device(folderDevice), inode(folderInode) {}
    ~Holder() { close(fd); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool Is(const struct stat& info) const { return info.st_dev == device && info.st_ino == inode; }

    const int fd;
    const dev_t device;
    const ino_t inode;
};

FolderLock FolderLock::Take(const std::string& folder) {
    FolderLock lock;
    // A path descriptor needs no permission on the folder: one that cannot be read still has its
    // identity and its files.
    const int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return lock;
    }
    lock.mIdentity = "device " + std::to_string(static_cast<unsigned long long>(info.st_dev)) +
                     " inode " + std::to_string(static_cast<unsigned long long>(info.st_ino));
    for (const Way& way : kWays) {
        const Outcome outcome = way.lock(fd, lock.mIdentity);
        if (outcome.state == State::kNone) {
            Log("FolderLock: cannot lock %s by %s (%s)", folder.c_str(), way.what,
                std::strerror(outcome.error));
            continue;
        }
        lock.mState = outcome.state;
        lock.mMeans = way.means;
        if (outcome.state == State::kHeld) {
            lock.mHolder = std::make_shared<const Holder>(outcome.fd, info.st_dev, info.st_ino);
        }
        break;
    }
    close(fd);
    return lock;
}

bool FolderLock::Covers(const std::string& folder) const {
    struct stat info {};
    return mHolder != nullptr && stat(folder.c_str(), &info) == 0 && mHolder->Is(info);
}

}  // namespace Plat

#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/Log.h"
#include "platform/linux/AbstractSocket.h"
#include "platform/linux/HolderEntry.h"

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
    // Said in place of the error's text where that would mislead.
    const char* why = nullptr;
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

// The holder listens, so that a taker can ask who holds the name: any local user can bind it,
// and another user's socket there says nothing about this folder. Nobody accepts: each taker's
// question stays in the queue until the holder ends, so while one copy runs, the queue's length
// (SOMAXCONN, or net.core.somaxconn where lower: 4096 since Linux 5.4, 128 before) bounds the
// takers that find it answering. Only takers that reach this way ask (the entry refuses the
// others first); a later one finds nobody answering and is not refused by the socket.
Outcome LockSocket(int /*folder*/, const std::string& identity) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return Failed(errno);
    }
    const std::string name = "zest-folder-lock " + identity;
    sockaddr_un address{};
    const socklen_t length = Internal::AbstractAddress(name, address);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        listen(fd, SOMAXCONN) == 0) {
        return {FolderLock::State::kHeld, fd, 0};
    }
    const int error = errno;
    close(fd);
    if (error != EADDRINUSE) {
        return Failed(error);
    }
    const std::optional<uid_t> user = Internal::ListenerUser(name);
    if (user == getuid()) {
        return {FolderLock::State::kBusy, -1, error};
    }
    return {FolderLock::State::kNone, -1, error,
            user ? "its name is taken by another user" : "its name is taken and nobody answers"};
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

// The ways a folder's lock is kept while held: the descriptor of the first way that works
// (closing it releases that lock, unless a forked child still shares it) and the folder's entry
// naming this process, removed by the process that made it.
struct FolderLock::Holder {
    Holder(int lockDescriptor, int folderDescriptor, std::string entryMark,
           const struct stat& folder)
        : fd(lockDescriptor),
          folderFd(folderDescriptor),
          mark(std::move(entryMark)),
          maker(getpid()),
          device(folder.st_dev),
          inode(folder.st_ino) {}
    ~Holder() {
        if (!mark.empty() && getpid() == maker) {
            Internal::ReleaseHolderEntry(folderFd, mark);
        }
        for (int descriptor : {fd, folderFd}) {
            if (descriptor >= 0) {
                close(descriptor);
            }
        }
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool Is(const struct stat& info) const { return info.st_dev == device && info.st_ino == inode; }

    const int fd;
    const int folderFd;
    const std::string mark;
    const pid_t maker;
    const dev_t device;
    const ino_t inode;
};

namespace {

// The first of the ways of kWays that works, and which one it was.
Outcome TakeFirstWay(int fd, const std::string& folder, const std::string& identity,
                     FolderLock::Means& means) {
    for (const Way& way : kWays) {
        const Outcome outcome = way.lock(fd, identity);
        if (outcome.state == FolderLock::State::kNone) {
            Log("FolderLock: cannot lock %s by %s (%s)", folder.c_str(), way.what,
                outcome.why != nullptr ? outcome.why : std::strerror(outcome.error));
            continue;
        }
        means = way.means;
        return outcome;
    }
    return Failed(0);
}

// The folder's entry naming this process; closes nothing.
Internal::HolderClaim ClaimEntry(int fd, const std::string& folder, std::string& mark) {
    const std::optional<Internal::ProcessMark> self = Internal::ProcessMark::Own();
    int error = ENOENT;
    const Internal::HolderClaim claim =
        self ? Internal::ClaimHolderEntry(fd, self->Text(), folder, error)
             : Internal::HolderClaim::kFailed;
    if (claim == Internal::HolderClaim::kFailed) {
        Log("FolderLock: cannot lock %s by an entry naming this process (%s)", folder.c_str(),
            self ? std::strerror(error) : "/proc does not show this process as itself");
    }
    mark = claim == Internal::HolderClaim::kHeld ? self->Text() : std::string();
    return claim;
}

}  // namespace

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
    // A live holder named in the folder ends the taking before anything is made there.
    std::string seen;
    int error = 0;
    if (Internal::SeeHolder(fd, seen, error) == Internal::HolderSeen::kLive) {
        lock.mState = State::kBusy;
        lock.mMeans = Means::kEntry;
        close(fd);
        return lock;
    }
    // Takers by one way meet on it first, so only takers by different ways can race for the
    // entry.
    Means means = Means::kNone;
    const Outcome first = TakeFirstWay(fd, folder, lock.mIdentity, means);
    if (first.state == State::kBusy) {
        lock.mState = State::kBusy;
        lock.mMeans = means;
        close(fd);
        return lock;
    }
    std::string mark;
    const Internal::HolderClaim entry = ClaimEntry(fd, folder, mark);
    if (entry == Internal::HolderClaim::kBusy ||
        (entry == Internal::HolderClaim::kFailed && first.state == State::kNone)) {
        if (first.fd >= 0) {
            close(first.fd);
        }
        close(fd);
        if (entry == Internal::HolderClaim::kBusy) {
            lock.mState = State::kBusy;
            lock.mMeans = Means::kEntry;
        }
        return lock;
    }
    lock.mState = State::kHeld;
    lock.mMeans = first.state == State::kHeld ? means : Means::kEntry;
    // The folder's descriptor stays while the entry does, to remove it wherever the folder goes.
    if (mark.empty()) {
        close(fd);
    }
    lock.mHolder = std::make_shared<const Holder>(first.fd, mark.empty() ? -1 : fd, mark, info);
    return lock;
}

bool FolderLock::Covers(const std::string& folder) const {
    struct stat info {};
    return mHolder != nullptr && stat(folder.c_str(), &info) == 0 && mHolder->Is(info);
}

}  // namespace Plat

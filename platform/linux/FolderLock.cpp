#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/Log.h"

namespace Plat {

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
    return Lock(folder, false);
}

FolderLock FolderLock::Join(const std::string& folder) {
    return Lock(folder, true);
}

FolderLock FolderLock::Lock(const std::string& folder, bool join) {
    FolderLock lock;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return lock;
    }
    lock.mIdentity = "device " + std::to_string(static_cast<unsigned long long>(info.st_dev)) +
                     " inode " + std::to_string(static_cast<unsigned long long>(info.st_ino));

    // The locks this process holds, so that Join finds them: a second descriptor of the folder
    // would find its own process's lock busy.
    static std::mutex mutex;
    static std::vector<std::weak_ptr<const Holder>> held;
    const std::lock_guard<std::mutex> guard(mutex);
    std::erase_if(held, [](const std::weak_ptr<const Holder>& entry) { return entry.expired(); });
    if (join) {
        for (const std::weak_ptr<const Holder>& entry : held) {
            if (std::shared_ptr<const Holder> holder = entry.lock(); holder && holder->Is(info)) {
                close(fd);
                lock.mHolder = std::move(holder);
                lock.mState = State::kHeld;
                return lock;
            }
        }
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) {
            lock.mState = State::kBusy;
        } else {
            Log("FolderLock: cannot lock %s (%s)", folder.c_str(), std::strerror(error));
        }
        return lock;
    }
    auto holder = std::make_shared<const Holder>(fd, info.st_dev, info.st_ino);
    held.push_back(holder);
    lock.mHolder = std::move(holder);
    lock.mState = State::kHeld;
    return lock;
}

bool FolderLock::Covers(const std::string& folder) const {
    struct stat info {};
    return mHolder != nullptr && stat(folder.c_str(), &info) == 0 && mHolder->Is(info);
}

}  // namespace Plat

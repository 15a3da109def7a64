// Exclusive locks on folders between processes: one process at a time holds a folder's lock. The
// lock is on the folder itself (flock on a descriptor of it), so every way of reaching the folder
// meets the same lock: another spelling, a link, a bind mount, another mount or network namespace.
// The system drops it when the holding process ends, however it ends, so it never goes stale.
//
// A process holds each folder's lock once: Take asks for it on a descriptor of its own (and so
// finds it busy while anyone holds it, this process included), while Join shares the lock this
// process already holds, so that the single-instance guard and the writers of the folder's files
// hold one lock between them. A lock stays held while any of its handles lives; a child made by
// fork holds the locks of its parent until it ends or executes another program.
#pragma once

#include <memory>
#include <string>

namespace Plat {

class FolderLock {
public:
    enum class State {
        kNone,  // not locked: the folder is missing or cannot be opened, or the system cannot lock
        kHeld,  // this process holds the lock
        kBusy,  // another holder has it
    };

    FolderLock() = default;

    // The folder's lock on a descriptor of its own. The folder is not made here.
    static FolderLock Take(const std::string& folder);
    // The lock this process holds on the folder, shared; else as Take.
    static FolderLock Join(const std::string& folder);

    State GetState() const { return mState; }
    bool Held() const { return mState == State::kHeld; }
    bool Busy() const { return mState == State::kBusy; }
    // True when the lock is held on the folder that the path names now (it may have been moved
    // or made again since the lock was taken).
    bool Covers(const std::string& folder) const;
    // "device D inode I" of the folder, the same for every way of reaching it; empty when the
    // folder could not be opened.
    const std::string& Identity() const { return mIdentity; }

private:
    struct Holder;

    static FolderLock Lock(const std::string& folder, bool join);

    std::shared_ptr<const Holder> mHolder;
    State mState = State::kNone;
    std::string mIdentity;
};

}  // namespace Plat

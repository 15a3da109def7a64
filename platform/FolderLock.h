// Exclusive locks on folders between processes: one process at a time holds a folder's lock. The
// lock is on the folder itself (flock on a descriptor of it), so every way of reaching the folder
// that shares its locks meets the same lock: another spelling, a link, a bind mount, another
// mount or network namespace. The system drops it when the holding process ends, however it
// ends, so it never goes stale.
//
// Where the folder itself cannot be locked for any reason but another holder (an NFS client,
// whose flock needs a descriptor open for writing; a folder that cannot be opened for reading;
// a system without the lock), the lock is taken on the file ".lock" in the folder, opened for
// writing, made on first use and kept. Where that fails too, the folder's lock is a socket in
// the abstract namespace named after the folder's device and inode: it holds within one network
// namespace, and is believed busy only when its holder is a process of this user. Every process
// tries the ways in the same order, so two processes on one folder meet on the first way that
// works there.
//
// Two processes may still reach the folder by ways whose locks never meet (one an NFS client
// of the other's disk, a FUSE view of the folder with locks of its own and another device). So
// the holder also names itself in the folder's content, in the entry ".holder" (a link whose
// text names the machine's boot, the process and its start time), which every view shows: a taker
// that finds there a live process of this machine finds the folder busy, before it makes anything;
// an entry left by a process that has ended (killed, or before a reboot) is taken over. The entry
// goes with the last handle. Where it cannot be made (a read-only folder), the other ways hold
// alone, and where only it can be made, it holds alone.
//
// A handle is a share of one lock: copies share it, and it stays held while any copy lives (the
// single-instance guard hands its lock to the writers of the folder's files this way). Take asks
// for a lock of its own, so it finds the folder busy while anyone holds it, this process
// included. A child made by fork holds the locks of its parent until it ends or executes another
// program, except the entry, which names the parent.
#pragma once

#include <memory>
#include <string>

namespace Plat {

class FolderLock {
public:
    enum class State {
        kNone,  // not locked: the folder is missing, or no way of locking it works here
        kHeld,  // this process holds the lock
        kBusy,  // another holder has it
    };
    // How a held or busy lock is kept: the ways, in the order they are tried.
    enum class Means {
        kNone,
        kFolder,  // flock on the folder
        kFile,    // flock on the file ".lock" in the folder
        kSocket,  // the abstract socket named after the folder
        kEntry,   // only the entry naming the holder; or, when busy, that entry named a live one
    };

    FolderLock() = default;

    // The folder's lock on a descriptor of its own. The folder is not made here.
    static FolderLock Take(const std::string& folder);

    State GetState() const { return mState; }
    Means GetMeans() const { return mMeans; }
    bool Held() const { return mState == State::kHeld; }
    bool Busy() const { return mState == State::kBusy; }
    // True when the lock is held on the folder that the path names now (it may have been moved
    // or made again since the lock was taken).
    bool Covers(const std::string& folder) const;
    // "device D inode I" of the folder, the same for every way of reaching it; empty when the
    // folder could not be found.
    const std::string& Identity() const { return mIdentity; }

private:
    struct Holder;

    std::shared_ptr<const Holder> mHolder;
    State mState = State::kNone;
    Means mMeans = Means::kNone;
    std::string mIdentity;
};

}  // namespace Plat

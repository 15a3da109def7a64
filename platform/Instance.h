// The single-instance guard: the lock of the folder whose files one copy at a time may write,
// held for the life of the process, and the second instance's notification to the first. The
// lock is the folder's (FolderLock): on the folder itself, so that it holds however the folder is
// reached and in any sandbox, or where the folder cannot be locked (as on NFS) on a file in it
// and last on a socket named after it, and beside these an entry in the folder naming the
// holder, which views of the folder whose locks do not meet still share; it goes with its
// process. The first instance also listens on a socket in the abstract namespace named after the
// user, the program and the folder's identity, and turns each notification from a process of the
// same user into a Notify event. A second instance that holds the lock but finds that name
// already answered by a process of its user (the two locked the folder by ways that do not meet)
// is a second instance all the same; a process of another user there is not believed. The socket
// cannot be reached from another network namespace, so it never decides alone who is first.
#pragma once

#include <cstdint>
#include <string>

#include "platform/FolderLock.h"
#include "platform/Thread.h"

namespace Plat {

class InstanceGuard {
public:
    // The name keeps the notifications of different programs apart; the folder is the one to
    // lock, made when missing.
    InstanceGuard(std::string name, std::string folder);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // Takes the lock. True when this process is the first; also when the folder can be neither
    // made nor locked in any way, so that the program still starts (whoever writes into the
    // folder later has to lock it first). False when another holder has it; nothing was made then.
    bool Acquire();
    bool Held() const { return mLock.Held(); }
    // The lock the guard holds, to share with whoever writes into the folder (FolderLock).
    const FolderLock& GetLock() const { return mLock; }
    // From a second instance: posts the two values to the first, which receives them as a Notify
    // event. False when no first instance answers.
    bool NotifyFirst(std::int64_t param1, std::int64_t param2) const;

    // The socket's name for a text (the guard's name with the folder's identity): per user, and
    // short enough for any text.
    static std::string SocketName(const std::string& name);

private:
    // False when a first instance of this user already listens on the name.
    bool StartListening();
    void Listen();

    std::string mName;
    std::string mFolder;
    FolderLock mLock;
    // Where the first instance listens: SocketName of the name and the folder's identity; empty
    // while the folder has none.
    std::string mSocketName;
    int mListener = -1;
    int mWake[2] = {-1, -1};
    Thread mThread;
};

}  // namespace Plat

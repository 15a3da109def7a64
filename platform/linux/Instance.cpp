/*
 * Keeps a second copy of the program off a folder that a first copy already holds, and passes the
 * second copy's request to the first. Acquire takes the folder's lock and, once it is held, binds
 * an abstract Unix socket named after the guard's name and the folder's identity. A thread then
 * accepts connections and posts each same-user peer's 16-byte message as a Notify event. A later
 * copy that finds the lock busy can call NotifyFirst to send two 64-bit values to that socket. The
 * destructor wakes the thread through a pipe before joining it and closing the descriptors.
 */
#include "platform/Instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/Events.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/linux/AbstractSocket.h"

namespace Plat {
namespace {

constexpr size_t kMessageSize = 16;
// How long the first instance waits for a connected peer's message.
constexpr int kReadTimeoutMs = 1000;

// Writes the value's 8 bytes least significant first, so both ends agree whatever the host's byte
// order; for example, 258 becomes 02 01 00 00 00 00 00 00.
void PutInt64(unsigned char* out, std::int64_t value) {
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * i));
    }
}

std::int64_t GetInt64(const unsigned char* in) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    }
    return static_cast<std::int64_t>(value);
}

// Only a peer running as this process's real user is heard, and a failed credentials query counts
// as another user.
bool SameUser(int connection) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           peer.uid == getuid();
}

// Reads one whole message, giving up when the peer stays silent.
bool ReadMessage(int connection, unsigned char* message) {
    size_t got = 0;
    while (got < kMessageSize) {
        pollfd wait{connection, POLLIN, 0};
        // A timeout or a poll failure drops the whole message, so a silent peer holds up the
        // listener for at most one second on each wait.
        if (poll(&wait, 1, kReadTimeoutMs) <= 0) {
            return false;
        }
        const ssize_t n = read(connection, message + got, kMessageSize - got);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

InstanceGuard::InstanceGuard(std::string name, std::string folder)
    : mName(std::move(name)), mFolder(std::move(folder)) {}

InstanceGuard::~InstanceGuard() {
    // One byte on the pipe makes Listen's poll return, so Join does not wait forever.
    if (mWake[1] >= 0) {
        const char stop = 0;
        (void)!write(mWake[1], &stop, 1);
    }
    mThread.Join();
    for (int fd : {mListener, mWake[0], mWake[1]}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

std::string InstanceGuard::SocketName(const std::string& name) {
    // FNV-1a keeps long or odd names within the address's room while staying per name.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : name) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    char text[64];
    std::snprintf(text, sizeof text, "zest-instance-%u-%016llx", static_cast<unsigned>(getuid()),
                  static_cast<unsigned long long>(hash));
    return text;
}

bool InstanceGuard::Acquire() {
    if (Held()) {
        return true;
    }
    const std::string folder = MakeFolder(mFolder);
    // A folder that cannot be made or cannot be locked leaves the program running unguarded: true
    // means carry on, and false means another instance holds the folder.
    if (folder.empty()) {
        Log("Instance: cannot make %s; not guarding until it is made", mFolder.c_str());
        return true;
    }
    mLock = FolderLock::Take(folder);
    // Set even when the lock is busy, so NotifyFirst can still reach the holder's socket.
    if (!mLock.Identity().empty()) {
        mSocketName = SocketName(mName + ":" + mLock.Identity());
    }
    if (mLock.Busy()) {
        return false;
    }
    if (!mLock.Held()) {
        Log("Instance: cannot lock %s; not guarding against a second instance", folder.c_str());
        return true;
    }
    if (!StartListening()) {
        // Dropping the lock releases it; a listener of this user on the name is a first instance
        // the lock did not meet, so this copy yields to it.
        mLock = FolderLock();
        return false;
    }
    return true;
}

bool InstanceGuard::StartListening() {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    const socklen_t length = Internal::AbstractAddress(mSocketName, address);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        listen(fd, 4) != 0 || pipe2(mWake, O_CLOEXEC) != 0) {
        const int error = errno;
        if (fd >= 0) {
            close(fd);
        }
        // The name is this user's and the folder's: a process of this user listening there is
        // a first instance on this very folder that the lock did not meet. Another user's
        // socket there is not believed.
        if (error == EADDRINUSE && Internal::ListenerUser(mSocketName) == getuid()) {
            return false;
        }
        Log("Instance: cannot listen (%s); notifications are lost",
            error == EADDRINUSE ? "the name is taken by another user" : std::strerror(error));
        return true;
    }
    mListener = fd;
    mThread.Start([this] { Listen(); });
    return true;
}

void InstanceGuard::Listen() {
    for (;;) {
        pollfd waits[2] = {{mListener, POLLIN, 0}, {mWake[0], POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // The wake pipe is checked before any pending connection, so shutdown never waits on a
        // peer.
        if (waits[1].revents != 0) {
            return;
        }
        const int connection = accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        unsigned char message[kMessageSize];
        if (SameUser(connection) && ReadMessage(connection, message)) {
            Event event;
            event.type = EventType::Notify;
            event.param1 = GetInt64(message);
            event.param2 = GetInt64(message + 8);
            PostEvent(event);
        }
        close(connection);
    }
}

bool InstanceGuard::NotifyFirst(std::int64_t param1, std::int64_t param2) const {
    if (mSocketName.empty()) {
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address{};
    const socklen_t length = Internal::AbstractAddress(mSocketName, address);
    unsigned char message[kMessageSize];
    PutInt64(message, param1);
    PutInt64(message + 8, param2);
    // MSG_NOSIGNAL turns a peer that closed first into a failed send rather than a SIGPIPE, and
    // false tells the caller that nobody received the message.
    const bool sent =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        send(fd, message, kMessageSize, MSG_NOSIGNAL) == static_cast<ssize_t>(kMessageSize);
    close(fd);
    return sent;
}

}  // namespace Plat

// Addresses in the abstract namespace of Unix sockets, shared by the socket users of the Linux
// implementation: a name there needs no file, and goes when the last socket bound to it closes.
// Any local user may bind any name, so a name taken is believed only after asking who took it.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

namespace Plat::Internal {

// The address of the name: a leading zero byte, then the name (no terminator). The name must be
// shorter than the address's room (107 bytes).
inline socklen_t AbstractAddress(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// The user of the process that listens on the name, as the system records it (SO_PEERCRED);
// none when nobody answers there: the name is free, bound without listening, or its queue is
// full. Never waits: the connection is only queued, and closed at once.
inline std::optional<uid_t> ListenerUser(const std::string& name) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    sockaddr_un address{};
    const socklen_t length = AbstractAddress(name, address);
    ucred peer{};
    socklen_t peerLength = sizeof peer;
    const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                          getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) == 0;
    close(fd);
    return answered ? std::optional<uid_t>(peer.uid) : std::nullopt;
}

}  // namespace Plat::Internal

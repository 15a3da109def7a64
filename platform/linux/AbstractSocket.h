// Addresses in the abstract namespace of Unix sockets, shared by the socket users of the Linux
// implementation: a name there needs no file, and goes when the last socket bound to it closes.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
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

}  // namespace Plat::Internal

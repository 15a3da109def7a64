// A name in the abstract namespace of Unix sockets taken by the test, as another process (another
// copy, another user's program) would take it: bound, listening unless asked not to, and freed
// when the test's scope ends.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include "platform/linux/AbstractSocket.h"

namespace TestSupport {

class BoundName {
public:
    explicit BoundName(const std::string& name, bool listens = true)
        : mFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        const socklen_t length = Plat::Internal::AbstractAddress(name, address);
        mTaken = mFd >= 0 && bind(mFd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                 (!listens || listen(mFd, 4) == 0);
    }
    ~BoundName() {
        if (mFd >= 0) {
            close(mFd);
        }
    }
    BoundName(const BoundName&) = delete;
    BoundName& operator=(const BoundName&) = delete;

    // True when the name is this test's.
    bool Taken() const { return mTaken; }

private:
    int mFd;
    bool mTaken = false;
};

}  // namespace TestSupport

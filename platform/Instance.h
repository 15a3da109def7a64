// The single-instance guard: one lock per user and name, held for the life of the process, and
// the second instance's notification to the first. The lock is a socket in the abstract
// namespace, so it vanishes with its process and never goes stale; the first instance listens
// on it and turns each notification from a process of the same user into a Notify event.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Thread.h"

namespace Plat {

class InstanceGuard {
public:
    explicit InstanceGuard(std::string name);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // Takes the lock. True when this process is the first (also when the system offers no way to
    // tell, so the program still starts); false when another process holds it.
    bool Acquire();
    bool Held() const { return mListener >= 0; }
    // From a second instance: posts the two values to the first, which receives them as a Notify
    // event. False when no first instance answers.
    bool NotifyFirst(std::int64_t param1, std::int64_t param2) const;

    // The socket's name for a guard name: per user, and short enough for any name.
    static std::string SocketName(const std::string& name);

private:
    void Listen();

    std::string mName;
    int mListener = -1;
    int mWake[2] = {-1, -1};
    Thread mThread;
};

}  // namespace Plat

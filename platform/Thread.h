// A thread that is always joined: the program's worker threads (cursor, resource loading, level
// loading) end when the owner waits for them, never detached. Re-entrant locks are
// std::recursive_mutex, used directly.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

#include "platform/Crash.h"

namespace Plat {

class Thread {
public:
    Thread() = default;
    ~Thread() { Join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the body on a new thread; false when a thread is still attached to this object.
    bool Start(std::function<void()> body) {
        if (mThread.joinable()) {
            return false;
        }
        mThread = std::thread([body = std::move(body)] {
            ThreadCrashStack crashStack;
            body();
        });
        return true;
    }
    void Join() {
        if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id()) {
            mThread.join();
        }
    }
    bool Joinable() const { return mThread.joinable(); }

private:
    std::thread mThread;
};

}  // namespace Plat

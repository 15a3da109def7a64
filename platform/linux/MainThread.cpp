#include "platform/MainThread.h"

#include <deque>
#include <mutex>
#include <thread>

namespace Plat {
namespace {

struct MainThreadState {
    std::mutex mutex;
    std::thread::id id = std::this_thread::get_id();
    std::deque<std::function<void()>> tasks;
};

MainThreadState& State() {
    static MainThreadState state;
    return state;
}

// Touched during static initialisation, which runs on the thread that starts the process, so the
// recorded id is that thread's even when another thread asks first.
[[maybe_unused]] const bool gStateBuilt = (State(), true);

}  // namespace

void SetMainThread() {
    std::lock_guard lock(State().mutex);
    State().id = std::this_thread::get_id();
}

bool IsMainThread() {
    std::lock_guard lock(State().mutex);
    return State().id == std::this_thread::get_id();
}

void RunOnMainThread(std::function<void()> task) {
    if (IsMainThread()) {
        task();
        return;
    }
    std::lock_guard lock(State().mutex);
    State().tasks.push_back(std::move(task));
}

void RunMainThreadTasks() {
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(State().mutex);
        tasks.swap(State().tasks);
    }
    for (auto& task : tasks) {
        task();
    }
}

}  // namespace Plat

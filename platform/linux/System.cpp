/*
 * Supplies Linux process services: a replaceable millisecond clock, the running executable's path
 * and version, and thread helpers. Time goes through one atomic Clock pointer. TickCount and Sleep
 * forward to whatever clock is installed, which is the steady clock unless SetClock or a
 * ScopedClock puts another in its place, such as a ManualClock. A ScopedClock puts back the clock
 * it replaced when it is destroyed, so nested scopes must end in reverse order.
 */
#include "platform/System.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace Plat {
namespace {

class SteadyClock : public Clock {
public:
    std::uint32_t NowMs() override {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        // Offset so that the first minutes after boot never read as 0.
        return static_cast<std::uint32_t>(ms) + 1;
    }
    void SleepMs(std::uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

SteadyClock gSteadyClock;
// SetClock(nullptr) goes back to this clock, so the pointer is never null.
std::atomic<Clock*> gClock{&gSteadyClock};

}  // namespace

ManualClock::ManualClock(std::uint32_t start) : mNow(start) {}
std::uint32_t ManualClock::NowMs() {
    return mNow.load();
}
// Returns at once and moves the clock forward by ms, so a loop that waits on TickCount still sees
// time pass.
void ManualClock::SleepMs(std::uint32_t ms) {
    Advance(ms);
}
void ManualClock::Advance(std::uint32_t ms) {
    mNow.fetch_add(ms);
}
void ManualClock::Set(std::uint32_t now) {
    mNow.store(now);
}

void SetClock(Clock* clock) {
    gClock.store(clock != nullptr ? clock : &gSteadyClock);
}

// exchange swaps in the new clock and keeps the old one in a single atomic step.
ScopedClock::ScopedClock(Clock& clock) : mPrevious(gClock.exchange(&clock)) {}
ScopedClock::~ScopedClock() {
    gClock.store(mPrevious);
}

std::uint32_t TickCount() {
    return gClock.load()->NowMs();
}
void Sleep(std::uint32_t ms) {
    gClock.load()->SleepMs(ms);
}

std::string ExecutablePath() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // A link that fills the whole buffer may have been cut short, so it is rejected like a failure
    // and gives an empty path.
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) {
        return {};
    }
    path.resize(static_cast<size_t>(length));
    return path;
}

std::string ExecutableDirectory() {
    const std::string path = ExecutablePath();
    const size_t slash = path.find_last_of('/');
    // Drops the last slash and the name after it: "/opt/app/zest" gives "/opt/app". A file in the
    // root directory, or an empty path, gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string ProductVersion() {
    return ZEST_PRODUCT_VERSION;
}

std::string ProductVersionOf(const std::string& path) {
    // Only the running executable's own version is known; any other path gives an empty string.
    return !path.empty() && path == ExecutablePath() ? ProductVersion() : std::string();
}

std::uint32_t CurrentThreadId() {
    return static_cast<std::uint32_t>(syscall(SYS_gettid));
}

void SetCurrentThreadPriority(ThreadPriority priority) {
    // Per-thread nice value; lowering it needs privileges, so a refusal is expected and ignored.
    const int nice = priority == ThreadPriority::AboveNormal ? -2 : 0;
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(CurrentThreadId()), nice);
}

void IgnoreFileSizeSignal() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXFSZ, &action, nullptr);
}

bool IsTabletPC() {
    return false;
}

ScreenSaverInfo GetScreenSaverInfo() {
    return {};
}

}  // namespace Plat

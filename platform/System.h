// Process facts and time: the one monotonic millisecond clock (which tests replace with a clock
// they step), sleeping, thread identities and priorities, and the few system facts the application
// asks for.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#ifndef ZEST_PRODUCT_VERSION
#define ZEST_PRODUCT_VERSION "1.0.0.0"
#endif

namespace Plat {

// Milliseconds that wrap at 32 bits; differences are taken signed by the callers.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t NowMs() = 0;
    virtual void SleepMs(std::uint32_t ms) = 0;
};

// A clock that only moves when told to. Sleeping on it advances it at once, so code that paces
// itself by sleeping runs at full speed under test.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::uint32_t start = 1000);
    std::uint32_t NowMs() override;
    void SleepMs(std::uint32_t ms) override;
    void Advance(std::uint32_t ms);
    void Set(std::uint32_t now);

private:
    std::atomic<std::uint32_t> mNow;
};

// Installs a clock for the whole process; nullptr restores the steady system clock. The caller
// keeps the clock alive while it is installed.
void SetClock(Clock* clock);
// Installs a clock for a scope (a test), restoring the previous one afterwards.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* mPrevious;
};

// Time of the installed clock, in milliseconds; never 0 with the system clock, since callers use
// 0 for "not started".
std::uint32_t TickCount();
void Sleep(std::uint32_t ms);

// The running program file and its folder (without a trailing separator).
std::string ExecutablePath();
std::string ExecutableDirectory();
// The product version, fixed when the program is built.
std::string ProductVersion();
// The product version of a file: the build constant for our own program file, empty for any other
// (no other file here carries a version resource).
std::string ProductVersionOf(const std::string& path);

std::uint32_t CurrentThreadId();

enum class ThreadPriority { Normal, AboveNormal };
// Best effort: ordinary users cannot raise a thread's priority on Linux, so this changes nothing
// when the system refuses.
void SetCurrentThreadPriority(ThreadPriority priority);

// A write beyond the process's file-size limit (ulimit -f) fails with EFBIG from here on, as any
// other failed write, instead of ending the process by SIGXFSZ. For the whole process; the
// application object calls it when it is made.
void IgnoreFileSizeSignal();

// Pen tablets get no special treatment here.
bool IsTabletPC();

// The system's screen-saver settings. No portable way exists to read the timeout here, so the
// screen saver counts as not enabled and idle pausing stays off.
struct ScreenSaverInfo {
    bool enabled = false;
    int timeoutSeconds = 0;
    bool running = false;
};
ScreenSaverInfo GetScreenSaverInfo();

}  // namespace Plat

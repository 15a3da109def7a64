// A limit on a call that must never wait (an open of a pipe, say): when the scope is still running
// after the given seconds, the test process ends with a line that says what hung, so a hang is a
// failure of the suite rather than a suite that never ends. One watchdog at a time.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace TestSupport {

class Watchdog {
public:
    Watchdog(unsigned seconds, const char* what) {
        sWhat = what;
        struct sigaction action {};
        action.sa_handler = Expired;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, &mOld);
        alarm(seconds);
    }
    ~Watchdog() {
        alarm(0);
        sigaction(SIGALRM, &mOld, nullptr);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static void Expired(int) {
        constexpr char kPrefix[] = "watchdog: still waiting in ";
        ssize_t ignored = write(STDERR_FILENO, kPrefix, sizeof(kPrefix) - 1);
        ignored = write(STDERR_FILENO, sWhat, std::strlen(sWhat));
        ignored = write(STDERR_FILENO, "\n", 1);
        (void)ignored;
        _exit(1);
    }

    static inline const char* sWhat = "";
    struct sigaction mOld {};
};

}  // namespace TestSupport

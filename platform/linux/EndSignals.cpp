#include "platform/EndSignals.h"

#include <signal.h>

#include <atomic>
#include <iterator>

#include "platform/linux/EndSignalsInternal.h"

namespace Plat {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kEndSignalCount = static_cast<int>(std::size(kEndSignals));

// The only state the handler touches: a lock-free atomic is safe to store from a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool> gSignalled{false};

// Main thread only.
bool gEndPosted = false;
int gInstallations = 0;
struct sigaction gPreviousActions[kEndSignalCount];

void OnEndSignal(int /*signal*/) {
    gSignalled.store(true, std::memory_order_relaxed);
}

// A signal ignored when the program starts stays ignored: whoever started it asked for that
// (nohup ignores SIGHUP, a shell ignores SIGINT for a program it runs in the background).
void InstallHandler(int signal, struct sigaction& previous) {
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = &OnEndSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted calls resume: the handler only records the signal, the loop acts on it.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallEndSignalHandlers() {
    if (gInstallations++ > 0) {
        return;
    }
    gEndPosted = false;
    gSignalled.store(false);
    for (int i = 0; i < kEndSignalCount; ++i) {
        InstallHandler(kEndSignals[i], gPreviousActions[i]);
    }
}

void UninstallEndSignalHandlers() {
    if (gInstallations == 0 || --gInstallations > 0) {
        return;
    }
    for (int i = 0; i < kEndSignalCount; ++i) {
        struct sigaction current {};
        sigaction(kEndSignals[i], nullptr, &current);
        if (current.sa_handler == &OnEndSignal) {
            sigaction(kEndSignals[i], &gPreviousActions[i], nullptr);
        }
    }
}

void IgnoreEndSignals() {
    for (const int signal : kEndSignals) {
        struct sigaction action {};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

namespace Internal {

bool TakeEndSignal() {
    if (gEndPosted || !gSignalled.load(std::memory_order_relaxed)) {
        return false;
    }
    gEndPosted = true;
    return true;
}

}  // namespace Internal
}  // namespace Plat

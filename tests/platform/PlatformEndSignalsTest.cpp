#include <gtest/gtest.h>
#include <signal.h>

#include <thread>
#include <vector>

#include "platform/EndSignals.h"
#include "platform/Events.h"

namespace {

using Plat::Event;
using Plat::EventType;

// The handlers installed for each test and taken away after it, with the queue empty.
class PlatformEndSignals : public ::testing::Test {
protected:
    void SetUp() override {
        Plat::ClearEvents();
        Plat::InstallEndSignalHandlers();
    }
    void TearDown() override {
        Plat::UninstallEndSignalHandlers();
        Plat::ClearEvents();
    }

    static std::vector<EventType> Pump() {
        Plat::PumpEvents();
        std::vector<EventType> types;
        Event event;
        while (Plat::PollEvent(event)) {
            EXPECT_EQ(event.window, 0u);
            types.push_back(event.type);
        }
        return types;
    }
};

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

TEST_F(PlatformEndSignals, EachSignalPostsOneEndSessionAndLaterOnesNothing) {
    for (int signal : kEndSignals) {
        SCOPED_TRACE(signal);
        EXPECT_TRUE(Pump().empty());
        ASSERT_EQ(raise(signal), 0);  // the process lives on: the handler only records it
        EXPECT_EQ(Pump(), std::vector<EventType>{EventType::EndSession});
        // While the program ends, further signals of any kind are not told again.
        for (int again : kEndSignals) {
            ASSERT_EQ(raise(again), 0);
        }
        EXPECT_TRUE(Pump().empty());
        // A new installation starts with no signal recorded.
        Plat::UninstallEndSignalHandlers();
        Plat::InstallEndSignalHandlers();
    }
}

TEST_F(PlatformEndSignals, SignalCaughtOnAnotherThreadReachesTheMainThreadsPump) {
    // raise() sends the signal to the calling thread, so the handler runs on the worker.
    std::thread worker([] { raise(SIGTERM); });
    worker.join();
    EXPECT_EQ(Pump(), std::vector<EventType>{EventType::EndSession});
}

// Sets a signal's handler for the test and puts the earlier one back after it.
class ScopedHandler {
public:
    ScopedHandler(int signal, void (*handler)(int)) : mSignal(signal) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &mPrevious);
    }
    ~ScopedHandler() { sigaction(mSignal, &mPrevious, nullptr); }
    ScopedHandler(const ScopedHandler&) = delete;
    ScopedHandler& operator=(const ScopedHandler&) = delete;

private:
    int mSignal;
    struct sigaction mPrevious {};
};

volatile sig_atomic_t gOwnHandlerRuns = 0;
void OwnHandler(int) {
    gOwnHandlerRuns = gOwnHandlerRuns + 1;
}

TEST_F(PlatformEndSignals, AnIgnoredSignalStaysIgnored) {
    Plat::UninstallEndSignalHandlers();
    const ScopedHandler ignored(SIGHUP, SIG_IGN);
    Plat::InstallEndSignalHandlers();
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_TRUE(Pump().empty());
    // The others are caught as ever.
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_EQ(Pump(), std::vector<EventType>{EventType::EndSession});
}

TEST_F(PlatformEndSignals, UninstallPutsBackThePreviousHandlers) {
    Plat::UninstallEndSignalHandlers();
    const ScopedHandler own(SIGTERM, &OwnHandler);
    gOwnHandlerRuns = 0;
    Plat::InstallEndSignalHandlers();
    Plat::UninstallEndSignalHandlers();
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_EQ(gOwnHandlerRuns, 1);
    EXPECT_TRUE(Pump().empty());
}

// Installations nest: the handlers stay until the last one ends, and the last puts the earlier
// handlers back only where its own are still in place.
TEST_F(PlatformEndSignals, TheLastOfNestedInstallationsLeavesALaterHandler) {
    Plat::InstallEndSignalHandlers();
    Plat::UninstallEndSignalHandlers();
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_EQ(Pump(), std::vector<EventType>{EventType::EndSession});

    struct sigaction own {};
    own.sa_handler = &OwnHandler;
    sigemptyset(&own.sa_mask);
    sigaction(SIGINT, &own, nullptr);
    Plat::UninstallEndSignalHandlers();
    gOwnHandlerRuns = 0;
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_EQ(gOwnHandlerRuns, 1);
    struct sigaction term {};
    sigaction(SIGTERM, nullptr, &term);
    EXPECT_EQ(term.sa_handler, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    Plat::InstallEndSignalHandlers();  // the fixture's, ended after the test
}

}  // namespace

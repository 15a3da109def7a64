// The game's application and the signals of the process: a file-size limit makes a save fail,
// which the player is told, instead of ending the game; and the end signals are ignored before
// the application goes at the end of the program.
#include <signal.h>
#include <sys/resource.h>

#include "tests/game/screens/GameAppFixture.h"

namespace GameAppTest {
namespace {

using GameAppSignals = GameAppFixture;

// A file-size limit below the size of "pref.dat" (ulimit -f): the save fails as a write that
// cannot be made, the game goes on and tells the player.
TEST_F(GameAppSignals, AFileSizeLimitMakesTheSaveFailAndIsTold) {
    StartWithProfile(L"Ann");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit low = old;
    low.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    const bool saved = gProfileStore.Save();
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(saved);
    Updates(2);
    EXPECT_EQ(mAnswers.mNotices, std::vector<std::string>{"nosave"});
    EXPECT_TRUE(gProfileStore.Save());
}

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// What each end signal would do while the application is being destroyed.
std::vector<void (*)(int)> gHandlersWhileGoing;

class RecordingEngine : public TestEngine3 {
public:
    ~RecordingEngine() override {
        for (const int signal : kEndSignals) {
            struct sigaction action {};
            sigaction(signal, nullptr, &action);
            gHandlersWhileGoing.push_back(action.sa_handler);
        }
    }
};

// An end signal that comes while the application goes at the end of the program changes nothing:
// the signals are ignored before the application object is destroyed, and stay so.
TEST_F(GameAppSignals, TheEndSignalsAreIgnoredBeforeTheApplicationGoes) {
    struct sigaction before[3];
    for (int i = 0; i < 3; ++i) {
        sigaction(kEndSignals[i], nullptr, &before[i]);
    }
    Zest::SetDataFolder(mUserData.Path());
    gHandlersWhileGoing.clear();
    EXPECT_EQ(EndRun(std::make_unique<RecordingEngine>()), 0);
    EXPECT_EQ(gHandlersWhileGoing, std::vector<void (*)(int)>(3, SIG_IGN));
    for (int i = 0; i < 3; ++i) {
        struct sigaction now {};
        sigaction(kEndSignals[i], nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        sigaction(kEndSignals[i], &before[i], nullptr);
    }
}

}  // namespace
}  // namespace GameAppTest

/*
 * Tests the platform layer against what it can be seen to do: a swappable clock that drives tick
 * counts, sleeps and window timers, facts about the running executable, thread start and join,
 * text conversions, XDG folder lookup, and folder creation that resolves every spelling of a path.
 * Clock tests install a ManualClock through ScopedClock, so time moves only when the test advances
 * it. The timer test drains the event queue after each pump to count fresh timer events. Path
 * tests set environment variables and work inside a temporary folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "PlatformTestSupport.h"
#include "platform/Events.h"
#include "platform/Paths.h"
#include "platform/System.h"
#include "platform/Thread.h"
#include "platform/Utf.h"
#include "platform/Window.h"

namespace {

using PlatTest::ScopedEnv;
using PlatTest::TempDir;

TEST(PlatformClock, ManualClockDrivesTickCountAndSleep) {
    Plat::ManualClock clock(5000);
    {
        Plat::ScopedClock use(clock);
        EXPECT_EQ(Plat::TickCount(), 5000u);
        Plat::Sleep(250);
        EXPECT_EQ(Plat::TickCount(), 5250u);
        // 0xFFFFFFF0 plus 0x20 is 0x100000010, which kept to 32 bits is 0x10, the value the next
        // check expects.
        clock.Set(0xFFFFFFF0u);
        clock.Advance(0x20);
        EXPECT_EQ(Plat::TickCount(), 0x10u);  // wraps like a 32-bit tick count
    }
    // Leaving the scope restores the real clock, so the value no longer matches the manual one.
    EXPECT_NE(Plat::TickCount(), 0x10u);  // the system clock is back
    EXPECT_NE(Plat::TickCount(), 0u);
}

TEST(PlatformClock, WindowTimersFireByThePlatformClockWithoutPilingUp) {
    Plat::ManualClock clock(1000);
    Plat::ScopedClock use(clock);
    // Clears events left from earlier tests so the counts below see only this window's timers.
    Plat::ClearEvents();
    Plat::WindowDesc desc;
    desc.messageOnly = true;
    auto window = Plat::Window::Create(desc);
    ASSERT_NE(window, nullptr);
    // Timer id 100 comes due 10 ticks after the clock's 1000, so it fires at 1010 and not at 1009.
    window->SetTimer(100, 10);

    // Drains the whole queue and counts only timer events for id 100, so each call sees just what
    // the last pump produced.
    auto timerEvents = [] {
        int count = 0;
        Plat::Event event;
        while (Plat::PollEvent(event)) {
            count += event.type == Plat::EventType::Timer && event.timerId == 100;
        }
        return count;
    };
    Plat::PumpEvents();
    EXPECT_EQ(timerEvents(), 0);
    clock.Advance(9);
    Plat::PumpEvents();
    EXPECT_EQ(timerEvents(), 0);
    clock.Advance(1);
    Plat::PumpEvents();
    EXPECT_EQ(timerEvents(), 1);
    // 55 ticks cover five periods, yet only one event is expected because missed periods are not
    // queued up.
    clock.Advance(55);  // a long stall still gives one tick per pump
    Plat::PumpEvents();
    EXPECT_EQ(timerEvents(), 1);
    // After the kill, a full period passing must yield no event.
    window->KillTimer(100);
    clock.Advance(100);
    Plat::PumpEvents();
    EXPECT_EQ(timerEvents(), 0);
}

TEST(PlatformSystem, ProcessFacts) {
    const std::string path = Plat::ExecutablePath();
    ASSERT_FALSE(path.empty());
    // rfind at position 0 tests that the path starts with the directory plus a slash.
    EXPECT_EQ(path.rfind(Plat::ExecutableDirectory() + "/", 0), 0u);
    EXPECT_EQ(Plat::ExecutableDirectory().back() == '/', false);
    EXPECT_EQ(Plat::ProductVersionOf(path), Plat::ProductVersion());
    // A path expected to carry no version information gives an empty string rather than an error.
    EXPECT_EQ(Plat::ProductVersionOf("/usr/lib/ddraw.dll"), "");
    EXPECT_FALSE(Plat::ProductVersion().empty());
}

TEST(PlatformSystem, ThreadsAreJoinedAndHaveTheirOwnIds) {
    std::atomic<std::uint32_t> workerId{0};
    {
        Plat::Thread thread;
        // The lambda runs on the new thread, and the atomic makes its write visible here once the
        // thread is joined.
        ASSERT_TRUE(thread.Start([&] {
            Plat::SetCurrentThreadPriority(Plat::ThreadPriority::AboveNormal);
            workerId = Plat::CurrentThreadId();
        }));
        EXPECT_FALSE(thread.Start([] {}));  // still attached
    }                                       // joined here
    EXPECT_NE(workerId.load(), 0u);
    // An id that is nonzero and differs from the caller's shows the body ran on a separate thread.
    EXPECT_NE(workerId.load(), Plat::CurrentThreadId());
}

TEST(PlatformUtf, Conversions) {
    EXPECT_EQ(Plat::Latin1ToUtf8("Caf\xE9"), "Caf\xC3\xA9");
    EXPECT_EQ(Plat::Utf8ToLatin1("Caf\xC3\xA9"), "Caf\xE9");
    EXPECT_EQ(Plat::Utf8ToLatin1("\xE2\x82\xAC!"), "?!");  // the euro sign is beyond Latin-1
    EXPECT_EQ(Plat::Utf8ToLatin1("a\xC3"), "a?");          // cut short
    EXPECT_EQ(Plat::Utf8ToLatin1("\xC0\xAF"), "?");        // overlong form
    EXPECT_EQ(Plat::Utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));
    EXPECT_EQ(Plat::WideToUtf8(L"\xD83D\xDE00"), "\xF0\x9F\x98\x80");  // a UTF-16 pair
    EXPECT_EQ(Plat::WideToUtf8(L"\x1F600"), "\xF0\x9F\x98\x80");       // a whole code point
    EXPECT_EQ(Plat::WideToUtf8(L"\xDC00x"), "\xEF\xBF\xBDx");          // lone low surrogate
}

TEST(PlatformPaths, FollowTheXdgRules) {
    TempDir temp;
    {
        // The trailing slash in this value is dropped in the result below.
        ScopedEnv data("XDG_DATA_HOME", (temp.Path() + "/data/").c_str());
        ScopedEnv config("XDG_CONFIG_HOME", (temp.Path() + "/config").c_str());
        EXPECT_EQ(Plat::UserDataFolder(), temp.Path() + "/data");
        EXPECT_EQ(Plat::UserConfigFolder(), temp.Path() + "/config");
    }
    // Relative values are ignored; the home folder decides.
    ScopedEnv home("HOME", temp.Path().c_str());
    ScopedEnv data("XDG_DATA_HOME", "relative/data");
    // A null value unsets the variable, so the config folder also falls back to the home folder.
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(Plat::UserDataFolder(), temp.Path() + "/.local/share");
    EXPECT_EQ(Plat::UserConfigFolder(), temp.Path() + "/.config");
}

// Every spelling of one folder resolves to one name, the missing folders made first. A ".." that
// goes back over a missing folder does not make it: only what the resolved path lacks is made.
TEST(PlatformPaths, MakeFolderGivesOneNameForEverySpelling) {
    TempDir temp;
    // canonical resolves any symlinks in the temporary path itself, since MakeFolder returns the
    // resolved name.
    const std::string real = std::filesystem::canonical(temp.Path()).string() + "/data";
    // The link points back at the temporary folder, so link/data is the same folder as data.
    std::filesystem::create_symlink(temp.Path(), temp.Path() + "/link");
    const std::string spellings[] = {
        temp.Path() + "/data",
        temp.Path() + "//data",
        temp.Path() + "/./data",
        temp.Path() + "/x/../data",
        temp.Path() + "/x/y/../../data",
        temp.Path() + "/link/data",
        temp.Path() + "/link//data/.",
        temp.Path() + "/data/z/..",
        temp.Path() + "/link/x/../data/",
    };
    for (const std::string& spelling : spellings) {
        EXPECT_EQ(Plat::MakeFolder(spelling), real) << spelling;
        EXPECT_TRUE(std::filesystem::is_directory(real)) << spelling;
    }
    std::vector<std::string> names = PlatTest::ListFolder(temp.Path());
    std::sort(names.begin(), names.end());
    // Only data and link exist, so none of the x, y or z parts named in the spellings were
    // created.
    EXPECT_EQ(names, (std::vector<std::string>{"data", "link"}));
    EXPECT_TRUE(std::filesystem::is_empty(real));
    // Cutting the four characters of "data" leaves the resolved temporary folder with its slash,
    // and b is skipped by the "..", so only a and c are made.
    EXPECT_EQ(Plat::MakeFolder(temp.Path() + "/a/b/../c"), real.substr(0, real.size() - 4) + "a/c");
    EXPECT_FALSE(std::filesystem::exists(temp.Path() + "/a/b"));
    // Every missing parent is made.
    const std::string deep = real.substr(0, real.size() - 4) + "d/e/f";
    EXPECT_EQ(Plat::MakeFolder(temp.Path() + "/d/e/f"), deep);
    EXPECT_TRUE(std::filesystem::is_directory(deep));

    // What cannot be made has no name.
    PlatTest::WriteFile(temp.Path() + "/file", "x");
    // The link's target does not exist, and MakeFolder must not create it, as the last check
    // confirms.
    std::filesystem::create_symlink(temp.Path() + "/gone", temp.Path() + "/dangling");
    for (const std::string& path : {temp.Path() + "/file", temp.Path() + "/file/sub",
                                    temp.Path() + "/dangling", std::string()}) {
        EXPECT_EQ(Plat::MakeFolder(path), "") << path;
    }
    EXPECT_FALSE(std::filesystem::exists(temp.Path() + "/gone"));
}

}  // namespace

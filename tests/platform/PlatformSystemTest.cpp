#include <gtest/gtest.h>

#include <sys/stat.h>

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
        clock.Set(0xFFFFFFF0u);
        clock.Advance(0x20);
        EXPECT_EQ(Plat::TickCount(), 0x10u);  // wraps like a 32-bit tick count
    }
    EXPECT_NE(Plat::TickCount(), 0x10u);  // the system clock is back
    EXPECT_NE(Plat::TickCount(), 0u);
}

TEST(PlatformClock, WindowTimersFireByThePlatformClockWithoutPilingUp) {
    Plat::ManualClock clock(1000);
    Plat::ScopedClock use(clock);
    Plat::ClearEvents();
    Plat::WindowDesc desc;
    desc.messageOnly = true;
    auto window = Plat::Window::Create(desc);
    ASSERT_NE(window, nullptr);
    window->SetTimer(100, 10);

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
    clock.Advance(55);  // a long stall still gives one tick per pump
    Plat::PumpEvents();
    EXPECT_EQ(timerEvents(), 1);
    window->KillTimer(100);
    clock.Advance(100);
    Plat::PumpEvents();
    EXPECT_EQ(timerEvents(), 0);
}

TEST(PlatformSystem, ProcessFacts) {
    const std::string path = Plat::ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(Plat::ExecutableDirectory() + "/", 0), 0u);
    EXPECT_EQ(Plat::ExecutableDirectory().back() == '/', false);
    EXPECT_EQ(Plat::ProductVersionOf(path), Plat::ProductVersion());
    EXPECT_EQ(Plat::ProductVersionOf("/usr/lib/ddraw.dll"), "");
    EXPECT_FALSE(Plat::ProductVersion().empty());
}

TEST(PlatformSystem, ThreadsAreJoinedAndHaveTheirOwnIds) {
    std::atomic<std::uint32_t> workerId{0};
    {
        Plat::Thread thread;
        ASSERT_TRUE(thread.Start([&] {
            Plat::SetCurrentThreadPriority(Plat::ThreadPriority::AboveNormal);
            workerId = Plat::CurrentThreadId();
        }));
        EXPECT_FALSE(thread.Start([] {}));  // still attached
    }                                       // joined here
    EXPECT_NE(workerId.load(), 0u);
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
        ScopedEnv data("XDG_DATA_HOME", (temp.Path() + "/data/").c_str());
        ScopedEnv config("XDG_CONFIG_HOME", (temp.Path() + "/config").c_str());
        EXPECT_EQ(Plat::UserDataFolder(), temp.Path() + "/data");
        EXPECT_EQ(Plat::UserConfigFolder(), temp.Path() + "/config");
    }
    // Relative values are ignored; the home folder decides.
    ScopedEnv home("HOME", temp.Path().c_str());
    ScopedEnv data("XDG_DATA_HOME", "relative/data");
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(Plat::UserDataFolder(), temp.Path() + "/.local/share");
    EXPECT_EQ(Plat::UserConfigFolder(), temp.Path() + "/.config");
}

TEST(PlatformPaths, CreateFoldersMakesTheMissingParents) {
    TempDir temp;
    const std::string deep = temp.Path() + "/a/b/c";
    EXPECT_TRUE(Plat::CreateFolders(deep));
    EXPECT_TRUE(Plat::CreateFolders(deep));  // already there
    PlatTest::WriteFile(temp.Path() + "/file", "x");
    EXPECT_FALSE(Plat::CreateFolders(temp.Path() + "/file/sub"));
    EXPECT_FALSE(Plat::CreateFolders(""));
}

// Every spelling of one folder resolves to one name, the missing folder made first.
TEST(PlatformPaths, ResolvedFolderGivesOneNameForEverySpelling) {
    TempDir temp;
    const std::string real = std::filesystem::canonical(temp.Path()).string() + "/data";
    std::filesystem::create_symlink(temp.Path(), temp.Path() + "/link");
    const std::string spellings[] = {
        temp.Path() + "/data",      temp.Path() + "//data",     temp.Path() + "/./data",
        temp.Path() + "/x/../data", temp.Path() + "/link/data", temp.Path() + "/link//data/.",
    };
    for (const std::string& spelling : spellings) {
        EXPECT_EQ(Plat::ResolvedFolder(spelling), real) << spelling;
        EXPECT_TRUE(std::filesystem::is_directory(real)) << spelling;
    }
    // What cannot be made stays as written.
    PlatTest::WriteFile(temp.Path() + "/file", "x");
    EXPECT_EQ(Plat::ResolvedFolder(temp.Path() + "/file/sub"), temp.Path() + "/file/sub");
    EXPECT_EQ(Plat::ResolvedFolder(""), "");
}

// Every way to one folder gives one identity, the missing folder made first; a folder renamed
// keeps it (no comparison of path texts can tell that), and another folder never shares it.
TEST(PlatformPaths, FolderIdentityFollowsTheFolderNotItsPath) {
    TempDir temp;
    const std::string data = temp.Path() + "/data";
    const std::string identity = Plat::FolderIdentity(data);
    EXPECT_TRUE(std::filesystem::is_directory(data));
    std::filesystem::create_symlink(temp.Path(), temp.Path() + "/link");
    for (const std::string& spelling : {temp.Path() + "//data", temp.Path() + "/./data/",
                                        temp.Path() + "/x/../data", temp.Path() + "/link/data"}) {
        EXPECT_EQ(Plat::FolderIdentity(spelling), identity) << spelling;
    }
    std::filesystem::rename(data, temp.Path() + "/moved");
    EXPECT_EQ(Plat::FolderIdentity(temp.Path() + "/moved"), identity);
    EXPECT_NE(Plat::FolderIdentity(data), identity);  // made again: another folder
    EXPECT_NE(Plat::FolderIdentity(temp.Path()), identity);

    // What cannot be made is known by its path, which never equals an identity.
    PlatTest::WriteFile(temp.Path() + "/file", "x");
    EXPECT_EQ(Plat::FolderIdentity(temp.Path() + "/file/sub"), "path " + temp.Path() + "/file/sub");
}

}  // namespace

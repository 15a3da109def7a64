// Message boxes, the clipboard and the single-instance guard: the services that reach outside
// the process (the desktop, other processes).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "PlatformTestSupport.h"
#include "platform/Clipboard.h"
#include "platform/Events.h"
#include "platform/Instance.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Window.h"

namespace {

using PlatTest::ScopedEnv;
using PlatTest::TempDir;

TEST(PlatformMessageBox, HeadlessBoxesLogAndAnswerTheirDefault) {
    struct Case {
        Plat::MessageBoxButtons buttons;
        Plat::MessageBoxResult wanted;
        Plat::MessageBoxResult answer;
        const char* logged;
    };
    constexpr Case cases[] = {
        {Plat::MessageBoxButtons::Ok, Plat::MessageBoxResult::No, Plat::MessageBoxResult::Ok,
         "-> Ok"},
        {Plat::MessageBoxButtons::YesNo, Plat::MessageBoxResult::Yes, Plat::MessageBoxResult::Yes,
         "-> Yes"},
        {Plat::MessageBoxButtons::YesNo, Plat::MessageBoxResult::No, Plat::MessageBoxResult::No,
         "-> No"},
    };
    // Either sign of a missing desktop is enough on its own.
    for (const char* noWindow : {"1", static_cast<const char*>(nullptr)}) {
        ScopedEnv report("ZEST_NO_REPORT_WINDOW", noWindow);
        ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
        ASSERT_TRUE(Plat::MessageBoxesHeadless());
        for (const Case& c : cases) {
            PlatTest::LogLines log;
            Plat::MessageBoxRequest request;
            request.text = L"Would you like to keep Hardware Acceleration switched on?";
            request.caption = L" Hardware Acceleration Confirmation";
            request.buttons = c.buttons;
            request.icon = Plat::MessageBoxIcon::Question;
            request.defaultResult = c.wanted;
            EXPECT_EQ(Plat::ShowMessageBox(request), c.answer);
            EXPECT_TRUE(log.Contains("Hardware Acceleration Confirmation: Would you like"));
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
}

TEST(PlatformMessageBox, HeadlessBoxesAnswerOnAnyThreadAndBeforeAnyWindow) {
    Plat::QuitWindowing();
    Plat::MessageBoxResult answer = Plat::MessageBoxResult::No;
    std::thread asker([&] {
        Plat::MessageBoxRequest request;
        request.text = L"You need DirectX";
        request.icon = Plat::MessageBoxIcon::Error;
        answer = Plat::ShowMessageBox(request);
    });
    asker.join();
    EXPECT_EQ(answer, Plat::MessageBoxResult::Ok);
}

TEST(PlatformClipboard, WithoutADesktopThereIsNoClipboard) {
    Plat::QuitWindowing();
    EXPECT_FALSE(Plat::SetClipboardText("text"));
    EXPECT_EQ(Plat::GetClipboardText(), "");
}

// Run by RoundTripsLatin1OnADesktop in its own process on a virtual X server.
TEST(PlatformClipboardChild, RoundTripOnTheDesktop) {
    if (std::getenv("ZEST_CLIPBOARD_CHILD") == nullptr) {
        GTEST_SKIP() << "runs only as the child of PlatformClipboard.RoundTripsLatin1OnADesktop";
    }
    ASSERT_TRUE(Plat::InitWindowing());
    Plat::WindowDesc desc;
    desc.width = 64;
    desc.height = 64;
    auto window = Plat::Window::Create(desc);
    ASSERT_NE(window, nullptr);
    const std::string text =
        "Caf\xE9 cr\xE8me \xA3"
        "5\r\nsecond line";
    ASSERT_TRUE(Plat::SetClipboardText(text));
    EXPECT_EQ(Plat::GetClipboardText(), text);
    window.reset();
    Plat::QuitWindowing();
}

TEST(PlatformClipboard, RoundTripsLatin1OnADesktop) {
    if (access("/usr/bin/xvfb-run", X_OK) != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    const int status = PlatTest::RunSelf("PlatformClipboardChild.*",
                                         {"ZEST_CLIPBOARD_CHILD=1", "SDL_VIDEODRIVER=x11"},
                                         {"/usr/bin/xvfb-run", "-a"});
    EXPECT_EQ(status, 0);
}

// The guard's name for one test run, so parallel runs do not meet.
std::string GuardName() {
    return "ZestTestProductMutex" + std::to_string(getppid());
}

// Run by ASecondProcessFindsTheGuardTakenAndNotifiesTheFirst as the second instance.
TEST(PlatformInstanceChild, SecondInstance) {
    const char* name = std::getenv("ZEST_INSTANCE_CHILD");
    if (name == nullptr) {
        GTEST_SKIP() << "runs only as the child of PlatformInstance";
    }
    Plat::InstanceGuard guard(name);
    EXPECT_FALSE(guard.Acquire());
    EXPECT_TRUE(guard.NotifyFirst(0, 7));
}

TEST(PlatformInstance, ASecondProcessFindsTheGuardTakenAndNotifiesTheFirst) {
    const std::string name = GuardName() + "-spawn";
    Plat::ClearEvents();
    Plat::InstanceGuard first(name);
    ASSERT_TRUE(first.Acquire());
    ASSERT_TRUE(first.Held());
    const int status =
        PlatTest::RunSelf("PlatformInstanceChild.*", {"ZEST_INSTANCE_CHILD=" + name});
    EXPECT_EQ(status, 0);
    Plat::Event event;
    ASSERT_TRUE(Plat::WaitEvent(event, 5000));
    EXPECT_EQ(event.type, Plat::EventType::Notify);
    EXPECT_EQ(event.param1, 0);
    EXPECT_EQ(event.param2, 7);
}

TEST(PlatformInstance, TheGuardIsReleasedWithItsOwner) {
    const std::string name = GuardName() + "-release";
    {
        Plat::InstanceGuard first(name);
        ASSERT_TRUE(first.Acquire());
        Plat::InstanceGuard second(name);
        EXPECT_FALSE(second.Acquire());
        Plat::InstanceGuard other(name + "-other");
        EXPECT_TRUE(other.Acquire());
    }
    Plat::InstanceGuard again(name);
    EXPECT_TRUE(again.Acquire());
    // Nobody listens under a name that was never taken.
    Plat::InstanceGuard lonely(name + "-never");
    EXPECT_FALSE(lonely.NotifyFirst(0, 0));
}

// Guards named after one folder's identity are one guard however the folder is reached: through
// a link, or under a new name after a rename (as through a bind mount, the path texts differ
// even once resolved). Another folder's guard is its own.
TEST(PlatformInstance, GuardsOnOneFolderReachedByTwoPathsAreOne) {
    TempDir temp;
    const std::string prefix = GuardName() + "-folder:";
    Plat::InstanceGuard first(prefix + Plat::FolderIdentity(temp.Path() + "/data"));
    ASSERT_TRUE(first.Acquire());
    std::filesystem::rename(temp.Path() + "/data", temp.Path() + "/moved");
    std::filesystem::create_symlink(temp.Path() + "/moved", temp.Path() + "/link");
    for (const char* path : {"/moved", "/link", "//moved/."}) {
        Plat::InstanceGuard second(prefix + Plat::FolderIdentity(temp.Path() + path));
        EXPECT_FALSE(second.Acquire()) << path;
    }
    Plat::InstanceGuard other(prefix + Plat::FolderIdentity(temp.Path() + "/data"));
    EXPECT_TRUE(other.Acquire());
}

TEST(PlatformInstance, SocketNamesArePerUserAndBounded) {
    const std::string shortName = Plat::InstanceGuard::SocketName("Pralin CafeMutex");
    const std::string longName = Plat::InstanceGuard::SocketName(std::string(500, 'x'));
    EXPECT_NE(shortName.find(std::to_string(getuid())), std::string::npos);
    EXPECT_LT(longName.size(), 100u);
    EXPECT_NE(shortName, Plat::InstanceGuard::SocketName("Pralin CafeMutey"));
}

}  // namespace

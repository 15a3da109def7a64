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
#include "tests/support/BoundName.h"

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

// Each test guards temporary folders of its own, so parallel runs do not meet.
constexpr const char* kGuardName = "ZestTestProductMutex";

// Run by ASecondProcessFindsTheGuardTakenAndNotifiesTheFirst as the second instance, on the
// folder ZEST_INSTANCE_CHILD names; ZEST_INSTANCE_REACH=0 when the first cannot hear it.
TEST(PlatformInstanceChild, SecondInstance) {
    const char* folder = std::getenv("ZEST_INSTANCE_CHILD");
    const char* reach = std::getenv("ZEST_INSTANCE_REACH");
    if (folder == nullptr || reach == nullptr) {
        GTEST_SKIP() << "runs only as the child of PlatformInstance";
    }
    Plat::InstanceGuard guard(kGuardName, folder);
    EXPECT_FALSE(guard.Acquire());
    EXPECT_FALSE(guard.Held());
    EXPECT_EQ(guard.NotifyFirst(0, 7), std::string(reach) == "1");
}

// True when this process may start a child in a network namespace of its own.
bool CanUnshareNetwork() {
    return std::system("unshare --net true >/dev/null 2>&1") == 0;
}

// The second process finds the folder locked, whichever way it reaches it: the same path, or
// from another network namespace (as in a sandbox without network), where the abstract socket
// of the first is out of reach, so only the notification is lost.
TEST(PlatformInstance, ASecondProcessFindsTheGuardTakenAndNotifiesTheFirst) {
    TempDir temp;
    const std::string folder = temp.Path() + "/data";
    Plat::ClearEvents();
    Plat::InstanceGuard first(kGuardName, folder);
    ASSERT_TRUE(first.Acquire());
    ASSERT_TRUE(first.Held());
    const std::string child = "ZEST_INSTANCE_CHILD=" + folder;
    EXPECT_EQ(PlatTest::RunSelf("PlatformInstanceChild.*", {child, "ZEST_INSTANCE_REACH=1"}), 0);
    Plat::Event event;
    ASSERT_TRUE(Plat::WaitEvent(event, 5000));
    EXPECT_EQ(event.type, Plat::EventType::Notify);
    EXPECT_EQ(event.param1, 0);
    EXPECT_EQ(event.param2, 7);

    if (!CanUnshareNetwork()) {
        GTEST_SKIP() << "this machine cannot start a process in another network namespace";
    }
    EXPECT_EQ(PlatTest::RunSelf("PlatformInstanceChild.*", {child, "ZEST_INSTANCE_REACH=0"},
                                {"unshare", "--net"}),
              0);
}

TEST(PlatformInstance, TheGuardIsReleasedWithItsOwner) {
    TempDir temp;
    const std::string folder = temp.Path() + "/data";
    {
        Plat::InstanceGuard first(kGuardName, folder);
        ASSERT_TRUE(first.Acquire());
        Plat::InstanceGuard second(kGuardName, folder);
        EXPECT_FALSE(second.Acquire());
        Plat::InstanceGuard other(kGuardName, temp.Path() + "/other");
        EXPECT_TRUE(other.Acquire());
    }
    Plat::InstanceGuard again(kGuardName, folder);
    EXPECT_TRUE(again.Acquire());
    // Nobody listens on a folder that was never locked.
    Plat::InstanceGuard lonely(kGuardName, temp.Path() + "/never");
    EXPECT_FALSE(lonely.NotifyFirst(0, 0));
}

// One folder's guard is one guard however the folder is reached: through a link, under a new
// name after a rename (as through a bind mount, the path texts differ even once resolved), or
// through a ".." that goes back over a missing folder, which a refused guard does not make.
// Another folder's guard is its own; a folder that cannot be made is not guarded.
TEST(PlatformInstance, GuardsOnOneFolderReachedByTwoPathsAreOne) {
    TempDir temp;
    Plat::InstanceGuard first(kGuardName, temp.Path() + "/data");
    ASSERT_TRUE(first.Acquire());
    std::filesystem::rename(temp.Path() + "/data", temp.Path() + "/moved");
    std::filesystem::create_symlink(temp.Path() + "/moved", temp.Path() + "/link");
    for (const char* path : {"/moved", "/link", "//moved/.", "/missing/../link"}) {
        Plat::InstanceGuard second(kGuardName, temp.Path() + path);
        EXPECT_FALSE(second.Acquire()) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(temp.Path() + "/missing"));
    Plat::InstanceGuard other(kGuardName, temp.Path() + "/data");
    EXPECT_TRUE(other.Acquire());
    EXPECT_TRUE(other.Held());

    PlatTest::WriteFile(temp.Path() + "/file", "x");
    Plat::InstanceGuard unmade(kGuardName, temp.Path() + "/file/sub");
    EXPECT_TRUE(unmade.Acquire());
    EXPECT_FALSE(unmade.Held());
}

// A first instance whose lock this one did not meet still answers at the name of the user, the
// program and the folder: a process of this user listening there is a first instance, so this
// one is the second and lets the lock go. Any local user can bind that name: another user's
// process there is not believed, and only the notifications are lost.
TEST(PlatformInstance, TheNameAnsweredByThisUserMeansAFirstInstance) {
    const std::string otherUser = std::to_string(getuid() + 1);
    const struct {
        const char* name;
        const char* pretend;
        bool first;
    } rows[] = {
        {"this user's", nullptr, false},
        {"another user's", otherUser.c_str(), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir temp;
        const std::string folder = temp.Path() + "/data";
        std::filesystem::create_directories(folder);
        const ScopedEnv pretend("ZEST_PRETEND_UID", row.pretend);
        const std::string name = Plat::InstanceGuard::SocketName(
            std::string(kGuardName) + ":" + Plat::FolderLock::Take(folder).Identity());
        const TestSupport::BoundName squatter(name);
        ASSERT_TRUE(squatter.Taken());
        Plat::InstanceGuard guard(kGuardName, folder);
        EXPECT_EQ(guard.Acquire(), row.first);
        EXPECT_EQ(guard.Held(), row.first);
        EXPECT_EQ(Plat::FolderLock::Take(folder).Held(), !row.first);
    }
}

TEST(PlatformInstance, SocketNamesArePerUserAndBounded) {
    const std::string shortName = Plat::InstanceGuard::SocketName("Pralin CafeMutex");
    const std::string longName = Plat::InstanceGuard::SocketName(std::string(500, 'x'));
    EXPECT_NE(shortName.find(std::to_string(getuid())), std::string::npos);
    EXPECT_LT(longName.size(), 100u);
    EXPECT_NE(shortName, Plat::InstanceGuard::SocketName("Pralin CafeMutey"));
}

}  // namespace

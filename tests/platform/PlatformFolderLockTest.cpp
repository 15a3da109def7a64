// The folder lock: one lock for a folder however it is reached, shared by copies of its handle,
// and the other ways it is kept where the folder itself cannot be locked. The failures of flock
// come from the test's own flock (FlockShim.cpp), chosen per row by ZEST_FLOCK_FAILS.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "PlatformTestSupport.h"
#include "platform/FolderLock.h"

namespace {

using Plat::FolderLock;
using PlatTest::ScopedEnv;
using PlatTest::TempDir;

// A folder's lock is one lock for every way of reaching the folder, a rename included (no
// comparison of path texts can tell that), and another folder's lock is its own. A second Take
// finds it busy even in the holding process; a copy of the handle shares it, and it is held until
// the last copy goes.
TEST(PlatformFolderLock, OneFolderHasOneLockHoweverItIsReached) {
    TempDir temp;
    const std::string data = temp.Path() + "/data";
    std::filesystem::create_directories(data);
    std::filesystem::create_symlink(temp.Path(), temp.Path() + "/link");
    FolderLock lock = FolderLock::Take(data);
    ASSERT_TRUE(lock.Held());
    EXPECT_EQ(lock.GetMeans(), FolderLock::Means::kFolder);
    const std::string identity = lock.Identity();
    EXPECT_FALSE(identity.empty());
    for (const std::string& spelling :
         {temp.Path() + "//data", temp.Path() + "/./data/", temp.Path() + "/link/data"}) {
        const FolderLock second = FolderLock::Take(spelling);
        EXPECT_TRUE(second.Busy()) << spelling;
        EXPECT_EQ(second.Identity(), identity) << spelling;
        EXPECT_TRUE(lock.Covers(spelling)) << spelling;
    }
    std::filesystem::rename(data, temp.Path() + "/moved");
    EXPECT_TRUE(FolderLock::Take(temp.Path() + "/moved").Busy());
    EXPECT_FALSE(lock.Covers(data));
    std::filesystem::create_directory(data);  // made again: another folder
    const FolderLock other = FolderLock::Take(data);
    EXPECT_TRUE(other.Held());
    EXPECT_NE(other.Identity(), identity);

    FolderLock shared = lock;
    EXPECT_TRUE(shared.Covers(temp.Path() + "/moved"));
    lock = FolderLock();
    EXPECT_TRUE(FolderLock::Take(temp.Path() + "/moved").Busy());
    shared = FolderLock();
    EXPECT_TRUE(FolderLock::Take(temp.Path() + "/moved").Held());
    // Nothing is left in a folder locked as itself.
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path() + "/moved"));

    const FolderLock missing = FolderLock::Take(temp.Path() + "/none");
    EXPECT_EQ(missing.GetState(), FolderLock::State::kNone);
    EXPECT_TRUE(missing.Identity().empty());
    EXPECT_FALSE(missing.Covers(temp.Path() + "/none"));
}

// Where flock fails on the folder (an NFS client, EBADF), the file ".lock" in it is locked,
// opened for writing; where flock fails everywhere (ENOLCK), or ".lock" is a link, a socket named
// after the folder holds. Either way a second taker finds the folder busy however it reaches it,
// another folder's lock is its own, and the lock goes with its last handle.
TEST(PlatformFolderLock, WhereTheFolderCannotBeLockedAnotherWayHolds) {
    const struct {
        const char* name;
        const char* fails;
        bool linkedLockFile;
        FolderLock::Means means;
    } rows[] = {
        {"NFS", "EBADF", false, FolderLock::Means::kFile},
        {"no lock service", "ENOLCK", false, FolderLock::Means::kSocket},
        {"a link named .lock", "EBADF", true, FolderLock::Means::kSocket},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir temp;
        const std::string data = temp.Path() + "/data";
        std::filesystem::create_directories(data);
        std::filesystem::create_directories(temp.Path() + "/other");
        std::filesystem::create_symlink(temp.Path(), temp.Path() + "/link");
        if (row.linkedLockFile) {
            std::filesystem::create_symlink(temp.Path() + "/outside", data + "/.lock");
        }
        const ScopedEnv fails("ZEST_FLOCK_FAILS", row.fails);
        FolderLock lock = FolderLock::Take(data);
        ASSERT_TRUE(lock.Held());
        EXPECT_EQ(lock.GetMeans(), row.means);
        const FolderLock second = FolderLock::Take(temp.Path() + "/link//data");
        EXPECT_TRUE(second.Busy());
        EXPECT_EQ(second.GetMeans(), row.means);
        EXPECT_TRUE(FolderLock::Take(temp.Path() + "/other").Held());
        lock = FolderLock();
        EXPECT_TRUE(FolderLock::Take(data).Held());
        EXPECT_FALSE(std::filesystem::exists(temp.Path() + "/outside"));
    }
}

// Runs the body in a child process without the capabilities that pass over a file's mode (as
// root has them) and gives its exit code (-1 when it did not exit).
int WithoutOverridingModes(const std::function<bool()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct none[2] = {};
        _exit(syscall(SYS_capset, &header, none) == 0 && body() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)
               ? WEXITSTATUS(status)
               : -1;
}

// A folder that can be written but not read (mode 0300) cannot be opened to be locked itself:
// its file ".lock" is locked instead.
TEST(PlatformFolderLock, AFolderThatCannotBeReadIsLockedByItsFile) {
    TempDir temp;
    const std::string data = temp.Path() + "/data";
    std::filesystem::create_directories(data);
    ASSERT_EQ(chmod(data.c_str(), 0300), 0);
    EXPECT_EQ(WithoutOverridingModes([&] {
                  const FolderLock lock = FolderLock::Take(data);
                  return lock.Held() && lock.GetMeans() == FolderLock::Means::kFile &&
                         FolderLock::Take(data).Busy();
              }),
              0);
    chmod(data.c_str(), 0700);
}

}  // namespace

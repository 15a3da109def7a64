// The store where its folder cannot be locked in any way: flock fails everywhere (no lock
// service), the socket named after the folder is another user's, and a folder has the name of the
// entry that would name the holder. The failures come from the test's own flock and getuid
// (tests/platform/FlockShim.cpp).
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/FolderLock.h"
#include "platform/Log.h"
#include "tests/game/screens/ProfileStoreFixture.h"
#include "tests/support/BoundName.h"

namespace ProfileTest {
namespace {

// Sets an environment variable until the end of the scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : mName(name) {
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { unsetenv(mName); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* mName;
};

using ProfileStoreLock = StoreTest;

// Every save writes all the same, and the store says once that it saves without the lock.
TEST_F(ProfileStoreLock, AFolderThatCannotBeLockedInAnyWayStillSavesAndSaysSoOnce) {
    std::filesystem::create_directories(Folder() + "/.holder/kept");
    const ScopedVariable fails("ZEST_FLOCK_FAILS", "ENOLCK");
    const std::string identity = Plat::FolderLock::Take(Folder()).Identity();
    const TestSupport::BoundName squatter("zest-folder-lock " + identity);
    ASSERT_TRUE(squatter.Taken());
    const ScopedVariable otherUser("ZEST_PRETEND_UID", std::to_string(getuid() + 1));
    ASSERT_EQ(Plat::FolderLock::Take(Folder()).GetState(), Plat::FolderLock::State::kNone);

    const Plat::LogCapture log;
    EXPECT_TRUE(mStore.Load());
    EXPECT_EQ(FileBytes().size(), 7320u);
    mStore.NewProfile(L"Ada");
    EXPECT_TRUE(mStore.Save());
    EXPECT_TRUE(mStore.Save());
    EXPECT_FALSE(mStore.HasSaveFailed());
    EXPECT_EQ(FileBytes().size(), 7320u + 920u);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("saving without the lock") != std::string::npos;
                            }),
              1);
}

}  // namespace
}  // namespace ProfileTest

// The folder lock: one lock for a folder however it is reached, shared by copies of its handle,
// the other ways it is kept where the folder itself cannot be locked, and the entry in the folder
// that names its holder to takers whose locks do not meet. The failures of flock come from the
// test's own flock (FlockShim.cpp), chosen per row by ZEST_FLOCK_FAILS; another user is played
// by the test's own getuid (ZEST_PRETEND_UID).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "PlatformTestSupport.h"
#include "platform/FolderLock.h"
#include "platform/linux/HolderEntry.h"
#include "tests/support/BoundName.h"

namespace {

using Plat::FolderLock;
using Plat::Internal::ProcessMark;
using PlatTest::ScopedEnv;
using PlatTest::TempDir;

// The text of the folder's entry; empty when there is none.
std::string EntryText(const std::string& folder) {
    std::error_code error;
    return std::filesystem::read_symlink(folder + "/.holder", error).string();
}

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

// Each way holds on its own, with the entry out of the way (a folder with another in it has its
// name, which cannot be removed and is left alone): flock on the folder; where that fails (an NFS
// client, EBADF), the file ".lock" in it, opened for writing; where flock fails everywhere
// (ENOLCK), or ".lock" is a link, a socket named after the folder. A second taker finds the folder
// busy however it reaches it, another folder's lock is its own, and the lock goes with its last
// handle.
TEST(PlatformFolderLock, WhereTheFolderCannotBeLockedAnotherWayHolds) {
    const struct {
        const char* name;
        const char* fails;
        bool linkedLockFile;
        FolderLock::Means means;
    } rows[] = {
        {"a local folder", nullptr, false, FolderLock::Means::kFolder},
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
        std::filesystem::create_directories(data + "/.holder/kept");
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
        EXPECT_TRUE(std::filesystem::is_directory(data + "/.holder"));
    }
}

// Two takers whose locks never meet: one flocks the folder, the other cannot (an NFS client of
// the same disk) or flocks a view of it whose locks stay on its side (FUSE), reached by another
// path. The entry naming the first holder stops the second before it makes anything (no
// ".lock"), and once the first lets go, the second takes the folder.
TEST(PlatformFolderLock, TakersWhoseLocksDoNotMeetMeetOnTheEntry) {
    const struct {
        const char* name;
        const char* first;
        const char* second;
    } rows[] = {
        {"an NFS client beside a local one", nullptr, "EBADF"},
        {"a local one beside an NFS client", "EBADF", nullptr},
        {"no lock service on the second side", nullptr, "ENOLCK"},
        {"no lock service on the first side", "ENOLCK", nullptr},
        {"a view with locks of its own", nullptr, "UNSHARED"},
        {"beside a view with locks of its own", "UNSHARED", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir temp;
        const std::string data = temp.Path() + "/data";
        std::filesystem::create_directories(data);
        std::filesystem::create_symlink(data, temp.Path() + "/view");
        FolderLock first;
        {
            const ScopedEnv fails("ZEST_FLOCK_FAILS", row.first);
            first = FolderLock::Take(data);
        }
        ASSERT_TRUE(first.Held());
        const std::optional<ProcessMark> named = ProcessMark::Parse(EntryText(data));
        ASSERT_TRUE(named.has_value());
        EXPECT_EQ(named->pid, getpid());
        const std::vector<std::string> before = PlatTest::ListFolder(data);

        const ScopedEnv fails("ZEST_FLOCK_FAILS", row.second);
        const FolderLock second = FolderLock::Take(temp.Path() + "/view");
        EXPECT_TRUE(second.Busy());
        EXPECT_EQ(second.GetMeans(), FolderLock::Means::kEntry);
        EXPECT_EQ(PlatTest::ListFolder(data), before);
        first = FolderLock();
        EXPECT_TRUE(EntryText(data).empty());
        EXPECT_TRUE(FolderLock::Take(temp.Path() + "/view").Held());
    }
}

// The pid of a process that has ended.
pid_t EndedPid() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

// An entry left by a process that has ended (killed, collected or not yet by its parent, a pid
// used again since by another process, a reboot) or that is not an entry at all never blocks: it is
// taken over and names this process, and nothing is left aside. One that names a live process of
// this machine, this one included, blocks, and stays as it was.
TEST(PlatformFolderLock, AStaleEntryIsTakenOverAndALiveOneBlocks) {
    const ProcessMark self = ProcessMark::Of(getpid()).value();
    ProcessMark ended = self;
    ended.pid = EndedPid();
    ProcessMark reused = self;
    reused.start += 1;
    ProcessMark otherBoot = self;
    otherBoot.boot = "00000000-0000-4000-8000-000000000000";
    // A child that has ended and that this process collects only after the rows (a zombie).
    const pid_t zombie = fork();
    if (zombie == 0) {
        _exit(0);
    }
    siginfo_t exited{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(zombie), &exited, WEXITED | WNOWAIT), 0);
    const ProcessMark uncollected = ProcessMark::Of(zombie).value();
    const struct {
        const char* name;
        std::string text;
        bool live;
    } rows[] = {
        {"an ended process", ended.Text(), false},
        {"a pid used again", reused.Text(), false},
        {"another boot", otherBoot.Text(), false},
        {"an ended process not yet collected", uncollected.Text(), false},
        {"not an entry", "lock held by someone", false},
        {"the parent process", ProcessMark::Of(getppid()).value().Text(), true},
        {"this process", self.Text(), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir temp;
        const std::string data = temp.Path() + "/data";
        std::filesystem::create_directories(data);
        std::filesystem::create_symlink(row.text, data + "/.holder");
        const FolderLock lock = FolderLock::Take(data);
        EXPECT_EQ(lock.Busy(), row.live);
        EXPECT_EQ(EntryText(data), row.live ? row.text : self.Text());
        EXPECT_EQ(PlatTest::ListFolder(data).size(), 1u);
    }
    waitpid(zombie, nullptr, 0);
}

// Something else at the entry's name (a folder, a file, a pipe, left by a person or a tool)
// would turn the entry off, so that two copies whose other locks do not meet both run: it is
// removed like an entry left by a killed copy, and the entry made there; the log says so. A
// folder with files in it is not removed, and the log says why the folder is locked without
// its entry.
TEST(PlatformFolderLock, SomethingElseAtTheEntrysNameIsReplaced) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        bool replaced;
        const char* told;
    } rows[] = {
        {"an empty folder", [](const std::string& at) { std::filesystem::create_directory(at); },
         true, "had a folder named \".holder\" in place of its entry; removed"},
        {"a file", [](const std::string& at) { close(creat(at.c_str(), 0600)); }, true,
         "had a file named"},
        {"a pipe", [](const std::string& at) { mkfifo(at.c_str(), 0600); }, true,
         "had a pipe named"},
        {"a folder with a file in it",
         [](const std::string& at) {
             std::filesystem::create_directory(at);
             close(creat((at + "/kept").c_str(), 0600));
         },
         false, "has a folder named \".holder\" that cannot be removed (Directory not empty)"},
    };
    const std::string self = ProcessMark::Of(getpid()).value().Text();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir temp;
        const std::string data = temp.Path() + "/data";
        std::filesystem::create_directories(data);
        row.make(data + "/.holder");
        const PlatTest::LogLines log;
        const FolderLock lock = FolderLock::Take(data);
        EXPECT_TRUE(lock.Held());
        EXPECT_EQ(EntryText(data), row.replaced ? self : std::string());
        EXPECT_EQ(PlatTest::ListFolder(data).size(), 1u);
        EXPECT_TRUE(log.Contains(row.told));
    }
}

// A taker of the folder's entry in a child process, with a mark of its own, that claims the entry
// as it is and then holds on until it goes (its entry naming a live process meanwhile). A paused
// taker stops at each step of a takeover (and at its rename onto the entry, HolderRenameProbe.cpp)
// and waits for the test, which may run other takers or kill it there.
class Taker {
public:
    Taker(int folder, bool paused) {
        int events[2] = {-1, -1};
        int go[2] = {-1, -1};
        if (pipe2(events, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0) {
            return;
        }
        mPid = fork();
        if (mPid == 0) {
            close(events[0]);
            close(go[1]);
            sEvents = events[1];
            sGo = go[0];
            Plat::Internal::gHolderProbe = paused ? &Pause : nullptr;
            int error = 0;
            const std::optional<ProcessMark> self = ProcessMark::Own();
            const char claim =
                self ? static_cast<char>('0' + static_cast<int>(Plat::Internal::ClaimHolderEntry(
                                                   folder, self->Text(), "data", error)))
                     : 'x';
            if (write(sEvents, &claim, 1) == 1) {
                char ignored = 0;
                (void)!read(sGo, &ignored, 1);  // until the test lets it go
            }
            _exit(0);
        }
        close(events[1]);
        close(go[0]);
        mEvents = events[0];
        mGo = go[1];
    }
    // Lets the taker go (other takers share its pipe, so closing it would not be seen).
    ~Taker() {
        if (mPid > 0) {
            Go();
            waitpid(mPid, nullptr, 0);
        }
        close(mEvents);
        close(mGo);
    }
    Taker(const Taker&) = delete;
    Taker& operator=(const Taker&) = delete;

    // The step the taker stopped at ("judged", "replacing", "renaming"), or once it has claimed,
    // "held", "busy" or "failed"; empty when it ended without telling.
    std::string Next() {
        char event = 0;
        if (read(mEvents, &event, 1) != 1) {
            return {};
        }
        switch (event) {
            case 'j':
                return "judged";
            case 'r':
                return "replacing";
            case 'n':
                return "renaming";
            case '0' + static_cast<int>(Plat::Internal::HolderClaim::kHeld):
                mMark = ProcessMark::Of(mPid).value().Text();
                return "held";
            case '0' + static_cast<int>(Plat::Internal::HolderClaim::kBusy):
                return "busy";
            default:
                return "failed";
        }
    }
    // Lets a paused taker go on from its step.
    void Go() const { (void)!write(mGo, "g", 1); }
    void Kill() {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
    }
    // Its mark when it holds the entry; empty otherwise.
    const std::string& Mark() const { return mMark; }

private:
    static void Pause(const char* step) {
        const char event = std::strcmp(step, "renaming") == 0 ? 'n' : step[0];
        char ignored = 0;
        if (write(sEvents, &event, 1) != 1 || read(sGo, &ignored, 1) != 1) {
            _exit(1);
        }
    }
    static inline int sEvents = -1;
    static inline int sGo = -1;

    pid_t mPid = -1;
    int mEvents = -1;
    int mGo = -1;
    std::string mMark;
};

// Three takers whose other locks do not meet and a stale entry: one (B) stops where it has judged
// the entry stale, once its claim is made, and in the rename of its claim over the entry, after
// its last look at the name; there another taker takes the folder, or B is killed (and then a
// start follows). Whatever the order, the name is never left free and takers of the same entry
// meet: exactly one taker holds the folder, its entry is the one at the name, and no taker
// replaces an entry that names a live process.
TEST(PlatformFolderLock, TakingOverAStaleEntryNeverLeavesTheNameFree) {
    enum class Act { kNothing, kTake, kKill };
    const struct {
        const char* name;
        Act judged;
        Act replacing;
        Act renaming;
    } rows[] = {
        {"another taker as B replaces the entry", Act::kNothing, Act::kTake, Act::kNothing},
        {"one taker after B judged it, another as B replaces it", Act::kTake, Act::kTake,
         Act::kNothing},
        {"another taker as B renames its claim over the entry", Act::kNothing, Act::kNothing,
         Act::kTake},
        {"B killed as it replaces the entry", Act::kNothing, Act::kKill, Act::kNothing},
        {"B killed as it replaces it after another took it over", Act::kTake, Act::kKill,
         Act::kNothing},
        {"B killed once it judged the entry", Act::kKill, Act::kNothing, Act::kNothing},
        {"B killed as it renames its claim over the entry", Act::kNothing, Act::kNothing,
         Act::kKill},
    };
    ProcessMark ended = ProcessMark::Of(getpid()).value();
    ended.pid = EndedPid();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir temp;
        const std::string data = temp.Path() + "/data";
        std::filesystem::create_directories(data);
        std::filesystem::create_symlink(ended.Text(), data + "/.holder");
        const int folder = open(data.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        std::vector<std::unique_ptr<Taker>> takers;
        takers.push_back(std::make_unique<Taker>(folder, true));
        Taker& b = *takers.front();
        // Each step acts once: B passes its steps again after another taker changed the entry.
        std::map<std::string, Act> acts = {
            {"judged", row.judged}, {"replacing", row.replacing}, {"renaming", row.renaming}};
        bool judged = false;
        bool killed = false;
        for (std::string step = b.Next(); !killed && acts.count(step) != 0; step = b.Next()) {
            judged = judged || step == "judged";
            const Act act = std::exchange(acts[step], Act::kNothing);
            if (act == Act::kTake) {
                takers.push_back(std::make_unique<Taker>(folder, false));
                takers.back()->Next();
            } else if (act == Act::kKill) {
                b.Kill();
                killed = true;
            }
            if (!killed) {
                b.Go();
            }
        }
        if (killed) {
            takers.push_back(std::make_unique<Taker>(folder, false));
            takers.back()->Next();
        }
        EXPECT_TRUE(judged);
        for (const auto& [step, act] : acts) {
            EXPECT_EQ(act, Act::kNothing) << "B never reached " << step;
        }
        std::vector<std::string> holders;
        for (const auto& taker : takers) {
            if (!taker->Mark().empty()) {
                holders.push_back(taker->Mark());
            }
        }
        EXPECT_EQ(holders.size(), 1u);
        EXPECT_EQ(EntryText(data), holders.empty() ? std::string() : holders.back());
        if (!killed) {
            EXPECT_EQ(PlatTest::ListFolder(data).size(), 1u);
        }
        takers.clear();
        close(folder);
    }
}

// Any local user can bind a name in the abstract namespace. Where the socket is the only way
// that works (no lock service, the entry's name taken by a folder that is not empty), a name bound
// by this user's process holds the folder; one bound by another user's, or bound by a process that
// does not answer (nobody listens, or its queue is full), says nothing about it and the folder is
// not locked at all; the log tells which.
TEST(PlatformFolderLock, AnotherUsersSocketDoesNotHoldTheFolder) {
    const std::string otherUser = std::to_string(getuid() + 1);
    const struct {
        const char* name;
        const char* pretend;
        bool listens;
        FolderLock::State state;
        const char* told;
    } rows[] = {
        {"this user's", nullptr, true, FolderLock::State::kBusy, ""},
        {"another user's", otherUser.c_str(), true, FolderLock::State::kNone,
         "(its name is taken by another user)"},
        {"one that does not answer", nullptr, false, FolderLock::State::kNone,
         "(its name is taken and nobody answers)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir temp;
        const std::string data = temp.Path() + "/data";
        std::filesystem::create_directories(data + "/.holder/kept");
        const ScopedEnv fails("ZEST_FLOCK_FAILS", "ENOLCK");
        const std::string identity = FolderLock::Take(data).Identity();
        const TestSupport::BoundName squatter("zest-folder-lock " + identity, row.listens);
        ASSERT_TRUE(squatter.Taken());
        const ScopedEnv pretend("ZEST_PRETEND_UID", row.pretend);
        const PlatTest::LogLines log;
        EXPECT_EQ(FolderLock::Take(data).GetState(), row.state);
        EXPECT_TRUE(log.Contains(row.told));
    }
}

// The exit code a child of a case gives when the system does not let it play the case.
constexpr int kCannotPlay = 77;
// A child's code: the user it plays cannot reach the test's folder.
constexpr int kCannotReach = 78;

// Runs the body in a child process and gives the code it returns, as the child's exit code (-1
// when the child did not exit).
int InChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(body());
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)
               ? WEXITSTATUS(status)
               : -1;
}

// Runs the body in a child process without the capabilities that pass over a file's mode (as
// root has them) and gives its exit code (-1 when it did not exit).
int WithoutOverridingModes(const std::function<bool()>& body) {
    return InChild([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct none[2] = {};
        return syscall(SYS_capset, &header, none) == 0 && body() ? 0 : 1;
    });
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

// A stale entry in a folder that cannot be written stays as it is: the folder is locked by its
// other ways, and the log gives the cause, never that the entry was taken over.
TEST(PlatformFolderLock, AStaleEntryThatCannotBeRemovedIsNotToldAsTakenOver) {
    TempDir temp;
    const std::string data = temp.Path() + "/data";
    std::filesystem::create_directories(data);
    std::filesystem::create_symlink("ended", data + "/.holder");
    ASSERT_EQ(chmod(data.c_str(), 0500), 0);
    EXPECT_EQ(WithoutOverridingModes([&] {
                  const PlatTest::LogLines log;
                  const FolderLock lock = FolderLock::Take(data);
                  return lock.Held() && lock.GetMeans() == FolderLock::Means::kFolder &&
                         EntryText(data) == "ended" && !log.Contains("taken over") &&
                         log.Contains("(Permission denied)");
              }),
              0);
    chmod(data.c_str(), 0700);
}

// In a pid namespace made without a /proc of its own, the pid a process knows names another
// process in /proc: pid 1 of the namespace is the machine's first process there. Such a process
// names itself in no entry, so being killed leaves nothing that keeps the folder busy: it holds
// the folder by its other ways, and the folder can be taken at once after it. Played as root by
// a child that is the first process of a new pid namespace and ends as by a kill.
TEST(PlatformFolderLock, AProcessThatProcShowsAsAnotherLeavesNoEntry) {
    TempDir temp;
    const std::string data = temp.Path() + "/data";
    std::filesystem::create_directories(data);
    const int code = InChild([&] {
        if (unshare(CLONE_NEWPID) != 0) {
            return kCannotPlay;
        }
        // The first process of the namespace ends without letting go of its lock.
        return InChild([&] {
            const FolderLock lock = FolderLock::Take(data);
            return getpid() == 1 && lock.Held() && EntryText(data).empty() ? 0 : 1;
        });
    });
    if (code == kCannotPlay) {
        GTEST_SKIP() << "a pid namespace cannot be made here";
    }
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(FolderLock::Take(data).Held());
}

// Where /proc hides the processes of other users (hidepid), an entry's pid that another user's
// process holds now cannot be checked. An entry that this user made named a process of this
// user, which would not be hidden: the holder has ended and the entry is taken over. One that
// another user made is believed. Played as root in a child: /proc mounted with hidepid in a
// mount namespace of its own, then the player's user; this process stands for the other user's
// process that took the ended holder's pid.
TEST(PlatformFolderLock, WhereProcHidesOtherUsersThisUsersEntryOnTheirPidIsStale) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting /proc with hidepid needs root";
    }
    constexpr uid_t kPlayer = 65534;
    ProcessMark ended = ProcessMark::Of(getpid()).value();
    ended.start += 1;
    const struct {
        const char* name;
        uid_t entryOwner;
        bool busy;
    } rows[] = {
        {"the player's entry", kPlayer, false},
        {"another user's entry", 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir temp;
        const std::string data = temp.Path() + "/data";
        std::filesystem::create_directories(data);
        ASSERT_EQ(chmod(temp.Path().c_str(), 0755), 0);
        ASSERT_EQ(chown(data.c_str(), kPlayer, kPlayer), 0);
        std::filesystem::create_symlink(ended.Text(), data + "/.holder");
        ASSERT_EQ(lchown((data + "/.holder").c_str(), row.entryOwner, row.entryOwner), 0);
        const int code = InChild([&] {
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, "hidepid=2") !=
                    0) {
                return kCannotPlay;
            }
            if (setgroups(0, nullptr) != 0 || setresgid(kPlayer, kPlayer, kPlayer) != 0 ||
                setresuid(kPlayer, kPlayer, kPlayer) != 0 ||
                prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) != 0) {
                return 2;
            }
            // The temporary folder may lie below folders that only its owner can enter.
            if (access(data.c_str(), W_OK | X_OK) != 0) {
                return kCannotReach;
            }
            return FolderLock::Take(data).Busy() == row.busy ? 0 : 1;
        });
        if (code == kCannotPlay) {
            GTEST_SKIP() << "/proc cannot be mounted with hidepid here";
        }
        if (code == kCannotReach) {
            GTEST_SKIP() << "the player's user cannot reach " << data;
        }
        EXPECT_EQ(code, 0);
    }
}

}  // namespace

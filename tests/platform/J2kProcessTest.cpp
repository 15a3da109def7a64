// The decoder program's sandbox: what the loader lets the program inherit, the limits that stop
// it, and the system-call filter the program installs before it reads its input, probed in
// forked children of this process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <utility>

#include "j2kdecoder/DecodingFilter.h"
#include "platform/J2k.h"
#include "tests/support/J2kCodestreams.h"
#include "tests/support/J2kDecoderDouble.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"

namespace Plat {
namespace {

using TestSupport::J2k::Bytes;

const J2kLimits kLimits{16384, std::int64_t{1} << 24};

// A codestream the header check lets through, claiming 64 x 48 pixels.
Bytes Ordinary() {
    using namespace TestSupport::J2k;
    return Claiming(64, 48, 64, 1, 5, Style(5, 6), {}, {0});
}

J2kFile FileOf(const Bytes& bytes, J2kClaim claim = {64, 48}) {
    return {.bytes = bytes.data(),
            .size = bytes.size(),
            .format = J2kFormat::Codestream,
            .claim = claim};
}

std::uint32_t* Allocate(void* context, int width, int height) {
    auto* pixels = static_cast<std::vector<std::uint32_t>*>(context);
    pixels->assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return pixels->data();
}

class J2kProcess : public ::testing::Test {
protected:
    std::string Double(const std::string& behaviour) const {
        return TestSupport::J2kDouble::Link(mFolder.Path(), behaviour);
    }

    TestSupport::TempFolder mFolder;
    std::vector<std::uint32_t> mPixels;
};

// The program starts with its input, its answer and the null device as its only descriptors
// (not one the game left open without close-on-exec), an empty environment, no way to gain
// privileges, its address space limited, no core file, and a soft processor time limit below the
// hard one, so that the kernel's backstop sends SIGXCPU first.
TEST_F(J2kProcess, TheProgramInheritsOnlyWhatTheLoaderGives) {
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GT(leaked, STDERR_FILENO);
    const Bytes bytes = Ordinary();
    const J2kOutcome outcome =
        DecodeJ2k(Double("report"), bytes.data(), bytes.size(), kLimits, &Allocate, &mPixels);
    ::close(leaked);
    EXPECT_EQ(outcome.result, J2kResult::Decoded) << DescribeJ2kOutcome(outcome);
    const auto report = TestSupport::J2kDouble::Report(mFolder.Path());
    const J2kProcessLimits limits = J2kProcessLimitsFor({64, 48});
    const std::string addressSpace = std::to_string(limits.addressSpaceBytes);
    EXPECT_EQ(report.at("descriptors"), "0 1 2");
    EXPECT_EQ(report.at("environment"), "0");
    EXPECT_EQ(report.at("NoNewPrivs"), "1");
    EXPECT_EQ(report.at("as"), addressSpace + " " + addressSpace);
    EXPECT_EQ(report.at("core"), "0 0");
    std::istringstream cpu(report.at("cpu"));
    std::uint64_t soft = 0;
    std::uint64_t hard = 0;
    ASSERT_TRUE(cpu >> soft >> hard) << report.at("cpu");
    EXPECT_GT(soft * 1000, limits.cpuMilliseconds);
    EXPECT_LT(soft, hard);
}

// A program that waits without using the processor runs into the wall deadline; one whose answer
// is left unread, because the caller's allocation threw, is killed at once rather than at its
// deadline. Both deadlines are far beyond what the watchdog waits.
TEST_F(J2kProcess, APausedOrUnreadProgramIsStopped) {
    const Bytes bytes = Ordinary();
    TestSupport::Watchdog watchdog(60, "a stopped decoder program");
    const J2kOutcome slept =
        RunJ2kDecoder(Double("sleep"), FileOf(bytes), {std::uint64_t{256} << 20, 600000, 300},
                      &Allocate, &mPixels);
    EXPECT_EQ(slept.result, J2kResult::TimeLimit) << DescribeJ2kOutcome(slept);

    // More pixels than the pipe holds: the program blocks on its write.
    const J2kAllocate refuse = [](void*, int, int) -> std::uint32_t* { throw std::bad_alloc(); };
    EXPECT_THROW(RunJ2kDecoder(Double("decode"), FileOf(bytes, {2048, 1024}),
                               {std::uint64_t{256} << 20, 600000, 600000}, refuse, nullptr),
                 std::bad_alloc);
}

// Runs the probe in a forked child under the decoder program's filter and tells how the child
// ended: 0 when the probe returned, else the signal that ended it (1000 and more: the filter
// could not be installed).
int UnderTheFilter(const std::function<void()>& probe) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!InstallDecodingFilter()) {
            ::syscall(SYS_exit_group, 100);
        }
        probe();
        ::syscall(SYS_exit_group, 0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    if (WIFSIGNALED(status)) {
        return WTERMSIG(status);
    }
    return WEXITSTATUS(status) == 0 ? 0 : 1000 + WEXITSTATUS(status);
}

long MapAnonymous(int protection) {
    return ::syscall(SYS_mmap, 0, 4096, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
}

// What the decoder needs passes; a signal to another process, executable memory, opening a file,
// an x32 call or a futex wait end the process at once.
TEST(J2kDecodingFilter, AllowsDecodingAndRefusesTheRest) {
    const pid_t other = ::getpid();
    struct Case {
        const char* mName;
        std::function<void()> mProbe;
        int mEnd;
    };
    const Case cases[] = {
        {"writes", [] { ::syscall(SYS_write, STDOUT_FILENO, "", 0); }, 0},
        {"maps writable memory", [] { MapAnonymous(PROT_READ | PROT_WRITE); }, 0},
        // As abort() does (the sanitizers of this process make other calls in abort() and in
        // a throw: the real program's exceptions are held by the out-of-memory test below).
        {"signals itself", [] { ::syscall(SYS_tgkill, ::getpid(), ::syscall(SYS_gettid), 0); }, 0},
        {"aborts itself", [] { ::syscall(SYS_tgkill, ::getpid(), ::syscall(SYS_gettid), SIGABRT); },
         SIGABRT},
        {"signals another process", [other] { ::syscall(SYS_tgkill, other, other, 0); }, SIGSYS},
        {"maps executable memory", [] { MapAnonymous(PROT_READ | PROT_EXEC); }, SIGSYS},
        {"makes its memory executable",
         [] {
             const long page = MapAnonymous(PROT_READ | PROT_WRITE);
             ::syscall(SYS_mprotect, page, 4096, PROT_READ | PROT_EXEC);
         },
         SIGSYS},
        {"opens a file", [] { ::syscall(SYS_openat, AT_FDCWD, "/proc/self/status", O_RDONLY); },
         SIGSYS},
        {"makes an x32 call", [] { ::syscall(0x40000000 | SYS_getpid); }, SIGSYS},
        {"waits on a futex",
         [] {
             int word = 0;
             ::syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, 1, nullptr, nullptr, 0);
         },
         SIGSYS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnderTheFilter(c.mProbe), c.mEnd) << c.mName;
    }
}

// The first two numbers of /proc/PID/syscall: the call a process is blocked in and its first
// argument; -1 while it runs or when the kernel does not tell.
std::pair<long, long> BlockedIn(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long call = -1;
    std::string first;
    if (!(in >> call >> first)) {
        return {-1, -1};
    }
    return {call, std::stol(first, nullptr, 16)};
}

// The value of a line of /proc/PID/status.
std::string StatusLine(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + ":", 0) == 0) {
            return line.substr(line.find_first_not_of(" \t", name.size() + 1));
        }
    }
    return "";
}

// The real program, waiting for the first byte of its input, already runs under its filter.
TEST(J2kDecoderProgram, IsFilteredBeforeItReadsItsInput) {
    int input[2] = {-1, -1};
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(input[0], STDIN_FILENO);
        const char* program = ZEST_J2K_DECODER_PROGRAM;
        ::execl(program, program, "j2k", "64", "48", nullptr);
        ::_exit(127);
    }
    ::close(input[0]);
    ASSERT_GT(pid, 0);
    int status = 0;
    {
        TestSupport::Watchdog watchdog(60, "the decoder program's first read");
        while (BlockedIn(pid) != std::pair<long, long>(SYS_read, STDIN_FILENO)) {
            ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "ended before its first read";
            ::usleep(1000);
        }
    }
    EXPECT_EQ(StatusLine(pid, "Seccomp"), "2");
    EXPECT_EQ(StatusLine(pid, "NoNewPrivs"), "1");
    ::kill(pid, SIGKILL);
    ::close(input[1]);
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
}

// The real program answers "out of memory" when its input cannot be held, which takes the
// unwinder's first exception under its filter.
TEST_F(J2kProcess, TheProgramReportsRunningOutOfMemory) {
    Bytes bytes = Ordinary();
    bytes.resize(std::size_t{48} << 20, 0);
    const J2kOutcome outcome =
        RunJ2kDecoder(ZEST_J2K_DECODER_PROGRAM, FileOf(bytes),
                      {std::uint64_t{40} << 20, 20000, 120000}, &Allocate, &mPixels);
    EXPECT_EQ(outcome.result, J2kResult::OutOfMemory) << DescribeJ2kOutcome(outcome);
}

}  // namespace
}  // namespace Plat

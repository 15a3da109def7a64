// The decoder program's sandbox: what the loader lets the program inherit, the limits that stop
// it, and the system-call filter the program installs before it reads its input, probed in
// forked children of this process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/futex.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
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

J2kFile FileOf(J2kMemoryBytes& bytes, J2kClaim claim = {64, 48}) {
    return {.bytes = bytes, .format = J2kFormat::Codestream, .claim = claim};
}

// Runs the check in a forked child: true when it held.
bool InAChild(const std::function<bool()>& check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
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
    J2kMemoryBytes memory(bytes.data(), bytes.size());
    const J2kOutcome outcome = DecodeJ2k(Double("report"), memory, kLimits, &Allocate, &mPixels);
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
    J2kMemoryBytes memory(bytes.data(), bytes.size());
    TestSupport::Watchdog watchdog(60, "a stopped decoder program");
    const J2kOutcome slept =
        RunJ2kDecoder(Double("sleep"), FileOf(memory), {std::uint64_t{256} << 20, 600000, 300},
                      &Allocate, &mPixels);
    EXPECT_EQ(slept.result, J2kResult::TimeLimit) << DescribeJ2kOutcome(slept);

    // More pixels than the pipe holds: the program blocks on its write.
    const J2kAllocate refuse = [](void*, int, int) -> std::uint32_t* { throw std::bad_alloc(); };
    EXPECT_THROW(RunJ2kDecoder(Double("decode"), FileOf(memory, {2048, 1024}),
                               {std::uint64_t{256} << 20, 600000, 600000}, refuse, nullptr),
                 std::bad_alloc);
}

// Under hard limits of the game's own below those the program would get, the program gets the
// game's (no process may raise its hard limit without privileges) and the picture decodes; the
// soft processor time limit stays below the hard one. The game's address space here leaves room
// for the sanitizers' reservations.
TEST_F(J2kProcess, TheProgramGetsTheGamesHardLimitsWhereLower) {
    const Bytes bytes = Ordinary();
    const std::string report = Double("report");
    const std::string folder = mFolder.Path();
    const rlim_t ownAddressSpace = rlim_t{1} << 50;
    const auto loadsWithinTheGamesLimits = [&] {
        const rlimit addressSpace = {ownAddressSpace, ownAddressSpace};
        const rlimit cpu = {100, 100};
        J2kMemoryBytes memory(bytes.data(), bytes.size());
        std::vector<std::uint32_t> pixels;
        if (::setrlimit(RLIMIT_AS, &addressSpace) != 0 || ::setrlimit(RLIMIT_CPU, &cpu) != 0) {
            return false;
        }
        const J2kOutcome outcome = RunJ2kDecoder(
            report, FileOf(memory), {rlim_t{1} << 52, 600000, 600000}, &Allocate, &pixels);
        auto seen = TestSupport::J2kDouble::Report(folder);
        const std::string own = std::to_string(ownAddressSpace);
        const bool held = outcome.result == J2kResult::Decoded && seen["as"] == own + " " + own &&
                          seen["cpu"] == "99 100";
        if (!held) {
            std::fprintf(stderr, "%s; as %s; cpu %s\n", DescribeJ2kOutcome(outcome).c_str(),
                         seen["as"].c_str(), seen["cpu"].c_str());
        }
        return held;
    };
    EXPECT_TRUE(InAChild(loadsWithinTheGamesLimits));
}

// Runs the check in a forked child whose calls that set a limit (prlimit64 with a new limit) are
// refused, as under the filter of a sandbox around the game.
bool WithLimitsRefused(const std::function<bool()>& check) {
    return InAChild([&check] {
        constexpr std::uint32_t kNewLimit =
            offsetof(seccomp_data, args) + 2 * sizeof(std::uint64_t);
        sock_filter code[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_prlimit64, 0, 5),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kNewLimit),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 2),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kNewLimit + 4),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog filter = {static_cast<unsigned short>(std::size(code)), code};
        return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
               ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0 && check();
    });
}

// A program that could not be started (a file the system cannot run), or whose limit could not
// be set, is told apart from a program that ends with the status the child ends with then.
TEST_F(J2kProcess, AFailedStartIsToldApartFromTheProgramsOwnEnd) {
    const Bytes bytes = Ordinary();
    J2kMemoryBytes memory(bytes.data(), bytes.size());
    const J2kProcessLimits limits = J2kProcessLimitsFor({64, 48});
    const std::string unrunnable = mFolder.Path() + "/unrunnable";
    std::ofstream(unrunnable) << "not a program\n";
    ASSERT_EQ(::chmod(unrunnable.c_str(), 0755), 0);
    const J2kOutcome unrun = RunJ2kDecoder(unrunnable, FileOf(memory), limits, &Allocate, &mPixels);
    EXPECT_EQ(unrun.result, J2kResult::NoProgram) << DescribeJ2kOutcome(unrun);
    const J2kOutcome own =
        RunJ2kDecoder(Double("exit-127"), FileOf(memory), limits, &Allocate, &mPixels);
    EXPECT_EQ(DescribeJ2kOutcome(own), "the decoder failed with status 127");

    const std::string decode = Double("decode");
    const auto toldAsALimit = [&] {
        std::vector<std::uint32_t> pixels;
        const J2kOutcome outcome =
            RunJ2kDecoder(decode, FileOf(memory), limits, &Allocate, &pixels);
        const std::string words = DescribeJ2kOutcome(outcome);
        const bool told = words == "the decoder's limit could not be set: address space";
        if (!told) {
            std::fprintf(stderr, "%s\n", words.c_str());
        }
        return told;
    };
    EXPECT_TRUE(WithLimitsRefused(toldAsALimit));
}

// A file whose bytes past its header cannot be read (a failing disk, say) is told as such, and
// no program is started on what could be read.
TEST_F(J2kProcess, AFileThatCannotBeReadIsToldAsSuch) {
    // Bytes that cannot be read past the first kilobyte.
    class Unreadable : public J2kMemoryBytes {
    public:
        using J2kMemoryBytes::J2kMemoryBytes;
        bool ReadAt(std::uint64_t position, void* buffer, std::size_t count) override {
            return position + count <= 1024 && J2kMemoryBytes::ReadAt(position, buffer, count);
        }
    };
    Bytes bytes = Ordinary();
    bytes.resize(4096, 0);
    Unreadable unreadable(bytes.data(), bytes.size());
    const J2kOutcome outcome =
        DecodeJ2k(Double("decode"), unreadable, kLimits, &Allocate, &mPixels);
    EXPECT_EQ(DescribeJ2kOutcome(outcome), "the file could not be read");
    EXPECT_EQ(TestSupport::J2kDouble::Runs(mFolder.Path()), 0);
}

// Only an outcome that the same file would come to again is its own: the processor time and
// memory its decode takes, the program's answer, its own exit status (127 included) and the
// signals of its own faults or abort. Not the wall deadline, a kill from outside, an unread file,
// a program not started or limited, nor the caller's refused buffer.
TEST(J2kOutcome, ComesFromTheFileOnlyWhenTheFileWouldEndSoAgain) {
    struct Case {
        J2kOutcome mOutcome;
        bool mFromTheFile;
    };
    const Case cases[] = {
        {{J2kResult::RefusedHeader, 0}, true},  {{J2kResult::CpuLimit, 0}, true},
        {{J2kResult::OutOfMemory, 0}, true},    {{J2kResult::Unreadable, 0}, true},
        {{J2kResult::GarbledAnswer, 0}, true},  {{J2kResult::Signal, SIGABRT}, true},
        {{J2kResult::Signal, SIGSEGV}, true},   {{J2kResult::Signal, SIGSYS}, true},
        {{J2kResult::ExitStatus, 127}, true},   {{J2kResult::TimeLimit, 0}, false},
        {{J2kResult::Signal, SIGKILL}, false},  {{J2kResult::Signal, SIGTERM}, false},
        {{J2kResult::ExitStatus, -1}, false},   {{J2kResult::FileUnread, 0}, false},
        {{J2kResult::NoProgram, 0}, false},     {{J2kResult::LimitNotSet, RLIMIT_AS}, false},
        {{J2kResult::BufferRefused, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(J2kOutcomeComesFromTheFile(c.mOutcome), c.mFromTheFile)
            << DescribeJ2kOutcome(c.mOutcome);
    }
}

// Runs the probe in a forked child under the decoder program's filter and tells how the child
// ended: 0 when the probe returned, else the signal that ended it (1000 and more: the filter
// could not be installed).
int UnderTheFilter(const std::function<void()>& probe) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!J2kDecoder::InstallDecodingFilter()) {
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

// A process that waits until it is killed, for the probes that signal another process.
class Bystander {
public:
    Bystander() : mPid(::fork()) {
        if (mPid == 0) {
            for (;;) {
                ::pause();
            }
        }
    }
    ~Bystander() {
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
    }
    Bystander(const Bystander&) = delete;
    Bystander& operator=(const Bystander&) = delete;
    pid_t Pid() const { return mPid; }
    bool Alive() const { return ::waitpid(mPid, nullptr, WNOHANG) == 0; }

private:
    pid_t mPid;
};

#if defined(__x86_64__)
// An i386 call through int $0x80: its number and first argument; what it returns.
long I386Call(long number, long argument) {
    long result = number;
    asm volatile("int $0x80"
                 : "+a"(result)
                 : "b"(argument)
                 : "rcx", "r8", "r9", "r10", "r11", "memory", "cc");
    return result;
}

// Whether this kernel runs i386 calls at all (it may be built or started without them): an i386
// getpid (20) in a child.
bool RunsI386Calls() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Without them, int $0x80 faults: the child ends by SIGSEGV, unreported.
        ::signal(SIGSEGV, SIG_DFL);
        ::_exit(I386Call(20, 0) == ::getpid() ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}
#endif

// What the decoder needs passes; a signal other than its abort or to another process, executable
// memory, memory advice, writev but to its errors, opening a file, a call of another numbering or
// architecture and a futex wait end the process at once.
TEST(J2kDecodingFilter, AllowsDecodingAndRefusesTheRest) {
    const Bystander other;
    ASSERT_GT(other.Pid(), 0);
    struct Case {
        const char* mName;
        std::function<void()> mProbe;
        int mEnd;
    };
    const Case cases[] = {
        {"writes", [] { ::syscall(SYS_write, STDOUT_FILENO, "", 0); }, 0},
        // As the C library tells a corrupted heap before it aborts.
        {"tells a fault on its errors",
         [] {
             iovec nothing = {nullptr, 0};
             ::syscall(SYS_writev, STDERR_FILENO, &nothing, 1);
         },
         0},
        {"writes a vector to its answer",
         [] {
             iovec nothing = {nullptr, 0};
             ::syscall(SYS_writev, STDOUT_FILENO, &nothing, 1);
         },
         SIGSYS},
        {"maps writable memory", [] { MapAnonymous(PROT_READ | PROT_WRITE); }, 0},
        // As abort() does (the sanitizers of this process make other calls in abort() and in
        // a throw: the real program's exceptions are held by the out-of-memory test below).
        {"aborts itself", [] { ::syscall(SYS_tgkill, ::getpid(), ::syscall(SYS_gettid), SIGABRT); },
         SIGABRT},
        // An end that would read as a kill from outside.
        {"kills itself", [] { ::syscall(SYS_tgkill, ::getpid(), ::syscall(SYS_gettid), SIGKILL); },
         SIGSYS},
        {"aborts another process",
         [&other] { ::syscall(SYS_tgkill, other.Pid(), other.Pid(), SIGABRT); }, SIGSYS},
        {"maps executable memory", [] { MapAnonymous(PROT_READ | PROT_EXEC); }, SIGSYS},
        {"makes its memory executable",
         [] {
             const long page = MapAnonymous(PROT_READ | PROT_WRITE);
             ::syscall(SYS_mprotect, page, 4096, PROT_READ | PROT_EXEC);
         },
         SIGSYS},
        // The allocator asks none; other advice takes physical pages offline.
        {"asks memory advice",
         [] {
             const long page = MapAnonymous(PROT_READ | PROT_WRITE);
             ::syscall(SYS_madvise, page, 4096, MADV_MERGEABLE);
         },
         SIGSYS},
        {"opens a file", [] { ::syscall(SYS_openat, AT_FDCWD, "/proc/self/status", O_RDONLY); },
         SIGSYS},
        // Refused by the x32 check, and as well by every rule's comparison of the whole number:
        // the row holds the refusal, the check guards rules to come.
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
    EXPECT_TRUE(other.Alive());
#if defined(__x86_64__)
    // i386 mkdir is numbered 39, as getpid is here: only the architecture check refuses it. Run
    // where the kernel runs i386 calls; the filter's program is held on any kernel below.
    if (RunsI386Calls()) {
        EXPECT_EQ(UnderTheFilter([] { I386Call(39, 0); }), SIGSYS) << "makes an i386 call";
    }
#endif
}

// What the filter's program returns for a call, run as the kernel runs it (the instructions the
// program uses), for calls this machine may not be able to make.
std::uint32_t Verdict(const std::vector<sock_filter>& code, const seccomp_data& call) {
    std::uint32_t value = 0;
    for (std::size_t at = 0; at < code.size(); ++at) {
        const sock_filter& step = code[at];
        switch (step.code) {
            case BPF_LD | BPF_W | BPF_ABS:
                std::memcpy(&value, reinterpret_cast<const char*>(&call) + step.k, sizeof value);
                break;
            case BPF_JMP | BPF_JEQ | BPF_K:
                at += value == step.k ? step.jt : step.jf;
                break;
            case BPF_JMP | BPF_JSET | BPF_K:
                at += (value & step.k) != 0 ? step.jt : step.jf;
                break;
            case BPF_RET | BPF_K:
                return step.k;
            default:
                ADD_FAILURE() << "an instruction the test does not run: " << step.code;
                return 0;
        }
    }
    ADD_FAILURE() << "the program ran past its end";
    return 0;
}

// A call of the 32-bit architecture the kernel also runs (i386 on x86-64, Arm on AArch64) whose
// number is that of an allowed call is refused, on any kernel.
TEST(J2kDecodingFilter, RefusesTheCallsOfAnotherArchitecture) {
#if defined(__x86_64__)
    constexpr std::uint32_t kNative = AUDIT_ARCH_X86_64;
    constexpr std::uint32_t kOther = AUDIT_ARCH_I386;
#else
    constexpr std::uint32_t kNative = AUDIT_ARCH_AARCH64;
    constexpr std::uint32_t kOther = AUDIT_ARCH_ARM;
#endif
    const std::vector<sock_filter> code = J2kDecoder::DecodingFilterProgram(1234);
    seccomp_data call = {};
    call.nr = SYS_getpid;
    call.arch = kNative;
    EXPECT_EQ(Verdict(code, call), SECCOMP_RET_ALLOW);
    call.arch = kOther;
    EXPECT_EQ(Verdict(code, call), SECCOMP_RET_KILL_PROCESS);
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

// The real program, waiting for the first byte of its input, already runs under its filter and
// holds no capability.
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
    // Every capability given up (held by a test run with some to give up, as root); the
    // bounding set where the process may change it.
    constexpr std::uint64_t kChangesBoundingSet = std::uint64_t{1} << CAP_SETPCAP;
    const bool bounded =
        (std::stoull(StatusLine(::getpid(), "CapEff"), nullptr, 16) & kChangesBoundingSet) != 0;
    for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb", "CapBnd"}) {
        if (std::string(set) != "CapBnd" || bounded) {
            EXPECT_EQ(StatusLine(pid, set), "0000000000000000") << set;
        }
    }
    ::kill(pid, SIGKILL);
    ::close(input[1]);
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
}

// The real program answers "out of memory" when its input cannot be held, which takes the
// unwinder's first exception under its filter.
TEST_F(J2kProcess, TheProgramReportsRunningOutOfMemory) {
    Bytes bytes = Ordinary();
    bytes.resize(std::size_t{48} << 20, 0);
    J2kMemoryBytes memory(bytes.data(), bytes.size());
    const J2kOutcome outcome =
        RunJ2kDecoder(ZEST_J2K_DECODER_PROGRAM, FileOf(memory),
                      {std::uint64_t{40} << 20, 20000, 120000}, &Allocate, &mPixels);
    EXPECT_EQ(outcome.result, J2kResult::OutOfMemory) << DescribeJ2kOutcome(outcome);
}

}  // namespace
}  // namespace Plat

// Decoding a JPEG 2000 file in the decoder program: the process is started with fork and exec
// (setting its limits in between, where only system calls run, and telling a step that failed on
// a pipe that the exec closes), given the file's bytes in a sealed memory file as its standard
// input, and watched until it ends: its answer is read from a pipe, its processor time and the
// time since its start are checked while it runs, and it is killed and reaped once either runs
// out.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/J2k.h"
#include "platform/J2kAnswer.h"

namespace Plat {
namespace {

// The program itself (libraries and all) fits in the base; the decoder's samples, tiles and
// code-blocks grow with the pixels. Measured on the costliest ordinary codings on a machine
// running twice as many processes as it has cores: one tile of 4096 x 4096 in four components
// with 16 x 16 code-blocks takes 13.5 s of processor time and 500 MB, and 1024 x 768 in four
// components in 8 x 8 tiles over two levels up to 3.2 s and 180 MB (its 12288 tiles cost more
// than its pixels, hence the base). The limits leave a quarter more time and twice the memory.
constexpr std::uint64_t kBaseAddressSpace = std::uint64_t{256} << 20;
constexpr std::uint64_t kAddressSpacePerPixel = 48;
constexpr std::uint64_t kBaseCpuMilliseconds = 3000;
constexpr std::uint64_t kCpuNanosecondsPerPixel = 1300;
// A program that waits rather than works is stopped after this many times its processor time:
// on a loaded machine a process may get a fifth of a core.
constexpr std::uint32_t kWallMargin = 6;
// How often the processor time of a running program is looked at.
constexpr int kWatchMilliseconds = 10;
constexpr int kPipeBytes = 1 << 20;
// The status of a child that could not run the program; its parent tells it apart from the
// program's own by what the child wrote on its report pipe.
constexpr int kNotStarted = 127;
// What the child reports: the program could not be started, else the RLIMIT_ resource it could
// not set.
constexpr int kNoStart = -1;
// The file's bytes go to its memory file in pieces of this size.
constexpr std::size_t kCopyBytes = std::size_t{256} << 10;
// Without a listing of its descriptors, the child closes every number below the limit on open
// descriptors, up to this many (the kernel's default ceiling on the limit).
constexpr rlim_t kMostDescriptors = rlim_t{1} << 20;

using Clock = std::chrono::steady_clock;

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : mFd(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(Descriptor&& other) noexcept : mFd(other.mFd) { other.mFd = -1; }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return mFd; }
    void Close() {
        if (mFd >= 0) {
            ::close(mFd);
            mFd = -1;
        }
    }
    // Moves the descriptor above the standard three, which the child's own take their places.
    bool AboveStandard() {
        if (mFd < 0 || mFd > STDERR_FILENO) {
            return mFd >= 0;
        }
        const int moved = ::fcntl(mFd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        Close();
        mFd = moved;
        return mFd >= 0;
    }

private:
    int mFd;
};

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The file's bytes in a memory file that can no longer change, read from its start. They pass
// through a piece of the game's memory at a time: the memory file is the one whole copy. Tells
// whether the file's bytes could all be read.
Descriptor SealedFile(J2kFileBytes& bytes, bool& read) {
    read = true;
    Descriptor file(::memfd_create("j2k-file", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!file.AboveStandard()) {
        return Descriptor();
    }
    const std::uint64_t size = bytes.Size();
    std::vector<std::uint8_t> piece(
        static_cast<std::size_t>(std::min<std::uint64_t>(size, kCopyBytes)));
    for (std::uint64_t at = 0; at < size;) {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - at));
        read = bytes.ReadAt(at, piece.data(), count);
        if (!read || !WriteAll(file.Get(), piece.data(), count)) {
            return Descriptor();
        }
        at += count;
    }
    constexpr int kSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
    if (::fcntl(file.Get(), F_ADD_SEALS, kSeals) != 0 || ::lseek(file.Get(), 0, SEEK_SET) != 0) {
        return Descriptor();
    }
    return file;
}

// What the child runs with, all made before the fork: after it, the child only makes system
// calls until its exec.
struct ChildSetup {
    const char* program;
    char* const* arguments;
    char* const* environment;
    int input;
    int output;
    int errors;
    int report;
    rlimit addressSpace;
    rlimit cpu;
    pid_t parent;
};

long RawCall(long number, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0) {
    return ::syscall(number, a, b, c, d, e);
}

// The entries of the kernel's listing of a folder, as getdents64 writes them.
struct FolderEntry {
    std::uint64_t inode;
    std::int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// A descriptor's number from its name in /proc/self/fd, or -1.
int DescriptorNumber(const char* name) {
    int number = 0;
    for (const char* at = name; *at != '\0'; ++at) {
        if (*at < '0' || *at > '9' || number > 100000000) {
            return -1;
        }
        number = number * 10 + (*at - '0');
    }
    return name[0] != '\0' ? number : -1;
}

// Closes every descriptor above the standard three but the one kept, where close_range is
// refused (before Linux 5.9, or under a filter of whoever started the game): those the process's
// folder of descriptors lists, else every number below the limit on open descriptors. Raw calls
// only.
bool CloseDescriptorsOneByOne(int kept) {
    const long folder = RawCall(SYS_openat, AT_FDCWD, reinterpret_cast<long>("/proc/self/fd"),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        alignas(FolderEntry) char entries[2048];
        long got = 0;
        while ((got = RawCall(SYS_getdents64, folder, reinterpret_cast<long>(entries),
                              sizeof entries)) > 0) {
            for (long at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const FolderEntry*>(entries + at);
                if (entry->length == 0) {
                    break;
                }
                const int fd = DescriptorNumber(entry->name);
                if (fd > STDERR_FILENO && fd != folder && fd != kept) {
                    RawCall(SYS_close, fd);
                }
                at += entry->length;
            }
        }
        RawCall(SYS_close, folder);
        return got == 0;
    }
    rlimit descriptors = {};
    if (RawCall(SYS_prlimit64, 0, RLIMIT_NOFILE, 0, reinterpret_cast<long>(&descriptors)) != 0 ||
        descriptors.rlim_cur > kMostDescriptors) {
        return false;
    }
    for (rlim_t fd = STDERR_FILENO + 1; fd < descriptors.rlim_cur; ++fd) {
        if (fd != static_cast<rlim_t>(kept)) {
            RawCall(SYS_close, static_cast<long>(fd));
        }
    }
    return true;
}

// Every descriptor above the standard three closed but the one kept, itself above them.
bool CloseDescriptorsAboveStandard(int kept) {
    const bool below =
        kept == STDERR_FILENO + 1 || RawCall(SYS_close_range, STDERR_FILENO + 1, kept - 1, 0) == 0;
    return (below && RawCall(SYS_close_range, kept + 1, ~0U, 0) == 0) ||
           CloseDescriptorsOneByOne(kept);
}

// The default action of a signal (the kernel's own layout of an action: handler, flags, restorer
// and mask, all zero).
bool DefaultAction(int number) {
    const unsigned long action[4] = {};
    return RawCall(SYS_rt_sigaction, number, reinterpret_cast<long>(action), 0, sizeof(long)) == 0;
}

// dup3 and prlimit64 rather than dup2 and setrlimit, which AArch64 does not have; the
// descriptors given are never the standard ones, where dup3 would refuse.
bool MoveTo(int from, int to) {
    return RawCall(SYS_dup3, from, to, 0) == to;
}

bool Limit(int resource, const rlimit& limit) {
    return RawCall(SYS_prlimit64, 0, resource, reinterpret_cast<long>(&limit), 0) == 0;
}

// The step of the child that failed, told on its report pipe, then its end.
[[noreturn]] void ChildFailed(int report, int step) {
    RawCall(SYS_write, report, reinterpret_cast<long>(&step), sizeof step);
    RawCall(SYS_exit_group, kNotStarted);
    __builtin_unreachable();
}

// In the forked child: its standard descriptors and its report pipe, no other, its limits, the
// default action of the kernel's processor time signal (an ignored one survives the exec), no way
// to gain privileges, death with the thread that started it, then the program. Raw system calls
// only, which no sanitizer intercepts.
[[noreturn]] void RunChild(const ChildSetup& setup) {
    sigset_t nothing;
    sigemptyset(&nothing);
    if (!MoveTo(setup.input, STDIN_FILENO) || !MoveTo(setup.output, STDOUT_FILENO) ||
        !MoveTo(setup.errors, STDERR_FILENO) || !CloseDescriptorsAboveStandard(setup.report)) {
        ChildFailed(setup.report, kNoStart);
    }
    const std::pair<int, rlimit> limits[] = {
        {RLIMIT_AS, setup.addressSpace}, {RLIMIT_CPU, setup.cpu}, {RLIMIT_CORE, {0, 0}}};
    for (const auto& [resource, limit] : limits) {
        if (!Limit(resource, limit)) {
            ChildFailed(setup.report, resource);
        }
    }
    if (!DefaultAction(SIGXCPU) || RawCall(SYS_prctl, PR_SET_NO_NEW_PRIVS, 1) != 0 ||
        RawCall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL) != 0 ||
        RawCall(SYS_getppid) != setup.parent ||
        RawCall(SYS_rt_sigprocmask, SIG_SETMASK, reinterpret_cast<long>(&nothing), 0,
                sizeof(long)) != 0) {
        ChildFailed(setup.report, kNoStart);
    }
    RawCall(SYS_execve, reinterpret_cast<long>(setup.program),
            reinterpret_cast<long>(setup.arguments), reinterpret_cast<long>(setup.environment));
    ChildFailed(setup.report, kNoStart);
}

// The wanted limit, or the process's own hard limit where that is lower (which no child of it
// may raise without privileges), the soft limit held at or below the hard one.
rlimit WithinOwnLimit(int resource, rlimit wanted) {
    rlimit own = {};
    if (::getrlimit(resource, &own) == 0 && own.rlim_max < wanted.rlim_max) {
        wanted.rlim_max = own.rlim_max;
        wanted.rlim_cur = std::min(wanted.rlim_cur, own.rlim_max);
    }
    return wanted;
}

// The kernel reaps a child by itself, before how it ended can be read, when its parent ignores
// SIGCHLD or asks so with SA_NOCLDWAIT. An ignored SIGCHLD survives exec, so the game may inherit
// it from whoever started it; SA_NOCLDWAIT does not (exec clears it), but a library of the
// process may set it. The default action ignores the signal too but leaves the child to be
// waited for; nothing else of the game starts children. A handler the process set stays.
void KeepChildrenToWaitFor() {
    struct sigaction current = {};
    if (::sigaction(SIGCHLD, nullptr, &current) != 0 ||
        (current.sa_handler != SIG_IGN && (current.sa_flags & SA_NOCLDWAIT) == 0)) {
        return;
    }
    struct sigaction waitable = current;
    waitable.sa_flags &= ~SA_NOCLDWAIT;
    if (current.sa_handler == SIG_IGN) {
        waitable.sa_handler = SIG_DFL;
        waitable.sa_flags &= ~SA_SIGINFO;
    }
    ::sigaction(SIGCHLD, &waitable, nullptr);
}

// The running program: its answer read as it comes, its time watched meanwhile.
class Child : public J2kAnswerStream {
public:
    Child(pid_t pid, Descriptor& answer, Descriptor& report, const J2kProcessLimits& limits)
        : mPid(pid),
          mAnswer(answer),
          mReport(report),
          mCpuBudget(std::chrono::milliseconds(limits.cpuMilliseconds)),
          mDeadline(Clock::now() + std::chrono::milliseconds(limits.wallMilliseconds)) {
        mWatchCpu = ::clock_getcpuclockid(pid, &mCpuClock) == 0;
    }
    // A program whose answer was not read to its end (the caller's allocation threw, say) is
    // killed at once: blocked on a full pipe, it would wait for the wall deadline.
    ~Child() override {
        if (!mReaped) {
            Kill();
            Reap();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override {
        auto* at = static_cast<std::uint8_t*>(buffer);
        std::size_t read = 0;
        while (read < count && !mEnded && Watch()) {
            pollfd ready = {mAnswer.Get(), POLLIN, 0};
            const int polled = ::poll(&ready, 1, kWatchMilliseconds);
            if (polled <= 0) {
                continue;
            }
            const ssize_t got = ::read(mAnswer.Get(), at + read, count - read);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                mEnded = true;
                break;
            }
            read += static_cast<std::size_t>(got);
        }
        return read;
    }

    void Kill() { ::kill(mPid, SIGKILL); }

    // Waits for the program to end (killing it once its time is up) and tells how it ended.
    J2kOutcome End() {
        mAnswer.Close();
        Reap();
        // Once the child is reaped, its end of the report pipe is closed: by the exec, or with
        // the step that failed written before it.
        int step = 0;
        ssize_t reported = 0;
        do {
            reported = ::read(mReport.Get(), &step, sizeof step);
        } while (reported < 0 && errno == EINTR);
        if (reported == sizeof step) {
            return step == kNoStart ? J2kOutcome{J2kResult::NoProgram, 0}
                                    : J2kOutcome{J2kResult::LimitNotSet, step};
        }
        if (mStopped != J2kResult::Decoded) {
            return {mStopped, 0};
        }
        if (mLost) {
            return {J2kResult::ExitStatus, -1};
        }
        if (WIFSIGNALED(mStatus)) {
            // The kernel's own processor time limit ends the program with SIGKILL past its hard
            // limit, SIGXCPU at its soft one.
            const int signal = WTERMSIG(mStatus);
            return signal == SIGXCPU ? J2kOutcome{J2kResult::CpuLimit, 0}
                                     : J2kOutcome{J2kResult::Signal, signal};
        }
        const int status = WIFEXITED(mStatus) ? WEXITSTATUS(mStatus) : -1;
        return status == 0 ? J2kOutcome{} : J2kOutcome{J2kResult::ExitStatus, status};
    }

private:
    // False once the program has been stopped for running out of time.
    bool Watch() {
        if (mStopped != J2kResult::Decoded) {
            return false;
        }
        timespec used = {};
        if (mWatchCpu && ::clock_gettime(mCpuClock, &used) == 0 &&
            std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec) >
                mCpuBudget) {
            Stop(J2kResult::CpuLimit);
        } else if (Clock::now() >= mDeadline) {
            Stop(J2kResult::TimeLimit);
        }
        return mStopped == J2kResult::Decoded;
    }

    void Stop(J2kResult why) {
        mStopped = why;
        ::kill(mPid, SIGKILL);
    }

    void Reap() {
        while (!mReaped) {
            const pid_t done = ::waitpid(mPid, &mStatus, Watch() ? WNOHANG : 0);
            if (done == mPid) {
                mReaped = true;
            } else if (done < 0 && errno != EINTR) {
                // Reaped elsewhere (by a handler of the application that waits for any child):
                // how it ended is not known.
                mReaped = true;
                mLost = true;
            } else if (done == 0) {
                ::usleep(1000);
            }
        }
    }

    pid_t mPid;
    Descriptor& mAnswer;
    Descriptor& mReport;
    clockid_t mCpuClock = {};
    bool mWatchCpu = false;
    std::chrono::nanoseconds mCpuBudget;
    Clock::time_point mDeadline;
    bool mEnded = false;
    bool mReaped = false;
    bool mLost = false;
    int mStatus = 0;
    J2kResult mStopped = J2kResult::Decoded;
};

J2kOutcome Refused(J2kResult result) {
    return {result, 0};
}

}  // namespace

J2kProcessLimits J2kProcessLimitsFor(const J2kClaim& claim) {
    const auto pixels =
        static_cast<std::uint64_t>(claim.width) * static_cast<std::uint64_t>(claim.height);
    J2kProcessLimits limits;
    limits.addressSpaceBytes = kBaseAddressSpace + kAddressSpacePerPixel * pixels;
    limits.cpuMilliseconds = static_cast<std::uint32_t>(kBaseCpuMilliseconds +
                                                        kCpuNanosecondsPerPixel * pixels / 1000000);
    limits.wallMilliseconds = limits.cpuMilliseconds * kWallMargin;
    return limits;
}

J2kOutcome ReadJ2kAnswer(J2kAnswerStream& stream, const J2kClaim& claim, J2kAllocate allocate,
                         void* context) {
    namespace Answer = J2kAnswer;
    std::uint8_t header[Answer::kHeaderSize];
    if (stream.Read(header, sizeof header) != sizeof header) {
        return Refused(J2kResult::ShortAnswer);
    }
    const std::uint32_t width = Answer::GetWord(header + 4);
    const std::uint32_t height = Answer::GetWord(header + 8);
    const std::uint32_t status = Answer::GetWord(header + 12);
    if (Answer::GetWord(header) != Answer::kTag || status > Answer::kLastStatus ||
        (status != Answer::kDecoded && (width != 0 || height != 0))) {
        return Refused(J2kResult::GarbledAnswer);
    }
    std::uint8_t extra = 0;
    if (status != Answer::kDecoded) {
        return stream.Read(&extra, 1) != 0      ? Refused(J2kResult::LongAnswer)
               : status == Answer::kOutOfMemory ? Refused(J2kResult::OutOfMemory)
                                                : Refused(J2kResult::Unreadable);
    }
    if (width != static_cast<std::uint32_t>(claim.width) ||
        height != static_cast<std::uint32_t>(claim.height) || claim.width <= 0 ||
        claim.height <= 0) {
        return Refused(J2kResult::OtherSize);
    }
    std::uint32_t* pixels = allocate(context, claim.width, claim.height);
    if (pixels == nullptr) {
        return Refused(J2kResult::BufferRefused);
    }
    const std::size_t bytes = std::size_t{width} * height * sizeof(std::uint32_t);
    if (stream.Read(pixels, bytes) != bytes) {
        return Refused(J2kResult::ShortAnswer);
    }
    return stream.Read(&extra, 1) != 0 ? Refused(J2kResult::LongAnswer) : J2kOutcome{};
}

J2kOutcome DecodeJ2k(const std::string& program, J2kFileBytes& bytes, const J2kLimits& limits,
                     J2kAllocate allocate, void* context) {
    std::uint8_t head[kJ2kSignatureSize];
    const auto headSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof head, bytes.Size()));
    const J2kFormat format =
        bytes.ReadAt(0, head, headSize) ? DetectJ2kFormat(head, headSize) : J2kFormat::None;
    if (format == J2kFormat::None) {
        return Refused(J2kResult::NotJ2k);
    }
    J2kClaim claim;
    if (!CheckJ2kHeader(bytes, format, limits, claim)) {
        return Refused(J2kResult::RefusedHeader);
    }
    const J2kFile file = {.bytes = bytes, .format = format, .claim = claim};
    return RunJ2kDecoder(program, file, J2kProcessLimitsFor(claim), allocate, context);
}

J2kOutcome RunJ2kDecoder(const std::string& program, const J2kFile& file,
                         const J2kProcessLimits& processLimits, J2kAllocate allocate,
                         void* context) {
    const J2kClaim& claim = file.claim;
    if (program.find('/') == std::string::npos || ::access(program.c_str(), X_OK) != 0) {
        return Refused(J2kResult::NoProgram);
    }
    bool read = false;
    Descriptor input = SealedFile(file.bytes, read);
    if (!read) {
        return Refused(J2kResult::FileUnread);
    }
    int pipeEnds[2] = {-1, -1};
    const bool piped = ::pipe2(pipeEnds, O_CLOEXEC) == 0;
    Descriptor answer(piped ? pipeEnds[0] : -1);
    Descriptor output(piped ? pipeEnds[1] : -1);
    int reportEnds[2] = {-1, -1};
    const bool reportPiped = ::pipe2(reportEnds, O_CLOEXEC) == 0;
    Descriptor reportRead(reportPiped ? reportEnds[0] : -1);
    Descriptor reportWrite(reportPiped ? reportEnds[1] : -1);
    // A larger pipe lets a large picture through in fewer turns of the two processes (best
    // effort: the system may hold pipes smaller).
    if (piped) {
        ::fcntl(answer.Get(), F_SETPIPE_SZ, kPipeBytes);
    }
    Descriptor errors(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (input.Get() < 0 || !answer.AboveStandard() || !output.AboveStandard() ||
        !errors.AboveStandard() || !reportRead.AboveStandard() || !reportWrite.AboveStandard()) {
        return Refused(J2kResult::NoProgram);
    }
    std::string argumentText[] = {program, file.format == J2kFormat::Jp2 ? "jp2" : "j2k",
                                  std::to_string(claim.width), std::to_string(claim.height)};
    char* arguments[] = {argumentText[0].data(), argumentText[1].data(), argumentText[2].data(),
                         argumentText[3].data(), nullptr};
    char* environment[] = {nullptr};
    // The kernel's limit is whole seconds, past the budget the parent watches: it holds when the
    // parent cannot look. The soft limit sends SIGXCPU, which ends the program and is told as
    // its processor time used up; the hard one, a second later, SIGKILL. Under a lower hard limit
    // of the game's own, the soft limit stays a second below it where it can.
    const rlim_t cpuSeconds = processLimits.cpuMilliseconds / 1000 + 2;
    rlimit cpu = WithinOwnLimit(RLIMIT_CPU, {cpuSeconds, cpuSeconds + 1});
    if (cpu.rlim_cur == cpu.rlim_max && cpu.rlim_max > 1) {
        cpu.rlim_cur = cpu.rlim_max - 1;
    }
    const ChildSetup setup = {
        .program = argumentText[0].c_str(),
        .arguments = arguments,
        .environment = environment,
        .input = input.Get(),
        .output = output.Get(),
        .errors = errors.Get(),
        .report = reportWrite.Get(),
        .addressSpace = WithinOwnLimit(
            RLIMIT_AS, {processLimits.addressSpaceBytes, processLimits.addressSpaceBytes}),
        .cpu = cpu,
        .parent = ::getpid(),
    };
    KeepChildrenToWaitFor();
    const pid_t pid = ::fork();
    if (pid == 0) {
        RunChild(setup);
    }
    output.Close();
    input.Close();
    errors.Close();
    reportWrite.Close();
    if (pid < 0) {
        return Refused(J2kResult::NoProgram);
    }
    Child child(pid, answer, reportRead, processLimits);
    const J2kOutcome answered = ReadJ2kAnswer(child, claim, allocate, context);
    const bool cutShort = answered.result == J2kResult::ShortAnswer;
    // Nothing more is wanted of a program whose answer is refused.
    if (answered.result != J2kResult::Decoded && !cutShort) {
        child.Kill();
    }
    const J2kOutcome ended = child.End();
    // A limit the program ran into, else what was wrong with its answer, else how it ended; an
    // answer cut short is told by how the program ended, when it failed.
    if (ended.result == J2kResult::CpuLimit || ended.result == J2kResult::TimeLimit ||
        (cutShort && ended.result != J2kResult::Decoded)) {
        return ended;
    }
    return answered.result != J2kResult::Decoded ? answered : ended;
}

std::string DescribeJ2kOutcome(const J2kOutcome& outcome) {
    // In the order of J2kResult; the signal or the status follows the words that name them.
    constexpr const char* kWords[] = {
        "decoded",
        "not a JPEG 2000 file",
        "header refused",
        "the file could not be read",
        "the decoder program could not be started",
        "the decoder's limit could not be set: ",
        "the decoder used up its processor time",
        "the decoder ran out of time",
        "the decoder ended by signal ",
        "the decoder failed with status ",
        "the decoder could not read it",
        "the decoder ran out of memory",
        "the decoder's answer was cut short",
        "the decoder's answer was too long",
        "the decoder's answer was garbled",
        "the decoder's answer has another size than the file",
        "no memory for the pixels",
    };
    static_assert(std::size(kWords) == static_cast<std::size_t>(J2kResult::BufferRefused) + 1);
    const std::string words = kWords[static_cast<std::size_t>(outcome.result)];
    if (outcome.result == J2kResult::LimitNotSet) {
        return words + (outcome.detail == RLIMIT_AS    ? "address space"
                        : outcome.detail == RLIMIT_CPU ? "processor time"
                        : outcome.detail == RLIMIT_CORE
                            ? "core file"
                            : "resource " + std::to_string(outcome.detail));
    }
    const bool detailed =
        outcome.result == J2kResult::Signal || outcome.result == J2kResult::ExitStatus;
    return detailed ? words + std::to_string(outcome.detail) : words;
}

bool J2kOutcomeComesFromTheFile(const J2kOutcome& outcome) {
    switch (outcome.result) {
        case J2kResult::NotJ2k:
        case J2kResult::RefusedHeader:
        case J2kResult::CpuLimit:
        case J2kResult::Unreadable:
        case J2kResult::OutOfMemory:
        case J2kResult::ShortAnswer:
        case J2kResult::LongAnswer:
        case J2kResult::GarbledAnswer:
        case J2kResult::OtherSize:
            return true;
        case J2kResult::Signal:
            // The program's own faults and its abort; any other signal was sent from outside.
            return outcome.detail == SIGABRT || outcome.detail == SIGSEGV ||
                   outcome.detail == SIGBUS || outcome.detail == SIGFPE ||
                   outcome.detail == SIGILL || outcome.detail == SIGSYS ||
                   outcome.detail == SIGTRAP;
        case J2kResult::ExitStatus:
            // -1: reaped elsewhere, how it ended is not known.
            return outcome.detail >= 0;
        case J2kResult::Decoded:
        case J2kResult::FileUnread:
        case J2kResult::NoProgram:
        case J2kResult::LimitNotSet:
        case J2kResult::TimeLimit:
        case J2kResult::BufferRefused:
            break;
    }
    return false;
}

}  // namespace Plat

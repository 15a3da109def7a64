#include "j2kdecoder/DecodingFilter.h"

#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/futex.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace J2kDecoder {
namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "the decoder program's system call filter knows x86-64 and AArch64 only"
#endif

// The x32 calls of an x86-64 kernel carry this bit in their number. They are refused before any
// comparison. Every rule below compares the whole number, which no x32 number equals, so this
// check guards the rules to come (a range of numbers, say) rather than those of today.
constexpr std::uint32_t kX32Bit = 0x40000000;

// Reading, writing, memory for the decoder and the end of the process; abort() blocks signals
// before it sends itself one. The allocator asks no memory advice (madvise): some advice takes
// physical pages offline.
constexpr long kAllowedCalls[] = {
    SYS_read,           SYS_write,  SYS_brk,        SYS_munmap,
    SYS_mremap,         SYS_exit,   SYS_exit_group, SYS_rt_sigreturn,
    SYS_rt_sigprocmask, SYS_getpid, SYS_gettid,
};

constexpr std::uint32_t kNumber = offsetof(seccomp_data, nr);

// The low 32 bits of an argument (both architectures are little-endian): all the kernel reads of
// an int argument, and where the protection bits of a memory call sit.
constexpr std::uint32_t LowWordOf(int argument) {
    return static_cast<std::uint32_t>(offsetof(seccomp_data, args) +
                                      sizeof(std::uint64_t) * static_cast<std::size_t>(argument));
}

class FilterProgram {
public:
    void Statement(std::uint16_t code, std::uint32_t value) {
        mCode.push_back(BPF_STMT(code, value));
    }
    void Jump(std::uint16_t code, std::uint32_t value, std::uint8_t ifTrue, std::uint8_t ifFalse) {
        mCode.push_back(BPF_JUMP(code, value, ifTrue, ifFalse));
    }
    void Allow() { Statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW); }
    void Kill() { Statement(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS); }

    // With the call's number loaded: the call is allowed.
    void AllowCall(long call) {
        Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 1);
        Allow();
    }
    // With the call's number loaded: the call is allowed when the low word of each argument given
    // equals its value, else the process ends.
    void AllowCallWhenEqual(long call,
                            std::initializer_list<std::pair<int, std::uint32_t>> arguments) {
        auto left = static_cast<std::uint8_t>(2 * arguments.size());
        Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, left + 2);
        for (const auto& [argument, value] : arguments) {
            left -= 2;
            Statement(BPF_LD | BPF_W | BPF_ABS, LowWordOf(argument));
            Jump(BPF_JMP | BPF_JEQ | BPF_K, value, 0, left + 1);
        }
        Allow();
        Kill();
    }
    // With the call's number loaded: the call is allowed when an argument has none of the bits
    // given, else the process ends.
    void AllowCallWithout(long call, int argument, std::uint32_t bits) {
        Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 4);
        Statement(BPF_LD | BPF_W | BPF_ABS, LowWordOf(argument));
        Jump(BPF_JMP | BPF_JSET | BPF_K, bits, 0, 1);
        Kill();
        Allow();
    }

    std::vector<sock_filter> Code() const { return mCode; }

private:
    std::vector<sock_filter> mCode;
};

// Every capability given up, so that a decoder started by a game run as root holds none. The
// bounding set is emptied where the process may (it needs a capability of its own); with no way
// to gain privileges and no exec under the filter, it could not give any back.
bool DropCapabilities() {
    for (int capability = 0; ::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) >= 0; ++capability) {
        ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
    }
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

}  // namespace

std::vector<sock_filter> DecodingFilterProgram(std::uint32_t self) {
    FilterProgram program;
    program.Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
    program.Jump(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0);
    program.Kill();
    program.Statement(BPF_LD | BPF_W | BPF_ABS, kNumber);
    program.Jump(BPF_JMP | BPF_JSET | BPF_K, kX32Bit, 0, 1);
    program.Kill();
    for (const long call : kAllowedCalls) {
        program.AllowCall(call);
    }
    // Memory that is never executable: the shortest step from a memory fault to running code.
    program.AllowCallWithout(SYS_mmap, 2, PROT_EXEC);
    program.AllowCallWithout(SYS_mprotect, 2, PROT_EXEC);
    // tgkill(process, thread, signal): abort() sends SIGABRT to this process; no other signal
    // and no other process. Ending by SIGKILL, say, tells of a kill from outside the program.
    program.AllowCallWhenEqual(SYS_tgkill, {{0, self}, {2, SIGABRT}});
    // The C library tells a corrupted heap or stack on the errors' descriptor before it aborts.
    program.AllowCallWhenEqual(SYS_writev, {{0, STDERR_FILENO}});
    // The unwinder's first exception runs a one-time initialisation, which wakes the waiters of
    // this process's own once-flag: the out-of-memory exception must reach its handler.
    program.AllowCallWhenEqual(SYS_futex, {{1, FUTEX_WAKE_PRIVATE}});
    program.Kill();
    return program.Code();
}

bool InstallDecodingFilter() {
    if (!DropCapabilities()) {
        return false;
    }
    // Known before the filter, which compares with it: a signal goes only to this process.
    std::vector<sock_filter> code = DecodingFilterProgram(static_cast<std::uint32_t>(::getpid()));
    const sock_fprog filter{static_cast<unsigned short>(code.size()), code.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

}  // namespace J2kDecoder

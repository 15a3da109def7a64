#include "j2kdecoder/DecodingFilter.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/futex.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Plat {
namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "the decoder program's system call filter knows x86-64 and AArch64 only"
#endif

// The x32 calls of an x86-64 kernel carry this bit in their number. They are refused before any
// comparison, so that no later rule (a range of numbers, say) can let one through.
constexpr std::uint32_t kX32Bit = 0x40000000;

// Reading, writing, memory for the decoder and the end of the process; abort() blocks signals
// before it sends itself one.
constexpr long kAllowedCalls[] = {
    SYS_read, SYS_write,      SYS_brk,          SYS_munmap,         SYS_mremap, SYS_madvise,
    SYS_exit, SYS_exit_group, SYS_rt_sigreturn, SYS_rt_sigprocmask, SYS_getpid, SYS_gettid,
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
    // With the call's number loaded: the call is allowed when an argument's low word equals the
    // value, else the process ends.
    void AllowCallWhenEqual(long call, int argument, std::uint32_t value) {
        AllowCallByArgument(call, argument, BPF_JEQ, value, true);
    }
    // With the call's number loaded: the call is allowed when an argument has none of the bits
    // given, else the process ends.
    void AllowCallWithout(long call, int argument, std::uint32_t bits) {
        AllowCallByArgument(call, argument, BPF_JSET, bits, false);
    }

    bool Install() {
        const sock_fprog filter{static_cast<unsigned short>(mCode.size()), mCode.data()};
        return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
               ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
    }

private:
    // The call is allowed when the comparison of an argument's low word with the value is as
    // wanted, else the process ends. Every path out of the rule returns, so the number need not
    // be loaded again after it.
    void AllowCallByArgument(long call, int argument, std::uint16_t comparison, std::uint32_t value,
                             bool allowWhenTrue) {
        Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 4);
        Statement(BPF_LD | BPF_W | BPF_ABS, LowWordOf(argument));
        Jump(BPF_JMP | comparison | BPF_K, value, 0, 1);
        if (allowWhenTrue) {
            Allow();
            Kill();
        } else {
            Kill();
            Allow();
        }
    }

    std::vector<sock_filter> mCode;
};

}  // namespace

bool InstallDecodingFilter() {
    // Known before the filter, which compares with it: a signal goes only to this process.
    const auto self = static_cast<std::uint32_t>(::getpid());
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
    // tgkill(process, thread, signal): abort() signals this process, nothing else may be.
    program.AllowCallWhenEqual(SYS_tgkill, 0, self);
    // The unwinder's first exception runs a one-time initialisation, which wakes the waiters of
    // this process's own once-flag: the out-of-memory exception must reach its handler.
    program.AllowCallWhenEqual(SYS_futex, 1, FUTEX_WAKE_PRIVATE);
    program.Kill();
    return program.Install();
}

}  // namespace Plat

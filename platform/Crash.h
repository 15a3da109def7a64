// Catching fatal faults: signals (segmentation fault, bus error, floating-point error, illegal
// instruction, abort) and uncaught C++ exceptions on any thread. The catcher gathers what is known
// of the fault (the signal, the registers, the stack) into a CrashInfo and hands it to one report
// function, which the framework installs. The handler runs on an alternate signal stack, guards
// against a second fault while reporting (the process then ends at once) and ends the process
// after the report, so that the system reports the original signal.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Plat {

inline constexpr int kMaxCrashFrames = 64;

struct CrashRegisters {
    bool valid = false;
    std::uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0;
    std::uint64_t rip = 0, rsp = 0, rbp = 0;
    std::uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    std::uint16_t cs = 0, gs = 0, fs = 0;
    std::uint64_t flags = 0;
};

struct CrashInfo {
    int signal = 0;                   // 0 for an uncaught C++ exception
    int signalCode = 0;               // the signal's si_code
    std::uintptr_t faultAddress = 0;  // the data address a memory fault touched
    std::uintptr_t address = 0;       // where the fault happened (the program counter)
    std::uint32_t threadId = 0;
    // For an uncaught C++ exception: its type (demangled) and what() text, when it has one.
    const char* exceptionType = nullptr;
    const char* exceptionText = nullptr;
    CrashRegisters registers;
    // Return addresses from the faulting frame outwards.
    void* frames[kMaxCrashFrames] = {};
    int frameCount = 0;
    // True when the report is built inside a signal handler: only work that takes no lock the
    // faulting thread may hold is done there (no window, no clipboard).
    bool inSignalHandler = false;
};

using CrashReporter = void (*)(const CrashInfo& info);

// Installs the handlers for the whole process (idempotent) and the function that reports.
void InstallCrashHandlers(CrashReporter reporter);
// Puts back the handlers that were there before.
void UninstallCrashHandlers();

// Gives the thread that makes it an alternate signal stack of its own while it lives, so that a
// stack overflow on that thread can still be reported. The program's worker threads make one.
class ThreadCrashStack {
public:
    ThreadCrashStack();
    ~ThreadCrashStack();
    ThreadCrashStack(const ThreadCrashStack&) = delete;
    ThreadCrashStack& operator=(const ThreadCrashStack&) = delete;

private:
    void* mStack = nullptr;
};

// The signal's name ("SIGSEGV"), or null for a signal the catcher does not handle.
const char* SignalName(int signal);

// Where an address lies: the file of the module holding it, the 1-based number of its loaded
// segment and the offset within that segment, and the nearest exported symbol before it (demangled
// into the caller's buffer) with the distance from it. False when no module holds the address.
struct CodeLocation {
    const char* modulePath = nullptr;
    unsigned segment = 0;
    std::uintptr_t segmentOffset = 0;
    const char* symbol = nullptr;
    std::uintptr_t symbolOffset = 0;
};
bool LocateCode(std::uintptr_t address, CodeLocation& location, char* nameBuffer,
                std::size_t nameBufferSize);

// One line describing the operating system and the libraries the program runs on.
void DescribeSystem(char* buffer, std::size_t size);

// Shows the report in a window titled "Fatal Error!" with a "Close Now" button; returns when it is
// closed. Nothing is shown without a desktop or when ZEST_NO_REPORT_WINDOW is set.
void ShowCrashWindow(const char* report);

}  // namespace Plat

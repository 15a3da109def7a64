#include "platform/Crash.h"

#include <SDL.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <typeinfo>

#include "platform/MessageBox.h"

// The C library declares basename itself; keep libiberty's header from declaring it again.
#define HAVE_DECL_BASENAME 1
#include <libiberty/demangle.h>

namespace Plat {
namespace {

struct CaughtSignal {
    int number;
    const char* name;
};

constexpr CaughtSignal kCaughtSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
    {SIGILL, "SIGILL"},   {SIGABRT, "SIGABRT"},
};
constexpr int kSignalCount = sizeof kCaughtSignals / sizeof kCaughtSignals[0];

// Large enough for the report code and the demangler, even on a stack overflow.
constexpr size_t kAltStackSize = 256 * 1024;
// Longer mangled names are printed as they are, so the demangler's stack use stays bounded.
constexpr size_t kMaxDemangledLength = 1024;

std::atomic<CrashReporter> gReporter{nullptr};
std::atomic<bool> gReporting{false};
bool gInstalled = false;
struct sigaction gPreviousActions[kSignalCount];
std::terminate_handler gPreviousTerminate = nullptr;
void* gAltStack = nullptr;

// Collects demangled text into a fixed buffer, dropping what does not fit.
struct DemangleOutput {
    char* buffer;
    size_t size;
    size_t length;
};

void AppendDemangled(const char* text, size_t count, void* opaque) {
    auto* out = static_cast<DemangleOutput*>(opaque);
    const size_t room = out->size - 1 - out->length;
    count = count < room ? count : room;
    std::memcpy(out->buffer + out->length, text, count);
    out->length += count;
    out->buffer[out->length] = '\0';
}

// Writes the demangled form of a name into the buffer, or the name itself when it is not a
// mangled C++ name or too long. The demangler keeps its work on the stack (some 70 bytes per
// character of the name) and hands its text to a callback, so nothing is allocated: the fault
// being reported may lie in the allocator.
void Demangle(const char* name, char* buffer, size_t size) {
    DemangleOutput out{buffer, size, 0};
    buffer[0] = '\0';
    if (std::strlen(name) > kMaxDemangledLength ||
        cplus_demangle_v3_callback(name, DMGL_PARAMS | DMGL_TYPES, &AppendDemangled, &out) == 0) {
        std::snprintf(buffer, size, "%s", name);
    }
}

// Ends the process with the given signal's default action, as if nothing had caught it.
[[noreturn]] void EndProcess(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void ReadRegisters(const void* context, CrashRegisters& registers) {
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    const greg_t* g = uc->uc_mcontext.gregs;
    auto reg = [g](int index) { return static_cast<std::uint64_t>(g[index]); };
    registers.rax = reg(REG_RAX);
    registers.rbx = reg(REG_RBX);
    registers.rcx = reg(REG_RCX);
    registers.rdx = reg(REG_RDX);
    registers.rsi = reg(REG_RSI);
    registers.rdi = reg(REG_RDI);
    registers.rip = reg(REG_RIP);
    registers.rsp = reg(REG_RSP);
    registers.rbp = reg(REG_RBP);
    registers.r8 = reg(REG_R8);
    registers.r9 = reg(REG_R9);
    registers.r10 = reg(REG_R10);
    registers.r11 = reg(REG_R11);
    registers.r12 = reg(REG_R12);
    registers.r13 = reg(REG_R13);
    registers.r14 = reg(REG_R14);
    registers.r15 = reg(REG_R15);
    // One register holds the three selectors: CS in bits 0-15, GS in 16-31, FS in 32-47.
    const std::uint64_t selectors = reg(REG_CSGSFS);
    registers.cs = static_cast<std::uint16_t>(selectors);
    registers.gs = static_cast<std::uint16_t>(selectors >> 16);
    registers.fs = static_cast<std::uint16_t>(selectors >> 32);
    registers.flags = reg(REG_EFL);
    registers.valid = true;
#else
    (void)context;
    (void)registers;
#endif
}

// Fills the stack from the faulting frame outwards; the catcher's own frames are dropped.
void ReadStack(CrashInfo& info) {
    void* frames[kMaxCrashFrames + 8];
    const int count = backtrace(frames, kMaxCrashFrames + 8);
    int first = 0;
    if (info.address != 0) {
        for (int i = 0; i < count; ++i) {
            if (reinterpret_cast<std::uintptr_t>(frames[i]) == info.address) {
                first = i;
                break;
            }
        }
    }
    for (int i = first; i < count && info.frameCount < kMaxCrashFrames; ++i) {
        info.frames[info.frameCount++] = frames[i];
    }
}

std::uint32_t ThreadId() {
    return static_cast<std::uint32_t>(syscall(SYS_gettid));
}

void OnSignal(int signal, siginfo_t* signalInfo, void* context) {
    if (gReporting.exchange(true)) {
        // A fault while reporting, or a second thread crashing meanwhile: end at once.
        EndProcess(signal);
    }
    // Should the report block on a lock the faulting thread holds, the alarm ends the process.
    alarm(10);
    CrashInfo info;
    info.signal = signal;
    info.signalCode = signalInfo != nullptr ? signalInfo->si_code : 0;
    info.faultAddress =
        signalInfo != nullptr ? reinterpret_cast<std::uintptr_t>(signalInfo->si_addr) : 0;
    info.threadId = ThreadId();
    info.inSignalHandler = true;
    ReadRegisters(context, info.registers);
    info.address = static_cast<std::uintptr_t>(info.registers.rip);
    ReadStack(info);
    if (CrashReporter reporter = gReporter.load()) {
        reporter(info);
    }
    EndProcess(signal);
}

void OnTerminate() {
    if (gReporting.exchange(true)) {
        EndProcess(SIGABRT);
    }
    CrashInfo info;
    info.threadId = ThreadId();
    char typeName[512] = "unknown type";
    const char* text = nullptr;
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        Demangle(type->name(), typeName, sizeof typeName);
        try {
            throw;
        } catch (const std::exception& error) {
            text = error.what();
        } catch (...) {
        }
    }
    info.exceptionType = typeName;
    info.exceptionText = text;
    ReadStack(info);
    if (info.frameCount > 0) {
        info.address = reinterpret_cast<std::uintptr_t>(info.frames[0]);
    }
    if (CrashReporter reporter = gReporter.load()) {
        reporter(info);
    }
    EndProcess(SIGABRT);
}

struct SegmentSearch {
    std::uintptr_t address;
    const char* path = nullptr;
    unsigned segment = 0;
    std::uintptr_t offset = 0;
};

int FindSegment(dl_phdr_info* object, size_t, void* data) {
    auto* search = static_cast<SegmentSearch*>(data);
    unsigned loadIndex = 0;
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = object->dlpi_phdr[i];
        if (header.p_type != PT_LOAD) {
            continue;
        }
        ++loadIndex;
        const std::uintptr_t start = object->dlpi_addr + header.p_vaddr;
        if (search->address >= start && search->address - start < header.p_memsz) {
            search->path = object->dlpi_name;
            search->segment = loadIndex;
            search->offset = search->address - start;
            return 1;
        }
    }
    return 0;
}

}  // namespace

void InstallCrashHandlers(CrashReporter reporter) {
    gReporter.store(reporter);
    if (gInstalled) {
        return;
    }
    gInstalled = true;
    // The first backtrace loads the unwinder; do it now rather than inside a handler.
    void* warmUp[4];
    backtrace(warmUp, 4);

    gAltStack = std::malloc(kAltStackSize);
    if (gAltStack != nullptr) {
        stack_t stack{};
        stack.ss_sp = gAltStack;
        stack.ss_size = kAltStackSize;
        sigaltstack(&stack, nullptr);
    }
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction action {};
        action.sa_sigaction = &OnSignal;
        sigemptyset(&action.sa_mask);
        // SA_NODEFER lets a fault inside the handler reach the re-entrancy guard.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigaction(kCaughtSignals[i].number, &action, &gPreviousActions[i]);
    }
    gPreviousTerminate = std::set_terminate(&OnTerminate);
}

ThreadCrashStack::ThreadCrashStack() : mStack(std::malloc(kAltStackSize)) {
    if (mStack == nullptr) {
        return;
    }
    stack_t stack{};
    stack.ss_sp = mStack;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        std::free(mStack);
        mStack = nullptr;
    }
}

ThreadCrashStack::~ThreadCrashStack() {
    if (mStack == nullptr) {
        return;
    }
    stack_t stack{};
    stack.ss_flags = SS_DISABLE;
    sigaltstack(&stack, nullptr);
    std::free(mStack);
}

void UninstallCrashHandlers() {
    if (!gInstalled) {
        return;
    }
    for (int i = 0; i < kSignalCount; ++i) {
        sigaction(kCaughtSignals[i].number, &gPreviousActions[i], nullptr);
    }
    std::set_terminate(gPreviousTerminate);
    gReporter.store(nullptr);
    gInstalled = false;
}

const char* SignalName(int signal) {
    for (const CaughtSignal& caught : kCaughtSignals) {
        if (caught.number == signal) {
            return caught.name;
        }
    }
    return nullptr;
}

bool LocateCode(std::uintptr_t address, CodeLocation& location, char* nameBuffer,
                std::size_t nameBufferSize) {
    SegmentSearch search{address};
    dl_iterate_phdr(&FindSegment, &search);
    Dl_info symbolInfo{};
    const bool found = dladdr(reinterpret_cast<void*>(address), &symbolInfo) != 0;
    if (search.segment == 0 && !found) {
        return false;
    }
    location.segment = search.segment;
    location.segmentOffset = search.offset;
    // The main program's own entry has an empty name; the loader's answer names its file.
    location.modulePath =
        found && symbolInfo.dli_fname != nullptr ? symbolInfo.dli_fname : search.path;
    location.symbol = nullptr;
    if (found && symbolInfo.dli_sname != nullptr && nameBuffer != nullptr && nameBufferSize > 0) {
        Demangle(symbolInfo.dli_sname, nameBuffer, nameBufferSize);
        location.symbol = nameBuffer;
        location.symbolOffset = address - reinterpret_cast<std::uintptr_t>(symbolInfo.dli_saddr);
    }
    return true;
}

void DescribeSystem(char* buffer, std::size_t size) {
    utsname name{};
    if (uname(&name) != 0) {
        std::snprintf(buffer, size, "Linux Ver: unknown");
        return;
    }
    SDL_version sdl;
    SDL_GetVersion(&sdl);
    std::snprintf(buffer, size, "%s Ver: %s %s %s\r\nSDL Ver: %d.%d.%d", name.sysname, name.release,
                  name.version, name.machine, sdl.major, sdl.minor, sdl.patch);
}

void ShowCrashWindow(const char* report) {
    if (MessageBoxesHeadless()) {
        return;
    }
    static const char kIntro[] = "An unexpected error has occured!\n\n";
    const size_t length = std::strlen(report);
    char* message = static_cast<char*>(std::malloc(sizeof kIntro + length));
    if (message == nullptr) {
        return;
    }
    std::memcpy(message, kIntro, sizeof kIntro - 1);
    std::memcpy(message + sizeof kIntro - 1, report, length + 1);
    const SDL_MessageBoxButtonData button = {
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0,
        "Close Now"};
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_ERROR;
    data.title = "Fatal Error!";
    data.message = message;
    data.numbuttons = 1;
    data.buttons = &button;
    int pressed = 0;
    SDL_ShowMessageBox(&data, &pressed);
    std::free(message);
}

}  // namespace Plat

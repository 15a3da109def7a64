/*
 * Builds and saves the report for a crash that reaches the platform's crash handlers. A static
 * installer object hands ReportCrash to the platform during static initialisation, after choosing
 * a default folder when none has been set. ReportCrash uses BuildCrashReport to fill the static
 * gReport from the fault, its location, the stack, the registers, the system and the host's own
 * lines. It then writes crash.txt, and only outside a signal handler does it call the host, the
 * clipboard and the window. gHost, gFolder and gDescription are shared by every thread that can
 * crash.
 */
#include "framework/app/CrashCatcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/Paths.h"
#include "platform/System.h"

namespace Zest {
namespace {

// One row of the fault-name table: a code and its name.
struct ExceptionName {
    std::uint32_t code;
    const char* name;
};

// The names the program has always given its faults, by their exception codes.
constexpr ExceptionName kExceptionNames[] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
};

// Which of those codes a signal stands for, by signal and signal code (-1: any code).
struct SignalCode {
    // First match wins in kSignalCodes, so for each signal the rows with a specific signal code
    // come before its -1 row.
    int signal;
    int signalCode;
    std::uint32_t code;
};

// Example: SIGILL with ILL_PRVOPC matches the first SIGILL row, and any other SIGILL falls through
// to the -1 row.
constexpr SignalCode kSignalCodes[] = {
    {SIGFPE, FPE_INTDIV, 0xC0000094}, {SIGFPE, FPE_INTOVF, 0xC0000095},
    {SIGFPE, FPE_FLTDIV, 0xC000008E}, {SIGFPE, FPE_FLTOVF, 0xC0000091},
    {SIGFPE, FPE_FLTUND, 0xC0000093}, {SIGFPE, FPE_FLTRES, 0xC000008F},
    {SIGFPE, FPE_FLTINV, 0xC0000090}, {SIGFPE, FPE_FLTSUB, 0xC000008C},
    {SIGILL, ILL_PRVOPC, 0xC0000096}, {SIGILL, -1, 0xC000001D},
    {SIGBUS, BUS_ADRALN, 0x80000002}, {SIGBUS, -1, 0xC0000006},
    {SIGSEGV, -1, 0xC0000005},
};

constexpr std::uint32_t kStackOverflowCode = 0xC00000FD;
// A memory fault this close to the stack pointer is the stack running out.
constexpr std::uintptr_t kStackOverflowReach = 64 * 1024;

// A report longer than this is cut off; ReportWriter drops the rest.
constexpr size_t kReportSize = 128 * 1024;
constexpr size_t kPathSize = 4096;
constexpr size_t kDescriptionSize = 4096;

// Atomic because the handler may run on a different thread from the one that stored the host.
std::atomic<CrashReportHost*> gHost{nullptr};
// Plain buffers: nothing in the report path may need the allocator.
char gReport[kReportSize];
// Empty means no folder is known, and WriteCrashFile then writes nothing.
char gFolder[kPathSize];
char gDescription[kDescriptionSize];

// Appends formatted text to a fixed buffer, dropping what does not fit.
class ReportWriter {
public:
    // Terminating at once makes the buffer a valid empty string even if nothing is ever appended.
    ReportWriter(char* buffer, size_t size) : mBuffer(buffer), mSize(size) {
        if (mSize > 0) {
            mBuffer[0] = '\0';
        }
    }

    void Append(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // Once the buffer is full, later appends do nothing. A size of 0 also ends here, so a
        // zero-sized buffer is never touched.
        if (mLength + 1 >= mSize) {
            return;
        }
        va_list args;
        va_start(args, format);
        const int written = std::vsnprintf(mBuffer + mLength, mSize - mLength, format, args);
        va_end(args);
        // vsnprintf returns the length the text would have had, so the length is capped at the
        // last usable byte. Example: size 10, length 5, appending 8 characters writes 4 of them
        // plus the terminator, and the length becomes min(9, 13) = 9.
        if (written > 0) {
            mLength = std::min(mSize - 1, mLength + static_cast<size_t>(written));
        }
    }

    size_t Length() const { return mLength; }

private:
    char* mBuffer;
    size_t mSize;
    size_t mLength = 0;
};

// Maps a signal to a code in kExceptionNames. The stack-overflow test comes first because that
// overflow also arrives as SIGSEGV.
std::uint32_t CodeForSignal(const Plat::CrashInfo& info) {
    // The frame is made by moving the stack pointer first, so the faulting store may lie a little
    // above or below it.
    const auto rsp = static_cast<std::uintptr_t>(info.registers.rsp);
    // The distance is taken either way round. Example: rsp 0x70000000 and a fault at 0x6FFFF000
    // are 4096 apart, within 64 KiB, so the fault counts as a stack overflow.
    const std::uintptr_t distance =
        info.faultAddress > rsp ? info.faultAddress - rsp : rsp - info.faultAddress;
    if (info.signal == SIGSEGV && info.registers.valid && distance <= kStackOverflowReach) {
        return kStackOverflowCode;
    }
    for (const SignalCode& entry : kSignalCodes) {
        if (entry.signal == info.signal &&
            (entry.signalCode == -1 || entry.signalCode == info.signalCode)) {
            return entry.code;
        }
    }
    // No row in kExceptionNames has this code, so CrashName returns null and the report says
    // "Unknown exception".
    return 0xFFFFFFFF;
}

// Returns the part after the last slash, or "" for a null path, so callers can always pass the
// result to %s.
const char* BaseName(const char* path) {
    if (path == nullptr) {
        return "";
    }
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

void AppendExceptionLine(ReportWriter& out, const Plat::CrashInfo& info) {
    const auto address = static_cast<unsigned long long>(info.address);
    // Signal 0 is the C++ exception case. The ": " separator is printed only when there is
    // exception text.
    if (info.signal == 0) {
        out.Append("Unknown exception: (C++ exception %s%s%s) at address %016llX in thread %X\r\n",
                   info.exceptionType != nullptr ? info.exceptionType : "",
                   info.exceptionText != nullptr ? ": " : "",
                   info.exceptionText != nullptr ? info.exceptionText : "", address, info.threadId);
        return;
    }
    const char* signalName = Plat::SignalName(info.signal);
    char unnamed[16];
    // A signal the platform cannot name is printed as its number, formatted in a stack buffer.
    if (signalName == nullptr) {
        std::snprintf(unnamed, sizeof unnamed, "%d", info.signal);
        signalName = unnamed;
    }
    if (const char* name = CrashName(info)) {
        out.Append("Exception: %s (signal %s) at address %016llX in thread %X\r\n", name,
                   signalName, address, info.threadId);
    } else {
        out.Append("Unknown exception: (signal %s) at address %016llX in thread %X\r\n", signalName,
                   address, info.threadId);
    }
}

// An address that cannot be resolved still produces both lines, with zeros, so the report keeps
// its layout.
void AppendLocation(ReportWriter& out, std::uintptr_t address) {
    Plat::CodeLocation location;
    if (!Plat::LocateCode(address, location, nullptr, 0)) {
        out.Append("Module: \r\nLogical Address: 0000:%016llX\r\n\r\n", 0ull);
        return;
    }
    out.Append("Module: %s\r\n", BaseName(location.modulePath));
    out.Append("Logical Address: %04X:%016llX\r\n\r\n", location.segment,
               static_cast<unsigned long long>(location.segmentOffset));
}

// Each frame is printed in one of three forms: zeros when it cannot be located, symbol+offset when
// a symbol is known, or else segment:offset and module.
void AppendStack(ReportWriter& out, const Plat::CrashInfo& info) {
    // Even after this line the section still ends with its blank line.
    if (info.frameCount == 0) {
        out.Append("Stack walk failed\r\n");
    }
    char name[1024];
    for (int i = 0; i < info.frameCount; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(info.frames[i]);
        Plat::CodeLocation location;
        if (!Plat::LocateCode(address, location, name, sizeof name)) {
            out.Append("%016llX 0000:%016llX\r\n", static_cast<unsigned long long>(address), 0ull);
        } else if (location.symbol != nullptr) {
            out.Append("%016llX %s+%llX\r\n", static_cast<unsigned long long>(address),
                       location.symbol, static_cast<unsigned long long>(location.symbolOffset));
        } else {
            out.Append("%016llX %04X:%016llX %s\r\n", static_cast<unsigned long long>(address),
                       location.segment, static_cast<unsigned long long>(location.segmentOffset),
                       BaseName(location.modulePath));
        }
    }
    out.Append("\r\n");
}

void AppendRegisters(ReportWriter& out, const Plat::CrashRegisters& r) {
    // Without valid registers the whole section is left out.
    if (!r.valid) {
        return;
    }
    using ULL = unsigned long long;
    out.Append("RAX:%016llX RBX:%016llX RCX:%016llX RDX:%016llX\r\n", ULL(r.rax), ULL(r.rbx),
               ULL(r.rcx), ULL(r.rdx));
    out.Append("RSI:%016llX RDI:%016llX R8:%016llX R9:%016llX\r\n", ULL(r.rsi), ULL(r.rdi),
               ULL(r.r8), ULL(r.r9));
    out.Append("R10:%016llX R11:%016llX R12:%016llX R13:%016llX\r\n", ULL(r.r10), ULL(r.r11),
               ULL(r.r12), ULL(r.r13));
    out.Append("R14:%016llX R15:%016llX\r\n", ULL(r.r14), ULL(r.r15));
    out.Append("RIP:%016llX RSP:%016llX  RBP:%016llX\r\n", ULL(r.rip), ULL(r.rsp), ULL(r.rbp));
    out.Append("CS:%04X FS:%04X GS:%04X\r\n", r.cs, r.fs, r.gs);
    out.Append("Flags:%08llX\r\n\r\n", ULL(r.flags));
}

// Creates each parent folder in turn and then the folder itself. Errors, such as a folder that
// already exists, are ignored. Example: "/a/b/c" gives mkdir "/a", then "/a/b", then "/a/b/c".
void MakeFolders(const char* folder) {
    char path[kPathSize];
    std::snprintf(path, sizeof path, "%s", folder);
    // Starting one character in means the leading slash of an absolute path is not treated as an
    // empty folder name.
    for (char* p = path + 1; *p != '\0'; ++p) {
        if (*p == '/') {
            *p = '\0';
            mkdir(path, 0700);
            *p = '/';
        }
    }
    mkdir(path, 0700);
}

// Writes the report next to the old one and then replaces it, so a failed write never destroys
// the last good report. Only calls that are safe inside a signal handler.
void WriteCrashFile(const char* report, size_t length) {
    if (gFolder[0] == '\0') {
        return;
    }
    MakeFolders(gFolder);
    char path[kPathSize + 32];
    char temporary[kPathSize + 32];
    std::snprintf(path, sizeof path, "%s/crash.txt", gFolder);
    std::snprintf(temporary, sizeof temporary, "%s/crash.txt.new", gFolder);
    // O_TRUNC clears a ".new" file left over from an earlier failed attempt.
    const int file = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) {
        return;
    }
    bool ok = true;
    size_t done = 0;
    // Repeats the write to cover short writes. A write returning 0 or -1 stops the loop and marks
    // the attempt failed.
    while (ok && done < length) {
        const ssize_t written = write(file, report + done, length - done);
        ok = written > 0;
        done += ok ? static_cast<size_t>(written) : 0;
    }
    ok = ok && write(file, "\n", 1) == 1;
    // close is called first so the file is closed even after a failed write. Its own error also
    // fails the attempt.
    ok = close(file) == 0 && ok;
    if (ok) {
        // rename swaps the new file in for the old one in a single step.
        rename(temporary, path);
    } else {
        unlink(temporary);
    }
}

// This is the function the platform calls for every crash. inSignalHandler decides whether the
// host, the clipboard and the window may be used.
void ReportCrash(const Plat::CrashInfo& info) {
    CrashReportHost* host = gHost.load();
    if (host != nullptr && !info.inSignalHandler) {
        host->PrepareForCrash();
    }
    size_t length = BuildCrashReport(info, gReport, sizeof gReport);
    if (host != nullptr && !info.inSignalHandler) {
        host->CopyToClipboard(gReport);
    }
    if (info.inSignalHandler) {
        // Windows and the clipboard belong to a thread that may hold their locks right now.
        ReportWriter note(gReport + length, sizeof gReport - length);
        note.Append(
            "\r\nThe report was not put on the clipboard and not shown: the program stopped on a "
            "signal.\r\n");
        length += note.Length();
    }
    // The file is written before the window is shown, so it exists even if the window never
    // closes.
    WriteCrashFile(gReport, length);
    if (!info.inSignalHandler) {
        Plat::ShowCrashWindow(gReport);
    }
}

// Example: data folder "/home/u/.local/share" and executable "/usr/bin/game" give
// "/home/u/.local/share/game". If the executable name is empty, "zest" is used instead.
void SetDefaultFolder() {
    const std::string data = Plat::UserDataFolder();
    if (data.empty()) {
        return;
    }
    const std::string program = Plat::ExecutablePath();
    const char* name = BaseName(program.c_str());
    std::snprintf(gFolder, sizeof gFolder, "%s/%s", data.c_str(), *name != '\0' ? name : "zest");
}

// Installs the catcher before the program's entry point runs, and takes it away at the end.
struct CrashCatcherInstaller {
    CrashCatcherInstaller() { InstallCrashHandler(); }
    ~CrashCatcherInstaller() { UninstallCrashHandler(); }
};
// gFolder is zero-initialised before this constructor runs, so InstallCrashHandler sees it empty
// and picks the default folder.
CrashCatcherInstaller gInstaller;

}  // namespace

void InstallCrashHandler() {
    // A folder already set with SetCrashReportFolder is kept.
    if (gFolder[0] == '\0') {
        SetDefaultFolder();
    }
    Plat::InstallCrashHandlers(&ReportCrash);
}

void UninstallCrashHandler() {
    Plat::UninstallCrashHandlers();
}

void SetCrashReportHost(CrashReportHost* host) {
    gHost.store(host);
}

void SetCrashReportFolder(const std::string& folder) {
    std::string trimmed = folder;
    // Trailing slashes are removed, but a lone "/" is kept. Example: "/data//" becomes "/data".
    // Paths longer than the buffer are cut off.
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    std::snprintf(gFolder, sizeof gFolder, "%s", trimmed.c_str());
}

std::string GetCrashReportPath() {
    return std::string(gFolder) + "/crash.txt";
}

const char* CrashName(const Plat::CrashInfo& info) {
    if (info.signal == 0) {
        return nullptr;
    }
    // Unlike the report line, this returns null both for signal 0 and for signals with no named
    // code.
    const std::uint32_t code = CodeForSignal(info);
    for (const ExceptionName& entry : kExceptionNames) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    return nullptr;
}

// Sections are appended in a fixed order. Each one is dropped or cut off silently once the buffer
// is full.
size_t BuildCrashReport(const Plat::CrashInfo& info, char* buffer, size_t size) {
    ReportWriter out(buffer, size);
    AppendExceptionLine(out, info);
    AppendLocation(out, info.address);
    AppendStack(out, info);
    AppendRegisters(out, info.registers);
    char system[1024];
    Plat::DescribeSystem(system, sizeof system);
    out.Append("%s\r\n", system);
    // The host's lines go into the static gDescription so the report path needs no allocation. A
    // zero return leaves them out.
    if (CrashReportHost* host = gHost.load()) {
        if (host->WriteCrashDescription(gDescription, sizeof gDescription) > 0) {
            out.Append("\r\n%s", gDescription);
        }
    }
    return out.Length();
}

}  // namespace Zest

// The crash catcher: any fault that nothing else handles, on any thread, ends here. It writes a
// plain-text report (the fault, where it happened, the stack with demangled names, the registers,
// the system and the application's own description), saves it as "crash.txt" in the player's data
// folder (replacing the last report) and, where that is safe, puts it on the clipboard and shows
// it in the "Fatal Error!" window. The catcher is installed before the program's entry point runs.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Crash.h"

namespace Zest {

// What the catcher asks of the application object, which registers itself while it lives.
class CrashReportHost {
public:
    virtual ~CrashReportHost() = default;
    // Silence the music, hide the main window, mark the crash, show the system cursor.
    virtual void PrepareForCrash() = 0;
    // Writes the application's own lines for the report into the buffer (always terminated) and
    // returns their length. Called inside the signal handler: it must neither allocate nor lock,
    // since the fault may lie inside the allocator or hold a lock.
    virtual std::size_t WriteCrashDescription(char* buffer, std::size_t size) = 0;
    virtual void CopyToClipboard(const std::string& text) = 0;
};

// Installs the catcher (done once by a static object; calling it again does nothing harmful).
void InstallCrashHandler();
void UninstallCrashHandler();
void SetCrashReportHost(CrashReportHost* host);
// The folder "crash.txt" is written to; by default the program's folder under the user's data
// folder. The application sets its own data folder at start-up.
void SetCrashReportFolder(const std::string& folder);
std::string GetCrashReportPath();

// Builds the report for a crash into the buffer (always terminated); returns its length.
std::size_t BuildCrashReport(const Plat::CrashInfo& info, char* buffer, std::size_t size);

// The name the program gives a fault: "Access Violation", "Integer Divide by Zero", ...; null when
// the fault has no name (an abort, an uncaught C++ exception).
const char* CrashName(const Plat::CrashInfo& info);

}  // namespace Zest

// The program's one log. Problems are reported here in the program's fixed vocabulary and the
// code carries on. The log is silent by default; ZEST_LOG=1 in the environment writes each line to
// stderr, and tests capture the lines with a LogCapture. It lives in the lowest layer so that every
// layer above writes to the same place (the framework's LogWrite forwards here).
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

namespace Plat {

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void VLog(const char* format, va_list args);
void LogLine(std::string_view line);
// Text meant for a debugger's output window (timings, run statistics); trailing line breaks are
// dropped, since the log ends each line itself.
void DebugOutput(std::string_view text);

// While one exists, every logged line is also kept for the test that made it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    // True when some line contains the text.
    bool Contains(std::string_view text) const;
};

}  // namespace Plat

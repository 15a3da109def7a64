// The framework's names for the program's one log (kept by the platform layer): problems are
// reported in the program's fixed vocabulary and the code carries on. Silent unless ZEST_LOG=1.
#pragma once

#include <string_view>

#include "platform/Log.h"

namespace Zest {

void LogWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline void LogWriteLine(std::string_view line) {
    Plat::LogLine(line);
}

inline void DebugOutput(std::string_view text) {
    Plat::DebugOutput(text);
}

using LogCapture = Plat::LogCapture;

}  // namespace Zest

// The platform layer's log. The platform sits below the framework, so it cannot call the
// framework's log directly; it writes through a sink that the application installs (the framework
// routes it into its own log). Without a sink, lines go to stderr when ZEST_LOG=1.
#pragma once

#include <string_view>

namespace Plat {

using LogSink = void (*)(std::string_view line);

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Installs the sink for every later line; nullptr restores the default.
void SetLogSink(LogSink sink);
// Text meant for a debugger's output window (window destruction, run statistics).
void DebugOutput(std::string_view text);

}  // namespace Plat

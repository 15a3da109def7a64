/*
 * Formats printf-style log lines and sends each to the sink set by SetLogSink or, with no sink, to
 * stderr when the ZEST_LOG environment variable is set to anything but empty or "0". The sink is
 * held atomically, so it can be swapped while other threads log.
 */
#include "platform/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Plat {
namespace {

std::atomic<LogSink> gSink{nullptr};

bool ToStderr() {
    // The environment is read once, on first use; later changes to ZEST_LOG have no effect.
    static const bool enabled = [] {
        const char* value = std::getenv("ZEST_LOG");
        return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
    }();
    return enabled;
}

void WriteLine(std::string_view line) {
    if (LogSink sink = gSink.load()) {
        sink(line);
        return;
    }
    if (ToStderr()) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

}  // namespace

void Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    // Measuring consumes a va_list, so a copy is used and the original stays intact for
    // formatting.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string line;
    // A zero or failed length still writes an empty line.
    if (length > 0) {
        line.resize(static_cast<size_t>(length));
        // The extra byte leaves room for the terminator vsnprintf writes; std::string keeps that
        // byte.
        std::vsnprintf(line.data(), line.size() + 1, format, args);
    }
    va_end(args);
    WriteLine(line);
}

void SetLogSink(LogSink sink) {
    gSink.store(sink);
}

void DebugOutput(std::string_view text) {
    // Debugger output lines carry their own "\r\n"; the log adds its own line end.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    WriteLine(text);
}

}  // namespace Plat

/*
 * Formats log text and passes each line to LogLine. LogLine, under one process-wide mutex, appends
 * the line to a shared buffer while any LogCapture is alive, and echoes it to stderr when an
 * environment switch is on. Log and VLog format printf-style, and DebugOutput trims trailing line
 * breaks first. LogCapture objects nest: only the first one alive clears the buffer, later ones
 * share it, and the text stays after the last one ends until a new first capture starts.
 */
#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Plat {
namespace {

struct LogState {
    std::mutex mutex;
    int captures = 0;
    std::vector<std::string> captured;
};

LogState& State() {
    static LogState state;
    return state;
}

bool ToStderr() {
    // Read once on first use and cached, so a later change to the environment has no effect; any
    // non-empty value other than "0" turns the echo on.
    static const bool enabled = [] {
        const char* value = std::getenv("ZEST_LOG");
        return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
    }();
    return enabled;
}

}  // namespace

void Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    VLog(format, args);
    va_end(args);
}

void VLog(const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    // A first pass with a null buffer only measures, and args is copied for each pass because a
    // va_list can be walked once. An empty result or a formatting error (negative length) still
    // logs an empty line.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string line;
    if (length > 0) {
        line.resize(static_cast<size_t>(length));
        va_list write;
        va_copy(write, args);
        std::vsnprintf(line.data(), line.size() + 1, format, write);
        va_end(write);
    }
    LogLine(line);
}

void LogLine(std::string_view line) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.captures > 0) {
        state.captured.emplace_back(line);
    }
    if (ToStderr()) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

void DebugOutput(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    LogLine(text);
}

LogCapture::LogCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.captures++ == 0) {
        state.captured.clear();
    }
}

LogCapture::~LogCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    --state.captures;
}

std::vector<std::string> LogCapture::Lines() const {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    return state.captured;
}

bool LogCapture::Contains(std::string_view text) const {
    for (const std::string& line : Lines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace Plat

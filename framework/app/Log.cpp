#include "framework/app/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Zest {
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
    static const bool enabled = [] {
        const char* value = std::getenv("ZEST_LOG");
        return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
    }();
    return enabled;
}

}  // namespace

void LogWrite(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string line;
    if (length > 0) {
        line.resize(static_cast<size_t>(length));
        std::vsnprintf(line.data(), line.size() + 1, format, args);
    }
    va_end(args);
    LogWriteLine(line);
}

void LogWriteLine(std::string_view line) {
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
    // Debug texts end in their own line breaks; the log adds one per line.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    LogWriteLine(text);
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

}  // namespace Zest

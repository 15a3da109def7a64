#include "tests/support/TestPaths.h"

#include <cstdlib>

namespace {

std::string FromEnvironment(const char* name, const char* configured) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : configured;
}

// Before any test opens a window or a sound device, the headless settings CTest gives every
// test; what the environment names stays.
const bool kHeadless = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ZEST_NO_REPORT_WINDOW", "1", 0);
    return true;
}();

}  // namespace

// The leak checker's suppressions of third-party libraries, also for a binary run on its own
// (CTest's LSAN_OPTIONS come after these and win).
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "suppressions=" ZEST_CONFIGURED_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

// Undefined behaviour fails the test binary run on its own, as it does under CTest.
extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

namespace TestSupport {

std::string TestDataDir() {
    return FromEnvironment("ZEST_TEST_DATA", ZEST_CONFIGURED_TEST_DATA);
}

std::string GameDir() {
    return FromEnvironment("ZEST_GAME_DIR", ZEST_CONFIGURED_GAME_DIR);
}

std::string GamePackedDir() {
    return FromEnvironment("ZEST_GAME_PACKED_DIR", ZEST_CONFIGURED_GAME_PACKED_DIR);
}

}  // namespace TestSupport

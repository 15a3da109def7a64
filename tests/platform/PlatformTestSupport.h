// Helpers shared by the platform tests: environment variables set for one test, a temporary
// folder, captured platform log lines and running this test program again as a child process.
#pragma once

#include <string>
#include <vector>

#include "platform/Log.h"
#include "tests/support/TempFolder.h"

namespace PlatTest {

// Sets (or with a null value, removes) an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string mName;
    bool mHadValue = false;
    std::string mOldValue;
};

using TempDir = TestSupport::TempFolder;

// Collects the log lines while it exists.
using LogLines = Plat::LogCapture;

// Runs this test program again with one test filter and extra environment variables
// ("NAME=value"), optionally under another launcher (xvfb-run). Returns the exit status, or -1
// when the program could not be started.
int RunSelf(const std::string& filter, const std::vector<std::string>& environment,
            const std::vector<std::string>& launcher = {});

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
std::vector<std::string> ListFolder(const std::string& path);

}  // namespace PlatTest

/*
 * Helpers for the platform tests. ScopedEnv sets or removes an environment variable and restores
 * the earlier state in its destructor. RunSelf launches this test binary again as a child with a
 * test filter and waits for its exit code. Small file helpers read, write and list folders.
 */
#include "PlatformTestSupport.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/Log.h"
#include "platform/System.h"

extern char** environ;

namespace PlatTest {
ScopedEnv::ScopedEnv(const char* name, const char* value) : mName(name) {
    if (const char* old = std::getenv(name)) {
        mHadValue = true;
        // The old value is copied because the pointer from getenv may not stay valid after setenv.
        mOldValue = old;
    }
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (mHadValue) {
        setenv(mName.c_str(), mOldValue.c_str(), 1);
    } else {
        unsetenv(mName.c_str());
    }
}

int RunSelf(const std::string& filter, const std::vector<std::string>& environment,
            const std::vector<std::string>& launcher) {
    // With a launcher, its first word becomes the program and the test binary one of its
    // arguments, and posix_spawnp finds that program on PATH.
    std::vector<std::string> args = launcher;
    args.push_back(Plat::ExecutablePath());
    args.push_back("--gtest_filter=" + filter);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // Extra entries come ahead of the inherited environment.
    std::vector<std::string> env = environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        env.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    int status = 0;
    // A child killed by a signal, or a failed wait, also reports -1.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> ListFolder(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code form makes a missing folder give an empty list instead of throwing, and the
    // order is unspecified, so callers sort.
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

}  // namespace PlatTest

/*
 * Finds the user's data and config folders and creates folders. XdgFolder uses its variable only
 * when it holds an absolute path; otherwise it appends a fixed suffix to the home folder, taken
 * from HOME or else from the password database. An empty string means no folder was found.
 * MakeFolder resolves the existing part of a path with realpath, creates the remaining names with
 * mode 0700, and returns the resolved result or empty on any failure.
 */
#include "platform/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Plat {
namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    // The scratch space getpwuid_r fills with the entry's strings; a lookup needing more fails and
    // yields an empty home.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string XdgFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return WithoutTrailingSlash(value);
    }
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : WithoutTrailingSlash(home) + underHome;
}

// The path with links followed and "." and ".." folded; empty when it names nothing.
std::string Resolved(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                               &std::free);
    return resolved != nullptr ? std::string(resolved.get()) : std::string();
}

std::string Child(const std::string& folder, const std::string& name) {
    // Avoids a double slash under the root: Child("/", "tmp") is "/tmp", Child("/a", "b") is
    // "/a/b".
    return folder == "/" ? folder + name : folder + '/' + name;
}

}  // namespace

std::string UserDataFolder() {
    return XdgFolder("XDG_DATA_HOME", "/.local/share");
}

std::string UserConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", "/.config");
}

std::string MakeFolder(const std::string& path) {
    // The longest part of the path that exists, resolved, then the names it lacks. A missing
    // folder is no link, so a ".." after it simply takes it off again.
    std::string found = path.empty() || path[0] == '/' ? "/" : Resolved(".");
    if (path.empty() || found.empty()) {
        return {};
    }
    std::vector<std::string> missing;
    // start runs up to path.size() inclusive so that the last name, which has no slash after it,
    // is also taken.
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") {
            continue;
        }
        if (name == "..") {
            if (missing.empty()) {
                // Going up from an existing resolved folder drops its last name but never goes
                // above the root: for "/a", find_last_of gives 0, which is raised to 1, leaving
                // "/".
                found = found.substr(0, std::max<size_t>(found.find_last_of('/'), 1));
            } else {
                missing.pop_back();
            }
            continue;
        }
        const std::string next = Child(found, name);
        struct stat info {};
        // Once one name is missing, every name after it is treated as missing too. Only ENOENT
        // counts as missing; any other lstat failure falls through to Resolved.
        if (!missing.empty() || (lstat(next.c_str(), &info) != 0 && errno == ENOENT)) {
            missing.push_back(name);
            continue;
        }
        // Existing names are resolved at once so a link or a later ".." works from the real
        // location.
        found = Resolved(next);
        if (found.empty()) {
            return {};
        }
    }
    for (const std::string& name : missing) {
        found = Child(found, name);
        // EEXIST is accepted because another process may create the same folder meanwhile.
        if (mkdir(found.c_str(), 0700) != 0 && errno != EEXIST) {
            return {};
        }
    }
    // Resolved once more: a name made by another process at the same moment may be a link.
    struct stat info {};
    if (stat(found.c_str(), &info) != 0) {
        return {};
    }
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return {};
    }
    return Resolved(found);
}

}  // namespace Plat

/*
 * String-only path helpers that treat '\' and '/' alike and never touch the file system, plus one
 * guarded global for the data folder. ResolveRelativePath splits the base into a drive and a
 * directory. It walks the leading components of the relative path with RemoveLastComponent and
 * LastComponent, then rewrites every separator to the single one it chose. SetAppDataFolder and
 * GetAppDataFolder share gDataFolder under gDataFolderMutex, and GetAppDataFolder returns a copy
 * made under the lock.
 */
#include "framework/app/Paths.h"

#include <mutex>

#include "framework/app/SystemInfo.h"

namespace Zest {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool HasDrive(const std::string& path) {
    return path.size() >= 2 && path[1] == ':';
}

std::mutex gDataFolderMutex;
std::string gDataFolder;

// Removes the last component of a directory path that ends in a separator, keeping a lone root.
void RemoveLastComponent(std::string& path) {
    if (path.size() <= 1) {
        return;
    }
    // The search starts before the trailing separator: "/a/b/" finds the '/' at index 2 and
    // becomes "/a/", while "a/" finds none and becomes empty.
    const size_t previous = path.find_last_of("\\/", path.size() - 2);
    path.erase(previous == std::string::npos ? 0 : previous + 1);
}

// Takes the text between the previous separator and the final character, which is expected to be a
// separator: "/a/b/" gives "b" and "../" gives "..".
std::string LastComponent(const std::string& path) {
    if (path.size() <= 1) {
        return std::string();
    }
    const size_t previous = path.find_last_of("\\/", path.size() - 2);
    const size_t begin = previous == std::string::npos ? 0 : previous + 1;
    return path.substr(begin, path.size() - 1 - begin);
}

}  // namespace

std::string GetFileDir(const std::string& path, bool keepSeparator) {
    const size_t last = path.find_last_of("\\/");
    if (last == std::string::npos) {
        return std::string();
    }
    return path.substr(0, keepSeparator ? last + 1 : last);
}

std::string RemoveTrailingSlash(const std::string& path) {
    if (!path.empty() && IsSeparator(path.back())) {
        return path.substr(0, path.size() - 1);
    }
    return path;
}

std::string AddTrailingSlash(const std::string& path, bool backslash) {
    if (path.empty() || IsSeparator(path.back())) {
        return path;
    }
    return path + (backslash ? '\\' : '/');
}

std::string ResolveRelativePath(const std::string& relativePath, const std::string& baseDir) {
    // Only a ':' at index 1 is checked, so "C:x" also counts as having a drive.
    if (HasDrive(relativePath)) {
        return relativePath;
    }
    // Backslash wins if either input contains one; otherwise '/' is used.
    const char separator = relativePath.find('\\') != std::string::npos ? '\\'
                           : baseDir.find('\\') != std::string::npos    ? '\\'
                                                                        : '/';
    std::string drive;
    std::string path = baseDir;
    if (HasDrive(path)) {
        drive = path.substr(0, 2);
        path.erase(0, 2);
    }
    if (!path.empty() && !IsSeparator(path.back())) {
        path += separator;
    }

    std::string rest = relativePath;
    // Leading components only: the loop ends at the first ordinary component, at an empty one,
    // when no separator is left, or when the path runs out. Example: "../x/y" on "C:\a\b" turns
    // "\a\b\" into "\a\", appends "x\" and stops, giving "C:\a\x\y".
    while (!path.empty()) {
        const size_t end = rest.find_first_of("\\/");
        if (end == std::string::npos) {
            break;
        }
        const std::string component = rest.substr(0, end);
        rest.erase(0, end + 1);
        if (component == "..") {
            // A base that already ends in ".." cannot be shortened, so another ".." is stacked:
            // "../f" on "../" gives "../../f".
            if (LastComponent(path) == "..") {
                path += "..";
                path += separator;
            } else {
                RemoveLastComponent(path);
            }
        } else if (component.empty()) {
            path.assign(1, separator);
            break;
        } else if (component != ".") {
            path += component;
            path += separator;
            break;
        }
    }

    // The untouched rest of the relative path may still mix both kinds of separator, so every
    // separator is rewritten.
    std::string result = drive + path + rest;
    for (char& c : result) {
        if (IsSeparator(c)) {
            c = separator;
        }
    }
    return result;
}

void SetAppDataFolder(const std::string& path) {
    // When IsVistaOrLater is false the call does nothing, and GetAppDataFolder keeps returning an
    // empty string.
    if (!IsVistaOrLater()) {
        return;
    }
    // The folder is a local path of this system, so its separator is '/'.
    std::lock_guard lock(gDataFolderMutex);
    gDataFolder = AddTrailingSlash(path, false);
}

std::string GetAppDataFolder() {
    std::lock_guard lock(gDataFolderMutex);
    return gDataFolder;
}

}  // namespace Zest

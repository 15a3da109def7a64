/*
 * Turns data paths into real paths below a process-wide data folder, which is held behind a mutex.
 * Resolve removes the folder prefix from an absolute path and splits the rest into components,
 * applying '.' and '..'. It then walks down from the folder, matching each component against
 * directory entries while ignoring case, so the result has the spelling found on disk.
 * SetDataFolder stores an absolute, normalized folder; until one is set, GetDataFolder reports the
 * current directory and resolution starts from ".".
 */
#include "framework/files/DataPath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "framework/app/Strings.h"

namespace Zest {
namespace {

struct DataFolderState {
    std::mutex mutex;
    std::string folder;  // empty: the current directory
};

DataFolderState& State() {
    static DataFolderState state;
    return state;
}

// A leading separator or a drive form such as "C:x" counts as absolute, so Windows-style data
// paths are caught as well.
bool IsAbsolute(std::string_view path) {
    return (!path.empty() && IsPathSeparator(path[0])) || (path.size() >= 2 && path[1] == ':');
}

// lstat does not follow links, so a symlink counts as present even when its target is missing.
bool Exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The entry of the folder whose name equals name ignoring case; the exact spelling wins, then
// the first in byte order, so that the choice never depends on the order of the folder.
bool FindEntryNoCase(const std::string& folder, const std::string& name, std::string& found) {
    // An exact spelling is found without scanning the folder, which also makes it win over other
    // casings.
    if (Exists(folder + "/" + name)) {
        found = name;
        return true;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    bool any = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view candidate = entry->d_name;
        // Keeping the byte-smallest match makes the choice independent of readdir order: for
        // "ui.XML" among "ui.xml" and "UI.xml", "UI.xml" is chosen.
        if (EqualsNoCase(candidate, name) && (!any || candidate < found)) {
            found = candidate;
            any = true;
        }
    }
    ::closedir(dir);
    return any;
}

// The components of a relative path with "." dropped and ".." applied; false when a ".." would
// climb above the start.
bool SplitRelative(std::string_view path, std::vector<std::string>& parts) {
    size_t start = 0;
    // Running while start <= size also visits a trailing empty piece; empty pieces from doubled or
    // trailing separators are skipped. For example, "a\.\b\..\c" gives {a, c}, while "..\x" fails
    // at once.
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsPathSeparator(path[end])) {
            ++end;
        }
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) {
                return false;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return true;
}

std::string FolderForResolving() {
    DataFolderState& state = State();
    std::lock_guard lock(state.mutex);
    // With no folder set, resolution starts from ".", so the resolved paths stay relative to the
    // current directory.
    return state.folder.empty() ? std::string(".") : state.folder;
}

bool Resolve(std::string_view path, bool allowFolderItself, std::string& resolved) {
    std::string_view relative = path;
    // An absolute path outside the data folder is refused, unless it names the folder itself and
    // the caller allows that.
    if (IsAbsolute(path) && !StripDataFolderPrefix(path, relative)) {
        if (!(allowFolderItself && EqualsNoCase(path, GetDataFolder()))) {
            return false;
        }
        relative = {};
    }
    std::vector<std::string> parts;
    // An empty list, from "" or from "a\..", names the folder itself, which only folder lookups
    // accept.
    if (!SplitRelative(relative, parts) || (parts.empty() && !allowFolderItself)) {
        return false;
    }
    std::string current = FolderForResolving();
    for (const std::string& part : parts) {
        std::string found;
        // Every component must exist. The spelling found on disk is appended, so the next lookup
        // searches the real directory.
        if (!FindEntryNoCase(current, part, found)) {
            return false;
        }
        current += "/" + found;
    }
    resolved = std::move(current);
    return true;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

void SetDataFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    // If absolute() fails, the folder is kept as given. Otherwise "data/./" becomes an absolute
    // normalized path; trailing slashes are then trimmed, but a lone "/" is kept.
    std::string text = error ? folder : absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    DataFolderState& state = State();
    std::lock_guard lock(state.mutex);
    state.folder = std::move(text);
}

void ResetDataFolder() {
    DataFolderState& state = State();
    std::lock_guard lock(state.mutex);
    state.folder.clear();
}

std::string GetDataFolder() {
    {
        DataFolderState& state = State();
        std::lock_guard lock(state.mutex);
        // The lock is released before current_path is called, so the filesystem query runs outside
        // the mutex.
        if (!state.folder.empty()) {
            return state.folder;
        }
    }
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

bool StripDataFolderPrefix(std::string_view path, std::string_view& rest) {
    const std::string folder = GetDataFolder();
    // A root folder is never stripped, and a path equal to the folder has no rest. With folder
    // "/game", "/GAME\cfg" gives "cfg", while "/game" alone gives false.
    if (folder.empty() || folder == "/" || path.size() <= folder.size() ||
        !EqualsNoCase(path.substr(0, folder.size()), folder) ||
        !IsPathSeparator(path[folder.size()])) {
        return false;
    }
    rest = path.substr(folder.size() + 1);
    return true;
}

bool ResolveDataPath(std::string_view path, std::string& resolved) {
    return Resolve(path, false, resolved);
}

bool ResolveDataFolderPath(std::string_view path, std::string& resolved) {
    return Resolve(path, true, resolved);
}

}  // namespace Zest

/*
 * Finds the entries of one folder below the data folder whose names match a wildcard, ignoring
 * case. Start splits the pattern at its last separator, resolves the folder part by the data path
 * rules and filters the entries. It then stores a sorted snapshot with stat-derived attributes,
 * which Next hands out one at a time. Each Start discards the previous results.
 */
#include "framework/files/DiskSearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "framework/app/Strings.h"
#include "framework/files/DataPath.h"

namespace Zest {
namespace {

PakFindData DescribeFile(const std::string& path, const std::string& name) {
    PakFindData data;
    data.mFileName = name;
    struct stat info;
    // When stat fails, the entry still carries its name, with zero size, times and attributes.
    if (::stat(path.c_str(), &info) != 0) {
        return data;
    }
    if (S_ISDIR(info.st_mode)) {
        data.mAttributes |= kPakAttributeDirectory;
    } else {
        data.mFileSize = static_cast<uint64_t>(info.st_size);
    }
    data.mCreationTime = UnixTimeToFileTime(info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
    data.mLastAccessTime = UnixTimeToFileTime(info.st_atim.tv_sec, info.st_atim.tv_nsec);
    data.mLastWriteTime = UnixTimeToFileTime(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    return data;
}

}  // namespace

uint64_t UnixTimeToFileTime(int64_t seconds, int64_t nanoseconds) {
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
    // Times before 1601 clamp to 0. Seconds 0 with nanoseconds 500 give 11644473600 * 10000000 + 5
    // = 116444736000000005.
    const int64_t since1601 = std::max<int64_t>(seconds + kSecondsFrom1601To1970, 0);
    return static_cast<uint64_t>(since1601) * 10000000u + static_cast<uint64_t>(nanoseconds / 100);
}

bool MatchWildcardNoCase(std::string_view pattern, std::string_view name) {
    // "*.*" means every name, dotted or not, as the data's patterns expect.
    if (pattern == "*.*") {
        pattern = "*";
    }
    size_t p = 0;
    size_t n = 0;
    size_t starPattern = std::string_view::npos;
    size_t starName = 0;
    // Matching is greedy and backtracks to the last '*': on a mismatch the star takes one more
    // name character, and matching resumes just after the star. For "a*c" against "abxc", the star
    // takes "", then "b", then "bx", and then 'c' matches.
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || ToLowerAscii(pattern[p]) == ToLowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (starPattern != std::string_view::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty remainder, so "ab*" matches "ab".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool DiskSearch::Start(std::string_view pattern) {
    mMatches.clear();
    mNext = 0;
    size_t split = pattern.size();
    // split ends up one past the last separator, or 0 when there is none. "*.png" then resolves an
    // empty folder path, which names the data folder itself.
    while (split > 0 && !IsPathSeparator(pattern[split - 1])) {
        --split;
    }
    const std::string_view namePattern = pattern.substr(split);
    std::string folder;
    // A pattern ending in a separator has no name part and is refused.
    if (namePattern.empty() || !ResolveDataFolderPath(pattern.substr(0, split), folder)) {
        return false;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && MatchWildcardNoCase(namePattern, name)) {
            names.emplace_back(name);
        }
    }
    ::closedir(dir);
    // Sorting by bytes makes the order of the results independent of the order the directory lists
    // them in.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        mMatches.push_back(DescribeFile(folder + "/" + name, name));
    }
    return !mMatches.empty();
}

bool DiskSearch::Next(PakFindData& data) {
    if (mNext >= mMatches.size()) {
        return false;
    }
    data = mMatches[mNext++];
    return true;
}

}  // namespace Zest

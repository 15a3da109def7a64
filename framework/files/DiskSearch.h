// A search for the files of one folder below the game's folder whose names match a wildcard
// pattern ('*' any run, '?' one character), ignoring case as the data's paths expect.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "framework/files/PakFindData.h"

namespace Zest {

class DiskSearch {
public:
    // Lists the matches of a pattern such as "images\*.png"; false when there are none.
    bool Start(std::string_view pattern);
    // The next match; false when all have been reported.
    bool Next(PakFindData& data);

private:
    std::vector<PakFindData> mMatches;
    size_t mNext = 0;
};

// True when name matches the wildcard pattern, ignoring case.
bool MatchWildcardNoCase(std::string_view pattern, std::string_view name);

// Seconds and nanoseconds since 1970 as a time in 100-nanosecond steps since 1601.
uint64_t UnixTimeToFileTime(int64_t seconds, int64_t nanoseconds);

}  // namespace Zest

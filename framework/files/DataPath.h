// The one way a path from the game's data becomes a file on disk. Data paths are written
// Windows-style ("cfg\UI.xml"): '\' and '/' both separate, names match whatever case the file has
// on disk, and a path that is absolute or climbs out of the game's folder is refused.
#pragma once

#include <string>
#include <string_view>

namespace Zest {

// The game's folder; the current directory until one is set. A relative folder is taken from
// the current directory when it is set.
void SetDataFolder(const std::string& folder);
void ResetDataFolder();
// The game's folder as an absolute path without a trailing separator.
std::string GetDataFolder();

// Turns a data path into the path of an existing file or folder below the game's folder. An
// absolute path is accepted only when it begins with the game's folder. False when the path is
// refused or nothing on disk matches it.
bool ResolveDataPath(std::string_view path, std::string& resolved);

// Same, for a folder that may be the game's folder itself (an empty path names it).
bool ResolveDataFolderPath(std::string_view path, std::string& resolved);

// When path is absolute and begins with the game's folder (ignoring case) followed by a
// separator, rest is what follows it; otherwise false.
bool StripDataFolderPrefix(std::string_view path, std::string_view& rest);

// True for '/' and '\'.
inline bool IsPathSeparator(char c) {
    return c == '/' || c == '\\';
}

// ASCII-only case-insensitive comparison, the way data names are compared.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace Zest

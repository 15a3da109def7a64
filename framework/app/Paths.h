// Path manipulation on Windows-style and Unix-style paths alike ('\' and '/' are both
// separators), and the framework's per-user data folder.
#pragma once

#include <string>

namespace Zest {

// The part before the last separator, with that separator when keepSeparator is set; empty when
// the path has none.
std::string GetFileDir(const std::string& path, bool keepSeparator = false);
std::string RemoveTrailingSlash(const std::string& path);
// Appends '\' (backslash set) or '/' unless the path is empty or already ends in a separator.
std::string AddTrailingSlash(const std::string& path, bool backslash = false);
// Combines a relative path with a base directory: leading "." and ".." components of the
// relative path are applied to the base, up to its first ordinary component; the result uses
// one kind of separator throughout. A path with a drive letter is returned unchanged.
std::string ResolveRelativePath(const std::string& relativePath, const std::string& baseDir);

// The folder the program writes its own files to (given by the platform layer at start-up);
// stored with a trailing separator.
void SetAppDataFolder(const std::string& path);
std::string GetAppDataFolder();

}  // namespace Zest

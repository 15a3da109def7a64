// The user's own folders: application data (in place of the per-user application-data folder)
// and configuration (home of the settings store), following the XDG base-directory rules.
#pragma once

#include <string>

namespace Plat {

// $XDG_DATA_HOME, or ~/.local/share; empty when neither a usable variable nor a home folder
// exists. Relative values of the variables are ignored, as the XDG rules ask. No trailing '/'.
std::string UserDataFolder();
// $XDG_CONFIG_HOME, or ~/.config; same rules.
std::string UserConfigFolder();
// Creates the folder and its missing parents (mode 0700 for new ones); true when it exists after.
bool CreateFolders(const std::string& path);
// The folder's one name: made first when it is missing, then resolved (links followed, "." and
// ".." and repeated '/' folded), so that every spelling of a folder gives the same text. The
// path as given when it cannot be made or resolved; empty for an empty path.
std::string ResolvedFolder(const std::string& path);
// The folder's identity: made first when it is missing, then named by its device and inode, so
// that every way of reaching one folder (links, other spellings, a bind mount, a rename) gives
// the same text and two folders never share one. When the folder cannot be made or examined,
// its resolved path (ResolvedFolder) stands in, marked so that it never equals an identity.
std::string FolderIdentity(const std::string& path);

}  // namespace Plat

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
// Makes the folder and its missing parents where they are missing and returns its one name: links
// followed, "." and ".." and repeated '/' folded, so that every spelling of a folder gives the same
// text. A ".." after a missing folder goes back over it, which is never made: only what the
// resolved path lacks is made (mode 0700). Empty when the folder can be neither made nor found
// (errno then says why), or for an empty path.
std::string MakeFolder(const std::string& path);

}  // namespace Plat

// The key under which an archive entry is looked up: separators folded to one '\', ".." applied,
// letters upper-cased, and a path inside the game's folder made relative.
#pragma once

#include <string>
#include <string_view>

namespace Zest {

std::string NormalizePakPath(std::string_view path);

}  // namespace Zest

#include "framework/files/PakPath.h"

#include "framework/app/Strings.h"
#include "framework/files/DataPath.h"

namespace Zest {
namespace {

// A ".." that makes up a whole component starting at index i.
bool IsParentComponent(std::string_view path, size_t i) {
    return path.substr(i, 2) == ".." && (i + 2 == path.size() || IsPathSeparator(path[i + 2]));
}

// Removes the component written last (the output ends with '\'), back to the '\' before it,
// which stays; when it is the first component the whole of it goes.
void DropLastComponent(std::string& out) {
    out.pop_back();
    const size_t previous = out.rfind('\\');
    out.resize(previous == std::string::npos ? 0 : previous + 1);
}

}  // namespace

std::string NormalizePakPath(std::string_view path) {
    std::string_view relative;
    if (StripDataFolderPrefix(path, relative)) {
        path = relative;
    }
    std::string out;
    out.reserve(path.size());
    size_t i = 0;
    while (i < path.size()) {
        const char c = path[i];
        if (IsPathSeparator(c)) {
            out += '\\';
            while (i < path.size() && IsPathSeparator(path[i])) {
                ++i;
            }
            continue;
        }
        if (!out.empty() && out.back() == '\\' && IsParentComponent(path, i)) {
            DropLastComponent(out);
            i += 2;
            while (i < path.size() && IsPathSeparator(path[i])) {
                ++i;
            }
            continue;
        }
        out += ToUpperAscii(c);
        ++i;
    }
    return out;
}

}  // namespace Zest

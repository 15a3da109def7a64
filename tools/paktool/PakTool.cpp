// paktool: makes and inspects the game's pak archives.
//   paktool pack DIR OUT.pak     every file below DIR, stored under its path with '\' separators
//   paktool game DIR OUTDIR      a game folder as OUTDIR/loc.pak and OUTDIR/data.pak
//   paktool list PAK             the stored names, one a line
//   paktool extract PAK DIR      every entry written below DIR
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/DiskSearch.h"
#include "framework/files/PakDirectory.h"
#include "framework/files/PakWriter.h"

namespace fs = std::filesystem;

namespace {

bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reading to the end sets eofbit and may set failbit, so only badbit marks a failed read; an
    // empty file gives an empty vector and true.
    return !in.bad();
}

// The modification time to the nanosecond, through POSIX stat; when stat fails the entry gets time
// 0 and packing goes on.
uint64_t FileTimeOf(const fs::path& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        return 0;
    }
    return Zest::UnixTimeToFileTime(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

// Every regular file below the folder as its stored name ('\\' separators), sorted.
bool StoredNames(const fs::path& folder, std::vector<std::string>& names) {
    std::error_code error;
    // The first error ends the walk and is reported after the loop, so a partly read folder never
    // yields a partial archive.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file()) {
            std::string name = it->path().lexically_relative(folder).generic_string();
            std::replace(name.begin(), name.end(), '/', '\\');
            names.push_back(name);
        }
    }
    if (error) {
        std::cerr << "paktool: cannot read " << folder << ": " << error.message() << "\n";
        return false;
    }
    // Sorting makes the entry order independent of the directory walk, whose order is unspecified.
    std::sort(names.begin(), names.end());
    return true;
}

// Turns a stored name back into a path below the folder; the name is taken by value because it is
// rewritten.
fs::path FileOf(const fs::path& folder, std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return folder / name;
}

bool AddFile(Zest::PakWriter& writer, const fs::path& file, const std::string& name,
             uint64_t fileTime) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes)) {
        std::cerr << "paktool: cannot read " << file << "\n";
        return false;
    }
    if (!writer.AddFile(name, std::move(bytes), fileTime)) {
        std::cerr << "paktool: " << name << " does not fit an archive (name or size)\n";
        return false;
    }
    return true;
}

bool WriteArchive(const Zest::PakWriter& writer, const std::string& out) {
    if (!writer.WriteFile(out)) {
        std::cerr << "paktool: cannot write " << out << "\n";
        return false;
    }
    return true;
}

int Pack(const fs::path& folder, const std::string& out) {
    std::vector<std::string> names;
    if (!StoredNames(folder, names)) {
        return 1;
    }
    Zest::PakWriter writer;
    for (const std::string& name : names) {
        const fs::path file = FileOf(folder, name);
        // Each entry keeps its own file time, so unlike PackGame two packs of the same files can
        // differ. The first failure returns before anything is written.
        if (!AddFile(writer, file, name, FileTimeOf(file))) {
            return 1;
        }
    }
    return WriteArchive(writer, out) ? 0 : 1;
}

// The archives the game ships: "loc.pak" with the localised texts, "data.pak" with every other
// file of the folder's subfolders. One constant file time (2000-01-01) makes two builds write
// identical archives.
int PackGame(const fs::path& folder, const fs::path& outDir) {
    constexpr int64_t kFixedUnixTime = 946684800;
    const uint64_t fileTime = Zest::UnixTimeToFileTime(kFixedUnixTime, 0);
    std::vector<std::string> names;
    if (!StoredNames(folder, names)) {
        return 1;
    }
    Zest::PakWriter loc;
    Zest::PakWriter data;
    for (const std::string& name : names) {
        // Files at the top of the folder are the program's own (the executable, archives).
        if (name.find('\\') == std::string::npos) {
            continue;
        }
        // Only that exact, case-sensitive name goes to loc.pak; any other spelling lands in
        // data.pak.
        Zest::PakWriter& writer = name == "cfg\\loc.xml" ? loc : data;
        if (!AddFile(writer, FileOf(folder, name), name, fileTime)) {
            return 1;
        }
    }
    std::error_code error;
    // A failure to create the folder is ignored here and shows up as a write failure. The && means
    // data.pak is not written when loc.pak fails.
    fs::create_directories(outDir, error);
    return WriteArchive(loc, (outDir / "loc.pak").string()) &&
                   WriteArchive(data, (outDir / "data.pak").string())
               ? 0
               : 1;
}

bool LoadArchive(const std::string& path, std::vector<uint8_t>& bytes,
                 Zest::PakDirectory& directory) {
    if (!ReadWholeFile(path, bytes)) {
        std::cerr << "paktool: cannot read " << path << "\n";
        return false;
    }
    std::string error;
    // The directory's records give offsets into bytes, so the buffer must live as long as the
    // directory is used, as Extract relies on.
    switch (Zest::ReadPakDirectory(bytes, directory, error)) {
        case Zest::PakDirectoryResult::kOk:
            return true;
        case Zest::PakDirectoryResult::kNotArchive:
            std::cerr << "paktool: " << path << " is not a pak archive\n";
            return false;
        case Zest::PakDirectoryResult::kCorrupt:
            std::cerr << "paktool: " << path << " is corrupt: " << error << "\n";
            return false;
    }
    // Reached only for a result outside the three listed values.
    return false;
}

int List(const std::string& path) {
    std::vector<uint8_t> bytes;
    Zest::PakDirectory directory;
    if (!LoadArchive(path, bytes, directory)) {
        return 1;
    }
    // Names come out in the archive's directory order, which for paktool's own archives is sorted.
    for (const Zest::PakRecord& record : directory.mRecords) {
        std::cout << record.mName << "\n";
    }
    return 0;
}

// The stored name as a path below the target folder; false for a name that is absolute or
// climbs out of it, since archive names are outside input.
bool TargetPath(const fs::path& folder, std::string name, fs::path& target) {
    // The swap to '/' lets the name split into path parts; normalising folds inner ".." away, so
    // "a\..\..\x" becomes "../x" and only a leading ".." is left to test.
    std::replace(name.begin(), name.end(), '\\', '/');
    const fs::path relative = fs::path(name).lexically_normal();
    if (name.empty() || relative.is_absolute() || relative.has_root_name() ||
        name.find(':') != std::string::npos || relative.empty() || *relative.begin() == "..") {
        return false;
    }
    target = folder / relative;
    return true;
}

int Extract(const std::string& path, const fs::path& folder) {
    std::vector<uint8_t> bytes;
    Zest::PakDirectory directory;
    if (!LoadArchive(path, bytes, directory)) {
        return 1;
    }
    int result = 0;
    // A refused or unwritable entry sets exit status 1, but the remaining entries are still
    // extracted.
    for (const Zest::PakRecord& record : directory.mRecords) {
        fs::path target;
        if (!TargetPath(folder, record.mName, target)) {
            std::cerr << "paktool: refusing to extract " << record.mName << "\n";
            result = 1;
            continue;
        }
        std::vector<uint8_t> data(static_cast<size_t>(record.mSize));
        // Entries are stored scrambled; each one is copied out of the archive buffer at its offset
        // and unscrambled into its own buffer.
        Zest::UnscramblePakBytes(bytes.data() + record.mOffset, data.size(), data.data());
        std::error_code error;
        // The error is ignored; a missing folder makes the open fail, which the check below
        // catches.
        fs::create_directories(target.parent_path(), error);
        std::ofstream out(target, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
        // The stream's state covers both a failed open and a failed write.
        if (!out) {
            std::cerr << "paktool: cannot write " << target << "\n";
            result = 1;
        }
    }
    return result;
}

int Usage() {
    std::cerr << "usage: paktool pack DIR OUT.pak | game DIR OUTDIR | list PAK | extract PAK DIR\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is dropped, so args[0] is the command word.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "pack") {
        return Pack(fs::path(args[1]), std::string(args[2]));
    }
    if (args.size() == 3 && args[0] == "game") {
        return PackGame(fs::path(args[1]), fs::path(args[2]));
    }
    if (args.size() == 2 && args[0] == "list") {
        return List(std::string(args[1]));
    }
    if (args.size() == 3 && args[0] == "extract") {
        return Extract(std::string(args[1]), fs::path(args[2]));
    }
    // Any other command or argument count ends with exit status 2, kept apart from the status 1 of
    // a failed operation.
    return Usage();
}

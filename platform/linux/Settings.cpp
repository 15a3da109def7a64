/*
 * Stores typed setting values in one text file per key path under a root folder, by default the
 * user config folder. Read, Write and Delete map the key path to a file and load the whole file
 * into a map under one process-wide mutex. Write and Delete change the map and save it whole: they
 * write a temporary file, sync it and rename it over the old one, so a reader sees either the
 * whole old file or the whole new one. A file that cannot be read or parsed loads as empty, and
 * saves also remove temporaries left by processes that died while saving.
 */
#include "platform/Settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <atomic>
#include <cctype>
#include <charconv>
#include <climits>
#include <sstream>
#include <vector>

#include "platform/FileRead.h"
#include "platform/Log.h"
#include "platform/Paths.h"

// File format, one value per line after a header line:
//   # zest settings 1
//   <name>=dword:<decimal>
//   <name>=string:<text>
//   <name>=binary:<hex bytes>
// Names and string texts escape '%', '=', control characters and bytes above 0x7E as %XX, so
// every line is plain ASCII and any byte survives the round trip.

namespace Plat {
namespace {

constexpr std::string_view kHeader = "# zest settings 1";
// Appended to the last key part to form the file name; TemporaryOwner also requires it before
// ".tmp".
constexpr std::string_view kExtension = ".settings";

struct TypeName {
    SettingType type;
    std::string_view name;
};
// Maps type names to setting types in both directions; TypeNameOf falls back to "binary" for a
// type that is not listed.
constexpr TypeName kTypeNames[] = {
    {SettingType::String, "string"},
    {SettingType::Binary, "binary"},
    {SettingType::Dword, "dword"},
};

// One lock for every store: the files are shared by every store object of the process.
std::mutex gFileMutex;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Accepts either case when reading, although only upper case is ever written.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Example: "a=b" becomes "a%3Db" and a newline becomes "%0A", so an escaped name never holds the
// '=' that ends it or a line break.
std::string Escape(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E || c == '%' || c == '=') {
            out += '%';
            out += kHexDigits[u >> 4];
            out += kHexDigits[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Reverses Escape; a '%' not followed by two hex digits, as in "50%" or "%G1", makes the whole
// text invalid.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// A Dword is written in decimal from its four bytes and a String is escaped; everything else
// becomes two upper-case hex digits per byte, e.g. bytes 0x0A 0xFF give "0AFF".
std::string EncodePayload(const SettingValue& value) {
    switch (value.type) {
        case SettingType::Dword:
            if (auto dword = value.AsDword()) {
                return std::to_string(*dword);
            }
            break;
        case SettingType::String:
            return Escape(std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                           value.data.size()));
        case SettingType::Binary:
            break;
    }
    std::string hex;
    for (std::uint8_t byte : value.data) {
        hex += kHexDigits[byte >> 4];
        hex += kHexDigits[byte & 15];
    }
    return hex;
}

std::optional<SettingValue> DecodePayload(SettingType type, std::string_view payload) {
    SettingValue value;
    value.type = type;
    switch (type) {
        case SettingType::Dword: {
            // With at most ten digits the sum cannot overflow uint64 before the range check:
            // "4294967295" is accepted and "4294967296" is rejected.
            if (payload.empty() || payload.size() > 10) {
                return std::nullopt;
            }
            std::uint64_t number = 0;
            for (char c : payload) {
                if (c < '0' || c > '9') {
                    return std::nullopt;
                }
                number = number * 10 + static_cast<std::uint64_t>(c - '0');
            }
            if (number > 0xFFFFFFFFu) {
                return std::nullopt;
            }
            return SettingValue::FromDword(static_cast<std::uint32_t>(number));
        }
        case SettingType::String: {
            auto text = Unescape(payload);
            if (!text) {
                return std::nullopt;
            }
            return SettingValue::FromString(*text);
        }
        case SettingType::Binary:
            // An odd count of digits cannot form whole bytes, while an empty payload gives an
            // empty value.
            if (payload.size() % 2 != 0) {
                return std::nullopt;
            }
            for (size_t i = 0; i < payload.size(); i += 2) {
                const int high = HexValue(payload[i]);
                const int low = HexValue(payload[i + 1]);
                if (high < 0 || low < 0) {
                    return std::nullopt;
                }
                value.data.push_back(static_cast<std::uint8_t>(high * 16 + low));
            }
            return value;
    }
    return std::nullopt;
}

// Parses one "name=type:payload" line into the map; false when the line is malformed.
bool ParseLine(std::string_view line, std::map<std::string, SettingValue>& values) {
    // The name ends at the first '=' and the type at the first ':' after it; the payload is the
    // rest and may itself contain ':'.
    const size_t equals = line.find('=');
    const size_t colon = line.find(':', equals == std::string_view::npos ? 0 : equals);
    if (equals == std::string_view::npos || colon == std::string_view::npos) {
        return false;
    }
    auto name = Unescape(line.substr(0, equals));
    const std::string_view typeName = line.substr(equals + 1, colon - equals - 1);
    for (const TypeName& entry : kTypeNames) {
        if (entry.name != typeName) {
            continue;
        }
        auto value = DecodePayload(entry.type, line.substr(colon + 1));
        if (!name || !value) {
            return false;
        }
        // A name that repeats in the file keeps its last value.
        values[*name] = std::move(*value);
        return true;
    }
    return false;
}

std::string_view TypeNameOf(SettingType type) {
    for (const TypeName& entry : kTypeNames) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    return "binary";
}

// Splits a key path at '\' and '/', dropping empty parts and a leading "SOFTWARE" (the user's
// software key is the configuration folder itself).
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view keyPath) {
    std::vector<std::string> parts;
    std::string part;
    // i runs up to keyPath.size() so the last part is flushed; e.g. "Software\App//Main" gives
    // {"App", "Main"}, since the SOFTWARE match ignores case.
    for (size_t i = 0; i <= keyPath.size(); ++i) {
        if (i == keyPath.size() || keyPath[i] == '\\' || keyPath[i] == '/') {
            if (!part.empty()) {
                parts.push_back(std::move(part));
            }
            part.clear();
        } else {
            part += keyPath[i];
        }
    }
    if (!parts.empty() && strcasecmp(parts.front().c_str(), "SOFTWARE") == 0) {
        parts.erase(parts.begin());
    }
    if (parts.empty()) {
        return std::nullopt;
    }
    for (const std::string& p : parts) {
        // Refusing "." and ".." keeps every file under the root, and a NUL byte would cut the path
        // short in system calls.
        if (p == "." || p == ".." || p.find('\0') != std::string::npos) {
            return std::nullopt;
        }
    }
    return parts;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    // write may store fewer bytes than asked, so it loops, and it retries after EINTR.
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A save writes "<key>.settings.tmp.<pid>.<n>" and renames it over "<key>.settings".
std::string TemporaryName(const std::string& file, unsigned long long pid,
                          unsigned long long counter) {
    return file + ".tmp." + std::to_string(pid) + "." + std::to_string(counter);
}

// The decimal number after the last '.' of text, cut off with its '.'; nullopt when there is none.
std::optional<unsigned long long> TakeLastNumber(std::string_view& text) {
    const size_t dot = text.rfind('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view digits = text.substr(dot + 1);
    unsigned long long value = 0;
    // from_chars accepts no sign or spaces, and the end check rejects trailing characters, so
    // "12a" and "" both give nullopt.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    text = text.substr(0, dot);
    return value;
}

// The process that wrote a save's temporary, or 0 when the name is not exactly one that a save
// writes (a key's file name, ".tmp", a process id and a counter, spelled as TemporaryName does).
pid_t TemporaryOwner(std::string_view name) {
    std::string_view rest = name;
    const auto counter = TakeLastNumber(rest);
    const auto pid = TakeLastNumber(rest);
    constexpr std::string_view kTmp = ".tmp";
    // A pid of 0 is excluded because kill with 0 addresses the caller's process group, not one
    // process.
    if (!counter || !pid || *pid == 0 || *pid > static_cast<unsigned long long>(INT_MAX) ||
        !rest.ends_with(kTmp)) {
        return 0;
    }
    const std::string_view file = rest.substr(0, rest.size() - kTmp.size());
    // Rebuilding the name and comparing it exactly rejects leading zeros and any other spelling:
    // "a.settings.tmp.42.0" gives 42, but "a.settings.tmp.042.0" gives 0.
    if (file.size() <= kExtension.size() || !file.ends_with(kExtension) ||
        TemporaryName(std::string(file), *pid, *counter) != name) {
        return 0;
    }
    return static_cast<pid_t>(*pid);
}

// Only a process that surely no longer exists counts as gone: any answer but "no such process"
// (a process of another user answers "not permitted") keeps its files.
bool ProcessGone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the temporaries that saves of processes killed mid-write left in the folder. A live
// copy's temporary is kept: it may be about to be renamed over its key's file.
void RemoveStaleTemporaries(const std::string& folder) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    const int folderFd = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        // Only regular files are removed, checked without following links, and only when their
        // owner is gone.
        const pid_t owner = TemporaryOwner(entry->d_name);
        struct stat info {};
        if (owner == 0 || fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || !ProcessGone(owner)) {
            continue;
        }
        if (unlinkat(folderFd, entry->d_name, 0) == 0) {
            Log("Settings: removed %s/%s, left by a save that never finished", folder.c_str(),
                entry->d_name);
        }
    }
    closedir(listing);
}

}  // namespace

// Stored low byte first: 0x01020304 becomes the bytes 04 03 02 01, which AsDword reassembles.
SettingValue SettingValue::FromDword(std::uint32_t value) {
    return {SettingType::Dword,
            {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
             static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}};
}

SettingValue SettingValue::FromString(std::string_view text) {
    return {SettingType::String, std::vector<std::uint8_t>(text.begin(), text.end())};
}

std::optional<std::uint32_t> SettingValue::AsDword() const {
    if (type != SettingType::Dword || data.size() != 4) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
           static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

// If the user config folder is also empty, every FileFor call fails and each operation refuses.
SettingsStore::SettingsStore(std::string root) : mRoot(std::move(root)) {
    if (mRoot.empty()) {
        mRoot = UserConfigFolder();
    }
}

// Example: root "/home/u/.config" and key "Software\App\Main" give
// "/home/u/.config/App/Main.settings".
std::string SettingsStore::FileFor(std::string_view keyPath) const {
    const auto parts = SplitKeyPath(keyPath);
    if (mRoot.empty() || !parts) {
        return {};
    }
    std::string file = mRoot;
    for (const std::string& part : *parts) {
        file += '/';
        file += part;
    }
    file += kExtension;
    return file;
}

SettingsStore::Values SettingsStore::Load(const std::string& file) const {
    std::vector<std::uint8_t> bytes;
    // A missing file is an empty store with no message; an unreadable one is logged and also read
    // as empty.
    switch (ReadRegularFile(file, bytes)) {
        case FileRead::kMissing:
            return {};
        case FileRead::kUnreadable:
            Log("Settings: cannot read %s (not a file, or no access); reading it as empty",
                file.c_str());
            return {};
        case FileRead::kRead:
            break;
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    Values values;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Lines that end in CRLF are accepted.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const bool header = lineNumber == 1 && line == kHeader;
        if (header || line.empty()) {
            continue;
        }
        if (lineNumber == 1 || !ParseLine(line, values)) {
            Log("Settings: %s is corrupt (line %d); reading it as empty", file.c_str(), lineNumber);
            return {};
        }
    }
    return values;
}

bool SettingsStore::Save(const std::string& file, const Values& values) const {
    // A file name with no '/' gives an empty folder, which MakeFolder rejects, so the save fails.
    const size_t slash = file.find_last_of('/');
    const std::string folder = slash != std::string::npos ? file.substr(0, slash) : std::string();
    if (MakeFolder(folder).empty()) {
        Log("Settings: cannot create the folder of %s", file.c_str());
        return false;
    }
    RemoveStaleTemporaries(folder);
    std::string text(kHeader);
    text += '\n';
    for (const auto& [name, value] : values) {
        text += Escape(name);
        text += '=';
        text += TypeNameOf(value.type);
        text += ':';
        text += EncodePayload(value);
        text += '\n';
    }
    // The pid together with a counter shared by all saves of the process makes each temporary name
    // distinct across threads and processes.
    static std::atomic<unsigned> counter{0};
    const std::string temp =
        TemporaryName(file, static_cast<unsigned long long>(getpid()), counter.fetch_add(1));
    // Created anew: whatever an earlier process of this id left at the name goes first, and a
    // link there is never written through.
    unlink(temp.c_str());
    // O_EXCL with O_NOFOLLOW fails rather than reuse or follow anything already at the name, and
    // mode 0600 limits the file to its owner.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log("Settings: cannot write %s", temp.c_str());
        return false;
    }
    // The sync comes before the rename so the renamed file holds the full text. A failed write,
    // sync, close or rename removes the temporary and leaves the old file as it was.
    const bool written = WriteAll(fd, text) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temp.c_str(), file.c_str()) != 0) {
        Log("Settings: cannot save %s", file.c_str());
        unlink(temp.c_str());
        return false;
    }
    return true;
}

std::optional<SettingValue> SettingsStore::Read(std::string_view keyPath,
                                                std::string_view name) const {
    // An invalid key path or an empty root reads as no value without taking the lock.
    const std::string file = FileFor(keyPath);
    if (file.empty()) {
        return std::nullopt;
    }
    std::lock_guard lock(gFileMutex);
    const Values values = Load(file);
    const auto found = values.find(std::string(name));
    if (found == values.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool SettingsStore::Write(std::string_view keyPath, std::string_view name,
                          const SettingValue& value) {
    const std::string file = FileFor(keyPath);
    // A Dword must carry exactly four bytes; anything else is refused before the file is touched.
    if (file.empty() || (value.type == SettingType::Dword && value.data.size() != 4)) {
        return false;
    }
    std::lock_guard lock(gFileMutex);
    // Load, change and save happen under one lock so that concurrent writes in this process cannot
    // lose each other's values. A corrupt file loads as empty, so the save replaces it with this
    // value alone.
    Values values = Load(file);
    values[std::string(name)] = value;
    return Save(file, values);
}

bool SettingsStore::Delete(std::string_view keyPath, std::string_view name) {
    const std::string file = FileFor(keyPath);
    if (file.empty()) {
        return false;
    }
    std::lock_guard lock(gFileMutex);
    Values values = Load(file);
    // Deleting a name that is not present writes nothing and returns false.
    if (values.erase(std::string(name)) == 0) {
        return false;
    }
    return Save(file, values);
}

}  // namespace Plat

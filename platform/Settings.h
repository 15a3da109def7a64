// The settings store that stands in for the registry: typed values under key paths below the
// current user ("SOFTWARE\Maker\Product\Sub"). Each key path is one small text file under the
// user's configuration folder; "SOFTWARE\Maker\Product" lives in
// $XDG_CONFIG_HOME/Maker/Product.settings and its sub-key "Sub" in .../Maker/Product/Sub.settings.
// Every write replaces the file atomically (a new file, then a rename) and first removes from
// its folder the new files that writers killed mid-save left behind (those of processes that
// still run are kept); a file that cannot be parsed reads as empty, with a log line.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Plat {

enum class SettingType { String, Binary, Dword };

struct SettingValue {
    SettingType type = SettingType::Binary;
    // Strings are their bytes without a terminator; dwords are 4 bytes, little-endian.
    std::vector<std::uint8_t> data;

    static SettingValue FromDword(std::uint32_t value);
    static SettingValue FromString(std::string_view text);
    // The dword, when this is a dword of 4 bytes.
    std::optional<std::uint32_t> AsDword() const;
    bool operator==(const SettingValue&) const = default;
};

class SettingsStore {
public:
    // Files go below root; the default root is the user's configuration folder.
    explicit SettingsStore(std::string root = {});

    std::optional<SettingValue> Read(std::string_view keyPath, std::string_view name) const;
    // Creates the key (its file and folders) when needed.
    bool Write(std::string_view keyPath, std::string_view name, const SettingValue& value);
    // True when the value existed and the key was saved without it.
    bool Delete(std::string_view keyPath, std::string_view name);

    // The file that holds a key path; empty when the path names no usable key (no parts, or a
    // part "." or "..").
    std::string FileFor(std::string_view keyPath) const;

private:
    using Values = std::map<std::string, SettingValue>;
    Values Load(const std::string& file) const;
    bool Save(const std::string& file, const Values& values) const;

    std::string mRoot;
};

}  // namespace Plat

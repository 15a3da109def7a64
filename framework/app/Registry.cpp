/*
 * Each call maps its value name to a key path and a plain name through Locate, then opens a fresh
 * Plat::SettingsStore on mConfigRoot for that one read, write or delete. The string, integer and
 * boolean writers all end in RegistryWriteValue as raw bytes; integers are stored as dwords and
 * booleans as the integers 1 and 0. Reads either copy raw bytes (RegistryReadValue) or accept only
 * a dword (RegistryReadInteger, and through it RegistryReadBoolean).
 */
#include "framework/app/Registry.h"

#include <cstring>

#include "framework/app/Paths.h"

namespace Zest {

Registry::Registry(std::string registryKey, std::string configRoot)
    : mRegistryKey(std::move(registryKey)), mConfigRoot(std::move(configRoot)) {}

bool Registry::Locate(const std::string& valueName, std::string& keyPath, std::string& name) const {
    if (mRegistryKey.empty()) {
        return false;
    }
    // Only one trailing separator is taken off the key, and only the last '\' of the value name
    // splits it: key "Game\" with "A\B\C" gives "SOFTWARE\Game\A\B" and the name "C".
    keyPath = "SOFTWARE\\" + RemoveTrailingSlash(mRegistryKey);
    name = valueName;
    const size_t split = valueName.find_last_of('\\');
    if (split != std::string::npos) {
        keyPath += '\\';
        keyPath += valueName.substr(0, split);
        name = valueName.substr(split + 1);
    }
    return true;
}

bool Registry::RegistryWriteValue(const std::string& valueName, Plat::SettingType type,
                                  const void* data, std::size_t size) {
    std::string keyPath;
    std::string name;
    // A null pointer is accepted only together with a size of 0, which stores an empty value.
    if (!Locate(valueName, keyPath, name) || (data == nullptr && size != 0)) {
        return false;
    }
    Plat::SettingValue value;
    value.type = type;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    value.data.assign(bytes, bytes + size);
    return Plat::SettingsStore(mConfigRoot).Write(keyPath, name, value);
}

bool Registry::RegistryWriteString(const std::string& valueName, const std::string& text) {
    // The stored bytes are the string's characters without a terminating null, since size() does
    // not count it.
    return RegistryWriteValue(valueName, Plat::SettingType::String, text.data(), text.size());
}

bool Registry::RegistryWriteInteger(const std::string& valueName, int value) {
    // A negative int keeps its bit pattern in the dword, and RegistryReadInteger casts it back, so
    // -1 reads back as -1.
    const Plat::SettingValue dword =
        Plat::SettingValue::FromDword(static_cast<std::uint32_t>(value));
    return RegistryWriteValue(valueName, dword.type, dword.data.data(), dword.data.size());
}

bool Registry::RegistryWriteBoolean(const std::string& valueName, bool value) {
    return RegistryWriteInteger(valueName, value ? 1 : 0);
}

bool Registry::RegistryReadValue(const std::string& valueName, Plat::SettingType& type,
                                 void* buffer, std::size_t& size) const {
    std::string keyPath;
    std::string name;
    if (!Locate(valueName, keyPath, name)) {
        return false;
    }
    const auto value = Plat::SettingsStore(mConfigRoot).Read(keyPath, name);
    if (!value) {
        return false;
    }
    // size is both the buffer's capacity on entry and the stored length on return, so the capacity
    // is saved before size is overwritten.
    const std::size_t capacity = size;
    type = value->type;
    size = value->data.size();
    if (buffer == nullptr) {
        return true;
    }
    // size already holds the needed length here, so a caller whose buffer is too small learns what
    // to allocate.
    if (value->data.size() > capacity) {
        return false;
    }
    if (!value->data.empty()) {
        std::memcpy(buffer, value->data.data(), value->data.size());
    }
    return true;
}

bool Registry::RegistryReadInteger(const std::string& valueName, int& value) const {
    std::string keyPath;
    std::string name;
    if (!Locate(valueName, keyPath, name)) {
        return false;
    }
    const auto stored = Plat::SettingsStore(mConfigRoot).Read(keyPath, name);
    // A value that exists in another format than a dword counts as missing.
    const auto dword = stored ? stored->AsDword() : std::nullopt;
    if (!dword) {
        return false;
    }
    value = static_cast<int>(*dword);
    return true;
}

bool Registry::RegistryReadBoolean(const std::string& valueName, bool& value) const {
    int number = 0;
    if (!RegistryReadInteger(valueName, number)) {
        return false;
    }
    // Any non-zero integer reads as true.
    value = number != 0;
    return true;
}

void Registry::RegistryDeleteValue(const std::string& valueName) {
    std::string keyPath;
    std::string name;
    // With no registry key nothing happens, and no outcome is reported in either case.
    if (Locate(valueName, keyPath, name)) {
        Plat::SettingsStore(mConfigRoot).Delete(keyPath, name);
    }
}

}  // namespace Zest

// Typed access to the application's settings below its registry key, kept in the platform's
// settings store. Every value lives under "SOFTWARE\<registry key>"; a value name containing '\'
// names a sub-key first ("Test3D\RuntimeError" is the value "RuntimeError" in the sub-key
// "Test3D"). With an empty registry key nothing is read or written.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Settings.h"

namespace Zest {

class Registry {
public:
    // The store's files go below configRoot; empty means the user's configuration folder.
    explicit Registry(std::string registryKey = {}, std::string configRoot = {});

    void SetRegistryKey(const std::string& registryKey) { mRegistryKey = registryKey; }
    const std::string& GetRegistryKey() const { return mRegistryKey; }

    bool RegistryWriteValue(const std::string& valueName, Plat::SettingType type, const void* data,
                            std::size_t size);
    bool RegistryWriteString(const std::string& valueName, const std::string& text);
    bool RegistryWriteInteger(const std::string& valueName, int value);
    bool RegistryWriteBoolean(const std::string& valueName, bool value);
    // Copies the value into the buffer and sets type and size. With a null buffer only type and
    // size are given; a buffer that is too small gets nothing, size tells what is needed and the
    // result is false.
    bool RegistryReadValue(const std::string& valueName, Plat::SettingType& type, void* buffer,
                           std::size_t& size) const;
    // True only when the value exists as a dword; the output is written only then.
    bool RegistryReadInteger(const std::string& valueName, int& value) const;
    bool RegistryReadBoolean(const std::string& valueName, bool& value) const;
    void RegistryDeleteValue(const std::string& valueName);

private:
    // The key path and the plain value name for a value name; false with no registry key.
    bool Locate(const std::string& valueName, std::string& keyPath, std::string& name) const;

    std::string mRegistryKey;
    std::string mConfigRoot;
};

}  // namespace Zest

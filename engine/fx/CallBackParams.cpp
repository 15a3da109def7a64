/*
 * Stores a control's named parameters as int, float or bool variants and converts each one to the
 * caller's type when it is read. Also keeps the process-wide map of declarations behind a shared
 * mutex: readers share the lock, while Set and Clear take it exclusively.
 */
#include "engine/fx/CallBackParams.h"

#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <type_traits>

namespace {

std::shared_mutex gDeclLock;
KCCallBackParamDecls gDecls;

template <typename T>
T ConvertParam(int value) {
    return static_cast<T>(value);
}
template <typename T>
T ConvertParam(float value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value != 0.0f;
    } else if constexpr (std::is_same_v<T, int>) {
        // Out-of-range floats would be undefined to convert: clamp them to the int range.
        if (!(value > -2147483648.0f)) {
            // A value at or below the int minimum fails the first test and clamps to INT32_MIN.
            // NaN fails it too, but it compares unequal to itself, so it becomes 0 instead.
            return value != value ? 0 : INT32_MIN;
        }
        // 2147483648.0f is exactly 2^31, so any value from there up clamps to INT32_MAX. For
        // example, 3e9f gives 2147483647.
        if (!(value < 2147483648.0f)) {
            return INT32_MAX;
        }
        return static_cast<int>(value);
    } else {
        return value;
    }
}
template <typename T>
T ConvertParam(bool value) {
    return static_cast<T>(value ? 1 : 0);
}

}  // namespace

template <typename T>
bool KCCallBackParams::GetAs(std::string_view name, T& out, T defaultValue) const {
    auto it = mValues.find(name);
    if (it == mValues.end()) {
        out = defaultValue;
        return false;
    }
    // std::visit calls the ConvertParam overload for whichever alternative is stored. An int
    // stored as 7 and read as float yields 7.0f.
    out = std::visit([](auto value) { return ConvertParam<T>(value); }, it->second);
    return true;
}

bool KCCallBackParams::Get(std::string_view name, float& out, float defaultValue) const {
    return GetAs(name, out, defaultValue);
}

bool KCCallBackParams::Get(std::string_view name, int& out, int defaultValue) const {
    return GetAs(name, out, defaultValue);
}

bool KCCallBackParams::Get(std::string_view name, bool& out, bool defaultValue) const {
    return GetAs(name, out, defaultValue);
}

void SetCallbackParamDecls(const std::string& function, std::vector<KCCallBackParamDecl> params) {
    std::unique_lock lock(gDeclLock);
    gDecls[function] = std::move(params);
}

bool FindCallbackParamDecls(std::string_view function, std::vector<KCCallBackParamDecl>& params) {
    std::shared_lock lock(gDeclLock);
    auto it = gDecls.find(function);
    if (it == gDecls.end()) {
        return false;
    }
    // The list is copied while the shared lock is held, so the caller's copy stays intact when a
    // later SetCallbackParamDecls replaces the entry.
    params = it->second;
    return true;
}

KCCallBackParamDecls GetCallbackParamDecls() {
    std::shared_lock lock(gDeclLock);
    return gDecls;
}

void ClearCallbackParamDecls() {
    std::unique_lock lock(gDeclLock);
    gDecls.clear();
}

// The callbacks that effects call by name. Timer controls call theirs with a call record
// (KCTimerCallArgs); "call" messages call theirs with the effect itself. Each callback is
// registered in a constexpr table of {name, form, function}: its form says which argument it is
// written for, and a name only resolves where its form fits, so a timer control naming an
// effect-form callback (or a message naming a record-form one) calls nothing instead of reading
// one argument as the other. A few callbacks ignore their argument and serve in either form.
//
// The engine installs its table once during start-up, before any effect is loaded; until then,
// and for every name not in the table, names resolve to nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

class KCEffect;
struct KCTimerCallArgs;

// Callbacks return an int that every caller ignores.
using KCTimerCallback = int (*)(KCTimerCallArgs* args);
using KCMessageCallback = int (*)(KCEffect* effect);

enum class KCCallbackForm : uint8_t { CallRecord, Effect, Either };

struct KCEffectCallback {
    std::string_view mName;
    KCCallbackForm mForm = KCCallbackForm::CallRecord;
    KCTimerCallback mOnRecord = nullptr;    // forms CallRecord and Either
    KCMessageCallback mOnEffect = nullptr;  // forms Effect and Either
};

// Table entries of each form.
constexpr KCEffectCallback RecordCallback(std::string_view name, KCTimerCallback function) {
    return {name, KCCallbackForm::CallRecord, function, nullptr};
}
constexpr KCEffectCallback EffectCallback(std::string_view name, KCMessageCallback function) {
    return {name, KCCallbackForm::Effect, nullptr, function};
}
// A callback that takes no argument, callable in both forms.
template <int (*Function)()>
constexpr KCEffectCallback EitherCallback(std::string_view name) {
    return {name, KCCallbackForm::Either, [](KCTimerCallArgs*) { return Function(); },
            [](KCEffect*) { return Function(); }};
}

// Installs the table the names resolve through; the table must outlive its use. An empty span
// uninstalls it.
void SetEffectCallbacks(std::span<const KCEffectCallback> table);
std::span<const KCEffectCallback> GetEffectCallbacks();

// The entry of the name (matched exactly), or null.
const KCEffectCallback* FindEffectCallbackEntry(std::string_view name);
// The function a timer control calls for the name: null when the name is unknown or its
// callback is written for the effect.
KCTimerCallback FindTimerCallback(std::string_view name);
// The function a "call" message calls for the name: null when the name is unknown or its
// callback is written for a call record.
KCMessageCallback FindMessageCallback(std::string_view name);

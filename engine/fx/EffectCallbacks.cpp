/*
 * Keeps the installed callback table as a span and resolves names against it by linear, exact
 * comparison. The two typed finders reject an entry whose form does not fit their caller, so an
 * Either entry resolves for both of them.
 */
#include "engine/fx/EffectCallbacks.h"

namespace {

// Written on the main thread before any loading thread starts, read-only afterwards.
std::span<const KCEffectCallback> gTable;

}  // namespace

void SetEffectCallbacks(std::span<const KCEffectCallback> table) {
    gTable = table;
}

std::span<const KCEffectCallback> GetEffectCallbacks() {
    return gTable;
}

const KCEffectCallback* FindEffectCallbackEntry(std::string_view name) {
    // When the table repeats a name, the first entry wins.
    for (const KCEffectCallback& entry : GetEffectCallbacks()) {
        if (entry.mName == name) {
            return &entry;
        }
    }
    return nullptr;
}

KCTimerCallback FindTimerCallback(std::string_view name) {
    const KCEffectCallback* entry = FindEffectCallbackEntry(name);
    // An Either entry passes this test and returns its record-form wrapper.
    if (entry == nullptr || entry->mForm == KCCallbackForm::Effect) {
        return nullptr;
    }
    return entry->mOnRecord;
}

KCMessageCallback FindMessageCallback(std::string_view name) {
    const KCEffectCallback* entry = FindEffectCallbackEntry(name);
    if (entry == nullptr || entry->mForm == KCCallbackForm::CallRecord) {
        return nullptr;
    }
    return entry->mOnEffect;
}

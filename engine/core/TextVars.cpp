/*
 * Keeps text variables in a map where both assignment and reading create missing names through
 * operator[].
 */
#include "engine/core/TextVars.h"

void KCTextVars::Set(const std::string& name, const std::wstring& text) {
    mValues[name] = text;
}

void KCTextVars::SetInt(const std::string& name, int value) {
    mValues[name] = std::to_wstring(value);
}

const std::wstring& KCTextVars::Get(const std::string& name) {
    return mValues[name];
}

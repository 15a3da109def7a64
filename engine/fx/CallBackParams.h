// The named parameters of one timer control (KCCallBackParams) and the process-wide declarations
// that say which attributes of a control are parameters for a given callback name, and of which
// type. The declarations are read once from the effect description on the loading thread;
// timers on loading threads look them up while controls load, so the map is locked.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The types a declared parameter can have, with the numbers the description uses.
enum KCCallBackParamType : int { kParamInt = 0, kParamFloat = 1, kParamBool = 2 };

struct KCCallBackParamDecl {
    std::string mName;
    int mType = kParamFloat;
};

// Typed values by name. A value is stored in the type it was set with; reading it with the getter
// of another type converts it (a float read as int truncates toward zero, a number read as bool
// is whether it is nonzero, a bool read as a number is 0 or 1).
class KCCallBackParams {
public:
    void SetFloat(const std::string& name, float value) { mValues[name] = value; }
    void SetInt(const std::string& name, int value) { mValues[name] = value; }
    void SetBool(const std::string& name, bool value) { mValues[name] = value; }

    // The value converted to the output's type, or the default when the name is absent; whether
    // it was present.
    bool Get(std::string_view name, float& out, float defaultValue) const;
    bool Get(std::string_view name, int& out, int defaultValue) const;
    bool Get(std::string_view name, bool& out, bool defaultValue) const;
    bool Has(std::string_view name) const { return mValues.find(name) != mValues.end(); }

private:
    using Value = std::variant<int, float, bool>;
    template <typename T>
    bool GetAs(std::string_view name, T& out, T defaultValue) const;

    std::map<std::string, Value, std::less<>> mValues;
};

// The declarations by exported callback name.
using KCCallBackParamDecls = std::map<std::string, std::vector<KCCallBackParamDecl>, std::less<>>;

// Replaces the declaration list of one callback name.
void SetCallbackParamDecls(const std::string& function, std::vector<KCCallBackParamDecl> params);
// A copy of the list declared for the callback name; false, leaving the list alone, when there
// is none.
bool FindCallbackParamDecls(std::string_view function, std::vector<KCCallBackParamDecl>& params);
// A copy of the whole map.
KCCallBackParamDecls GetCallbackParamDecls();
// Forgets every declaration (tests, and a new reading of the description).
void ClearCallbackParamDecls();

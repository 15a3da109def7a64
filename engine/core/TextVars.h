// The text variables: texts that change while the game runs (money, day, goals), by name. The
// game writes them and the text widgets show them wherever a text names one between two '%'
// signs. Values are always text; numbers are stored in decimal. Main thread (and the loading
// thread while it builds screens, before the main thread uses them).
#pragma once

#include <map>
#include <string>

class KCTextVars {
public:
    // Sets the variable, creating it when missing.
    void Set(const std::string& name, const std::wstring& text);
    // The decimal text of the number, with a '-' when negative.
    void SetInt(const std::string& name, int value);
    // The variable's text; a missing variable is created with the empty text, so reading never
    // fails.
    const std::wstring& Get(const std::string& name);

private:
    std::map<std::string, std::wstring> mValues;
};

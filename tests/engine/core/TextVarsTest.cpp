/*
 * Checks the text variable store. Numbers given to SetInt are stored as decimal text, and Get
 * creates a missing name empty and returns a reference into the store.
 */
#include "engine/core/TextVars.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

TEST(TextVars, NumbersAreStoredInDecimal) {
    KCTextVars vars;
    const std::pair<int, const wchar_t*> cases[] = {
        {-15, L"-15"}, {0, L"0"}, {1234567, L"1234567"}, {INT_MIN, L"-2147483648"}};
    for (const auto& [number, text] : cases) {
        vars.SetInt("money", number);
        EXPECT_EQ(vars.Get("money"), text);
    }
    vars.Set("money", L"lots");
    EXPECT_EQ(vars.Get("money"), L"lots");
}

TEST(TextVars, ReadingAMissingNameCreatesItEmpty) {
    KCTextVars vars;
    const std::wstring& day = vars.Get("day");
    EXPECT_EQ(day, L"");
    vars.Set("day", L"3");
    // The reference stays bound to the same entry, so later Sets show through it.
    EXPECT_EQ(day, L"3");             // the same variable, created by the first read
    EXPECT_EQ(vars.Get("Day"), L"");  // names are case-sensitive
}

}  // namespace

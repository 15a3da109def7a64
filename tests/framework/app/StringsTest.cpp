/*
 * Pins the narrow and wide formatting helpers, including output longer than the first buffer, the
 * wide format's letters for narrow and wide arguments and bounded argument widths. It also covers
 * the Latin-1 conversions and the ASCII-only upper-casing, trimming and case-insensitive search.
 */
#include "framework/app/Log.h"
#include "framework/app/Strings.h"

#include <gtest/gtest.h>

#include <climits>

namespace Zest {
namespace {

std::string Repeat(char c, size_t count) {
    return std::string(count, c);
}

TEST(Strings, FormatStringAtAndBeyondTheFirstBuffer) {
    EXPECT_EQ(FormatString("%d-%s", 42, "x"), "42-x");
    // 160 and 161 characters sit on either side of the first buffer, so both the single pass and
    // the retry are exercised.
    const std::string exact = Repeat('a', 160);
    EXPECT_EQ(FormatString("%s", exact.c_str()), exact);
    const std::string longer = Repeat('b', 161);
    EXPECT_EQ(FormatString("%s", longer.c_str()), longer);
    const std::string huge = Repeat('c', 100000);
    // The retry reads the arguments again: the second argument must survive it.
    EXPECT_EQ(FormatString("%s%d", huge.c_str(), 7), huge + "7");
    // Bytes above 127 pass through whatever the locale.
    EXPECT_EQ(FormatString("%s", "caf\xE9"), "caf\xE9");
}

struct WideFormatCase {
    std::wstring expected;
    std::wstring actual;
};

TEST(Strings, WideFormatKeepsTheProgramsMeaning) {
    // In FormatWideString, %s and %ls take wide strings while %S and %hs take narrow ones;
    // likewise %c takes a wide character and %C a narrow one. A null wide string prints as (null).
    const WideFormatCase cases[] = {
        {L"caf\u00E9!", FormatWideString(L"%s!", L"caf\u00E9")},
        {L"[\u00E9t\u00E9]", FormatWideString(L"[%S]", "\xE9t\xE9")},
        {L"a-b", FormatWideString(L"%hs-%ls", "a", L"b")},
        {L"xy", FormatWideString(L"%c%C", L'x', 'y')},
        {L"  ab|cd  ", FormatWideString(L"%4s|%-4s", L"ab", L"cd")},
        {L"abc", FormatWideString(L"%.3s", L"abcdef")},
        {L"007 3.50 ff -12", FormatWideString(L"%03d %.2f %x %i", 7, 3.5, 255, -12)},
        {L"%d", FormatWideString(L"%%d")},
        {L"4294967295 18446744073709551615",
         FormatWideString(L"%u %llu", 4294967295u, 18446744073709551615ull)},
        {L"   42", FormatWideString(L"%*d", 5, 42)},
        {L"(null)", FormatWideString(L"%s", static_cast<const wchar_t*>(nullptr))},
    };
    for (const WideFormatCase& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
    const std::wstring longText(5000, L'\u0142');
    EXPECT_EQ(FormatWideString(L"%s.", longText.c_str()), longText + L".");
}

// A width or precision from the arguments is held to the six digits a written one reaches; the
// most negative width is the '-' flag with that width, not an int it cannot be negated into.
TEST(Strings, WideFormatWidthsFromArgumentsStayBounded) {
    // The cap is a width of 999999: INT_MAX gives 999998 spaces before "5", INT_MIN gives the same
    // padding after it, and a precision of INT_MAX gives 999998 zeros. A written width of 99999999
    // is capped the same way.
    const std::wstring pad(999998, L' ');
    const WideFormatCase cases[] = {
        {L"[5" + pad + L"]", FormatWideString(L"[%*d]", INT_MIN, 5)},
        {L"[" + pad + L"5]", FormatWideString(L"[%*d]", INT_MAX, 5)},
        {L"[" + std::wstring(999997, L' ') + L"ab]", FormatWideString(L"[%*s]", INT_MAX, L"ab")},
        {L"[5   ]", FormatWideString(L"[%*d]", -4, 5)},
        {L"[" + std::wstring(999998, L'0') + L"5]", FormatWideString(L"[%.*d]", INT_MAX, 5)},
        {L"[5]", FormatWideString(L"[%.*d]", INT_MIN, 5)},  // negative: as if none
        {L"[" + pad + L"5]", FormatWideString(L"[%99999999d]", 5)},
    };
    for (const WideFormatCase& c : cases) {
        // Sizes are compared first so that a mismatch reports two lengths, and EXPECT_TRUE then
        // avoids printing million-character strings.
        EXPECT_EQ(c.actual.size(), c.expected.size());
        EXPECT_TRUE(c.actual == c.expected);
    }
}

TEST(Strings, DebugPrintfWideGoesToTheLog) {
    LogCapture capture;
    // The check looks only for the formatted text, not for the trailing carriage return and
    // newline.
    DebugPrintfWide(L"Resource Loading Time: %d\r\n", 1234);
    EXPECT_TRUE(capture.Contains("Resource Loading Time: 1234"));
}

TEST(Strings, ConversionsAreLatin1) {
    EXPECT_EQ(ToWideString("\xE9"), std::wstring(1, wchar_t(0xE9)));
    EXPECT_EQ(ToNarrowString(L"\u00FF\u0080a"),
              "\xFF\x80"
              "a");
    // A character above 0xFF cannot be narrowed, and the whole result is then empty rather than
    // partly converted.
    EXPECT_EQ(ToNarrowString(L"ok\u0100"), "");
    const std::wstring wide(20000, L'\u00E9');
    EXPECT_EQ(ToNarrowString(wide), std::string(20000, '\xE9'));
    EXPECT_EQ(ToWideString2("ab"), L"ab");
    EXPECT_EQ(ToNarrowString2(L"ab"), "ab");
}

TEST(Strings, UpperTrimAndFind) {
    EXPECT_EQ(ToUpper("abz AZ 09 \xE9"), "ABZ AZ 09 \xE9");
    EXPECT_EQ(ToUpperWide(L"hello \u00E9"), L"HELLO \u00E9");
    // Each C whitespace character is trimmed from both ends, while inner spaces stay.
    EXPECT_EQ(TrimString(" \t\r\n\v\f x y \n"), "x y");
    EXPECT_EQ(TrimString(" \t\n"), "");
    EXPECT_EQ(FindNoCase("Hello World", "WORLD"), 6);
    EXPECT_EQ(FindNoCase("abc", "abcd"), -1);
    // An empty needle matches at 0 in a non-empty string but reports -1 in an empty one; "aaab"
    // finds "AAB" at 1 after a partial match at 0.
    EXPECT_EQ(FindNoCase("abc", ""), 0);
    EXPECT_EQ(FindNoCase("", ""), -1);
    EXPECT_EQ(FindNoCase("aaab", "AAB"), 1);
}

}  // namespace
}  // namespace Zest

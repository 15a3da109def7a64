/*
 * Pins the edge cases of wide-string number parsing, Ratio reduction and the saturating integer
 * conversions. Each parse table starts its output at 99, so every failed parse is also seen to
 * reset the output to zero.
 */
#include "framework/app/IntConversion.h"
#include "framework/app/Ratio.h"
#include "framework/app/Strings.h"

#include <climits>
#include <cmath>

#include <gtest/gtest.h>

namespace Zest {
namespace {

struct IntCase {
    const wchar_t* text;
    bool ok;
    int value;
};

TEST(Numbers, WStringToInt) {
    // Hex takes 0x or 0X, and a prefix with no digits still gives 0. With a sign the hex form is
    // written "-x10" (-16), while "-0x10" fails. A lone "-" parses as 0, and 4294967297 is 2^32 +
    // 1, which wraps to 1.
    const IntCase cases[] = {
        {L"42", true, 42},  {L"-17", true, -17},      {L"0x1F", true, 31},  {L"0Xff", true, 255},
        {L"0X", true, 0},   {L"x1", false, 0},        {L"-0x10", false, 0}, {L"-x10", true, -16},
        {L"", false, 0},    {L"-", true, 0},          {L"12a", false, 0},   {L"1x2", false, 0},
        {L"0xG", false, 0}, {L"4294967297", true, 1},  // wraps
    };
    for (const IntCase& c : cases) {
        int value = 99;
        EXPECT_EQ(WStringToInt(c.text, value), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(value, c.value) << "'" << c.text << "'";
    }
}

struct DoubleCase {
    const wchar_t* text;
    bool ok;
    double value;
};

TEST(Numbers, WStringToDouble) {
    // Exponents and a leading plus are refused, while ".5", "5." and a lone "-" are accepted.
    const DoubleCase cases[] = {
        {L"3.25", true, 3.25}, {L"-0.5", true, -0.5}, {L".5", true, 0.5}, {L"5.", true, 5},
        {L"1e3", false, 0},    {L"", false, 0},       {L"+1", false, 0},  {L"1.2.3", false, 0},
        {L"12", true, 12},     {L"-", true, 0},
    };
    for (const DoubleCase& c : cases) {
        double value = 99;
        EXPECT_EQ(WStringToDouble(c.text, value), c.ok) << "'" << c.text << "'";
        EXPECT_DOUBLE_EQ(value, c.value) << "'" << c.text << "'";
    }
}

struct RatioCase {
    int numerator, denominator, expectNumerator, expectDenominator;
};

TEST(Numbers, RatioReducesByTheGreatestCommonDivisor) {
    const Ratio fresh;
    EXPECT_EQ(fresh.mNumerator, 1);
    EXPECT_EQ(fresh.mDenominator, 1);
    // 1024:768 share 256 and reduce to 4:3; a zero side reduces the other side to 1, so 0:5 gives
    // 0:1 and 7:0 gives 1:0.
    const RatioCase cases[] = {
        {1024, 768, 4, 3}, {800, 600, 4, 3}, {1280, 720, 16, 9}, {0, 5, 0, 1},
        {7, 0, 1, 0},      {0, 0, 0, 0},  // no divisor: kept as given rather than divided by zero
    };
    for (const RatioCase& c : cases) {
        Ratio ratio;
        ratio.Set(c.numerator, c.denominator);
        EXPECT_EQ(ratio.mNumerator, c.expectNumerator) << c.numerator << ":" << c.denominator;
        EXPECT_EQ(ratio.mDenominator, c.expectDenominator) << c.numerator << ":" << c.denominator;
    }
}

TEST(Numbers, ClampToIntStopsAtTheEndsOfTheRange) {
    EXPECT_EQ(ClampToInt(-5), -5);
    EXPECT_EQ(ClampToInt(int64_t{INT_MAX} + 1), INT_MAX);
    EXPECT_EQ(ClampToInt(int64_t{INT_MIN} - 1), INT_MIN);
    // The most negative 64-bit value clamps like any other value below the range.
    EXPECT_EQ(ClampToInt(INT64_MIN), INT_MIN);
}

TEST(Numbers, TruncToIntTruncatesTowardZeroAndStopsAtTheEnds) {
    const struct {
        double value;
        int expected;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {2147483647.9, INT_MAX},
        {3e9, INT_MAX},
        {-2147483648.9, INT_MIN},
        {-3e9, INT_MIN},
        {INFINITY, INT_MAX},
        {-INFINITY, INT_MIN},
        {NAN, 0},
    };
    // Values past the int range saturate, infinities included, and NaN becomes 0; -2147483648.9
    // truncates toward zero to exactly INT_MIN.
    for (const auto& c : cases) {
        EXPECT_EQ(TruncToInt(c.value), c.expected) << c.value;
    }
}

}  // namespace
}  // namespace Zest

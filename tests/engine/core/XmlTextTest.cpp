/*
 * Checks the text helpers that the getters build on. ParseDecimal reads an optional minus and the
 * leading digits, wrapping at 32 bits; given a scale pointer, it also reports 10 to the power of
 * the number of digits read. XmlParseFloat builds a value from an integer part and a fraction,
 * both read the same way. XmlCompareW compares texts only up to the shorter one. The colour and
 * vector parsers need three or two numbers split by ';', and they keep the output when they fail.
 */
#include "engine/core/XmlText.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(XmlText, ParseDecimalReadsSignAndLeadingDigits) {
    struct Case {
        const wchar_t* text;
        int value;
        int scale;
    };
    // The scale counts the digits read, leading zeros included: "12abc" gives 100, "007" gives
    // 1000, and a text with no digits gives 1. "7-3" stops at the second minus, and "--3" reads a
    // sign and then no digit.
    const Case cases[] = {
        {L"12abc", 12, 100},
        {L"-7", -7, 10},
        {L"+7", 0, 1},
        {L" 7", 0, 1},
        {L"", 0, 1},
        {L"-", 0, 1},
        {L"7-3", 7, 10},
        {L"--3", 0, 1},
        {L"007", 7, 1000},
        {L"2147483647", 2147483647, 1000000000},
        {L"123456789", 123456789, 1000000000},
    };
    for (const Case& c : cases) {
        int scale = 0;
        EXPECT_EQ(ParseDecimal(c.text), c.value) << c.text;
        // The scale form reads at most nine digits, so texts longer than nine characters would
        // give a different value there; they are checked only without the scale.
        if (std::wstring(c.text).size() <= 9) {
            EXPECT_EQ(ParseDecimal(c.text, &scale), c.value) << c.text;
            EXPECT_EQ(scale, c.scale) << c.text;
        }
    }
}

TEST(XmlText, ParseDecimalWrapsLongNumbersAndCapsTheScale) {
    // Without a scale the value wraps at 32 bits instead of overflowing.
    EXPECT_EQ(ParseDecimal(L"4294967296"), 0);
    EXPECT_EQ(ParseDecimal(L"4294967297"), 1);
    EXPECT_EQ(ParseDecimal(L"2147483648"), std::numeric_limits<int>::min());
    EXPECT_EQ(ParseDecimal(L"-2147483648"), std::numeric_limits<int>::min());
    ParseDecimal(std::wstring(400, L'9'));  // no undefined arithmetic on very long digit runs

    // With a scale, digits after the ninth are ignored, so the scale stays 10^9.
    for (size_t digits : {10u, 32u, 40u}) {
        int scale = 0;
        // Ten or more ones are read as nine, giving 111111111 with a scale of 10^9.
        EXPECT_EQ(ParseDecimal(std::wstring(digits, L'1'), &scale), 111111111) << digits;
        EXPECT_EQ(scale, 1000000000) << digits;
    }
}

TEST(XmlText, FloatRule) {
    struct Case {
        const wchar_t* text;
        float value;
    };
    // Traced: "-1.5" is 1 plus 0.5 under the leading minus. "1.-5" adds the fraction -5 / 10 to 1
    // and gives 0.5. " 2.5" has no integer part, so only 0.5 remains. "12x.25" reads 12 and then
    // the .25 after the letter. "7.5.9" stops at the second point. A fraction keeps only nine
    // digits, so the long "1.000…5" gives 1.
    const Case cases[] = {
        {L"2.5", 2.5f},
        {L"-0.25", -0.25f},
        {L"-1.5", -1.5f},
        {L".5", 0.5f},
        {L"1.05", 1.05f},
        {L"1e3", 1.0f},
        {L"abc", 0.0f},
        {L"", 0.0f},
        {L"3", 3.0f},
        {L"-3.", -3.0f},
        {L"7.5.9", 7.5f},
        {L" 2.5", 0.5f},
        {L"-.5", -0.5f},
        {L"1.-5", 0.5f},
        {L"12x.25", 12.25f},
        {L"0.1234567890123", 0.123456789f},
        {L"1.00000000000000000000000000000000005", 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(XmlParseFloat(c.text), c.value) << c.text;
    }
}

TEST(XmlText, CompareAgreesUpToTheShorterText) {
    EXPECT_TRUE(XmlCompareW(L"true", L"true"));
    EXPECT_TRUE(XmlCompareW(L"t", L"true"));
    EXPECT_TRUE(XmlCompareW(L"trueness", L"true"));
    // The empty text has no character that could differ, so it agrees with "true".
    EXPECT_TRUE(XmlCompareW(L"", L"true"));
    EXPECT_FALSE(XmlCompareW(L"True", L"true"));
    EXPECT_FALSE(XmlCompareW(L"tx", L"true"));
}

TEST(XmlText, ColourNeedsThreeNumbers) {
    struct Case {
        const char* text;
        bool read;
        Zest::Color color;
    };
    const Zest::Color preset(1, 2, 3, 4);
    // Unlike ParseDecimal, the colour parser skips leading spaces, takes a plus sign, ignores any
    // text after the third number and saturates at the int range. A space before a ';' or an empty
    // number makes it fail.
    const Case cases[] = {
        {"255;128;0", true, {255, 128, 0, 255}},
        {" 10; -20;+30xyz", true, {10, -20, 30, 255}},
        {"999999999999;0;0", true, {2147483647, 0, 0, 255}},
        {"-999999999999;0;0", true, {-2147483647 - 1, 0, 0, 255}},
        {"255;128", false, preset},
        {"255 ;128;0", false, preset},
        {"255;;0", false, preset},
        {"a;b;c", false, preset},
        {"", false, preset},
    };
    for (const Case& c : cases) {
        Zest::Color color = preset;
        EXPECT_EQ(XmlParseColor(c.text, color), c.read) << c.text;
        EXPECT_EQ(color, c.color) << c.text;
    }
}

TEST(XmlText, VectorNeedsTwoNumbers) {
    struct Case {
        const char* text;
        bool read;
        float x;
        float y;
    };
    // Each component accepts plus signs and exponents. 1e-60 comes out as 0, and values beyond
    // float range become infinities. A missing second number, a space before ';' or letters make
    // the parse fail, and the vector keeps 7 and 8.
    const Case cases[] = {
        {"1.5;-2", true, 1.5f, -2.0f},
        {" +3; 4e2", true, 3.0f, 400.0f},
        {"0.25;.5rest", true, 0.25f, 0.5f},
        {"1e-60;-1e60", true, 0.0f, -std::numeric_limits<float>::infinity()},
        {"1e999;2", true, std::numeric_limits<float>::infinity(), 2.0f},
        {"1.5", false, 7.0f, 8.0f},
        {"1.5 ;2", false, 7.0f, 8.0f},
        {";2", false, 7.0f, 8.0f},
        {"x;y", false, 7.0f, 8.0f},
    };
    for (const Case& c : cases) {
        Zest::ZestVector2 vector(7.0f, 8.0f);
        EXPECT_EQ(XmlParseVector2(c.text, vector), c.read) << c.text;
        EXPECT_EQ(vector.x, c.x) << c.text;
        EXPECT_EQ(vector.y, c.y) << c.text;
    }
}

}  // namespace

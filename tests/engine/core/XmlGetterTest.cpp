/*
 * Checks the attribute getters of the XML layer against one element that the fixture's With builds
 * for each case. The value is read from attribute "v" through the wide-named getters and through
 * their narrow-named A forms. Numbers follow the program's own rules: an optional minus and
 * leading digits, with no plus sign, no leading space, no exponent, and only the first 127
 * characters read. Booleans, colours, vectors and strings each have their own rules, and strings
 * are cut to the size the caller gives. When the attribute or the node is missing, every getter
 * returns false and leaves its output as it was.
 */
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Xml.h"

namespace {

// One element whose attribute "v" holds the given UTF-8 text.
class XmlGetter : public ::testing::Test {
protected:
    // Resets the document first, so each call replaces the element made by the call before; every
    // test uses the node it gets back before it calls again.
    XmlNode With(const std::string& value) {
        mDocument.reset();
        XmlNode node = mDocument.append_child("e");
        node.append_attribute("v").set_value(value.c_str());
        return node;
    }

    XmlDocument mDocument;
};

TEST_F(XmlGetter, NumbersByTheProgramsOwnRules) {
    struct Case {
        const char* text;
        int integer;
        float decimal;
    };
    // Traced from the rows: the integer read of "-1.5" stops at the point and gives -1, while the
    // float read gives -1.5. "12abc" stops at the letter. "+7" and " 3" give 0, because neither a
    // plus sign nor a space starts a number. "1e3" gives 1, because no exponent is read.
    const Case cases[] = {
        {"-1.5", -1, -1.5f}, {"2.5", 2, 2.5f},   {"12abc", 12, 12.0f}, {"", 0, 0.0f},
        {"+7", 0, 0.0f},     {"1e3", 1, 1.0f},   {"true", 0, 0.0f},    {"-0.25", 0, -0.25f},
        {".5", 0, 0.5f},     {"1.05", 1, 1.05f}, {" 3", 0, 0.0f},
    };
    for (const Case& c : cases) {
        const XmlNode node = With(c.text);
        // Each output starts at 99, so a zero in the table proves that the getter wrote it rather
        // than leaving the output alone.
        int integer = 99;
        int32_t longValue = 99;
        int integerA = 99;
        float decimal = 99.0f;
        float decimalA = 99.0f;
        // Every row returns true, even for empty or wordy text: a present attribute counts as read
        // whatever its value.
        EXPECT_TRUE(XmlGetAttrInt(node, L"v", integer)) << c.text;
        EXPECT_TRUE(XmlGetAttrLong(node, L"v", longValue)) << c.text;
        EXPECT_TRUE(XmlGetAttrIntA(node, "v", integerA)) << c.text;
        EXPECT_TRUE(XmlGetAttrFloat(node, L"v", decimal)) << c.text;
        EXPECT_TRUE(XmlGetAttrFloatA(node, "v", decimalA)) << c.text;
        // The wide name L"v" and the narrow name "v" reach the same attribute, and all three
        // integer forms give the same number.
        EXPECT_EQ(integer, c.integer) << c.text;
        EXPECT_EQ(longValue, c.integer) << c.text;
        EXPECT_EQ(integerA, c.integer) << c.text;
        EXPECT_FLOAT_EQ(decimal, c.decimal) << c.text;
        EXPECT_FLOAT_EQ(decimalA, c.decimal) << c.text;
    }
}

TEST_F(XmlGetter, NumbersReadOnlyTheFirst127Characters) {
    // 126 zeros and a 5 make 127 characters; the 6 after them is not read.
    int value = 0;
    // The text is 128 characters long, 126 zeros and then "56"; the first 127 characters end at
    // the 5, so the value is 5.
    ASSERT_TRUE(XmlGetAttrInt(With(std::string(126, '0') + "56"), L"v", value));
    EXPECT_EQ(value, 5);
    float decimal = 0.0f;
    // Here the 127th character is the point, so only "." of ".5" is read and the value stays 0.
    ASSERT_TRUE(XmlGetAttrFloat(With(std::string(126, '0') + ".5"), L"v", decimal));
    EXPECT_EQ(decimal, 0.0f);
}

// The wide form is true when the text agrees with "true" up to the shorter of the two, or when it
// reads as a non-zero integer; the narrow form takes only the non-zero integer. Traced: "tru" and
// "" agree with "true", "True" differs in case, "2" and "-1" are non-zero, and "0" and "yes" are
// neither.
TEST_F(XmlGetter, Booleans) {
    struct Case {
        std::string text;
        bool wide;
        bool narrow;
    };
    const Case cases[] = {
        {"true", true, false},
        {"t", true, false},
        {"tru", true, false},
        {"trueness", true, false},
        {"", true, false},
        {"True", false, false},
        {"TRUE", false, false},
        {"1", true, true},
        {"2", true, true},
        {"-1", true, true},
        {"0", false, false},
        {"false", false, false},
        {"yes", false, false},
        // More than 15 characters read as the empty text, which agrees with "true".
        {"000000000000000", false, false},
        {"0000000000000000", true, false},
    };
    for (const Case& c : cases) {
        const XmlNode node = With(c.text);
        // Both outputs start opposite to the expected value, so a getter that wrote nothing fails
        // the check.
        bool wide = !c.wide;
        bool narrow = !c.narrow;
        EXPECT_TRUE(XmlGetAttrBool(node, L"v", wide)) << c.text;
        EXPECT_TRUE(XmlGetAttrBoolA(node, "v", narrow)) << c.text;
        EXPECT_EQ(wide, c.wide) << c.text;
        EXPECT_EQ(narrow, c.narrow) << c.text;
    }
}

// A colour needs three numbers split by ';' and gets alpha 255 when it is read; a vector needs
// two. With too few numbers the getter returns false and keeps the earlier value, which for the
// vector is the one read just before.
TEST_F(XmlGetter, ColoursAndVectors) {
    Zest::Color color(1, 2, 3, 4);
    EXPECT_TRUE(XmlGetAttrColor(With("255;128;0"), "v", color));
    EXPECT_EQ(color, Zest::Color(255, 128, 0, 255));
    color = Zest::Color(1, 2, 3, 4);
    EXPECT_FALSE(XmlGetAttrColor(With("255;128"), "v", color));
    EXPECT_EQ(color, Zest::Color(1, 2, 3, 4));

    Zest::ZestVector2 vector(5.0f, 6.0f);
    EXPECT_TRUE(XmlGetAttrVector2(With("1.25;-3"), "v", vector));
    EXPECT_EQ(vector, Zest::ZestVector2(1.25f, -3.0f));
    EXPECT_FALSE(XmlGetAttrVector2(With("7"), "v", vector));
    EXPECT_EQ(vector, Zest::ZestVector2(1.25f, -3.0f));
}

TEST_F(XmlGetter, WideStringNeedsRoomForTheTerminator) {
    const XmlNode node = With("abcd");
    wchar_t buffer[4] = {L'x', L'y', L'z', L'w'};
    // "abcd" and its terminator need five units, so a size of 4 takes nothing: the call still
    // returns true, but the buffer keeps "xyzw".
    EXPECT_TRUE(XmlGetAttrWString(node, L"v", buffer, 4));
    EXPECT_EQ(std::wstring(buffer, 4), L"xyzw");

    wchar_t fits[5] = {};
    EXPECT_TRUE(XmlGetAttrWString(node, L"v", fits, 5));
    EXPECT_STREQ(fits, L"abcd");

    std::wstring text = L"preset";
    // The size counts the terminator for a std::wstring too: 4 leaves "preset", and 5 takes
    // "abcd".
    EXPECT_TRUE(XmlGetAttrWString(node, L"v", text, 4));
    EXPECT_EQ(text, L"preset");
    EXPECT_TRUE(XmlGetAttrWString(node, L"v", text, 5));
    EXPECT_EQ(text, L"abcd");

    // Lengths count UTF-16 units: a character beyond them takes two.
    EXPECT_TRUE(XmlGetAttrWString(With("\xF0\x9F\x98\x80"), L"v", text, 3));
    EXPECT_EQ(text, L"\xD83D\xDE00");
}

TEST_F(XmlGetter, NarrowStringsAreLatin1AndCut) {
    // By default the narrow text is Latin-1: é becomes the single byte 0xE9, and €, which Latin-1
    // lacks, becomes '?'.
    const XmlNode node = With("caf\xC3\xA9 \xE2\x82\xAC");  // "café €"
    char buffer[5];
    // A size of 5 holds four characters and the terminator, so "caf\xE9" fits and the rest is cut.
    EXPECT_TRUE(XmlGetAttrString(node, L"v", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "caf\xE9");
    char whole[16];
    EXPECT_TRUE(XmlGetAttrString(node, L"v", whole, sizeof(whole)));
    EXPECT_STREQ(whole, "caf\xE9 ?");
    // UTF-8 is cut at a character's end: the two bytes of é do not fit after "caf".
    EXPECT_TRUE(XmlGetAttrString(node, L"v", buffer, sizeof(buffer), XmlCodePage::Utf8));
    EXPECT_STREQ(buffer, "caf");
    EXPECT_TRUE(XmlGetAttrString(node, L"v", whole, sizeof(whole), XmlCodePage::Utf8));
    EXPECT_STREQ(whole, "caf\xC3\xA9 \xE2\x82\xAC");
    // A size of zero is accepted, and the call still returns true.
    EXPECT_TRUE(XmlGetAttrString(node, L"v", buffer, 0));

    std::string text;
    // The std::string getter takes no size and converts to Latin-1 as well.
    EXPECT_TRUE(XmlGetAttrStdString(node, "v", text));
    EXPECT_EQ(text, "caf\xE9 ?");
    // It keeps at most 4095 characters: 5000 'a' come back as 4095.
    EXPECT_TRUE(XmlGetAttrStdString(With(std::string(5000, 'a')), "v", text));
    EXPECT_EQ(text, std::string(4095, 'a'));
}

// Narrow names are read as Latin-1 and matched against the UTF-8 name in the document, so "pr\xE9"
// finds the attribute written as "pr\xC3\xA9". The wide name L"pr\xE9" holds the same character
// and finds it too.
TEST_F(XmlGetter, NarrowNamesAreLatin1) {
    XmlNode node = With("");
    node.append_attribute("pr\xC3\xA9") = "3";
    int value = 0;
    EXPECT_TRUE(XmlGetAttrIntA(node, "pr\xE9", value));
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(XmlGetAttrInt(node, L"pr\xE9", value));
    EXPECT_TRUE(XmlGetAttrNode(node, L"pr\xE9"));
}

TEST_F(XmlGetter, MissingAttributesAndNullNodesLeaveTheOutputAlone) {
    // Each check runs twice: once on a real node that has no attribute "missing", and once on a
    // null XmlNode.
    for (const XmlNode node : {With("1"), XmlNode()}) {
        int integer = 42;
        int32_t longValue = 42;
        float decimal = 4.5f;
        bool flag = true;
        Zest::Color color(1, 2, 3, 4);
        Zest::ZestVector2 vector(1.0f, 2.0f);
        std::string text = "keep";
        std::wstring wide = L"keep";
        char buffer[8] = "keep";
        wchar_t wideBuffer[8] = L"keep";
        EXPECT_FALSE(XmlGetAttrNode(node, L"missing"));
        EXPECT_FALSE(XmlGetAttrInt(node, L"missing", integer));
        EXPECT_FALSE(XmlGetAttrLong(node, L"missing", longValue));
        EXPECT_FALSE(XmlGetAttrIntA(node, "missing", integer));
        EXPECT_FALSE(XmlGetAttrFloat(node, L"missing", decimal));
        EXPECT_FALSE(XmlGetAttrFloatA(node, "missing", decimal));
        EXPECT_FALSE(XmlGetAttrBool(node, L"missing", flag));
        EXPECT_FALSE(XmlGetAttrBoolA(node, "missing", flag));
        EXPECT_FALSE(XmlGetAttrColor(node, "missing", color));
        EXPECT_FALSE(XmlGetAttrVector2(node, "missing", vector));
        EXPECT_FALSE(XmlGetAttrStdString(node, "missing", text));
        EXPECT_FALSE(XmlGetAttrWString(node, L"missing", wide, 8));
        EXPECT_FALSE(XmlGetAttrString(node, L"missing", buffer, sizeof(buffer)));
        EXPECT_FALSE(XmlGetAttrWString(node, L"missing", wideBuffer, 8));
        EXPECT_EQ(integer, 42);
        EXPECT_EQ(longValue, 42);
        EXPECT_EQ(decimal, 4.5f);
        EXPECT_TRUE(flag);
        EXPECT_EQ(color, Zest::Color(1, 2, 3, 4));
        EXPECT_EQ(vector, Zest::ZestVector2(1.0f, 2.0f));
        EXPECT_EQ(text, "keep");
        EXPECT_EQ(wide, L"keep");
        EXPECT_STREQ(buffer, "keep");
        EXPECT_STREQ(wideBuffer, L"keep");
    }
}

}  // namespace

/*
 * Checks how bytes become a document. The loader takes UTF-8 with or without its mark, and UTF-16
 * with a mark. The names still read as é and € although the declaration names ISO-8859-1, so the
 * declaration does not choose the decoding. XmlOpenDocument and XmlLoadFile look up paths inside
 * the test's data folder, refuse a path that leaves it, and refuse a file larger than
 * kXmlMaxFileSize. Broken input returns false and leaves the document empty.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Xml.h"
#include "tests/framework/files/TestFolder.h"

namespace {

// A document with a non-ASCII text, written in each of the forms the loader knows.
const std::u16string kDocument =
    u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    u"<root><item name=\"caf\u00e9\" price=\"2.5\"/><item name=\"\u20ac\"/></root>";

// Encodes each UTF-16 unit on its own into one to three bytes, which is enough for kDocument
// because it holds no surrogate pairs. Traced: é, 0xE9, gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 =
// 0xA9; €, 0x20AC, gives 0xE2, 0x82, 0xAC.
std::vector<uint8_t> Utf8(const std::u16string& text, bool mark) {
    std::vector<uint8_t> bytes;
    if (mark) {
        bytes = {0xEF, 0xBB, 0xBF};
    }
    for (char16_t c : text) {
        if (c < 0x80) {
            bytes.push_back(static_cast<uint8_t>(c));
        } else if (c < 0x800) {
            bytes.push_back(static_cast<uint8_t>(0xC0 | (c >> 6)));
            bytes.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
        } else {
            bytes.push_back(static_cast<uint8_t>(0xE0 | (c >> 12)));
            bytes.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
        }
    }
    return bytes;
}

// Writes two mark bytes, FF FE unless others are given, and then each unit low byte first. Passing
// FE FF gives the big-endian mark over little-endian units.
std::vector<uint8_t> Utf16Le(const std::u16string& text, uint8_t first = 0xFF,
                             uint8_t second = 0xFE) {
    std::vector<uint8_t> bytes = {first, second};
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

bool Load(const std::vector<uint8_t>& bytes, XmlDocument& document) {
    return XmlLoadBuffer(bytes.data(), bytes.size(), document);
}

class XmlLoad : public Zest::DataFolderTest {};

// Each form overwrites the same file before that file is opened.
TEST_F(XmlLoad, EveryTextFormLoadsTheSameDocument) {
    const std::pair<const char*, std::vector<uint8_t>> forms[] = {
        {"utf-8", Utf8(kDocument, false)},
        {"utf-8 with mark", Utf8(kDocument, true)},
        {"utf-16le with mark", Utf16Le(kDocument)},
        {"big-endian mark, read as little-endian", Utf16Le(kDocument, 0xFE, 0xFF)},
    };
    for (const auto& [form, bytes] : forms) {
        mFolder.Write("cfg/doc.xml", bytes);
        // The file is written as "cfg/doc.xml" but opened as "cfg\\DOC.xml": the lookup accepts
        // backslashes and ignores the case of the name.
        XmlDocumentPtr document = XmlOpenDocument("cfg\\DOC.xml");
        ASSERT_NE(document, nullptr) << form;
        const std::vector<XmlNode> items = XmlSelectNodes(*document, "root/item");
        ASSERT_EQ(items.size(), 2u) << form;
        std::wstring name;
        // 16 is the size limit, terminator included, which is ample for these names.
        EXPECT_TRUE(XmlGetAttrWString(items[0], L"name", name, 16)) << form;
        EXPECT_EQ(name, L"caf\u00e9") << form;
        EXPECT_TRUE(XmlGetAttrWString(items[1], L"name", name, 16)) << form;
        EXPECT_EQ(name, L"\u20ac") << form;
        float price = 0.0f;
        EXPECT_TRUE(XmlGetAttrFloat(items[0], L"price", price)) << form;
        EXPECT_EQ(price, 2.5f) << form;
    }
}

TEST_F(XmlLoad, Utf16TextEndsAtTheFirstZeroUnit) {
    std::vector<uint8_t> bytes = Utf16Le(u"<a x=\"1\"/>");
    // Two '<' follow the zero unit and would not parse, so the load passing shows that the text
    // ends at the zero.
    bytes.insert(bytes.end(), {0, 0, '<', 0, '<', 0});
    XmlDocument document;
    ASSERT_TRUE(Load(bytes, document));
    EXPECT_TRUE(XmlSelectNode(document, "a[@x='1']"));

    // An odd last byte is no unit.
    bytes = Utf16Le(u"<a/>");
    bytes.push_back('x');
    // The load succeeds, with the odd byte dropped.
    EXPECT_TRUE(Load(bytes, document));
}

TEST_F(XmlLoad, BrokenInputFailsWithAnEmptyDocument) {
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"one byte", {0xEF}},
        {"half a UTF-8 mark", {0xEF, 0xBB}},
        {"a UTF-8 mark only", {0xEF, 0xBB, 0xBF}},
        {"a UTF-16 mark only", {0xFF, 0xFE}},
        {"a UTF-16 mark and one byte", {0xFF, 0xFE, '<'}},
        {"unclosed element", Zest::Bytes("<root><a></root>")},
        {"no element", Zest::Bytes("<!-- nothing -->")},
    };
    for (const auto& [what, bytes] : cases) {
        XmlDocument document;
        // A stale child is added first, so the check after a failure shows that the loader cleared
        // the document rather than just leaving it unfilled.
        document.append_child("stale");
        EXPECT_FALSE(Load(bytes, document)) << what;
        EXPECT_FALSE(document.first_child()) << what;
    }
}

TEST_F(XmlLoad, MissingAndOversizedFilesFail) {
    XmlDocument document;
    EXPECT_FALSE(XmlLoadFile("cfg\\none.xml", document));
    EXPECT_EQ(XmlOpenDocument("cfg\\none.xml"), nullptr);
    // A relative path that climbs out of the data folder is refused like a missing file.
    EXPECT_EQ(XmlOpenDocument("..\\outside.xml"), nullptr);

    // The size is checked before anything is read: a sparse file costs nothing.
    mFolder.Write("big.xml", Zest::Bytes("<a/>"));
    const std::filesystem::path big = std::filesystem::path(mFolder.Path()) / "big.xml";
    // A file one byte larger than kXmlMaxFileSize is refused.
    std::filesystem::resize_file(big, kXmlMaxFileSize + 1);
    EXPECT_FALSE(XmlLoadFile("big.xml", document));
    // Shrinking the file to 4 bytes leaves the "<a/>" written first, and that loads.
    std::filesystem::resize_file(big, 4);
    EXPECT_TRUE(XmlLoadFile("big.xml", document));
}

TEST_F(XmlLoad, MalformedUtf8ReadsAsReplacementCharacters) {
    XmlDocument document;
    ASSERT_TRUE(Load({'<', 'a', ' ', 'x', '=', '"', 0xFF, 'b', '"', '/', '>'}, document));
    std::wstring value;
    EXPECT_TRUE(XmlGetAttrWString(document.first_child(), L"x", value, 8));
    // The literal is split so that 'b' is not read as a further hex digit of \xFFFD; 0xFF is no
    // valid UTF-8 byte and reads as one U+FFFD.
    EXPECT_EQ(value,
              L"\xFFFD"
              L"b");
}

}  // namespace

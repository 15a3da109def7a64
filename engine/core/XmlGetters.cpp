// The attribute getters. Values are UTF-8 inside the parser; each getter converts what it needs
// and applies the text rules of XmlText.h.
#include <algorithm>
#include <cstring>

#include "engine/core/Xml.h"
#include "engine/core/XmlText.h"
#include "platform/Utf.h"

namespace {

// Numbers are read from the first 127 characters of a value.
constexpr size_t kNumberLength = 127;
// XmlGetAttrBool reads its text through a 16-unit buffer.
constexpr size_t kBoolBufferCount = 16;
// XmlGetAttrStdString keeps at most this many Latin-1 characters.
constexpr size_t kStdStringLength = 4095;

// The parser stores attribute names as UTF-8, so the wide and narrow lookups below convert the
// name first. A null name finds nothing.
XmlAttr FindAttr(XmlNode node, const std::string& utf8Name) {
    return node.attribute(utf8Name.c_str());
}

XmlAttr FindWide(XmlNode node, const wchar_t* name) {
    return name != nullptr ? FindAttr(node, Plat::WideToUtf8(name)) : XmlAttr();
}

XmlAttr FindNarrow(XmlNode node, const char* name) {
    return name != nullptr ? FindAttr(node, Plat::Latin1ToUtf8(name)) : XmlAttr();
}

// Each UTF-16 unit becomes one wchar_t, so a character outside the Basic Multilingual Plane takes
// two elements.
std::wstring WideValue(XmlAttr attr) {
    const std::u16string units = Plat::Utf8ToUtf16(attr.value());
    return std::wstring(units.begin(), units.end());
}

// Because the text is cut at 127 units, digits past that point are never read.
std::wstring NumberText(XmlAttr attr) {
    std::wstring text = WideValue(attr);
    if (text.size() > kNumberLength) {
        text.resize(kNumberLength);
    }
    return text;
}

// The length of the longest prefix of UTF-8 text, at most limit bytes, that ends at a
// character's end.
size_t Utf8Prefix(std::string_view text, size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    // Steps back over continuation bytes (10xxxxxx) until the cut falls before a lead byte.
    // Example: "aé" is 61 C3 A9; with limit 2, text[2] is the continuation byte A9, so the length
    // drops to 1 and only "a" is kept.
    size_t length = limit;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    return length;
}

int IntValue(XmlAttr attr) {
    return ParseDecimal(NumberText(attr));
}

float FloatValue(XmlAttr attr) {
    return XmlParseFloat(NumberText(attr));
}

bool BoolValue(XmlAttr attr) {
    std::wstring text = WideValue(attr);
    if (text.size() >= kBoolBufferCount) {
        text.clear();  // too long for the buffer: read as the empty text
    }
    // The integer reading uses the whole attribute, not the cleared text. Example: "t" agrees with
    // "true" by prefix and gives true. "yes" fails the comparison and reads as integer 0, so it
    // gives false. "1" gives true through the integer.
    return XmlCompareW(text, L"true") || IntValue(attr) != 0;
}

// The getters' common rule: false, leaving the output alone, without the attribute.
template <class T, class Convert>
bool Read(XmlAttr attr, T& value, Convert convert) {
    if (!attr) {
        return false;
    }
    value = convert(attr);
    return true;
}

}  // namespace

XmlAttr XmlGetAttrNode(XmlNode node, const wchar_t* name) {
    return FindWide(node, name);
}

bool XmlGetAttrString(XmlNode node, const wchar_t* name, char* buffer, size_t bufferSize,
                      XmlCodePage codePage) {
    const XmlAttr attr = FindWide(node, name);
    if (!attr) {
        return false;
    }
    // With no room, the attribute still counts as found: the result is true and nothing is
    // written.
    if (buffer == nullptr || bufferSize == 0) {
        return true;
    }
    std::string text = attr.value();
    size_t length = 0;
    if (codePage == XmlCodePage::Ansi) {
        // Latin-1 has one byte per character, so a plain byte cut never splits a character.
        text = Plat::Utf8ToLatin1(text);
        length = std::min(text.size(), bufferSize - 1);
    } else {
        // UTF-8 text is cut at a character's end instead, through Utf8Prefix.
        length = Utf8Prefix(text, bufferSize - 1);
    }
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return true;
}

bool XmlGetAttrWString(XmlNode node, const wchar_t* name, wchar_t* buffer, size_t count) {
    const XmlAttr attr = FindWide(node, name);
    if (!attr) {
        return false;
    }
    const std::wstring value = WideValue(attr);
    // Example with count 5: "abcd" needs 5 units with its terminator and is copied. "abcde" needs
    // 6, so nothing is written, and the result is still true.
    if (buffer != nullptr && count >= value.size() + 1) {
        std::copy(value.c_str(), value.c_str() + value.size() + 1, buffer);
    }
    return true;
}

bool XmlGetAttrWString(XmlNode node, const wchar_t* name, std::wstring& value, size_t count) {
    const XmlAttr attr = FindWide(node, name);
    if (!attr) {
        return false;
    }
    std::wstring text = WideValue(attr);
    if (count >= text.size() + 1) {
        value = std::move(text);
    }
    return true;
}

bool XmlGetAttrStdString(XmlNode node, const char* name, std::string& value) {
    const XmlAttr attr = FindNarrow(node, name);
    if (!attr) {
        return false;
    }
    value = Plat::Utf8ToLatin1(attr.value());
    // The cut comes after the Latin-1 conversion, so it counts characters, not UTF-8 bytes.
    if (value.size() > kStdStringLength) {
        value.resize(kStdStringLength);
    }
    return true;
}

bool XmlGetAttrInt(XmlNode node, const wchar_t* name, int& value) {
    return Read(FindWide(node, name), value, IntValue);
}

bool XmlGetAttrLong(XmlNode node, const wchar_t* name, int32_t& value) {
    // Reads through the same int conversion as XmlGetAttrInt.
    return Read(FindWide(node, name), value, IntValue);
}

bool XmlGetAttrFloat(XmlNode node, const wchar_t* name, float& value) {
    return Read(FindWide(node, name), value, FloatValue);
}

bool XmlGetAttrBool(XmlNode node, const wchar_t* name, bool& value) {
    return Read(FindWide(node, name), value, BoolValue);
}

bool XmlGetAttrIntA(XmlNode node, const char* name, int& value) {
    return Read(FindNarrow(node, name), value, IntValue);
}

bool XmlGetAttrFloatA(XmlNode node, const char* name, float& value) {
    return Read(FindNarrow(node, name), value, FloatValue);
}

bool XmlGetAttrBoolA(XmlNode node, const char* name, bool& value) {
    return Read(FindNarrow(node, name), value, [](XmlAttr attr) { return IntValue(attr) != 0; });
}

bool XmlGetAttrColor(XmlNode node, const char* name, Zest::Color& color) {
    const XmlAttr attr = FindNarrow(node, name);
    return attr && XmlParseColor(attr.value(), color);
}

bool XmlGetAttrVector2(XmlNode node, const char* name, Zest::ZestVector2& vector) {
    const XmlAttr attr = FindNarrow(node, name);
    return attr && XmlParseVector2(attr.value(), vector);
}

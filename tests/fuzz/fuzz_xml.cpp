// Feeds arbitrary bytes to the XML loader as a file, then reads every attribute of the document
// with every getter and runs selections whose variables come from the document: every input
// must load or fail cleanly, never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Xml.h"

namespace {

// Bounds the work per input on documents with very many nodes.
constexpr int kMaxElements = 2000;

void ReadEveryGetter(XmlNode node, const pugi::xml_attribute& attr) {
    const std::string narrow = attr.name();
    const std::wstring wide(narrow.begin(), narrow.end());
    int integer = 0;
    int32_t longValue = 0;
    float decimal = 0.0f;
    bool flag = false;
    Zest::Color color;
    Zest::ZestVector2 vector;
    std::string text;
    std::wstring wideText;
    char buffer[16];
    wchar_t wideBuffer[16];
    XmlGetAttrNode(node, wide.c_str());
    XmlGetAttrString(node, wide.c_str(), buffer, sizeof(buffer));
    XmlGetAttrString(node, wide.c_str(), buffer, sizeof(buffer), XmlCodePage::Utf8);
    XmlGetAttrWString(node, wide.c_str(), wideBuffer, 16);
    XmlGetAttrWString(node, wide.c_str(), wideText, 2048);
    XmlGetAttrStdString(node, narrow.c_str(), text);
    XmlGetAttrInt(node, wide.c_str(), integer);
    XmlGetAttrLong(node, wide.c_str(), longValue);
    XmlGetAttrFloat(node, wide.c_str(), decimal);
    XmlGetAttrBool(node, wide.c_str(), flag);
    XmlGetAttrIntA(node, narrow.c_str(), integer);
    XmlGetAttrFloatA(node, narrow.c_str(), decimal);
    XmlGetAttrBoolA(node, narrow.c_str(), flag);
    XmlGetAttrColor(node, narrow.c_str(), color);
    XmlGetAttrVector2(node, narrow.c_str(), vector);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XmlDocument document;
    if (!XmlLoadBuffer(data, size, document)) {
        return 0;
    }
    int elements = 0;
    XmlForEachNode(document, "//*", [&](XmlNode node) {
        for (const pugi::xml_attribute& attr : node.attributes()) {
            ReadEveryGetter(node, attr);
        }
        std::string name;
        if (XmlGetAttrStdString(node, "name", name)) {
            XmlSelectNode(document, "//*[@name=$name and @type=\"kcdialog\"]", {{"name", name}});
        }
        return ++elements < kMaxElements;
    });
    XmlAddChildElement(document.document_element(), "added",
                       document.document_element().first_child());
    return 0;
}

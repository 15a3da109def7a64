/*
 * Reads the localised texts from the XML file into a map by id, and answers lookups of unknown ids
 * with a placeholder that shows up on screen.
 */
#include "engine/core/LocTable.h"

#include "framework/app/Strings.h"

namespace {

constexpr size_t kIdBufferSize = 128;
constexpr size_t kTextBufferCount = 2048;

}  // namespace

bool KCLocTable::Load() {
    XmlDocumentPtr document = XmlCreateDocument();
    // The load result is ignored; a document that did not load has no "root" and so adds no texts.
    XmlLoadFile("cfg\\loc.xml", *document);
    LoadFromDocument(*document);
    return true;
}

void KCLocTable::LoadFromDocument(XmlNode document) {
    const XmlNode root = XmlSelectNode(document, "root");
    for (XmlNode loc : XmlSelectNodes(root, "loc")) {
        char id[kIdBufferSize];
        if (!XmlGetAttrString(loc, L"id", id, sizeof(id))) {
            continue;
        }
        std::wstring text;
        XmlGetAttrWString(loc, L"text", text, kTextBufferCount);
        // emplace leaves an existing entry untouched, so a repeated id keeps its first text.
        mTexts.emplace(id, std::move(text));
    }
}

std::wstring KCLocTable::GetText(const std::string& id) const {
    const auto found = mTexts.find(id);
    if (found != mTexts.end()) {
        return found->second;
    }
    return L"$" + Zest::ToWideString(id);
}

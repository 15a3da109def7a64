/*
 * Turns file bytes into pugixml documents and queries them. XmlLoadBuffer picks the text form from
 * a leading byte-order mark, and ParseUtf8 empties the document when parsing fails. Every
 * selection goes through Select, which binds the caller's variables, compiles and runs the XPath
 * query, and sorts the result. Any error in those steps becomes an empty result instead of an
 * exception.
 */
#include "engine/core/Xml.h"

#include <cstdio>
#include <new>
#include <optional>

#include "framework/files/PakFileHooks.h"
#include "platform/Utf.h"

namespace {

// UTF-16 little-endian units up to the first zero unit (an odd last byte is dropped), as UTF-8.
std::string Utf16LeToUtf8(const uint8_t* bytes, size_t size) {
    std::wstring units;
    for (size_t i = 0; i + 1 < size; i += 2) {
        // The low byte comes first: the bytes 41 00 give the unit 0x0041.
        const wchar_t unit = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        units += unit;
    }
    return Plat::WideToUtf8(units);
}

bool ParseUtf8(const void* text, size_t size, XmlDocument& document) {
    const pugi::xml_parse_result result =
        document.load_buffer(text, size, pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        // Resetting keeps the rule that a failed parse leaves the document empty, whatever the
        // parser built before the error.
        document.reset();
    }
    return static_cast<bool>(result);
}

// The query compiled over the given variables; nullopt when it does not compile.
std::optional<pugi::xpath_node_set> Select(XmlNode node, const char* query, XmlVars vars) {
    if (!node || query == nullptr) {
        return std::nullopt;
    }
    try {
        pugi::xpath_variable_set variables;
        for (const XmlVar& var : vars) {
            // A nameless variable, or one the variable set refuses, fails the whole query rather
            // than being skipped.
            if (var.mName == nullptr || !variables.set(var.mName, var.mUtf8Value.c_str())) {
                return std::nullopt;
            }
        }
        // Compiling throws when the query is malformed or names a variable missing from the set.
        // Evaluating throws when the expression yields no node set. Both cases land in the catch
        // clauses below.
        const pugi::xpath_query compiled(query, &variables);
        pugi::xpath_node_set nodes = compiled.evaluate_node_set(node);
        // Sorting puts the nodes in document order, which XmlSelectNode's first node and every
        // iteration rely on.
        nodes.sort();
        return nodes;
    } catch (const pugi::xpath_exception&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace

XmlDocumentPtr XmlCreateDocument() {
    return std::make_unique<XmlDocument>();
}

bool XmlLoadBuffer(const void* data, size_t size, XmlDocument& document) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        return ParseUtf8(bytes + 3, size - 3, document);
    }
    if (size >= 2 &&
        ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        const std::string text = Utf16LeToUtf8(bytes + 2, size - 2);
        return ParseUtf8(text.data(), text.size(), document);
    }
    return ParseUtf8(data, size, document);
}

bool XmlLoadFile(const char* path, XmlDocument& document) {
    const std::optional<std::vector<uint8_t>> bytes = Zest::PakReadWholeFile(path, kXmlMaxFileSize);
    if (!bytes) {
        // A reused document is emptied here too, so a failure never leaves an earlier document's
        // content behind.
        document.reset();
        return false;
    }
    return XmlLoadBuffer(bytes->data(), bytes->size(), document);
}

XmlDocumentPtr XmlOpenDocument(const char* path) {
    XmlDocumentPtr document = XmlCreateDocument();
    if (!XmlLoadFile(path, *document)) {
        return nullptr;
    }
    return document;
}

XmlVar::XmlVar(const char* name, std::string_view value)
    : mName(name), mUtf8Value(Plat::Latin1ToUtf8(value)) {}

XmlVar::XmlVar(const char* name, std::wstring_view value)
    : mName(name), mUtf8Value(Plat::WideToUtf8(value)) {}

XmlNode XmlSelectNode(XmlNode node, const char* query, XmlVars vars) {
    const std::optional<pugi::xpath_node_set> nodes = Select(node, query, vars);
    if (!nodes || nodes->empty()) {
        return XmlNode();
    }
    // A query that selects attributes yields xpath nodes whose node() is null, and that null is
    // returned as it is.
    return nodes->first().node();
}

std::vector<XmlNode> XmlSelectNodes(XmlNode node, const char* query, XmlVars vars) {
    std::vector<XmlNode> result;
    const std::optional<pugi::xpath_node_set> nodes = Select(node, query, vars);
    if (!nodes) {
        return result;
    }
    result.reserve(nodes->size());
    for (const pugi::xpath_node& selected : *nodes) {
        // Attribute results have no node and are skipped, so the vector can be shorter than the
        // selection.
        if (selected.node()) {
            result.push_back(selected.node());
        }
    }
    return result;
}

bool XmlForEachNode(XmlNode node, const char* query, const std::function<bool(XmlNode)>& callback,
                    XmlVars vars) {
    const std::optional<pugi::xpath_node_set> nodes = Select(node, query, vars);
    if (!nodes) {
        return false;
    }
    for (const pugi::xpath_node& selected : *nodes) {
        // A false from the callback stops the loop, yet the function still returns true. Its false
        // means only that the query failed.
        if (selected.node() && !callback(selected.node())) {
            break;
        }
    }
    return true;
}

bool XmlForEachNode(XmlNode node, const char* query, XmlNodeCallback callback, void* a, void* b) {
    return XmlForEachNode(node, query, [&](XmlNode selected) { return callback(selected, a, b); });
}

XmlNode XmlAddChildElement(XmlNode parent, const char* tagName, XmlNode before) {
    if (!parent || tagName == nullptr) {
        return XmlNode();
    }
    // Tag names are Latin-1 and become UTF-8 for the parser, like attribute names.
    const std::string name = Plat::Latin1ToUtf8(tagName);
    if (before) {
        return parent.insert_child_before(name.c_str(), before);
    }
    return parent.append_child(name.c_str());
}

// The engine's access to XML: every configuration and content file is an XML document read
// through the pak-aware file functions, so documents come from the archives or from disk alike.
// Documents are parsed with pugixml; nodes are pugixml handles passed by value (a null handle is
// safe to pass anywhere and yields nothing). On top of the parser sit the program's own attribute
// getters with their fixed text rules (XmlText.h), node selection by XPath relative to a node,
// iteration over a selection and creation of child elements.
//
// Names that come from data never go into a query string: a query names them as variables
// ("element[@name=$name and @type='kcdialog']") and the caller passes their values alongside.
//
// Narrow text is Latin-1 (characters beyond it read as '?'); wide text holds UTF-16 code units.
// Getters return false and leave their output untouched when the attribute is missing, so callers
// preset defaults. A document belongs to the thread that uses it.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"
#include "framework/graphics/Color.h"

using XmlNode = pugi::xml_node;
using XmlAttr = pugi::xml_attribute;
using XmlDocument = pugi::xml_document;
using XmlDocumentPtr = std::unique_ptr<XmlDocument>;

// The largest file XmlLoadFile reads; a larger one fails to load.
inline constexpr int64_t kXmlMaxFileSize = 64 * 1024 * 1024;

// An empty document.
XmlDocumentPtr XmlCreateDocument();
// Reads the file through the pak-aware file functions and parses it (see XmlLoadBuffer). False
// when the file cannot be opened or read, is larger than kXmlMaxFileSize, or is no well-formed
// XML; the document is then empty.
bool XmlLoadFile(const char* path, XmlDocument& document);
// Parses the bytes of a file. The first bytes decide the text's form: the mark EF BB BF starts
// UTF-8, FF FE (and FE FF, read the same way) starts UTF-16 little-endian text that ends at its
// first zero unit, anything else is UTF-8 throughout. An encoding named in the XML declaration
// plays no part. False, leaving the document empty, when the text is no well-formed XML.
bool XmlLoadBuffer(const void* data, size_t size, XmlDocument& document);
// XmlCreateDocument and XmlLoadFile; null when loading failed.
XmlDocumentPtr XmlOpenDocument(const char* path);

// Values of the variables a query names, as $name. Narrow values are Latin-1, wide ones UTF-16.
class XmlVar {
public:
    XmlVar(const char* name, std::string_view value);
    XmlVar(const char* name, const std::string& value) : XmlVar(name, std::string_view(value)) {}
    XmlVar(const char* name, const char* value) : XmlVar(name, std::string_view(value)) {}
    XmlVar(const char* name, std::wstring_view value);
    XmlVar(const char* name, const std::wstring& value) : XmlVar(name, std::wstring_view(value)) {}
    XmlVar(const char* name, const wchar_t* value) : XmlVar(name, std::wstring_view(value)) {}

    const char* mName;
    std::string mUtf8Value;
};
using XmlVars = std::initializer_list<XmlVar>;

// The first node in document order that the query selects from the node; null when nothing
// matches, the node is null, or the query is not a valid node-set expression over the given
// variables. Queries that select attributes yield null.
XmlNode XmlSelectNode(XmlNode node, const char* query, XmlVars vars = {});
// Every element or text node the query selects, in document order; empty on the same failures.
std::vector<XmlNode> XmlSelectNodes(XmlNode node, const char* query, XmlVars vars = {});

// Calls the callback for each node the query selects, in document order, until it returns
// false. False when the node is null or the query fails; otherwise true.
bool XmlForEachNode(XmlNode node, const char* query, const std::function<bool(XmlNode)>& callback,
                    XmlVars vars = {});
using XmlNodeCallback = bool (*)(XmlNode node, void* a, void* b);
bool XmlForEachNode(XmlNode node, const char* query, XmlNodeCallback callback, void* a, void* b);

// A new element with the tag name, inserted into the parent before the given child, or appended
// when that is null. Null when the parent cannot hold elements or before is not its child.
XmlNode XmlAddChildElement(XmlNode parent, const char* tagName, XmlNode before = XmlNode());

// The attribute of that name, or a null attribute.
XmlAttr XmlGetAttrNode(XmlNode node, const wchar_t* name);

// How XmlGetAttrString converts a value into narrow text: the system code page (Latin-1 here)
// or UTF-8.
enum class XmlCodePage { Ansi, Utf8 };

// The value converted into the buffer and cut, at a character's end, so that it and its
// terminator fit.
bool XmlGetAttrString(XmlNode node, const wchar_t* name, char* buffer, size_t bufferSize,
                      XmlCodePage codePage = XmlCodePage::Ansi);
// The value with its terminator when count >= length + 1. A longer value copies nothing, yet
// the result is still true: callers preset the buffer.
bool XmlGetAttrWString(XmlNode node, const wchar_t* name, wchar_t* buffer, size_t count);
// The same rule into a string: a value of count units or more leaves it alone.
bool XmlGetAttrWString(XmlNode node, const wchar_t* name, std::wstring& value, size_t count);
// The value as Latin-1, cut to 4095 characters.
bool XmlGetAttrStdString(XmlNode node, const char* name, std::string& value);
// ParseDecimal of the value's first 127 characters.
bool XmlGetAttrInt(XmlNode node, const wchar_t* name, int& value);
bool XmlGetAttrLong(XmlNode node, const wchar_t* name, int32_t& value);
// XmlParseFloat of the value's first 127 characters.
bool XmlGetAttrFloat(XmlNode node, const wchar_t* name, float& value);
// True for a value agreeing with "true" (XmlCompareW) or with a nonzero integer value. A value
// of more than 15 characters is taken as the empty text and so gives true.
bool XmlGetAttrBool(XmlNode node, const wchar_t* name, bool& value);
// The wide-name getters for narrow (Latin-1) names.
bool XmlGetAttrIntA(XmlNode node, const char* name, int& value);
bool XmlGetAttrFloatA(XmlNode node, const char* name, float& value);
// Only the integer value counts: "true" gives false.
bool XmlGetAttrBoolA(XmlNode node, const char* name, bool& value);
// False, with the output untouched, also when the value does not read (XmlParseColor,
// XmlParseVector2).
bool XmlGetAttrColor(XmlNode node, const char* name, Zest::Color& color);
bool XmlGetAttrVector2(XmlNode node, const char* name, Zest::ZestVector2& vector);

/*
 * Reads an attribute through a zeroed buffer of the given size; a missing attribute gives empty
 * text.
 */
#include "game/world/WorldXml.h"

#include <vector>

std::string XmlGetAttrText(XmlNode node, const wchar_t* name, std::size_t size) {
    std::vector<char> buffer(size, '\0');
    if (!XmlGetAttrString(node, name, buffer.data(), buffer.size())) {
        return {};
    }
    return buffer.data();
}

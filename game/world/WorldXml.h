// Reading the game world's text attributes: level files and scene documents keep names in
// fixed-size fields, so a longer value is cut to the field, as the program has always read it.
#pragma once

#include <cstddef>
#include <string>

#include "engine/core/Xml.h"

// The size of most name fields, terminator included.
inline constexpr std::size_t kWorldNameSize = 128;

// The attribute as Latin-1 text cut to size - 1 characters; empty when it is missing.
std::string XmlGetAttrText(XmlNode node, const wchar_t* name, std::size_t size = kWorldNameSize);

// The text forms of attribute values and the rules that read them: decimal integers, decimals
// without exponent, the "true" prefix rule, colours "%d;%d;%d" and vectors "%f;%f". These rules
// are the program's own and hold whatever parser reads the documents; none depends on the C
// locale.
#pragma once

#include <string_view>

#include "engine/core/Vector2.h"
#include "framework/graphics/Color.h"

// Reads an optional '-' (first character only) and the digits that follow, stopping at any
// other character: "12abc" gives 12, "+7", " 7" and "" give 0. The value wraps at 32 bits. When
// scale is asked for, it receives 10 to the power of the digits read, and digits after the ninth
// are ignored, so that a fraction's scale always fits.
int ParseDecimal(std::wstring_view text, int* scale = nullptr);

// Integer part before the first '.', plus the digits after it as a fraction (subtracted when the
// text begins with '-'); no exponent. "-1.5" gives -1.5, ".5" 0.5, "1e3" 1, "" 0.
float XmlParseFloat(std::wstring_view text);

// True when the two texts agree character by character up to the end of the shorter one, so
// "t", "trueness" and "" all agree with "true". Case matters.
bool XmlCompareW(std::wstring_view a, std::wstring_view b);

// "%d;%d;%d" as red, green, blue with alpha 255; false, leaving the colour alone, unless all
// three numbers are read. Numbers beyond the int range saturate.
bool XmlParseColor(std::string_view text, Zest::Color& color);

// "%f;%f" as x and y; false, leaving the vector alone, unless both numbers are read. Numbers
// beyond the float range become infinities, those too small for it zero.
bool XmlParseVector2(std::string_view text, Zest::ZestVector2& vector);

// Text conversions at the edge of the platform: SDL and the desktop speak UTF-8, the program keeps
// narrow text as Latin-1 bytes and wide text as one code unit per wchar_t (UTF-16 units, or
// whole code points).
#pragma once

#include <string>
#include <string_view>

namespace Plat {

// Wide text to UTF-8; surrogate pairs are joined, lone surrogates become U+FFFD.
std::string WideToUtf8(std::wstring_view text);
// UTF-8 to UTF-16 code units; malformed sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Latin1ToUtf8(std::string_view text);
// Characters outside Latin-1 become '?'; malformed sequences too.
std::string Utf8ToLatin1(std::string_view text);

}  // namespace Plat

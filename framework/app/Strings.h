// String utilities shared by every layer: printf-style formatting into narrow and wide strings,
// narrow/wide conversion (bytes are Latin-1 characters, never locale dependent), upper-casing,
// trimming, case-insensitive search and the number parsers of the font description language.
#pragma once

#include <cstdarg>
#include <string>

namespace Zest {

std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatString(const char* format, va_list args);

// Wide formats keep the meaning they have on the platform the program was written for: %s and
// %c take a wide string and a wide character, %S, %hs, %C and %hc a narrow one; %ls and %lc are
// wide as well.
std::wstring FormatWideString(const wchar_t* format, ...);
std::wstring VFormatWideString(const wchar_t* format, va_list args);
// Formats like FormatWideString and writes the narrow text to the debug output.
void DebugPrintfWide(const wchar_t* format, ...);

// Each byte becomes the wide character of the same value.
std::wstring ToWideString(const std::string& text);
inline std::wstring ToWideString2(const std::string& text) {
    return ToWideString(text);
}
// Characters 0-255 become bytes of the same value; a text holding any other character yields
// the empty string.
std::string ToNarrowString(const std::wstring& text);
inline std::string ToNarrowString2(const std::wstring& text) {
    return ToNarrowString(text);
}

// Only A-Z change, whatever the locale.
constexpr char ToLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only a-z change, whatever the locale; for narrow and wide characters alike.
template <typename Char>
constexpr Char ToUpperAscii(Char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<Char>(c - 'a' + 'A') : c;
}

// Only a-z change.
std::string ToUpper(const std::string& text);
std::wstring ToUpperWide(const std::wstring& text);
// Without leading and trailing spaces, tabs, line feeds, vertical tabs, form feeds and returns.
std::string TrimString(const std::string& text);
// Index of the first match ignoring the case of A-Z, or -1. An empty pattern matches at 0 unless
// the text is empty.
int FindNoCase(const char* text, const char* pattern);

// Decimal with optional '-', or hexadecimal after "0x"; false (and 0) on any other character.
bool WStringToInt(const std::wstring& text, int& result);
// Decimal with optional '-' and one optional '.'; no exponent. False (and 0) otherwise.
bool WStringToDouble(const std::wstring& text, double& result);

}  // namespace Zest

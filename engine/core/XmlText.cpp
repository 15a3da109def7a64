/*
 * Parses the text forms of attribute values. ParseDecimal and XmlParseFloat read wide text by
 * fixed rules: no leading blanks, a minus only as the first character, and the reading stops at
 * the first other character. XmlParseColor and XmlParseVector2 read narrow text through ScanInt,
 * ScanFloat and ScanSeparator. These share one position, and each call advances it past what it
 * consumed.
 */
#include "engine/core/XmlText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace {

// When a scale is requested, digits after the ninth are not taken in. This keeps both value and
// scale within uint32_t: 10^9 fits there and 10^10 does not.
constexpr int kMaxScaleDigits = 9;

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// The characters the scanf family skips before a number.
bool IsScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void SkipSpace(std::string_view text, size_t& pos) {
    while (pos < text.size() && IsScanSpace(text[pos])) {
        ++pos;
    }
}

// The blanks and the optional sign before a number; true for '-'.
bool ScanSign(std::string_view text, size_t& pos) {
    SkipSpace(text, pos);
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        return text[pos++] == '-';
    }
    return false;
}

// One "%d": blanks, an optional sign and at least one digit.
bool ScanInt(std::string_view text, size_t& pos, int& value) {
    const bool negative = ScanSign(text, pos);
    const size_t digits = pos;
    int64_t magnitude = 0;
    // The magnitude is clamped at 2^31, so a long run of digits cannot overflow. A negative number
    // keeps 2^31 and reaches INT_MIN, while a positive one is clamped to INT_MAX. Example:
    // "99999999999" reads as 2147483647.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int>::max()} + 1;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        magnitude = std::min(magnitude * 10 + (text[pos] - '0'), kLimit);
        ++pos;
    }
    if (pos == digits) {
        return false;
    }
    const int64_t signedValue = negative ? -magnitude : std::min(magnitude, kLimit - 1);
    value = static_cast<int>(signedValue);
    return true;
}

// The size of a number from_chars found too large or too small for the type: an infinity for an
// overflow, zero for an underflow (told apart by the sign of the exponent).
float OutOfRangeMagnitude(std::string_view number) {
    const size_t e = number.find_first_of("eE");
    const bool underflow =
        e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
    return underflow ? 0.0f : std::numeric_limits<float>::infinity();
}

// One "%f": blanks, an optional sign and a decimal number with optional exponent (or an
// infinity or NaN), read without the C locale.
bool ScanFloat(std::string_view text, size_t& pos, float& value) {
    // from_chars accepts no leading '+', so the sign is taken off first and applied at the end.
    const bool negative = ScanSign(text, pos);
    const char* begin = text.data() + pos;
    const char* end = text.data() + text.size();
    float magnitude = 0.0f;
    const auto [next, error] = std::from_chars(begin, end, magnitude);
    if (error == std::errc::invalid_argument || next == begin) {
        return false;
    }
    // A float value out of range is read again as a double. If that fits within float's range, it
    // is narrowed; otherwise the exponent's sign picks zero or infinity. Example: "1e60" gives
    // infinity and "1e-60" gives 0.
    if (error == std::errc::result_out_of_range) {
        double wide = 0.0;
        const auto [wideNext, wideError] = std::from_chars(begin, end, wide);
        if (wideError == std::errc() && std::fabs(wide) <= std::numeric_limits<float>::max()) {
            magnitude = static_cast<float>(wide);
        } else {
            magnitude = OutOfRangeMagnitude(std::string_view(begin, next - begin));
        }
    }
    // next already lies past the whole number pattern, even when the value was out of range, so
    // scanning resumes after it.
    pos = static_cast<size_t>(next - text.data());
    value = negative ? -magnitude : magnitude;
    return true;
}

// The separator must follow the number directly. "1; 2" reads, because the next number skips its
// own blanks, but "1 ;2" fails.
bool ScanSeparator(std::string_view text, size_t& pos) {
    if (pos < text.size() && text[pos] == ';') {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

// Example: "12px" gives 12. " 5" and "+5" give 0, since a blank or '+' ends the reading at once.
// With a scale, "250" gives 250 and a scale of 1000.
int ParseDecimal(std::wstring_view text, int* scale) {
    uint32_t value = 0;
    uint32_t scaleValue = 1;
    bool negative = false;
    int digits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'-' && i == 0) {
            negative = true;
            continue;
        }
        if (!IsDigit(c)) {
            break;
        }
        if (scale != nullptr && digits == kMaxScaleDigits) {
            continue;
        }
        value = value * 10u + static_cast<uint32_t>(c - L'0');
        scaleValue *= 10u;
        ++digits;
    }
    if (scale != nullptr) {
        *scale = static_cast<int>(scaleValue);
    }
    return static_cast<int>(negative ? 0u - value : value);
}

float XmlParseFloat(std::wstring_view text) {
    const size_t point = text.find(L'.');
    const int whole = ParseDecimal(text.substr(0, point));
    if (point == std::wstring_view::npos) {
        return static_cast<float>(whole);
    }
    int scale = 1;
    const int fraction = ParseDecimal(text.substr(point + 1), &scale);
    const double part = static_cast<double>(fraction) / scale;
    // The sign is taken from the text, not from whole, because "-0.5" has a whole part of 0; the
    // part 0.5 is then subtracted, giving -0.5. Example "-1.25": whole -1, fraction 25, scale 100,
    // result -1 - 0.25.
    const bool negative = !text.empty() && text[0] == L'-';
    return static_cast<float>(negative ? whole - part : whole + part);
}

bool XmlCompareW(std::wstring_view a, std::wstring_view b) {
    // Only the common prefix is compared: "tr" agrees with "true", and the empty text agrees with
    // anything.
    const size_t length = std::min(a.size(), b.size());
    return a.substr(0, length) == b.substr(0, length);
}

bool XmlParseColor(std::string_view text, Zest::Color& color) {
    size_t pos = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
    if (!ScanInt(text, pos, red) || !ScanSeparator(text, pos) || !ScanInt(text, pos, green) ||
        !ScanSeparator(text, pos) || !ScanInt(text, pos, blue)) {
        return false;
    }
    // Any text after the blue value is ignored, and alpha is always 255.
    color = Zest::Color(red, green, blue, 255);
    return true;
}

bool XmlParseVector2(std::string_view text, Zest::ZestVector2& vector) {
    size_t pos = 0;
    float x = 0.0f;
    float y = 0.0f;
    if (!ScanFloat(text, pos, x) || !ScanSeparator(text, pos) || !ScanFloat(text, pos, y)) {
        return false;
    }
    vector = Zest::ZestVector2(x, y);
    return true;
}

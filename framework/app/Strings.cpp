/*
 * Printf-style formatting into std::string and std::wstring, byte-for-byte conversion between the
 * two, and small ASCII helpers for case, trimming, searching and number parsing. Narrow formatting
 * goes to vsnprintf with a stack buffer and one retry at the exact length. Wide formatting is done
 * by WideFormatter, which walks the format itself and parses each conversion into a
 * ConversionSpec. It writes strings and characters directly, and it rebuilds each numeric
 * conversion as a narrow format for snprintf, widening the ASCII result. DebugPrintfWide formats
 * wide text and narrows it before DebugOutput.
 */
#include "framework/app/Strings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "framework/app/Log.h"

namespace Zest {
namespace {

// vsnprintf gets kFirstBufferSize + 1 bytes, so output of up to 160 characters needs no second
// pass.
constexpr size_t kFirstBufferSize = 160;

// The same six characters that isspace accepts in the C locale, tested without consulting any
// locale.
bool IsTrimSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The signed or the unsigned one of two integer types.
template <bool Signed, typename S, typename U>
using PickSign = std::conditional_t<Signed, S, U>;

// The widest field and the longest precision a conversion is given: written ones stop growing at
// six digits, and those from arguments are held to the same.
constexpr int kMaxField = 999999;

// One conversion of a wide format, as parsed by WideFormatter.
struct ConversionSpec {
    // Flags in the order written, replayed by NarrowSpec; a '-' implied by a negative '*' width is
    // appended too.
    std::string flags;
    // Both -1 when not given; ParseNumber leaves them unchanged when no digit follows.
    int width = -1;
    int precision = -1;
    enum class Length {
        kNone,
        kChar,
        kShort,
        kLong,
        kLongLong,
        kLongDouble,
        kSize,
        kMax,
        kPtrDiff
    };
    Length length = Length::kNone;
    bool narrowText = false;  // h or the capital conversions %S / %C
    bool leftAlign = false;
    // Stays 0 when the format ended before a conversion character.
    wchar_t conversion = 0;
};

// Formats a wide format string one conversion at a time. Strings and characters are handled here
// so that no locale takes part; numbers go through the narrow formatter, whose output is ASCII.
class WideFormatter {
public:
    // The formatter reads only its own va_copy, which the destructor releases, so the list passed
    // in is never read through directly.
    explicit WideFormatter(va_list args) { va_copy(mArgs, args); }
    ~WideFormatter() { va_end(mArgs); }
    WideFormatter(const WideFormatter&) = delete;
    WideFormatter& operator=(const WideFormatter&) = delete;

    std::wstring Format(const wchar_t* format) {
        while (*format != L'\0') {
            if (*format != L'%') {
                mOut += *format++;
                continue;
            }
            // After '%', a second '%' writes one '%'; anything else starts a conversion.
            ++format;
            if (*format == L'%') {
                mOut += L'%';
                ++format;
                continue;
            }
            ConversionSpec spec;
            format = ParseSpec(format, spec);
            // A lone trailing '%' or a cut-off spec such as "%5" writes nothing.
            if (spec.conversion == 0) {
                break;  // the format ended inside a conversion
            }
            Convert(spec);
        }
        // mOut is moved out, so each formatter serves one Format call.
        return std::move(mOut);
    }

private:
    const wchar_t* ParseSpec(const wchar_t* p, ConversionSpec& spec) {
        // wcschr also matches the terminating null, so the end of the format has to be excluded
        // explicitly.
        while (*p != 0 && std::wcschr(L"-+ #0", *p) != nullptr) {
            if (*p == L'-') {
                spec.leftAlign = true;
            }
            spec.flags += static_cast<char>(*p++);
        }
        if (*p == L'*') {
            // A negative width stands for the '-' flag and its magnitude, taken wide: INT_MIN
            // has no int magnitude. Widths from arguments stop where written ones do.
            const int64_t width = va_arg(mArgs, int);
            if (width < 0) {
                spec.leftAlign = true;
                spec.flags += '-';
            }
            spec.width = static_cast<int>(std::min<int64_t>(width < 0 ? -width : width, kMaxField));
            ++p;
        } else {
            p = ParseNumber(p, spec.width);
        }
        if (*p == L'.') {
            ++p;
            if (*p == L'*') {
                // A negative precision from an argument stays negative and so counts as none, both
                // in NarrowSpec and in ConvertString.
                spec.precision = std::min(va_arg(mArgs, int), kMaxField);
                ++p;
            } else {
                // A '.' with no digits means precision 0, so "%.s" prints none of the string.
                spec.precision = 0;
                p = ParseNumber(p, spec.precision);
            }
        }
        p = ParseLength(p, spec);
        spec.conversion = *p;
        // The pointer is left on the terminator so that the loop in Format sees the end.
        return *p != 0 ? p + 1 : p;
    }

    static const wchar_t* ParseNumber(const wchar_t* p, int& value) {
        if (*p < L'0' || *p > L'9') {
            return p;
        }
        value = 0;
        while (*p >= L'0' && *p <= L'9') {
            // Digits that would take the value past kMaxField are consumed but ignored:
            // "%1234567d" gets width 123456.
            if (value <= kMaxField / 10) {
                value = value * 10 + (*p - L'0');
            }
            ++p;
        }
        return p;
    }

    static const wchar_t* ParseLength(const wchar_t* p, ConversionSpec& spec) {
        using Length = ConversionSpec::Length;
        // The two- and three-character modifiers are tested before their one-character prefixes,
        // so "hh" is not read as 'h' and "I64" is not read as a bare 'I'; "I32" is consumed and
        // keeps the default int length.
        if (p[0] == L'h' && p[1] == L'h') {
            spec.length = Length::kChar;
            return p + 2;
        }
        if (p[0] == L'l' && p[1] == L'l') {
            spec.length = Length::kLongLong;
            return p + 2;
        }
        if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            spec.length = Length::kLongLong;
            return p + 3;
        }
        if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
            return p + 3;
        }
        switch (*p) {
            // For %s and %c, 'h' marks narrow text; for integers it means short.
            case L'h':
                spec.length = Length::kShort;
                spec.narrowText = true;
                return p + 1;
            case L'l':
            // 'w' is treated like 'l', which for %s and %c means wide text.
            case L'w':
                spec.length = Length::kLong;
                return p + 1;
            case L'L':
                spec.length = Length::kLongDouble;
                return p + 1;
            case L'z':
            // A bare 'I', not followed by 32 or 64, means size_t.
            case L'I':
                spec.length = Length::kSize;
                return p + 1;
            case L'j':
                spec.length = Length::kMax;
                return p + 1;
            case L't':
                spec.length = Length::kPtrDiff;
                return p + 1;
            default:
                return p;
        }
    }

    void Convert(const ConversionSpec& spec) {
        switch (spec.conversion) {
            case L's':
            case L'S':
                return ConvertString(spec);
            case L'c':
            case L'C':
                return ConvertChar(spec);
            case L'd':
            case L'i':
                return ConvertInteger<true>(spec);
            case L'u':
            case L'o':
            case L'x':
            case L'X':
                return ConvertInteger<false>(spec);
            case L'e':
            case L'E':
            case L'f':
            case L'F':
            case L'g':
            case L'G':
            case L'a':
            case L'A':
                return ConvertFloat(spec);
            case L'p':
                // A pointer is rendered by snprintf's %p, with flags, width and precision kept and
                // no length modifier.
                return AppendNarrow(NarrowSpec(spec, ""), va_arg(mArgs, void*));
            case L'n':
                // Writing through a pointer from the argument list is never wanted here.
                (void)va_arg(mArgs, void*);
                return;
            default:
                // An unknown conversion is copied as it stands.
                mOut += L'%';
                mOut += spec.conversion;
                return;
        }
    }

    bool IsNarrowText(const ConversionSpec& spec) const {
        using Length = ConversionSpec::Length;
        // An l or w modifier overrides the capital letter: %lS and %lC read wide arguments.
        if (spec.length == Length::kLong) {
            return false;
        }
        return spec.narrowText || spec.conversion == L'S' || spec.conversion == L'C';
    }

    void ConvertString(const ConversionSpec& spec) {
        std::wstring text;
        if (IsNarrowText(spec)) {
            const char* narrow = va_arg(mArgs, const char*);
            // Narrow text is widened byte for byte through ToWideString; a null pointer prints
            // "(null)" for either width.
            text = narrow != nullptr ? ToWideString(narrow) : L"(null)";
        } else {
            const wchar_t* wide = va_arg(mArgs, const wchar_t*);
            text = wide != nullptr ? wide : L"(null)";
        }
        // The precision counts wide characters after widening, which for narrow text is the same
        // as bytes.
        if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision)) {
            text.resize(static_cast<size_t>(spec.precision));
        }
        AppendPadded(text, spec);
    }

    void ConvertChar(const ConversionSpec& spec) {
        // Both narrow and wide characters arrive promoted to int.
        const int value = va_arg(mArgs, int);
        // A narrow character keeps only its low byte, so 0x141 prints as 'A'.
        const wchar_t c = IsNarrowText(spec)
                              ? static_cast<wchar_t>(static_cast<unsigned char>(value))
                              : static_cast<wchar_t>(value);
        AppendPadded(std::wstring(1, c), spec);
    }

    // Reads an integer argument of the conversion's length modifier and formats it through the
    // narrow formatter as a long long of the same signedness.
    template <bool Signed>
    void ConvertInteger(const ConversionSpec& spec) {
        using Length = ConversionSpec::Length;
        // Named first: the argument macro takes no commas.
        using Wide = PickSign<Signed, long long, unsigned long long>;
        using Long = PickSign<Signed, long, unsigned long>;
        using Size = PickSign<Signed, std::make_signed_t<size_t>, size_t>;
        using Max = PickSign<Signed, intmax_t, uintmax_t>;
        using Char = PickSign<Signed, signed char, unsigned char>;
        using Short = PickSign<Signed, short, unsigned short>;
        using Int = PickSign<Signed, int, unsigned>;
        Wide value = 0;
        switch (spec.length) {
            case Length::kLong:
                // Each branch reads the argument's exact type and then widens it to long long of
                // the same signedness.
                value = va_arg(mArgs, Long);
                break;
            case Length::kLongLong:
                value = va_arg(mArgs, Wide);
                break;
            case Length::kSize:
                value = va_arg(mArgs, Size);
                break;
            case Length::kMax:
                value = va_arg(mArgs, Max);
                break;
            case Length::kPtrDiff:
                // ptrdiff_t is signed whatever the conversion, and for %tu it is converted to
                // unsigned long long.
                value = static_cast<Wide>(va_arg(mArgs, std::ptrdiff_t));
                break;
            // Characters and shorts arrive promoted to int.
            case Length::kChar:
                // The value is cut to its declared width first, so %hhd of 300 prints 44 and %hhu
                // of -1 prints 255.
                value = static_cast<Char>(va_arg(mArgs, int));
                break;
            case Length::kShort:
                value = static_cast<Short>(va_arg(mArgs, int));
                break;
            default:
                // With no modifier, and with modifiers that do not apply to integers such as 'L',
                // an int is read.
                value = va_arg(mArgs, Int);
                break;
        }
        // Widening every integer to long long lets a single narrow format with "ll" cover all
        // lengths, with flags, width and precision passed through unchanged.
        AppendNarrow(NarrowSpec(spec, "ll"), value);
    }

    void ConvertFloat(const ConversionSpec& spec) {
        if (spec.length == ConversionSpec::Length::kLongDouble) {
            return AppendNarrow(NarrowSpec(spec, "L"), va_arg(mArgs, long double));
        }
        // A float argument arrives promoted to double, so it needs no case of its own.
        AppendNarrow(NarrowSpec(spec, ""), va_arg(mArgs, double));
    }

    // The conversion rebuilt as a narrow format with a fixed length modifier.
    static std::string NarrowSpec(const ConversionSpec& spec, const char* length) {
        std::string out(1, '%');
        out += spec.flags;
        if (spec.width >= 0) {
            out += std::to_string(spec.width);
        }
        if (spec.precision >= 0) {
            out += '.';
            out += std::to_string(spec.precision);
        }
        out += length;
        out += static_cast<char>(spec.conversion);
        return out;
    }

    template <typename T>
    void AppendNarrow(const std::string& format, T value) {
        char small[64];
        // snprintf returns the full length needed even when the 64-byte buffer is too small, and
        // that length sizes the retry.
        const int length = std::snprintf(small, sizeof small, format.c_str(), value);
        // A negative return, an output error of snprintf, adds nothing to the result.
        if (length < 0) {
            return;
        }
        if (static_cast<size_t>(length) < sizeof small) {
            mOut.append(small, small + length);
            return;
        }
        // One extra byte holds the terminator snprintf writes, and it is left out when appending;
        // each ASCII char becomes one wide character.
        std::string large(static_cast<size_t>(length) + 1, '\0');
        std::snprintf(large.data(), large.size(), format.c_str(), value);
        mOut.append(large.begin(), large.begin() + length);
    }

    void AppendPadded(const std::wstring& text, const ConversionSpec& spec) {
        // Pads with spaces only: the '0' flag has no effect on strings or characters.
        const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
        const size_t padding = width > text.size() ? width - text.size() : 0;
        if (!spec.leftAlign) {
            mOut.append(padding, L' ');
        }
        mOut += text;
        if (spec.leftAlign) {
            mOut.append(padding, L' ');
        }
    }

    va_list mArgs;
    std::wstring mOut;
};

}  // namespace

std::string FormatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = VFormatString(format, args);
    va_end(args);
    return result;
}

std::string VFormatString(const char* format, va_list args) {
    // Each attempt formats from its own copy of the argument list: a list that has been read
    // once cannot be read again.
    char buffer[kFirstBufferSize + 1];
    va_list first;
    va_copy(first, args);
    // The return value is the full length needed, even when the buffer was too small.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, first);
    va_end(first);
    if (length < 0) {
        return std::string();
    }
    // The comparison is <= because the buffer holds kFirstBufferSize characters plus the
    // terminator.
    if (static_cast<size_t>(length) <= kFirstBufferSize) {
        return std::string(buffer, static_cast<size_t>(length));
    }
    std::string result(static_cast<size_t>(length), '\0');
    va_list second;
    va_copy(second, args);
    // result.size() + 1 lets vsnprintf put its terminator in the std::string's own null slot,
    // leaving exactly length characters.
    std::vsnprintf(result.data(), result.size() + 1, format, second);
    va_end(second);
    return result;
}

std::wstring FormatWideString(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring result = VFormatWideString(format, args);
    va_end(args);
    return result;
}

std::wstring VFormatWideString(const wchar_t* format, va_list args) {
    WideFormatter formatter(args);
    return formatter.Format(format);
}

void DebugPrintfWide(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const std::wstring text = VFormatWideString(format, args);
    va_end(args);
    // One character above 255 makes ToNarrowString return an empty string, and that empty string
    // is what gets passed on.
    DebugOutput(ToNarrowString(text));
}

std::wstring ToWideString(const std::string& text) {
    // Each byte, read as unsigned char, becomes the code point of the same value, so bytes 0x80 to
    // 0xFF map to U+0080 to U+00FF and the length is unchanged.
    std::wstring result(text.size(), L'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        result[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    }
    return result;
}

std::string ToNarrowString(const std::wstring& text) {
    std::string result(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<uint32_t>(text[i]);
        // All or nothing: a single character above 255 anywhere gives an empty result, not a
        // partial one.
        if (code > 255) {
            return std::string();
        }
        result[i] = static_cast<char>(code);
    }
    return result;
}

std::string ToUpper(const std::string& text) {
    std::string result = text;
    for (char& c : result) {
        // Converted one character at a time, so the length never changes.
        c = ToUpperAscii(c);
    }
    return result;
}

std::wstring ToUpperWide(const std::wstring& text) {
    std::wstring result = text;
    for (wchar_t& c : result) {
        c = ToUpperAscii(c);
    }
    return result;
}

std::string TrimString(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    // Both ends are trimmed independently, and a string of spaces only becomes empty.
    while (begin < end && IsTrimSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsTrimSpace(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

int FindNoCase(const char* text, const char* pattern) {
    const size_t textLength = std::strlen(text);
    const size_t patternLength = std::strlen(pattern);
    // An empty text never matches, even with an empty pattern, while an empty pattern in a
    // non-empty text matches at 0.
    if (patternLength > textLength || textLength == 0) {
        return -1;
    }
    // Every start position is compared character by character through ToLowerAscii on both sides;
    // the first match wins.
    for (size_t start = 0; start + patternLength <= textLength; ++start) {
        size_t i = 0;
        while (i < patternLength && ToLowerAscii(text[start + i]) == ToLowerAscii(pattern[i])) {
            ++i;
        }
        if (i == patternLength) {
            return static_cast<int>(start);
        }
    }
    return -1;
}

bool WStringToInt(const std::wstring& text, int& result) {
    // result is zeroed even when the text is rejected.
    result = 0;
    if (text.empty()) {
        return false;
    }
    // Only a leading '-' is recognised; a '+' or a space fails.
    const bool negative = text[0] == L'-';
    // Accumulated unsigned so that overflow wraps as the format intends.
    uint32_t value = 0;
    uint32_t base = 10;
    // A lone "-", with no digits, returns true with 0.
    for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        uint32_t digit = 0;
        // The 'x' is accepted only at index 1 while the value is still 0: "0x1F" gives 31, but
        // "-0x1F" fails because its 'x' is at index 2.
        if (i == 1 && value == 0 && (c == L'x' || c == L'X')) {
            base = 16;
            continue;
        }
        if (c >= L'0' && c <= L'9') {
            digit = static_cast<uint32_t>(c - L'0');
        } else if (base == 16 && c >= L'A' && c <= L'F') {
            digit = static_cast<uint32_t>(c - L'A' + 10);
        } else if (base == 16 && c >= L'a' && c <= L'f') {
            digit = static_cast<uint32_t>(c - L'a' + 10);
        } else {
            return false;
        }
        // Overflow wraps modulo 2^32 instead of failing: "4294967296" gives 0 and "0xFFFFFFFF"
        // gives -1.
        value = value * base + digit;
    }
    // The negation is done on the unsigned value, so "-2147483648" gives INT_MIN without signed
    // overflow.
    result = static_cast<int>(negative ? 0u - value : value);
    return true;
}

bool WStringToDouble(const std::wstring& text, double& result) {
    result = 0;
    if (text.empty()) {
        return false;
    }
    // As in WStringToInt, only a leading '-' is a sign; there is no exponent, and a lone "-" or
    // "." gives 0 with true.
    const bool negative = text[0] == L'-';
    double value = 0;
    bool fraction = false;
    double weight = 0.1;
    for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // Only the first '.' is a decimal point; a second one fails as a non-digit.
        if (c == L'.' && !fraction) {
            fraction = true;
            continue;
        }
        if (c < L'0' || c > L'9') {
            return false;
        }
        const int digit = c - L'0';
        if (!fraction) {
            value = value * 10 + digit;
        } else {
            // Each fraction digit is scaled by a running weight, so "1.25" sums 1 + 0.2 + 0.05.
            value += digit * weight;
            weight /= 10;
        }
    }
    // "-0" gives negative zero, since the sign is applied to the value 0.
    result = negative ? -value : value;
    return true;
}

}  // namespace Zest

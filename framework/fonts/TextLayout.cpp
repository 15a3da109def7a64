// The text layout of the drawing context: single lines whose inline tags switch the colour, and
// blocks broken into lines at spaces and line feeds to fit a width. The font measures and draws
// the characters; this decides where each piece goes and in which colour.
#include <algorithm>
#include <cstdint>

#include "framework/app/IntConversion.h"
#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"

namespace Zest {

namespace {

constexpr wchar_t kCaret = L'^';
constexpr wchar_t kLineFeed = 10;
// A tag: the caret, six characters and one closing character.
constexpr size_t kTagLength = 8;

// Upper and lower case both count, and any character that is not a hex digit reads as 0. For
// example, 'c' gives 12.
int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    return 0;
}

// The colour of the six characters after a caret; "oldclr" is the restore colour, any other
// word beginning with 'o' is black.
Color TagColor(const std::wstring& text, size_t at, int restoreColor) {
    if (text[at] == L'o') {
        return text.compare(at, 6, L"oldclr") == 0 ? Color(restoreColor) : Color(0, 0, 0, 0);
    }
    // Each pair of characters makes one channel, high digit first. For example, "FF8000" gives
    // 15*16+15 = 255, 8*16+0 = 128 and 0.
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        rgb[i] = HexDigit(text[at + 2 * i]) * 16 + HexDigit(text[at + 2 * i + 1]);
    }
    return Color(rgb[0], rgb[1], rgb[2]);
}

}  // namespace

// Returns the pixel width of the text between offset and offset + length, with tags given no
// width. Justification 0 centres the text in width, 1 right-aligns it, and any other value leaves
// x as given.
int Graphics::WriteString(const std::wstring& text, int x, int y, int width, int justification,
                          bool drawString, int offset, int length, int restoreColor) {
    if (mFont == nullptr) {
        return 0;
    }
    // With -1, "oldclr" tags go back to the colour this call started with.
    if (restoreColor == -1) {
        restoreColor = static_cast<int>(mColor.ToInt());
    }
    // The measuring call passes -1 and false, so it never recurses again. For example, width 100
    // and measured 60 move x by 20 when centred and by 40 when right-aligned. Text wider than
    // width moves left.
    if (drawString && (justification == 0 || justification == 1)) {
        const int64_t measured =
            WriteString(text, x, y, width, -1, false, offset, length, restoreColor);
        const int64_t room = int64_t{width} - measured;
        x = ClampToInt(x + (justification == 0 ? room / 2 : room));
    }

    // A negative length, or one that runs past the text, means up to the end. For example, size
    // 10, offset 8 and length 5 give end 10.
    const size_t begin = std::clamp<int64_t>(offset, 0, text.size());
    const size_t end = length < 0 || begin + length > text.size() ? text.size() : begin + length;

    std::wstring run;
    int64_t laidOut = 0;
    for (size_t i = begin; i < end; ++i) {
        const wchar_t c = text[i];
        // With coloured strings off, a caret is an ordinary character.
        if (c != kCaret || !mWriteColoredString) {
            run += c;
            continue;
        }
        // A doubled caret stands for one caret and uses up both characters.
        if (i + 1 < end && text[i + 1] == kCaret) {
            run += kCaret;
            ++i;
            continue;
        }
        if (end - i < kTagLength) {
            break;  // a cut-off tag ends the text
        }
        // Only drawing changes the colour: a measuring pass (the one before centred or
        // right-aligned text, the widths of wrapped lines) must leave it as it was.
        if (drawString) {
            // The text before the tag is drawn in the colour that was in force, at x plus the
            // width laid out so far.
            DrawString(run, ClampToInt(x + laidOut), y);
            const Color tag = TagColor(text, i + 1, restoreColor);
            // A tag changes only red, green and blue; the current alpha is kept.
            mColor = Color(tag.mRed, tag.mGreen, tag.mBlue, mColor.mAlpha);
        }
        // Measuring advances laidOut in the same way as drawing, so the measured width matches the
        // drawn width.
        laidOut += mFont->StringWidth(run);
        run.clear();
        // Together with the loop's ++i, this moves past the caret and the seven characters after
        // it.
        i += kTagLength - 1;
    }
    if (drawString) {
        DrawString(run, ClampToInt(x + laidOut), y);
    }
    return ClampToInt(laidOut + mFont->StringWidth(run));
}

// Cuts the line so that no character at or beyond charLimit is drawn. For example, offset 40,
// length 20 and limit 50 leave length 10. It returns -1 once offset has reached the limit, and the
// caller stops on that.
int Graphics::WriteWordWrappedLine(const std::wstring& text, int offset, int length, int x, int y,
                                   int width, int justification, int restoreColor, int charLimit) {
    if (int64_t{offset} + length > charLimit) {
        length = charLimit - offset;
        if (length <= 0) {
            return -1;
        }
    }
    return WriteString(text, x, y, width, justification, true, offset, length, restoreColor);
}

int Graphics::WriteWordWrapped(const Rect& rect, const std::wstring& text, int lineSpacing,
                               int justification, int* maxWidth, int maxChars, int* lastWidth) {
    if (mFont == nullptr) {
        return 0;
    }
    // Tags change mColor while the lines are drawn; this value is put back at the end.
    const Color originalColor = mColor;
    // Opaque colours go without their alpha byte so that opaque white is never taken for -1.
    uint32_t packed = originalColor.ToInt();
    if ((packed & 0xFF000000u) == 0xFF000000u) {
        packed &= 0x00FFFFFFu;
    }
    // Passing the colour explicitly makes every line's "oldclr" tags go back to the colour the
    // block started with, not to whatever colour the previous line left.
    const int restoreColor = static_cast<int>(packed);
    // A negative maxChars means the whole text.
    if (maxChars < 0) {
        maxChars = static_cast<int>(std::min<size_t>(text.size(), INT32_MAX));
    }
    if (lineSpacing == -1) {
        lineSpacing = mFont->GetLineSpacing();
    }
    // The distance from the rectangle's top to the first line's baseline.
    const int64_t firstBaseline = int64_t{mFont->GetAscent()} - mFont->GetAscentPadding();

    const size_t length = text.size();
    size_t lineStart = 0;
    size_t pos = 0;
    int64_t lineWidth = 0;
    wchar_t previous = 0;
    wchar_t last = 0;
    int64_t breakPos = -1;
    int64_t baseline = rect.mY + firstBaseline;
    int lines = 0;
    int widest = 0;
    int lastLineWidth = 0;
    bool stopped = false;

    // Records a finished line and resets the state of the next one. Clearing previous stops
    // kerning from reaching across the break.
    auto layLine = [&](int width) {
        widest = std::max(widest, width);
        lastLineWidth = width;
        ++lines;
        lineWidth = 0;
        previous = 0;
        breakPos = -1;
        baseline += lineSpacing;
    };

    while (pos < length) {
        const size_t unitStart = pos;
        const wchar_t c = text[pos];
        // A tag takes up the caret and the seven characters after it.
        if (c == kCaret && mWriteColoredString && pos + 1 < length) {
            if (text[pos + 1] != kCaret) {
                pos += kTagLength;  // a tag has no width
                continue;
            }
            // pos now points at the second caret, so the pair is measured and stepped over as one
            // caret.
            ++pos;  // a doubled caret is one caret
        }
        last = c;
        bool overflow = false;
        // The last space or line feed seen is where the line breaks; a line feed ends the line
        // even when the line still fits.
        if (c == L' ') {
            breakPos = static_cast<int64_t>(pos);
        } else if (c == kLineFeed) {
            breakPos = static_cast<int64_t>(pos);
            overflow = true;
        }
        lineWidth += mFont->CharWidthKern(c, previous);
        previous = c;
        if (!overflow && lineWidth <= rect.mWidth) {
            ++pos;
            continue;
        }

        const int y = ClampToInt(baseline);
        if (breakPos < 0) {
            // Break before the overflowing character, keeping at least one on the line.
            const size_t lineEnd = unitStart > lineStart ? unitStart : pos + 1;
            const int width = WriteWordWrappedLine(
                text, static_cast<int>(lineStart), static_cast<int>(lineEnd - lineStart), rect.mX,
                y, rect.mWidth, justification, restoreColor, maxChars);
            if (width < 0) {
                stopped = true;
                break;
            }
            lineStart = pos = lineEnd;
            layLine(width);
            continue;
        }

        // The line ends before the break character, so the space or line feed is not drawn.
        const int lineLength = static_cast<int>(breakPos - static_cast<int64_t>(lineStart));
        // Only lines whose translated baseline lies within the clip, extended by one line spacing,
        // are drawn. Every line is still measured on the next call, so the widths and the line
        // count cover the whole text.
        const int64_t targetY = static_cast<int64_t>(static_cast<float>(y) + mTransY);
        if (targetY >= mClipRect.mY &&
            targetY < int64_t{mClipRect.mY} + mClipRect.mHeight + lineSpacing) {
            WriteWordWrappedLine(text, static_cast<int>(lineStart), lineLength, rect.mX, y,
                                 rect.mWidth, justification, restoreColor, maxChars);
        }
        const int width = WriteString(text, rect.mX, y, rect.mWidth, -1, false,
                                      static_cast<int>(lineStart), lineLength, restoreColor);
        pos = static_cast<size_t>(breakPos) + 1;
        // After a break at a space, the spaces that follow are skipped so the next line does not
        // start with them. After a line feed they are kept.
        if (c != kLineFeed) {
            while (pos < length && text[pos] == L' ') {
                ++pos;
            }
        }
        lineStart = pos;
        layLine(width);
    }

    // Trailing text without a break becomes the last line. Text ending in a line feed adds an
    // empty line of width 0.
    if (!stopped && lineStart < length) {
        const int width = WriteWordWrappedLine(
            text, static_cast<int>(lineStart), static_cast<int>(length - lineStart), rect.mX,
            ClampToInt(baseline), rect.mWidth, justification, restoreColor, maxChars);
        if (width >= 0) {
            layLine(width);
        }
    } else if (!stopped && last == kLineFeed) {
        layLine(0);
    }

    mColor = originalColor;
    if (maxWidth != nullptr) {
        *maxWidth = widest;
    }
    if (lastWidth != nullptr) {
        *lastWidth = lastLineWidth;
    }
    // The height is the first baseline, one line spacing per further line, and the descent. For
    // example, ascent 12, padding 2, spacing 16, descent 4 and 3 lines give 10 + 32 + 4 = 46.
    return ClampToInt(firstBaseline + int64_t{lines - 1} * lineSpacing + mFont->GetDescent());
}

int Graphics::DrawStringWordWrapped(const std::wstring& text, int x, int y, int wrapWidth,
                                    int lineSpacing, int justification, int* maxWidth) {
    if (mFont == nullptr) {
        return 0;
    }
    // The top is set so that the first baseline, top + ascent - padding, falls exactly on y.
    const Rect rect(x, y - mFont->GetAscent() + mFont->GetAscentPadding(), wrapWidth, 0);
    return WriteWordWrapped(rect, text, lineSpacing, justification, maxWidth, -1);
}

int Graphics::GetWordWrappedHeight(int width, const std::wstring& text, int lineSpacing,
                                   int* maxWidth) {
    // Laid out on a separate Graphics that is given only this font. Justification -1 leaves the
    // lines unshifted, and only the height and the widest line are used.
    Graphics measure(nullptr);
    measure.SetFont(mFont);
    return measure.WriteWordWrapped(Rect(0, 0, width, 0), text, lineSpacing, -1, maxWidth, -1);
}

}  // namespace Zest

// System fonts: a face found by name among the installed fonts (the nearest installed face when
// the name itself is not there), sized by its character height in pixels, with weight, italic and
// underline; its ascent and line height, the width of a text, and the text rendered as coverage
// (0-255 per pixel) so that the caller colours and places it. Text is 16-bit character units.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Plat {

struct TextFontDesc {
    std::string faceName;
    // The character (em) height in pixels.
    int pixelHeight = 13;
    // 400 normal, 700 bold; 600 and above count as bold.
    int weight = 400;
    bool italic = false;
    bool underline = false;
};

class TextFont {
public:
    // Null when no installed face at all can be found or the height is not positive.
    static std::unique_ptr<TextFont> Create(const TextFontDesc& desc);

    virtual ~TextFont() = default;

    virtual const TextFontDesc& Desc() const = 0;
    // The family of the face that was found.
    virtual std::string FamilyName() const = 0;
    // Pixels from the top of a line to the baseline, and from the top to the bottom.
    virtual int Ascent() const = 0;
    virtual int Height() const = 0;
    // The advance of the text laid out on one line.
    virtual int Width(const std::wstring& text) = 0;
    // Renders the text with the line's top-left corner at (-left, 0) into a width x height
    // coverage map of rows stride bytes apart; what falls outside is cut. Coverage of
    // overlapping glyphs takes the larger value. Each glyph is rendered once and kept.
    virtual void Render(const std::wstring& text, std::uint8_t* coverage, int width, int height,
                        int stride, long left) = 0;
};

// Off, every glyph is rendered afresh on every call (tests compare the two); on by default.
void SetGlyphCacheEnabled(bool enabled);

}  // namespace Plat

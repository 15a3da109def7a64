// The abstract font through which every text is measured and drawn. Positions given to a font
// are pen positions on the baseline: the text's top edge lies GetAscent pixels above y.
#pragma once

#include <string>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

namespace Zest {

class Graphics;

class Font {
public:
    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = delete;
    virtual ~Font() = default;

    virtual int GetAscent() { return mAscent; }
    virtual int GetAscentPadding() { return mAscentPadding; }
    virtual int GetDescent() { return mHeight - mAscent; }
    virtual int GetHeight() { return mHeight; }
    virtual int GetLineSpacingOffset() { return mLineSpacingOffset; }
    virtual int GetLineSpacing() { return mHeight + mLineSpacingOffset; }

    virtual int StringWidth(const std::wstring& /*text*/) { return 0; }
    virtual int CharWidth(wchar_t c) { return StringWidth(std::wstring(1, c)); }
    virtual int CharWidthKern(wchar_t c, wchar_t /*previous*/) { return CharWidth(c); }
    // Draws at the pen position (x, y); the font applies the context's translation itself.
    virtual void DrawString(Graphics* /*g*/, int /*x*/, int /*y*/, const std::wstring& /*text*/,
                            const Color& /*color*/, const Rect& /*clipRect*/) {}
    virtual Font* Duplicate() = 0;

    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mLineSpacingOffset = 0;
};

}  // namespace Zest

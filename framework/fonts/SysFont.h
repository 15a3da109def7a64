// A font of the system: an installed face by name (the nearest installed one when the name is not
// there), measured and drawn by the platform's text service. Drawing renders the text into a
// temporary straight-alpha image of the text colour and draws that through the drawing context,
// so translation and clipping apply as to any image. A line wider than an image may be is drawn
// in slices.
#pragma once

#include <memory>
#include <string>

#include "framework/fonts/Font.h"

namespace Plat {
class TextFont;
}

namespace Zest {

class FontHost;

class SysFont : public Font {
public:
    // The engine's fonts: the installed host, a fixed 96 dots per inch.
    SysFont(const std::string& faceName, int pointSize, bool bold = false, bool italics = false,
            bool underline = false);
    // At the dots per inch of the host's screen. The character set is kept for completeness; the
    // face chosen does not depend on it.
    SysFont(FontHost* app, const std::string& faceName, int pointSize, int charSet, bool bold,
            bool italics, bool underline);
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    int StringWidth(const std::wstring& text) override;
    void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                    const Rect& clipRect) override;
    Font* Duplicate() override;

    // pointSize * dpi / 72, rounded to the nearest whole number as the system does.
    static int PointsToPixels(int pointSize, int dpi);

    // Null when no face could be made: the font then measures 0 and draws nothing.
    std::unique_ptr<Plat::TextFont> mHFont;
    FontHost* mApp = nullptr;
    int mCharSet = 0;

private:
    // Draws width pixels of the line from `left` on, at x.
    void DrawSlice(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                   long left, int width);
    void Init(FontHost* app, const std::string& faceName, int pointSize, int charSet, bool bold,
              bool italics, bool underline, bool useDpi);
};

}  // namespace Zest

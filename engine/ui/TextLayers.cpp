/*
 * Reads labels and text layers from widget elements and renders them into a cached image for each
 * widget. Colour attributes parse as hexadecimal AARRGGBB, and fonts are looked up by name.
 * DrawCachedText asks KCTextCache::Prepare for an image of the widget's size, and Revalidate tells
 * it whether to render again. RenderTextLayers then writes the text once for each layer with a
 * font, and DrawTextCache draws the result through the widget's transform. AlignTextRect measures
 * the wrapped height in the normal layer's font to place centred or bottom text.
 */
#include "engine/ui/TextLayers.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineUtil.h"
#include "engine/core/LocTable.h"
#include "engine/ui/CandyWidget.h"
#include "engine/ui/UiServices.h"
#include "framework/app/IntConversion.h"
#include "framework/app/Strings.h"
#include "framework/graphics/Graphics.h"

namespace {

// The order matches the layer indices, so layer 0 is read from the element with id "shadow".
constexpr const char* kLayerIds[kTextLayerCount] = {"shadow", "stroke", "normal", "gradient"};
// Font names longer than this are cut.
constexpr size_t kMaxFontName = 127;

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

// As an unsigned hexadecimal conversion reads it: leading blanks, an optional "0x", then digits
// up to the first other character; values beyond 32 bits stop at 0xFFFFFFFF.
uint32_t ParseHex(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) {
        ++i;
    }
    // The prefix is skipped only when a hex digit follows it, so "0x" alone reads as 0 from its
    // leading zero.
    if (i + 2 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X') &&
        HexDigit(text[i + 2]) >= 0) {
        i += 2;
    }
    uint64_t value = 0;
    for (; i < text.size() && HexDigit(text[i]) >= 0; ++i) {
        // Saturating at each step keeps the 64-bit value from overflowing on long input:
        // 0xFFFFFFFF * 16 + 15 still fits before the min.
        value = std::min<uint64_t>(value * 16 + static_cast<uint64_t>(HexDigit(text[i])),
                                   0xFFFFFFFFull);
    }
    return static_cast<uint32_t>(value);
}

Zest::Color ColorOf(uint32_t argb) {
    // Example: 0x80FF0000 passes 255, 0 and 0 for the colour bytes and 128 for the alpha.
    return Zest::Color(static_cast<int>(argb >> 16 & 0xFF), static_cast<int>(argb >> 8 & 0xFF),
                       static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24));
}

}  // namespace

std::wstring LoadLabel(XmlNode node) {
    char id[128];
    if (!XmlGetAttrString(node, L"label", id, sizeof(id))) {
        return {};
    }
    if (gUiServices != nullptr && gUiServices->mLocTable != nullptr) {
        return gUiServices->mLocTable->GetText(id);
    }
    return L"$" + Zest::ToWideString(std::string(id));
}

bool XmlGetAttrHexColor(XmlNode node, const char* name, Zest::Color& color) {
    const std::wstring wideName(name, name + std::char_traits<char>::length(name));
    std::wstring text;
    if (!XmlGetAttrWString(node, wideName.c_str(), text, 64)) {
        return false;
    }
    color = ColorOf(ParseHex(text));
    return true;
}

bool ReadTextLayer(XmlNode node, int layer, KCTextLayer& result) {
    const XmlNode element = XmlSelectNode(node, "textattr[@id=$id]", {{"id", kLayerIds[layer]}});
    if (!element) {
        return false;
    }
    result.mColor = Zest::Color::White;
    XmlGetAttrHexColor(element, "color", result.mColor);
    // Hover and disabled default to the colour just read, so these copies must come after `color`
    // and before their own attributes.
    result.mHoverColor = result.mColor;
    result.mDisabledColor = result.mColor;
    XmlGetAttrHexColor(element, "hcolor", result.mHoverColor);
    XmlGetAttrHexColor(element, "dcolor", result.mDisabledColor);
    std::string font;
    if (XmlGetAttrStdString(element, "font", font)) {
        // Names are cut before the lookup, so two names sharing their first 127 characters find
        // the same font.
        font.resize(std::min(font.size(), kMaxFontName));
        result.mFont = GetFontByName(font);
    }
    return true;
}

Zest::MemoryImage* KCTextCache::Prepare(int width, int height) {
    // Each side is checked before the product, which is taken in 64 bits so that large sides
    // cannot overflow int.
    const bool fits = width > 0 && height > 0 && width <= Zest::kMaxImageSide &&
                      height <= Zest::kMaxImageSide &&
                      int64_t{width} * height <= Zest::kMaxImagePixels;
    if (!fits) {
        mImage.reset();
        return nullptr;
    }
    if (mImage == nullptr || mImage->GetWidth() != width || mImage->GetHeight() != height) {
        mImage = std::make_unique<Zest::MemoryImage>();
        mImage->Create(width, height);
        mValid = false;
        // A Create that did not give the asked size leaves no image, so callers only ever get an
        // image of the size they asked for.
        if (mImage->GetWidth() != width || mImage->GetHeight() != height) {
            mImage.reset();
            return nullptr;
        }
    }
    return mImage.get();
}

bool KCTextCache::Revalidate() {
    // Without an image there is nothing to clear, and a valid cache keeps what it has drawn.
    if (mValid || mImage == nullptr) {
        return false;
    }
    mValid = true;
    // Cleared because the layers are written over whatever the image held before.
    mImage->Clear();
    return true;
}

void RenderTextLayers(Zest::MemoryImage& image, const KCTextLayers& layers, bool disabled,
                      const std::wstring& text, int length, const Zest::Rect& rect, int lineSpacing,
                      int justification) {
    // A length of 0 or less, or an empty text, renders nothing.
    const int count = std::clamp(length, 0, static_cast<int>(text.size()));
    if (count == 0) {
        return;
    }
    Zest::Graphics graphics(&image);
    // Each layer writes the same text into the same rectangle; the array order puts the shadow
    // first and the gradient last, on top.
    for (const KCTextLayer& layer : layers) {
        if (layer.mFont == nullptr) {
            continue;
        }
        graphics.SetFont(layer.mFont);
        graphics.SetColor(disabled ? layer.mDisabledColor : layer.mColor);
        graphics.WriteWordWrapped(rect, text, lineSpacing, justification, nullptr, count);
    }
}

int GetTextLayersHeight(Zest::MemoryImage& image, const KCTextLayers& layers,
                        const std::wstring& text, int width, int lineSpacing) {
    Zest::Graphics graphics(&image);
    // Only the normal layer's font is measured, so the other layers' fonts never change the
    // placement.
    graphics.SetFont(layers[kTextLayerNormal].mFont);
    return graphics.GetWordWrappedHeight(width, text, lineSpacing);
}

Zest::Rect AlignTextRect(Zest::MemoryImage& image, const KCTextLayers& layers,
                         const std::wstring& text, int valign, const Zest::Rect& widget,
                         int lineSpacing, int woffset, int hoffset) {
    const int height = GetTextLayersHeight(image, layers, text, widget.mWidth, lineSpacing);
    // Sizes and offsets come from the description: the placement is worked out wide.
    const int64_t room = int64_t{widget.mHeight} - height;
    // Example: a widget 100 high with text 40 high leaves room 60, so centred text starts at 30
    // and bottom text at 60; text taller than the widget gets a negative top.
    const int64_t top = valign == 0 ? room / 2 : room;
    return Zest::Rect(woffset, Zest::ClampToInt(hoffset + top), widget.mWidth, height);
}

void DrawTextCache(KCCandyWidget& widget, Zest::Graphics& graphics, Zest::MemoryImage& image) {
    const Zest::Matrix3 matrix = widget.GetShiftedTransform();
    // Clipped to the widget's bounds and then to the target image, so the transformed image cannot
    // draw outside either.
    const Zest::Rect clip = widget.GetClippedBounds(widget.GetDrawnBounds());
    const Zest::Image& target = *graphics.mDestImage;
    // The state is pushed so that the colour, colourise flag and clip set here do not carry over
    // into later drawing.
    graphics.PushState();
    graphics.SetColorizeImages(true);
    graphics.SetColor(widget.GetTreeColor());
    graphics.mClipRect = clip.Intersection(Zest::Rect(0, 0, target.GetWidth(), target.GetHeight()));
    graphics.DrawImageMatrix(&image, matrix, Zest::Rect(0, 0, image.GetWidth(), image.GetHeight()),
                             0.0f, 0.0f);
    graphics.PopState();
}

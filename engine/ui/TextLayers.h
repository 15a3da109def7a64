// What texts and buttons share: up to four text layers (0 shadow, 1 stroke, 2 normal,
// 3 gradient) drawn in that order with their own font and colours at the same rectangle, read
// from the `textattr` children of a widget element, and the cached image the layers are
// rendered into, which the widget then draws through its transform.
//
//   textattr id        "shadow", "stroke", "normal" or "gradient"
//   color              hexadecimal 0xAARRGGBB without prefix, the alpha as written (opaque white
//                      when missing)
//   hcolor, dcolor     hover and disabled colour (`color` when missing)
//   font               font name of the font registry; a layer without a font is not drawn
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/core/Xml.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/MemoryImage.h"

namespace Zest {
class Font;
class Graphics;
}  // namespace Zest

class KCCandyWidget;

struct KCTextLayer {
    Zest::Font* mFont = nullptr;
    Zest::Color mColor;
    Zest::Color mHoverColor;
    Zest::Color mDisabledColor;
};

inline constexpr int kTextLayerCount = 4;
inline constexpr int kTextLayerNormal = 2;
using KCTextLayers = std::array<KCTextLayer, kTextLayerCount>;

// The text of the element's `label` id in the localisation table ("$" and the id when the table
// has none); empty without `label`.
std::wstring LoadLabel(XmlNode node);

// Reads the colour; false, leaving it alone, when the attribute is missing. Text that is not a
// hexadecimal number reads as far as it is one (nothing: 0).
bool XmlGetAttrHexColor(XmlNode node, const char* name, Zest::Color& color);

// Reads each layer's `textattr` child; layers without one are left out.
template <typename SetLayer>
void LoadTextLayers(XmlNode node, SetLayer&& setLayer);
// One layer's attributes; false without the element.
bool ReadTextLayer(XmlNode node, int layer, KCTextLayer& result);

// The image a text is rendered into, of the widget's size. Sizes an image cannot hold
// (negative, empty, too large) leave no image: then no text is drawn.
class KCTextCache {
public:
    void Invalidate() { mValid = false; }
    void Drop() { mImage.reset(); }
    bool IsValid() const { return mValid; }
    // The image of that size, re-made (and invalid) when missing or of another size; null when
    // the size cannot be held.
    Zest::MemoryImage* Prepare(int width, int height);
    // Marks the cache valid; true when it was not, and was cleared to be drawn again.
    bool Revalidate();
    Zest::MemoryImage* GetImage() const { return mImage.get(); }

private:
    std::unique_ptr<Zest::MemoryImage> mImage;
    bool mValid = false;
};

// The layers' text written word-wrapped into the rectangle of the image, at most `length`
// characters of it (clamped to 0 .. text length).
void RenderTextLayers(Zest::MemoryImage& image, const KCTextLayers& layers, bool disabled,
                      const std::wstring& text, int length, const Zest::Rect& rect, int lineSpacing,
                      int justification);

// The word-wrapped height of the text at the width in the normal layer's font.
int GetTextLayersHeight(Zest::MemoryImage& image, const KCTextLayers& layers,
                        const std::wstring& text, int width, int lineSpacing);

// The text's rectangle in a widget of that size, centred (valign 0) or at the bottom (1): as
// high as the word-wrapped text, moved by the offsets.
Zest::Rect AlignTextRect(Zest::MemoryImage& image, const KCTextLayers& layers,
                         const std::wstring& text, int valign, const Zest::Rect& widget,
                         int lineSpacing, int woffset, int hoffset);

// The cached image drawn through the widget's transform (with its screen shift), clipped to the
// widget's bounds on screen.
void DrawTextCache(KCCandyWidget& widget, Zest::Graphics& graphics, Zest::MemoryImage& image);

// The first `length` characters of the text drawn through the widget's width x height cache:
// rendered again into the rectangle rectOf(cache image) when the cache was invalidated, then
// drawn with DrawTextCache. An empty text or a size the cache cannot hold draws nothing.
template <typename RectOf>
void DrawCachedText(KCCandyWidget& widget, int width, int height, Zest::Graphics& graphics,
                    KCTextCache& cache, const KCTextLayers& layers, bool disabled,
                    const std::wstring& text, int length, RectOf&& rectOf, int lineSpacing,
                    int justification) {
    if (text.empty()) {
        return;
    }
    Zest::MemoryImage* image = cache.Prepare(width, height);
    if (image == nullptr) {
        return;
    }
    if (cache.Revalidate() && layers[kTextLayerNormal].mFont != nullptr) {
        RenderTextLayers(*image, layers, disabled, text, length, rectOf(*image), lineSpacing,
                         justification);
    }
    DrawTextCache(widget, graphics, *image);
}

template <typename SetLayer>
void LoadTextLayers(XmlNode node, SetLayer&& setLayer) {
    for (int layer = 0; layer < kTextLayerCount; ++layer) {
        KCTextLayer read;
        if (ReadTextLayer(node, layer, read)) {
            setLayer(layer, read);
        }
    }
}

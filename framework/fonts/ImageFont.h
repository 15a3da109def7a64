// The bitmap font: measures and draws text with the layers of a font description that apply to
// its point size, scale and tags, each layer's glyphs taken from its image (or from a scaled copy
// made for this font). Glyphs of one string are drawn in order of their drawing order, so that
// every glyph of a lower order lies under every glyph of a higher one.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/CriticalSection.h"
#include "framework/fonts/Font.h"
#include "framework/fonts/FontData.h"

namespace Zest {

class FontHost;
class Image;

// A layer of the description in use by one font, with the image its glyphs come from.
class ActiveFontLayer {
public:
    ActiveFontLayer() = default;
    // An owned image is copied, so that the copy owns its own.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer() = default;

    // The glyph's rectangle in mScaledImage; empty for a character the layer does not describe.
    Rect CharRect(wchar_t c) const {
        const auto found = mScaledCharImageRects.find(c);
        return found != mScaledCharImageRects.end() ? found->second : Rect();
    }

    const FontLayer* mBaseFontLayer = nullptr;
    Image* mScaledImage = nullptr;
    bool mOwnsImage = false;
    std::map<wchar_t, Rect> mScaledCharImageRects;

private:
    std::unique_ptr<Image> mOwnedImage;
    friend class ImageFont;
};

class ImageFont : public Font {
public:
    // Glyph records one drawing call can hold (characters x active layers).
    static constexpr int kMaxGlyphs = 4096;

    // Loads the description; one that fails leaves a font that measures 0 and draws nothing.
    // A null host means the installed one.
    ImageFont(FontHost* app, const std::string& fontDescFileName);
    // Shares the font data.
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    int StringWidth(const std::wstring& text) override;
    int CharWidth(wchar_t c) override;
    int CharWidthKern(wchar_t c, wchar_t previous) override;
    void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                    const Rect& clipRect) override;
    Font* Duplicate() override;

    // Chooses the layers for the point size, scale and tags and computes the metrics.
    virtual void PrepareLayers();
    // Draws the text with the pen starting at (x, y); drawnAreas receives each glyph's
    // rectangle and width the advance of the pen. The clip rectangle is not used: the context
    // clips every glyph.
    virtual void DrawStringEx(Graphics* g, int x, int y, const std::wstring& text,
                              const Color& color, const Rect* clipRect,
                              std::vector<Rect>* drawnAreas, int* width);
    virtual void SetPointSize(int pointSize);
    virtual int GetPointSize();
    virtual void SetScale(double scale);
    virtual int GetDefaultPointSize();
    // Tags are compared upper-cased. Add and Remove tell whether the tags changed.
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag);
    // A single define's text, a list define as "(a, b)", or "".
    virtual std::wstring GetDefine(const std::wstring& name);
    // Rebuilds the layers when they no longer match point size, scale and tags.
    virtual void Prepare();

    // Held by every drawing call and every measurement: the glyph tables are shared by all
    // image fonts, and measuring may rebuild a font's layers.
    static CriticalSection& GlyphTableLock();

    FontData* mFontData = nullptr;
    int mPointSize = 0;
    std::vector<std::string> mTagVector;
    bool mActiveListValid = false;
    std::list<ActiveFontLayer> mActiveLayerList;
    double mScale = 1.0;

private:
    // The numerator and denominator that scale the values of a layer.
    struct LayerScale {
        double numerator;
        double denominator;
        double Factor() const { return numerator / denominator; }
        int Apply(int64_t value) const;
    };
    LayerScale ScaleOf(const FontLayer& layer) const;
    bool IsLayerActive(const FontLayer& layer) const;
    void BuildScaledImage(ActiveFontLayer& active, const LayerScale& scale);
    void InvalidateLayers() { mActiveListValid = false; }
};

}  // namespace Zest

// A localised, word-wrapped text in up to four layers over optional background textures. The
// label may hold placeholders, a variable name between two '%', replaced by the text variables'
// values and kept up to date while the text is on screen ("onchange" is sent to the effect at
// every change). The text is rendered into a cached image of the widget's size, drawn through
// the widget's transform so that it scales, turns and fades with it.
//
// The element (type "kctext"), besides the common attributes:
//
//   label                  text id of the localisation table (empty label when missing)
//   line_spacing           -1 = the font's
//   justify                -1 left, 0 centred, 1 right (-1)
//   valign                 -1 top, 0 centred, 1 bottom, anything else an empty rectangle (-1)
//   hoffset, woffset       vertical and horizontal offset of the text rectangle (0)
//   textattr               layers, see TextLayers.h (no `hcolor`)
//   texture "normal", "disabled"   background when enabled (key 0) and disabled (key 1)
#pragma once

#include <map>
#include <string>

#include "engine/ui/CandyWidget.h"
#include "engine/ui/TextLayers.h"

class KCImageHandle;

class KCText : public KCCandyWidget {
public:
    using KCCandyWidget::KCCandyWidget;

    virtual void LoadFromXml(XmlNode node);
    virtual void SetLabel(const std::wstring& text);
    // Layers 0-3; others are ignored.
    virtual void SetTextAttr(int layer, Zest::Font* font, const Zest::Color& color,
                             const Zest::Color& disabledColor);
    // Only the first count characters are drawn, until the next update shows them all again.
    virtual void SetVisibleLength(int count);
    // While set, drawn stretched to the widget instead of everything else.
    virtual void SetOverrideImage(Zest::Image* image);
    // The first key-0 and key-1 textures show the image.
    virtual void SetImageAll(const KCImageHandle& handle);
    // Index 0 the key-0 texture, 1 the key-1 texture.
    virtual void SetTextureImage(int index, const KCImageHandle& handle,
                                 const Zest::Rect& sourceRect);

    void Update() override;
    void Draw(Zest::Graphics& graphics) override;
    void SetDisabled(bool disabled) override;
    void Deactivate() override;
    KCText* AsText() override { return this; }

    const std::wstring& GetLabel() const { return mLabel; }
    const std::wstring& GetDisplayedText() const { return mDisplayedText; }
    int GetVisibleLength() const { return mVisibleLength; }
    const KCTextCache& GetCache() const { return mCache; }
    // The font of the normal layer, which the text is wrapped and measured in; null without one.
    Zest::Font* GetFont() const { return mLayers[kTextLayerNormal].mFont; }

    int mJustify = -1;
    int mVAlign = -1;
    int mLineSpacing = -1;
    int mHOffset = 0;
    int mWOffset = 0;

private:
    void Expand();
    bool VariablesChanged();
    Zest::Rect TextRect(Zest::MemoryImage& image);

    std::wstring mLabel;
    bool mExpanded = false;
    std::map<std::string, std::wstring> mUsedVariables;
    std::wstring mDisplayedText;
    KCTextLayers mLayers;
    int mVisibleLength = 0;
    KCTextCache mCache;
    Zest::Image* mOverrideImage = nullptr;
};

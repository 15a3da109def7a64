/*
 * Keeps a label with %name% placeholders and the text shown for it. Each update of a visible text
 * expands the label again when it is new, or when any variable it used now reads differently, and
 * resets the visible length to the whole text. The expanded text, the layer fonts and colours, and
 * the disabled state all feed one cached image, and a change to any of them invalidates it so that
 * Draw renders it again. While disabled, the key-1 texture replaces the key-0 one if it has an
 * image.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/core/EngineGlobals.h"
#include "engine/core/TextVars.h"
#include "engine/core/Texture.h"
#include "engine/ui/UiServices.h"
#include "framework/graphics/Graphics.h"

namespace {

// The variable's current value; a variable nobody set is created empty.
std::wstring GetVariable(const std::string& name) {
    // Without the services a variable reads empty, so its placeholder expands to nothing.
    if (gUiServices == nullptr || gUiServices->mTextVars == nullptr) {
        return {};
    }
    return gUiServices->mTextVars->Get(name);
}

}  // namespace

void KCText::LoadFromXml(XmlNode node) {
    KCCandyWidget::LoadFromXml(node);
    SetLabel(LoadLabel(node));
    XmlGetAttrInt(node, L"line_spacing", mLineSpacing);
    XmlGetAttrInt(node, L"justify", mJustify);
    XmlGetAttrInt(node, L"valign", mVAlign);
    XmlGetAttrInt(node, L"hoffset", mHOffset);
    XmlGetAttrInt(node, L"woffset", mWOffset);
    LoadTextLayers(node, [this](int layer, const KCTextLayer& read) {
        SetTextAttr(layer, read.mFont, read.mColor, read.mDisabledColor);
    });
    LoadTextureById(node, "normal", 0);
    LoadTextureById(node, "disabled", 1);
}

void KCText::SetLabel(const std::wstring& text) {
    mLabel = text;
    // Cleared so that the next visible update expands the new label instead of keeping the old
    // text.
    mUsedVariables.clear();
    mExpanded = false;
}

void KCText::SetTextAttr(int layer, Zest::Font* font, const Zest::Color& color,
                         const Zest::Color& disabledColor) {
    if (layer < 0 || layer >= kTextLayerCount) {
        return;
    }
    mLayers[layer].mFont = font;
    mLayers[layer].mColor = color;
    mLayers[layer].mDisabledColor = disabledColor;
    mCache.Invalidate();
}

void KCText::SetVisibleLength(int count) {
    mVisibleLength = std::clamp(count, 0, static_cast<int>(mDisplayedText.size()));
    mCache.Invalidate();
}

void KCText::SetOverrideImage(Zest::Image* image) {
    mOverrideImage = image;
}

void KCText::SetImageAll(const KCImageHandle& handle) {
    for (int key = 0; key <= 1; ++key) {
        if (KCTexture* texture = GetTextureAt(key, 0)) {
            texture->SetSingleImage(handle);
        }
    }
}

void KCText::SetTextureImage(int index, const KCImageHandle& handle, const Zest::Rect& sourceRect) {
    if (index < 0 || index > 1) {
        return;
    }
    if (KCTexture* texture = GetTextureAt(index, 0)) {
        texture->SetImage(handle, sourceRect);
    }
}

bool KCText::VariablesChanged() {
    // Compares each remembered value with the current one, so a variable set after the expansion
    // triggers a new one.
    return std::any_of(mUsedVariables.begin(), mUsedVariables.end(),
                       [](const auto& entry) { return GetVariable(entry.first) != entry.second; });
}

void KCText::Expand() {
    mExpanded = true;
    mCache.Invalidate();
    mUsedVariables.clear();
    mDisplayedText.clear();
    bool inPlaceholder = false;
    std::string name;
    // Example: "Hi %who%!" with who set to "Ann" gives "Hi Ann!" and remembers who; a '%' that is
    // never closed drops everything after it.
    for (const wchar_t c : mLabel) {
        if (!inPlaceholder) {
            if (c == L'%') {
                inPlaceholder = true;
                name.clear();
            } else {
                mDisplayedText += c;
            }
            continue;
        }
        if (c != L'%') {
            // Only the low byte of each name character is kept, so names are read as 8-bit text.
            name += static_cast<char>(c & 0xFF);
            continue;
        }
        inPlaceholder = false;
        const std::wstring value = GetVariable(name);
        mDisplayedText += value;
        mUsedVariables[name] = value;
    }
    // Sent on every expansion, the first one included.
    TriggerEffect("onchange");
}

void KCText::Update() {
    if (IsVisibleInTree() && mLabel.empty()) {
        // An emptied label shows nothing, not the text of the one before.
        if (!mDisplayedText.empty()) {
            mDisplayedText.clear();
            mUsedVariables.clear();
            mCache.Invalidate();
        }
        mVisibleLength = 0;
    } else if (IsVisibleInTree()) {
        if (mExpanded && VariablesChanged()) {
            mExpanded = false;
        }
        if (!mExpanded) {
            Expand();
        }
        mVisibleLength = static_cast<int>(mDisplayedText.size());
    }
    // The disabled look is used only when it has an image; otherwise the normal texture stays
    // shown while disabled.
    const KCTexture* disabledLook = GetTextureAt(1, 0);
    const bool showDisabled = mDisabled && disabledLook != nullptr && !disabledLook->IsEmpty();
    SetTextureVisible(0, !showDisabled);
    SetTextureVisible(1, showDisabled);
    KCCandyWidget::Update();
}

Zest::Rect KCText::TextRect(Zest::MemoryImage& image) {
    switch (mVAlign) {
        // -1 takes the whole widget size at the offsets, so the text is not measured.
        case -1:
            return Zest::Rect(mWOffset, mHOffset, mWidth, mHeight);
        case 0:
        case 1:
            return AlignTextRect(image, mLayers, mDisplayedText, mVAlign, GetRect(), mLineSpacing,
                                 mWOffset, mHOffset);
        default:
            return Zest::Rect();
    }
}

void KCText::Draw(Zest::Graphics& graphics) {
    // An override image replaces the textures and the text alike.
    if (mOverrideImage != nullptr) {
        graphics.DrawImage(
            mOverrideImage, Zest::Rect(0, 0, mWidth, mHeight),
            Zest::Rect(0, 0, mOverrideImage->GetWidth(), mOverrideImage->GetHeight()));
        return;
    }
    graphics.SetColorizeImages(true);
    graphics.SetColor(GetTreeColor());
    KCCandyWidget::Draw(graphics);
    DrawCachedText(
        *this, mWidth, mHeight, graphics, mCache, mLayers, mDisabled, mDisplayedText,
        mVisibleLength, [this](Zest::MemoryImage& image) { return TextRect(image); }, mLineSpacing,
        mJustify);
}

void KCText::SetDisabled(bool disabled) {
    KCCandyWidget::SetDisabled(disabled);
    // Disabled text is drawn in other colours, so the cached image must be rendered again.
    mCache.Invalidate();
}

void KCText::Deactivate() {
    KCCandyWidget::Deactivate();
    // Frees the image; the next Prepare re-creates it as invalid, so it is rendered again.
    mCache.Drop();
}

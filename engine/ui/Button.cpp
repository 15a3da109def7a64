/*
 * Turns the widget's four keyed state textures and its mouse events into a push button. Update
 * picks the visible look each tick from the disabled, down and over flags. The mouse handlers
 * report events to the listener under the button's id and play the hover and click sounds. Touch
 * marks the widget dirty and invalidates the cached label image, so Draw renders the label again
 * in the layer colours of the current state. The state textures come from LoadFromXml; SetImageAll
 * and SetStateImage only change textures already loaded under a key.
 */
#include "engine/ui/Button.h"

#include "engine/core/CursorManager.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Texture.h"
#include "engine/ui/UiServices.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/WidgetManager.h"

namespace {

// Indexed by TextureKey, so the order must match kNormal through kDisabledLook.
constexpr const char* kTextureIds[] = {"normal", "over", "down", "disabled"};

// Does nothing when the UI services or their cursor manager are absent.
void SetCursorMode(const char* mode) {
    if (gUiServices != nullptr && gUiServices->mCursors != nullptr) {
        gUiServices->mCursors->SetMode(mode);
    }
}

// An empty name means no sound is configured for that event.
void PlaySound(const std::string& name) {
    if (!name.empty() && gUiServices != nullptr && gUiServices->mSounds != nullptr) {
        gUiServices->mSounds->PlaySound(name);
    }
}

// A look counts as present only when its texture exists and has content; otherwise Update falls
// back to another look.
bool IsShowable(const KCTexture* texture) {
    return texture != nullptr && !texture->IsEmpty();
}

}  // namespace

KCButton::KCButton(KCCandyWidget* parent, std::intptr_t id, Zest::ButtonListener* listener)
    : KCCandyWidget(parent), mId(id), mListener(listener) {
    mHasAlpha = true;
}

void KCButton::LoadFromXml(XmlNode node) {
    KCCandyWidget::LoadFromXml(node);
    SetLabel(LoadLabel(node));
    XmlGetAttrInt(node, L"line_spacing", mLineSpacing);
    XmlGetAttrInt(node, L"justify", mJustify);
    XmlGetAttrInt(node, L"valign", mVAlign);
    XmlGetAttrInt(node, L"hoffset", mHOffset);
    XmlGetAttrInt(node, L"woffset", mWOffset);
    XmlGetAttrStdString(node, "snd_hover", mHoverSound);
    XmlGetAttrStdString(node, "snd_click", mClickSound);
    for (int key = kNormal; key <= kDisabledLook; ++key) {
        LoadTextureById(node, kTextureIds[key], key);
    }
    LoadTextLayers(node, [this](int layer, const KCTextLayer& read) {
        SetTextAttr(layer, read.mFont, read.mColor, read.mHoverColor, read.mDisabledColor);
    });
}

void KCButton::SetTextAttr(int layer, Zest::Font* font, const Zest::Color& color,
                           const Zest::Color& hoverColor, const Zest::Color& disabledColor) {
    // Layers outside 0 to kTextLayerCount-1 are dropped without a change or a redraw.
    if (layer < 0 || layer >= kTextLayerCount) {
        return;
    }
    mLayers[layer] = KCTextLayer{font, color, hoverColor, disabledColor};
    Touch();
}

void KCButton::SetImageAll(const KCImageHandle& handle) {
    for (int key = kNormal; key <= kDisabledLook; ++key) {
        if (KCTexture* texture = GetTextureAt(key, 0)) {
            texture->SetSingleImage(handle);
        }
    }
    Zest::WidgetContainer::MarkDirty();
}

void KCButton::SetStateImage(const KCImageHandle& handle, int key) {
    if (KCTexture* texture = GetTextureAt(key, 0)) {
        texture->SetSingleImage(handle);
    }
    Zest::WidgetContainer::MarkDirty();
}

void KCButton::SetLabel(const std::wstring& text) {
    mLabel = text;
    mCache.Invalidate();
}

void KCButton::Touch() {
    Zest::WidgetContainer::MarkDirty();
    mCache.Invalidate();
}

void KCButton::MouseEnter() {
    KCCandyWidget::MouseEnter();
    if (mListener != nullptr) {
        mListener->ButtonMouseEnter(mId);
    }
    SetCursorMode("active");
    PlaySound(mHoverSound);
    Touch();
}

void KCButton::MouseLeave() {
    KCCandyWidget::MouseLeave();
    if (mListener != nullptr) {
        mListener->ButtonMouseLeave(mId);
    }
    SetCursorMode("normal");
    Touch();
}

void KCButton::MouseMove(int x, int y) {
    KCCandyWidget::MouseMove(x, y);
    if (mListener != nullptr) {
        mListener->ButtonMouseMove(mId, x, y);
    }
}

void KCButton::MouseButtonDown(int x, int y, int button, int clickCount) {
    KCCandyWidget::MouseButtonDown(x, y, button, clickCount);
    // A disabled button still runs the base handling and redraws, but reports no press and plays
    // no sound.
    if (!mDisabled) {
        if (mListener != nullptr) {
            mListener->ButtonPressedClicks(mId, clickCount);
        }
        PlaySound(mClickSound);
    }
    Touch();
}

void KCButton::MouseButtonUp(int x, int y, int button, int clickCount) {
    KCCandyWidget::MouseButtonUp(x, y, button, clickCount);
    // With no manager the application counts as focused; the release is reported only while the
    // mouse is still over the button.
    const bool hasFocus = mManager == nullptr || mManager->mHasAppFocus;
    if (mIsOver && hasFocus && mListener != nullptr) {
        mListener->ButtonReleased(mId);
    }
    Touch();
}

void KCButton::ShowHoverLook(bool withAdditive) {
    KCTexture* over = GetTextureAt(kOver, 0);
    // A non-additive over look replaces the normal one. An additive or missing over look leaves
    // the normal look showing, with the additive over on top only when asked.
    if (IsShowable(over) && !over->IsAdditive()) {
        SetTextureVisible(kOver, true);
        return;
    }
    SetTextureVisible(kNormal, true);
    if (withAdditive && IsShowable(over)) {
        SetTextureVisible(kOver, true);
    }
}

void KCButton::Update() {
    KCCandyWidget::Update();
    // Every look is hidden first, so only the looks chosen below are visible after this update.
    for (int key = kNormal; key <= kDisabledLook; ++key) {
        SetTextureVisible(key, false);
    }
    SetTextureVisible(kDisabledLook, mDisabled);
    if (mDisabled) {
        return;
    }
    // When held, the down look is used if present, else the hover look without its additive
    // overlay, else normal. The listener gets a held tick on every update while the press stays
    // over the button.
    if (mIsDown) {
        if (IsShowable(GetTextureAt(kDown, 0))) {
            SetTextureVisible(kDown, true);
        } else if (mIsOver) {
            ShowHoverLook(false);
        } else {
            SetTextureVisible(kNormal, true);
        }
        if (mIsOver && mListener != nullptr) {
            mListener->ButtonHeldTick(mId);
        }
        return;
    }
    if (mIsOver) {
        ShowHoverLook(true);
        return;
    }
    SetTextureVisible(kNormal, true);
    // Rewinding the over look makes its animation start from the beginning at the next hover.
    if (KCTexture* over = GetTextureAt(kOver, 0); IsShowable(over)) {
        over->Rewind();
    }
}

Zest::Rect KCButton::LabelRect(Zest::MemoryImage& image) {
    // Any valign other than 0 or 1 places the label at the top-left offset, without measuring the
    // text.
    if (mVAlign != 0 && mVAlign != 1) {
        return Zest::Rect(mWOffset, mHOffset, mWidth, mHeight);
    }
    return AlignTextRect(image, mLayers, mLabel, mVAlign, GetRect(), mLineSpacing, mWOffset,
                         mHOffset);
}

void KCButton::Draw(Zest::Graphics& graphics) {
    graphics.SetColorizeImages(true);
    graphics.SetColor(GetTreeColor());
    KCCandyWidget::Draw(graphics);
    DrawCachedText(
        *this, mWidth, mHeight, graphics, mCache, mLayers, mDisabled, mLabel,
        static_cast<int>(mLabel.size()),
        [this](Zest::MemoryImage& image) { return LabelRect(image); }, mLineSpacing, mJustify);
}

void KCButton::SetDisabled(bool disabled) {
    // Skipping an unchanged state avoids an extra redraw and invalidating the label cache.
    if (disabled == mDisabled) {
        return;
    }
    KCCandyWidget::SetDisabled(disabled);
    Touch();
}

void KCButton::Deactivate() {
    KCCandyWidget::Deactivate();
    // The cached label image is released while hidden and rebuilt on the next draw.
    mCache.Drop();
}

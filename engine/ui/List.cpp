/*
 * Lays out and draws a list of fixed line height. LoadFromXml reads the attributes, the scroll
 * bar, the layers, the backgrounds and the check mark, then calls Resize, which works out the
 * visible count, the bar's range and the selection width. Update copies the clamped scroll
 * position into the first drawn line. Draw repaints the cached image only after AddLine,
 * SetTextAttr, a mouse press or a change of first line has invalidated it. Resize and Deactivate
 * drop the cache.
 */
#include "engine/ui/List.h"

#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/ImageCut.h"
#include "engine/ui/ScrollBar.h"
#include "framework/app/IntConversion.h"
#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"

void KCList::LoadFromXml(XmlNode node) {
    // -1 when missing, which SetLineHeight turns into 1.
    int lineHeight = -1;
    XmlGetAttrInt(node, L"line_spacing", lineHeight);
    SetLineHeight(lineHeight);
    XmlGetAttrInt(node, L"left", mLeft);
    XmlGetAttrHexColor(node, "sel_color", mSelectionColor);
    KCCandyWidget::LoadFromXml(node);
    // The bar is laid out from mWidth and mHeight, so it is loaded after the common attributes.
    LoadScrollBar(node);
    for (int layer = 0; layer < kLayerCount; ++layer) {
        KCTextLayer read;
        if (ReadTextLayer(node, layer, read)) {
            SetTextAttr(layer, read.mFont, read.mColor, read.mDisabledColor);
        }
    }
    LoadTextureById(node, "normal", 0);
    LoadTextureById(node, "disabled", 1);
    LoadImageCut(node, "check", mCheckMark, -1, -1);
    // Recomputes the visible count, the scroll range and the selection width from the loaded line
    // height, left and bar.
    Resize(mX, mY, mWidth, mHeight);
}

void KCList::LoadScrollBar(XmlNode node) {
    const XmlNode element = XmlSelectNode(node, "element[@name=\"scroll\"]");
    if (!element) {
        return;
    }
    mScrollBar = new KCScrollBar(this);
    mScrollBar->LoadFromXml(element);
    AddChild("scroll", mScrollBar);
    const int barWidth = mScrollBar->mWidth;
    // The bar runs the full height along the right edge: a list 200 wide with a bar 16 wide puts
    // it at x 184.
    mScrollBar->Resize(Zest::ClampToInt(int64_t{mWidth} - barWidth), 0, barWidth, mHeight);
    int upHeight = 0;
    int downHeight = 0;
    int sliderHeight = 0;
    if (KCButton* up = mScrollBar->GetUpButton()) {
        up->Move(0, 0);
        upHeight = up->mHeight;
    }
    if (KCButton* down = mScrollBar->GetDownButton()) {
        downHeight = down->mHeight;
        down->Move(0, Zest::ClampToInt(int64_t{mHeight} - downHeight));
    }
    if (KCButton* slider = mScrollBar->GetSliderButton()) {
        sliderHeight = slider->mHeight;
    }
    mScrollBar->mTrackStartX = 0;
    mScrollBar->mTrackEndX = 0;
    mScrollBar->mTrackStartY = upHeight;
    // Height 100, buttons 12 high and a slider 20 high give a track from 12 to 68.
    mScrollBar->mTrackEndY = Zest::ClampToInt(int64_t{mHeight} - downHeight - sliderHeight);
}

void KCList::SetLineHeight(int height) {
    // The minimum of 1 keeps the divisions by the line height in Resize and MouseButtonDown away
    // from zero.
    mLineHeight = std::max(height, 1);
}

void KCList::SetTextAttr(int layer, Zest::Font* font, const Zest::Color& color,
                         const Zest::Color& disabledColor) {
    if (layer < 0 || layer >= kLayerCount) {
        return;
    }
    mLayers[layer] = KCTextLayer{font, color, color, disabledColor};
    mCache.Invalidate();
}

void KCList::SetImageBoth(const KCImageHandle& handle) {
    for (KCTexture& background : mSpareBackgrounds) {
        background.SetSingleImage(handle);
    }
}

void KCList::AddLine(const std::wstring& text) {
    mLines.push_back(text);
    // Resize recomputes the scroll range and resets the position to 0.
    Resize(mX, mY, mWidth, mHeight);
    mCache.Invalidate();
}

void KCList::Clear() {
    mLines.clear();
    Resize(mX, mY, mWidth, mHeight);
}

int KCList::ClampedScrollPosition() const {
    // The upper bound is kept at least 0, since std::clamp needs it no lower than the lower one.
    return std::clamp(mScrollBar->mPosition, 0, std::max(mScrollBar->mMax, 0));
}

void KCList::SetSelected(int index) {
    mSelected = index;
    if (mScrollBar == nullptr) {
        return;
    }
    int& position = mScrollBar->mPosition;
    if (index < position) {
        position = index;
    }
    const int64_t count = static_cast<int64_t>(mLines.size());
    if (index > int64_t{mVisibleCount} + position - 2) {
        position = Zest::ClampToInt(int64_t{mScrollBar->mMax} + index - count + 1);
    }
    // An index outside the lines would leave the position outside the scroll range until the
    // bar's next update, and the list would draw from a line that does not exist.
    position = ClampedScrollPosition();
}

void KCList::Resize(int x, int y, int width, int height) {
    mVisibleCount = Zest::ClampToInt(int64_t{height} / mLineHeight + 1);
    KCCandyWidget::Resize(x, y, width, height);
    const int barWidth = mScrollBar != nullptr ? mScrollBar->mWidth : 0;
    // RenderLines adds mLeft back, so the selection bar spans from 0 up to the scroll bar.
    mSelectionWidth = Zest::ClampToInt(int64_t{width} - barWidth - mLeft);
    if (mScrollBar != nullptr) {
        const int partial = height < int64_t{mLineHeight} * mVisibleCount ? 1 : 0;
        const int64_t hidden = static_cast<int64_t>(mLines.size()) + partial - mVisibleCount;
        mScrollBar->SetMax(Zest::ClampToInt(std::max<int64_t>(0, hidden)));
        mScrollBar->mPosition = 0;
    }
    // The cached image may no longer match the new size.
    mCache.Drop();
}

void KCList::Update() {
    if (mScrollBar != nullptr) {
        // Without a scroll bar the first line is changed only by MouseButtonDown.
        mFirstLine = ClampedScrollPosition();
        if (mFirstLine != mPreviousFirstLine) {
            mCache.Invalidate();
        }
        mPreviousFirstLine = mFirstLine;
    }
    const KCTexture* disabledLook = GetTextureAt(1, 0);
    // The disabled background shows only when a non-empty one exists; otherwise the enabled one
    // stays even while disabled.
    const bool showDisabled = mDisabled && disabledLook != nullptr && !disabledLook->IsEmpty();
    SetTextureVisible(0, !showDisabled);
    SetTextureVisible(1, showDisabled);
    KCCandyWidget::Update();
}

void KCList::MouseButtonDown(int x, int y, int button, int clickCount) {
    KCCandyWidget::MouseButtonDown(x, y, button, clickCount);
    const int row = y / mLineHeight;
    // A press below the last line keeps the current selection.
    if (row >= 0 && mFirstLine + row < static_cast<int>(mLines.size())) {
        mSelected = mFirstLine + row;
    }
    if (mHeight < (int64_t{mSelected} - mFirstLine + 1) * mLineHeight) {
        ++mFirstLine;
        if (mScrollBar != nullptr) {
            mScrollBar->mPosition = mFirstLine;
        }
    }
    mCache.Invalidate();
}

void KCList::Activate() {
    KCCandyWidget::Activate();
    for (KCTexture& background : mSpareBackgrounds) {
        // The images stay locked while the list is active; Deactivate unlocks them.
        background.LockAll();
    }
    mCheckMark.LockAll();
}

void KCList::Deactivate() {
    KCCandyWidget::Deactivate();
    for (KCTexture& background : mSpareBackgrounds) {
        background.UnlockAll();
    }
    mCheckMark.UnlockAll();
    mCache.Drop();
}

void KCList::RenderLines(Zest::MemoryImage& image) {
    Zest::Graphics graphics(&image);
    const int count = static_cast<int>(mLines.size());
    // Line heights come from the description; positions are worked out wide.
    int64_t y = 0;
    // y is kept wide so that adding the line height cannot overflow; drawing stops at the last
    // line or below the height.
    for (int line = std::max(mFirstLine, 0); line < count && y < mHeight;
         ++line, y += mLineHeight) {
        const int top = static_cast<int>(y);
        if (line == mSelected) {
            graphics.SetColor(mSelectionColor);
            graphics.FillRect(0, top, Zest::ClampToInt(int64_t{mSelectionWidth} + mLeft),
                              mLineHeight);
        }
        if (line == mCheckedLine) {
            const Zest::Rect& source = mCheckMark.GetSourceRect();
            const int64_t markTop = y + (int64_t{mLineHeight} - source.mHeight) / 2;
            mCheckMark.Draw(
                graphics, Zest::Rect(0, Zest::ClampToInt(markTop), source.mWidth, source.mHeight));
        }
        for (const KCTextLayer& layer : mLayers) {
            if (layer.mFont == nullptr) {
                continue;
            }
            graphics.SetFont(layer.mFont);
            graphics.SetColor(mDisabled ? layer.mDisabledColor : layer.mColor);
            graphics.SetClipRect(0, 0, mWidth, mHeight);
            const int64_t baseline = y + (int64_t{mLineHeight} - layer.mFont->GetHeight()) / 2 +
                                     layer.mFont->GetAscent();
            graphics.DrawString(mLines[line], mLeft, Zest::ClampToInt(baseline));
        }
    }
}

void KCList::Draw(Zest::Graphics& graphics) {
    graphics.SetColorizeImages(true);
    graphics.SetColor(GetTreeColor());
    KCCandyWidget::Draw(graphics);
    // Without a cached image only the background is drawn.
    Zest::MemoryImage* image = mCache.Prepare(mWidth, mHeight);
    if (image == nullptr) {
        return;
    }
    if (mCache.Revalidate()) {
        RenderLines(*image);
    }
    DrawTextCache(*this, graphics, *image);
}

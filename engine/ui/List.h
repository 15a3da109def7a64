// A vertical list of single-line texts of one fixed line height: a selection bar under the
// selected line, an optional mark before one checked line, three text layers and an optional
// scroll bar at the right edge. A mouse press selects a line. Screens fill the list in code and
// read the selection when they need it; the list reports nothing.
//
// The element (type "kclist"), besides the common attributes:
//
//   line_spacing           height of one line in pixels; less than 1 (or missing) counts as 1
//   left                   x of the text in a line (0)
//   sel_color              colour of the selection bar, hexadecimal 0xAARRGGBB
//   element "scroll"       a scroll bar (kcscroll grammar) laid out along the right edge
//   textattr "normal", "stroke", "shadow"   layers 2, 1, 0 (see TextLayers.h; no `hcolor`); a
//                          layer without a font is not drawn
//   texture "normal", "disabled"   background when enabled (key 0) and disabled (key 1)
//   texture "check"        the check mark: `texture` (image id), `u`, `v` (0), `width`,
//                          `height` (the rest of the image)
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Texture.h"
#include "engine/ui/CandyWidget.h"
#include "engine/ui/TextLayers.h"

class KCScrollBar;

class KCList : public KCCandyWidget {
public:
    static constexpr int kLayerCount = 3;

    using KCCandyWidget::KCCandyWidget;

    virtual void LoadFromXml(XmlNode node);
    // Layers 0 shadow, 1 stroke, 2 normal; others are ignored.
    virtual void SetTextAttr(int layer, Zest::Font* font, const Zest::Color& color,
                             const Zest::Color& disabledColor);
    // The two spare backgrounds, locked with the list but not drawn, show the image.
    virtual void SetImageBoth(const KCImageHandle& handle);
    // Appends a line and scrolls back to the top.
    virtual void AddLine(const std::wstring& text);
    // Removes every line; the selected and checked indexes stay.
    virtual void Clear();
    // The line that shows the check mark; -1 none.
    virtual void SetCheckedLine(int index) { mCheckedLine = index; }
    virtual int GetSelected() { return mSelected; }
    // Selects the line and scrolls it into view.
    virtual void SetSelected(int index);

    void Update() override;
    void Draw(Zest::Graphics& graphics) override;
    void Resize(int x, int y, int width, int height) override;
    void MouseButtonDown(int x, int y, int button, int clickCount) override;
    void Activate() override;
    void Deactivate() override;

    KCScrollBar* GetScrollBar() const { return mScrollBar; }
    int GetLineHeight() const { return mLineHeight; }
    int GetFirstLine() const { return mFirstLine; }
    int GetVisibleCount() const { return mVisibleCount; }
    int GetCheckedLine() const { return mCheckedLine; }
    int GetSelectionWidth() const { return mSelectionWidth; }
    const std::vector<std::wstring>& GetLines() const { return mLines; }
    const KCTextCache& GetCache() const { return mCache; }
    KCTexture& GetCheckMark() { return mCheckMark; }
    // Less than 1 counts as 1.
    void SetLineHeight(int height);

    Zest::Color mSelectionColor;
    int mLeft = 0;

private:
    void LoadScrollBar(XmlNode node);
    // The scroll bar's position kept inside its range.
    int ClampedScrollPosition() const;
    void RenderLines(Zest::MemoryImage& image);

    KCScrollBar* mScrollBar = nullptr;
    int mLineHeight = 1;
    int mFirstLine = 0;
    int mPreviousFirstLine = 0;
    int mVisibleCount = 1;
    int mSelected = 0;
    std::array<KCTextLayer, kLayerCount> mLayers;
    std::array<KCTexture, 2> mSpareBackgrounds;
    KCTexture mCheckMark;
    int mCheckedLine = -1;
    KCTextCache mCache;
    std::vector<std::wstring> mLines;
    int mSelectionWidth = 0;
};

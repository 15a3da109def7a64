// The drawing side of the widget tree: the draw walk, the manager's screen drawing and the
// widget's text and digit helpers.
#include <algorithm>
#include <cstdlib>

#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetContainer.h"
#include "framework/widgets/WidgetManager.h"

namespace Zest {

void WidgetContainer::Draw(Graphics&) {}

// The caller has translated the context to this node's origin, so the clip rectangle starts at
// 0,0.
void WidgetContainer::DrawAll(WidgetWalkFlags& walk, Graphics& graphics) {
    ScopedWalkFlags scoped(walk, mFlagsMod);
    if (mClip && walk.Has(kWidgetFlagClip)) {
        graphics.ClipRect(0, 0, mWidth, mHeight);
    }
    if (mChildren.empty()) {
        if (walk.Has(kWidgetFlagDraw)) {
            Draw(graphics);
        }
    } else {
        if (walk.Has(kWidgetFlagDraw)) {
            // State changes made by this node's Draw must not reach its children.
            graphics.PushState();
            Draw(graphics);
            graphics.PopState();
        }
        // Each child gets its own copy of the context, so its translation and clip do not reach
        // later siblings. Invisible children are skipped along with their subtrees and keep their
        // dirty flags.
        WalkChildren([&](Widget* child) {
            if (!child->mVisible) {
                return;
            }
            if (child == BaseModalWidget()) {
                walk.aboveModal = true;
            }
            Graphics childGraphics(graphics);
            childGraphics.Translate(child->mX, child->mY);
            child->DrawAll(walk, childGraphics);
            child->mDirty = false;
        });
    }
}

// Only the top-level dirty flags decide whether anything is drawn. Each dirty, visible top-level
// child is redrawn whole through DrawAll, and the overlay follows only then. Returns whether any
// child was drawn.
bool WidgetManager::DrawScreen(WidgetHost* app) {
    WidgetWalkFlags walk = CalcFlags();
    bool anyDirty = false;
    for (Widget* child : mChildren) {
        anyDirty = anyDirty || child->mDirty;
    }
    // The application clears the screen image while it recovers the display.
    if (mScreenImage == nullptr) {
        return false;
    }
    Graphics graphics(mScreenImage);
    // The lock spans the whole drawing and is released only when it was taken.
    const bool locked = app != nullptr && app->LockScreenImage(mScreenImage);
    bool drewSomething = false;
    if (anyDirty) {
        Graphics screen(graphics);
        // Maps widget coordinates into the image. Example: mDrawArea.mX 100 and a child at mX 150
        // draw at x 50 of the image.
        screen.Translate(-mDrawArea.mX, -mDrawArea.mY);
        const bool accelerated = app != nullptr && app->Is3DAccelerated();
        WalkChildren([&](Widget* child) {
            if (child == mBaseModalWidget) {
                walk.aboveModal = true;
            }
            // The base-modal check comes first, so aboveModal is set even when that widget itself
            // is skipped.
            if (!child->mDirty || !child->mVisible) {
                return;
            }
            Graphics childGraphics(screen);
            childGraphics.SetFastStretch(!accelerated);
            childGraphics.SetLinearBlend(accelerated);
            childGraphics.Translate(child->mX, child->mY);
            child->DrawAll(walk, childGraphics);
            child->mDirty = false;
            drewSomething = true;
        });
        if (app != nullptr) {
            app->DrawOverlay(screen);
        }
    }
    if (locked) {
        app->UnlockScreenImage(mScreenImage);
    }
    return drewSomething;
}

// The priority is not used.
void Widget::DrawOverlayPriority(Graphics& graphics, int) {
    DrawOverlay(graphics);
}

void Widget::DrawOverlay(Graphics&) {}

// y is the baseline. Example: mWidth 200 and text width 80 give left 60 and the rectangle (60, y
// minus ascent, 80, font height). Without a font nothing is drawn and a default Rect is returned.
Rect Widget::WriteCenteredLine(Graphics& graphics, int y, const std::wstring& text) {
    Font* font = graphics.GetFont();
    if (font == nullptr) {
        return Rect();
    }
    const int textWidth = font->StringWidth(text);
    const int left = (mWidth - textWidth) / 2;
    graphics.DrawString(text, left, y);
    return Rect(left, y - font->GetAscent(), textWidth, font->GetHeight());
}

namespace {

// Honours colour tags for one call and restores the context's own choice afterwards.
class ColoredWriting {
public:
    // Restoring in the destructor keeps the caller's setting even when the write exits early.
    explicit ColoredWriting(Graphics& graphics)
        : mGraphics(graphics), mSaved(graphics.mWriteColoredString) {
        mGraphics.mWriteColoredString = true;
    }
    ~ColoredWriting() { mGraphics.mWriteColoredString = mSaved; }
    ColoredWriting(const ColoredWriting&) = delete;
    ColoredWriting& operator=(const ColoredWriting&) = delete;

private:
    Graphics& mGraphics;
    bool mSaved;
};

}  // namespace

int Widget::WriteColoredString(Graphics& graphics, const std::wstring& text, int x, int y,
                               int width, int justification, bool drawString, int offset,
                               int length, int restoreColor) {
    ColoredWriting colored(graphics);
    return graphics.WriteString(text, x, y, width, justification, drawString, offset, length,
                                restoreColor);
}

int Widget::WriteWordWrapped(Graphics& graphics, const Rect& rect, const std::wstring& text,
                             int lineSpacing, int justification, int* maxWidth, int maxChars,
                             int* lastWidth) {
    ColoredWriting colored(graphics);
    return graphics.WriteWordWrapped(rect, text, lineSpacing, justification, maxWidth, maxChars,
                                     lastWidth);
}

int Widget::GetWordWrappedHeight(Graphics& graphics, int width, const std::wstring& text,
                                 int lineSpacing) {
    return graphics.GetWordWrappedHeight(width, text, lineSpacing);
}

// Returns the box covering both the text and its shadow. Example: left 60, top 10, width 80,
// height 20, offset (2,-3) give x from 60 to 142 and y from 7 to 30, so Rect(60,7,82,23).
Rect Widget::WriteCenteredLineShadowed(Graphics& graphics, int y, const std::wstring& text,
                                       const Color& textColor, const Color& shadowColor,
                                       int shadowOffsetX, int shadowOffsetY) {
    Font* font = graphics.GetFont();
    if (font == nullptr) {
        return Rect();
    }
    const int textWidth = font->StringWidth(text);
    const int left = (mWidth - textWidth) / 2;
    graphics.SetColor(shadowColor);
    graphics.DrawString(text, left + shadowOffsetX, y + shadowOffsetY);
    graphics.SetColor(textColor);
    graphics.DrawString(text, left, y);

    const int top = y - font->GetAscent();
    const int x1 = std::min(left, left + shadowOffsetX);
    const int y1 = std::min(top, top + shadowOffsetY);
    const int x2 = std::max(left, left + shadowOffsetX) + textWidth;
    const int y2 = std::max(top, top + shadowOffsetY) + font->GetHeight();
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

// The strip holds ten equal cells, for digits 0 to 9 from left to right. The sign is not drawn.
void Widget::WriteNumberFromStrip(Graphics& graphics, int n, int x, int y, Image* strip,
                                  int spacing) {
    if (strip == nullptr) {
        return;
    }
    // A strip narrower than ten pixels has no cells and nothing is drawn.
    const int cellWidth = strip->GetWidth() / 10;
    if (cellWidth <= 0) {
        return;
    }
    // Most significant digit first; the magnitude is taken in 64 bits so that the most
    // negative int works too.
    const long long magnitude = std::llabs(static_cast<long long>(n));
    // Example: n 405 gives 1 ≤ 40, then 10 ≤ 40, then 100 ≤ 40 fails, so the divisor is 100 and
    // the digits 4, 0, 5 follow; 0 gives divisor 1 and one digit.
    long long divisor = 1;
    while (divisor <= magnitude / 10) {
        divisor *= 10;
    }
    int offset = 0;
    for (; divisor > 0; divisor /= 10) {
        const int digit = static_cast<int>(magnitude / divisor % 10);
        Graphics cell(graphics);
        cell.ClipRect(x + offset, y, cellWidth, strip->GetHeight());
        // The strip is shifted left by digit cells under a clip one cell wide. Example: cell width
        // 10 and digit 4 place the strip at x minus 40, so only cell 4 shows.
        cell.DrawImage(strip, x + offset - cellWidth * digit, y);
        offset += cellWidth + spacing;
    }
}

}  // namespace Zest

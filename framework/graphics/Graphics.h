// The drawing context through which every layer draws: a target image and a drawing state
// (translation, clip rectangle, colour, font, draw mode and flags). Every request is moved into
// the target's coordinates, clipped and handed to the matching operation of the target image.
#pragma once

#include <list>
#include <string>

#include "framework/app/IntConversion.h"
#include "framework/app/Matrix3.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Rect.h"

namespace Zest {

class Font;

// The part of a drawing context that PushState saves and PopState restores.
class GraphicsState {
public:
    void CopyStateFrom(const GraphicsState& other) { *this = other; }

    Image* mDestImage = nullptr;
    float mTransX = 0;
    float mTransY = 0;
    // Carried with the state; nothing changes them from 1.
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mScaleOrigX = 0;
    float mScaleOrigY = 0;
    Rect mClipRect;
    Color mColor;
    Font* mFont = nullptr;
    int mDrawMode = kDrawModeNormal;
    bool mColorizeImages = false;
    bool mFastStretch = false;
    // Colour tags in WriteString and WriteWordWrapped are honoured; the widget base sets it
    // around its calls.
    bool mWriteColoredString = true;
    bool mLinearBlend = false;
    bool mIs3D = false;
};

class Graphics : public GraphicsState {
public:
    // A null image draws into a shared empty image on which nothing happens.
    explicit Graphics(Image* destImage = nullptr);
    // Copies the state, but not the state stack or the mask fields.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    // A copy made on the heap; the caller deletes it.
    Graphics* Create() const { return new Graphics(*this); }

    void PushState();
    void PopState();

    void SetFont(Font* font) { mFont = font; }
    Font* GetFont() const { return mFont; }
    void SetColor(const Color& color) { mColor = color; }
    const Color& GetColor() const { return mColor; }
    void SetDrawMode(int drawMode) { mDrawMode = drawMode; }
    int GetDrawMode() const { return mDrawMode; }
    void SetColorizeImages(bool colorize) { mColorizeImages = colorize; }
    bool GetColorizeImages() const { return mColorizeImages; }
    void SetFastStretch(bool fast) { mFastStretch = fast; }
    void SetLinearBlend(bool linear) { mLinearBlend = linear; }
    bool IsTarget3D() const { return mIs3D; }

    void Translate(int dx, int dy);
    // The clip becomes the translated rectangle cut to the target's bounds.
    void SetClipRect(int x, int y, int width, int height);
    void SetClipRect(const Rect& rect) { SetClipRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    // The clip shrinks to its overlap with the translated rectangle.
    void ClipRect(int x, int y, int width, int height);
    void ClipRect(const Rect& rect) { ClipRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }

    void FillRect(int x, int y, int width, int height);
    void FillRect(const Rect& rect) { FillRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    // An outline covering (width + 1) x (height + 1) pixels.
    void DrawRect(int x, int y, int width, int height);
    void DrawRect(const Rect& rect) { DrawRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    void DrawLine(int startX, int startY, int endX, int endY);
    // Clips the line, given in target coordinates, to the clip rect; false when nothing is left.
    // The points may come back swapped.
    bool ClipLine(double& startX, double& startY, double& endX, double& endY) const;

    void DrawImage(Image* image, int x, int y);
    void DrawImage(Image* image, int x, int y, const Rect& srcRect);
    void DrawImage(Image* image, int x, int y, int stretchedWidth, int stretchedHeight);
    void DrawImage(Image* image, const Rect& destRect, const Rect& srcRect);
    void DrawImageMirror(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror);
    // Draws through the matrix at (x, y); the translation does not apply.
    void DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& srcRect, float x,
                         float y);
    // A nine-part box: corners as they are, edges and centre tiled over the destination.
    void DrawImageBox(const Rect& srcRect, const Rect& destRect, Image* image);
    void DrawImageBox(const Rect& destRect, Image* image);

    // Nothing without a font.
    void DrawString(const std::wstring& text, int x, int y);

    // Text layout with colour tags ("^RRGGBB^", "^oldclr^", "^^" for a caret) and word wrap,
    // through the current font (framework/fonts/TextLayout.cpp). Justification: -1 left,
    // 0 centre, 1 right. A restore colour of -1 means the current colour.
    // The laid-out width of text[offset, offset + length); drawn only when drawString is set.
    int WriteString(const std::wstring& text, int x, int y, int width = -1, int justification = -1,
                    bool drawString = true, int offset = 0, int length = -1, int restoreColor = -1);
    // WriteString of one line cut to the character limit; -1 when the limit leaves nothing.
    int WriteWordWrappedLine(const std::wstring& text, int offset, int length, int x, int y,
                             int width, int justification, int restoreColor, int charLimit);
    // Breaks the text into lines at spaces and line feeds to fit rect's width, the first
    // baseline at rect.y + ascent - ascent padding, and returns the block's height. A line
    // spacing of -1 is the font's; a negative limit is the whole text.
    int WriteWordWrapped(const Rect& rect, const std::wstring& text, int lineSpacing = -1,
                         int justification = -1, int* maxWidth = nullptr, int maxChars = -1,
                         int* lastWidth = nullptr);
    // WriteWordWrapped with the first baseline at y.
    int DrawStringWordWrapped(const std::wstring& text, int x, int y, int wrapWidth = 10000000,
                              int lineSpacing = -1, int justification = -1,
                              int* maxWidth = nullptr);
    // The height WriteWordWrapped would give at this width, drawing nothing.
    int GetWordWrappedHeight(int width, const std::wstring& text, int lineSpacing = -1,
                             int* maxWidth = nullptr);

    // Set directly by the one caller that masks a matrix blit; reset to null afterwards.
    Image* mMaskImage = nullptr;
    Rect mMaskSrcRect;
    Rect mMaskRect;
    Matrix3 mMaskMatrix;

private:
    int TransX(int x) const { return TruncToInt(static_cast<float>(x) + mTransX); }
    int TransY(int y) const { return TruncToInt(static_cast<float>(y) + mTransY); }
    // Truncates toward zero; values beyond the int range stop at its ends.
    Rect TargetBounds() const;
    // The colour image blits are modulated with: the state colour or white.
    const Color& BlitColor() const { return mColorizeImages ? mColor : Color::White; }

    std::list<GraphicsState> mStateStack;
};

}  // namespace Zest

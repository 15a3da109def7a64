// The abstract image of the framework: a size, a few descriptive attributes and the drawing
// operations that a drawing context calls on its target. The base class draws nothing itself
// except DrawRect and FillScanLines, which it builds from FillRect.
#pragma once

#include <memory>
#include <string>

#include "framework/app/Matrix3.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

namespace Zest {

// Draw modes of every drawing operation.
enum DrawMode : int { kDrawModeNormal = 0, kDrawModeAdditive = 1 };

// One horizontal run of pixels: y, x, width.
struct Span {
    int y = 0;
    int x = 0;
    int width = 0;
};

struct TriVertex;  // framework/swtri/TriRasterizer.h

// An optional description of an animated strip of cels. Nothing in the program creates one; it
// is carried along by CopyAttributes.
struct AnimInfo {
    int frameDelay = 0;
    int numCels = 0;
};

class Image {
public:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    virtual bool PolyFill3D(const Point2F* points, int count, const Rect* clipRect,
                            const Color& color, int drawMode, int tx, int ty);
    virtual void FillRect(const Rect& rect, const Color& color, int drawMode);
    virtual void DrawRect(const Rect& rect, const Color& color, int drawMode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double startX, double startY, double endX, double endY,
                          const Color& color, int drawMode);
    virtual void DrawLineAA(double startX, double startY, double endX, double endY,
                            const Color& color, int drawMode);
    virtual void FillScanLines(const Span* spans, int count, const Color& color, int drawMode);
    virtual void FillScanLinesWithCoverage(const Span* spans, int count, const Color& color,
                                           int drawMode, const unsigned char* coverage, int coverX,
                                           int coverY, int coverWidth, int coverHeight);
    virtual void Blt(Image* image, int x, int y, const Rect& srcRect, const Color& color,
                     int drawMode);
    virtual void BltF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                      const Color& color, int drawMode);
    virtual void BltRotated(Image* image, float x, float y, const Rect& srcRect,
                            const Rect& clipRect, const Color& color, int drawMode, double angle,
                            float rotCenterX, float rotCenterY);
    virtual void StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect,
                            const Rect& clipRect, const Color& color, int drawMode,
                            bool fastStretch);
    virtual void BltMatrix(Image* image, float x, float y, const Matrix3& matrix,
                           const Rect& clipRect, const Color& color, int drawMode,
                           const Rect& srcRect, bool blend, Image* maskImage,
                           const Rect& maskSrcRect, const Rect& maskRect,
                           const Matrix3& maskMatrix);
    virtual void BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int numTriangles,
                                 const Rect& clipRect, const Color& color, int drawMode, float tx,
                                 float ty, bool blend);
    virtual void BltMirror(Image* image, int x, int y, const Rect& srcRect, const Color& color,
                           int drawMode);
    virtual void StretchBltMirror(Image* image, const Rect& destRect, const Rect& srcRect,
                                  const Rect& clipRect, const Color& color, int drawMode,
                                  bool fastStretch);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }

    // Copies the cel layout and the animation description; path, size and pixels stay.
    void CopyAttributes(const Image& other);

    bool mDrawn = false;
    std::string mFilePath;
    int mWidth = 0;
    int mHeight = 0;
    int mNumRows = 1;
    int mNumCols = 1;
    std::unique_ptr<AnimInfo> mAnimInfo;
};

}  // namespace Zest

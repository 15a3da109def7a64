/*
 * Gives the base image its default behaviour. Every drawing operation has an empty body, and
 * PolyFill3D returns false. Only DrawRect and FillScanLines do work: they break their shapes into
 * rectangles and call the virtual FillRect, so a subclass that overrides FillRect gets both.
 * CopyAttributes copies the cel grid and makes its own copy of any animation description.
 */
#include "framework/graphics/Image.h"

namespace Zest {

Image::~Image() = default;

bool Image::PolyFill3D(const Point2F*, int, const Rect*, const Color&, int, int, int) {
    return false;
}

void Image::FillRect(const Rect&, const Color&, int) {}

void Image::DrawRect(const Rect& rect, const Color& color, int drawMode) {
    // An outline of (width + 1) x (height + 1) pixels: top, bottom, left and right edges.
    FillRect(Rect(rect.mX, rect.mY, rect.mWidth + 1, 1), color, drawMode);
    FillRect(Rect(rect.mX, rect.mY + rect.mHeight, rect.mWidth + 1, 1), color, drawMode);
    // The sides start one row down and are height - 1 tall, so they do not repaint the corners the
    // rows already cover.
    FillRect(Rect(rect.mX, rect.mY + 1, 1, rect.mHeight - 1), color, drawMode);
    FillRect(Rect(rect.mX + rect.mWidth, rect.mY + 1, 1, rect.mHeight - 1), color, drawMode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::DrawLineAA(double, double, double, double, const Color&, int) {}

void Image::FillScanLines(const Span* spans, int count, const Color& color, int drawMode) {
    // Each span becomes a one-pixel-high rectangle; a count of zero or less fills nothing.
    for (int i = 0; i < count; ++i) {
        FillRect(Rect(spans[i].x, spans[i].y, spans[i].width, 1), color, drawMode);
    }
}

void Image::FillScanLinesWithCoverage(const Span*, int, const Color&, int, const unsigned char*,
                                      int, int, int, int) {}

void Image::Blt(Image*, int, int, const Rect&, const Color&, int) {}

void Image::BltF(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}

void Image::BltRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double,
                       float, float) {}

void Image::StretchBlt(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

void Image::BltMatrix(Image*, float, float, const Matrix3&, const Rect&, const Color&, int,
                      const Rect&, bool, Image*, const Rect&, const Rect&, const Matrix3&) {}

void Image::BltTrianglesTex(Image*, const TriVertex (*)[3], int, const Rect&, const Color&, int,
                            float, float, bool) {}

void Image::BltMirror(Image*, int, int, const Rect&, const Color&, int) {}

void Image::StretchBltMirror(Image*, const Rect&, const Rect&, const Rect&, const Color&, int,
                             bool) {}

void Image::CopyAttributes(const Image& other) {
    mNumRows = other.mNumRows;
    mNumCols = other.mNumCols;
    // A fresh copy keeps the two images from sharing one AnimInfo; a null description stays null.
    mAnimInfo = other.mAnimInfo ? std::make_unique<AnimInfo>(*other.mAnimInfo) : nullptr;
}

}  // namespace Zest

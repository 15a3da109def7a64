// Matrix and triangle blits of the memory image, handed to the software triangle rasterizer,
// and the bounds of rotated blits.
#include <algorithm>
#include <cmath>

#include "framework/graphics/MemoryImage.h"
#include "framework/swtri/TriRasterizer.h"

namespace Zest {

namespace {

// The code of the rasterizer's pixel format for drawing into an image's own pixels: opaque
// 32-bit when the image is known to hold neither transparent nor translucent pixels.
int OwnPixelFormat(const MemoryImage& image) {
    return image.mForced && !image.mHasAlpha && !image.mHasTrans ? kPixelFormat888
                                                                 : kPixelFormat8888;
}

}  // namespace

// Draws a source image through an affine matrix into this image's own pixels, within the clip cut
// to this image. The trailing unnamed image, rects and matrix are ignored.
void MemoryImage::BltMatrix(Image* image, float x, float y, const Matrix3& matrix,
                            const Rect& clipRect, const Color& color, int drawMode,
                            const Rect& srcRect, bool blend, Image*, const Rect&, const Rect&,
                            const Matrix3&) {
    if (image == nullptr) {
        return;
    }
    // The source is marked as drawn before any clipping test, so it is marked even when nothing
    // ends up drawn.
    image->mDrawn = true;
    const Rect clip = clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
    if (IsEmpty(clip)) {
        return;
    }
    // The pitch is in bytes: each row holds mWidth 32-bit pixels.
    BltMatrixToBits(image, x, y, matrix, clip, color, drawMode, srcRect, GetArgbBits(), mWidth * 4,
                    OwnPixelFormat(*this), blend);
    // Runs only after pixels may have been written; both early returns skip it.
    BitsChanged();
}

// A null texture is allowed: it is passed on unchanged, and the vertex data alone decides what is
// drawn.
void MemoryImage::BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int numTriangles,
                                  const Rect& clipRect, const Color& color, int drawMode, float tx,
                                  float ty, bool blend) {
    if (texture != nullptr) {
        texture->mDrawn = true;
    }
    const Rect clip = clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
    if (IsEmpty(clip) || vertices == nullptr || numTriangles <= 0) {
        return;
    }
    BltTrianglesTexToBits(texture, vertices, numTriangles, clip, color, drawMode, GetArgbBits(),
                          mWidth * 4, OwnPixelFormat(*this), tx, ty, blend);
    BitsChanged();
}

// Turns the source rect into a four-vertex strip (top-left, top-right, bottom-left, bottom-right),
// so the rasterizer draws two triangles covering the quad.
void MemoryImage::BltMatrixToBits(Image* image, float x, float y, const Matrix3& matrix,
                                  const Rect& clipRect, const Color& color, int drawMode,
                                  const Rect& srcRect, void* bits, int pitch, int format,
                                  bool blend) {
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr || bits == nullptr) {
        return;
    }
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    // Only the part of the source rect inside the image is drawn, where it would have been.
    const Rect src = srcRect.Intersection(Rect(0, 0, width, height));
    // Also refuses an empty srcRect, because the offsets below are measured from its origin.
    if (IsEmpty(src) || IsEmpty(srcRect)) {
        return;
    }
    // Corner positions are measured from srcRect's origin, so a clipped-off margin stays empty.
    // Example: srcRect (-10,0,50,20) on a 32-wide source gives src (0,0,32,20), left 10 and right
    // 42.
    const float left = static_cast<float>(src.mX - srcRect.mX);
    const float top = static_cast<float>(src.mY - srcRect.mY);
    const float right = left + static_cast<float>(src.mWidth);
    const float bottom = top + static_cast<float>(src.mHeight);
    // Texture coordinates are fractions of the whole source image. For the example above, u0 =
    // 0/32 = 0 and u1 = 32/32 = 1.
    const float u0 = static_cast<float>(src.mX) / static_cast<float>(width);
    const float u1 = static_cast<float>(src.mX + src.mWidth) / static_cast<float>(width);
    const float v0 = static_cast<float>(src.mY) / static_cast<float>(height);
    const float v1 = static_cast<float>(src.mY + src.mHeight) / static_cast<float>(height);
    const struct {
        float px, py, u, v;
    } corners[4] = {
        {left, top, u0, v0}, {right, top, u1, v0}, {left, bottom, u0, v1}, {right, bottom, u1, v1}};
    TriVertex strip[4];
    for (int i = 0; i < 4; ++i) {
        const Point2F p = matrix.TransformPoint(corners[i].px, corners[i].py);
        // Positions are shifted by half a pixel as well as by (x, y).
        strip[i].x = p.x + (x - 0.5f);
        strip[i].y = p.y + (y - 0.5f);
        strip[i].u = corners[i].u;
        strip[i].v = corners[i].v;
        // Vertex colour is white. The final false argument keeps the rasterizer from using vertex
        // colours for this quad.
        strip[i].color = 0xFFFFFFFF;
    }
    sDrawTriangleStrip(strip, 4, source, color, drawMode, clipRect, bits, pitch, format, blend,
                       false);
}

void MemoryImage::BltTrianglesTexToBits(Image* texture, const TriVertex (*vertices)[3],
                                        int numTriangles, const Rect& clipRect, const Color& color,
                                        int drawMode, void* bits, int pitch, int format, float tx,
                                        float ty, bool blend) {
    if (vertices == nullptr || bits == nullptr) {
        return;
    }
    // This is null when the texture is not a MemoryImage; it is passed to the rasterizer as is.
    auto* source = dynamic_cast<MemoryImage*>(texture);
    // Each triangle is drawn as its own three-vertex strip. A numTriangles of zero or less draws
    // nothing.
    for (int t = 0; t < numTriangles; ++t) {
        TriVertex strip[3];
        bool vertexColors = false;
        for (int i = 0; i < 3; ++i) {
            // Works on a copy, so the offset (tx, ty) is never written back into the caller's
            // vertices.
            strip[i] = vertices[t][i];
            strip[i].x += tx;
            strip[i].y += ty;
            // A nonzero colour on any one vertex turns on vertex colouring for that whole triangle
            // only.
            vertexColors = vertexColors || strip[i].color != 0;
        }
        sDrawTriangleStrip(strip, 3, source, color, drawMode, clipRect, bits, pitch, format, blend,
                           vertexColors);
    }
}

// Returns the axis-aligned box of the rotated source rect placed at (x, y), cut to the clip.
// Returns false when that box is empty.
bool MemoryImage::GetRotatedBltBounds(float x, float y, const Rect& srcRect, const Rect& clipRect,
                                      double angle, FRect& outBounds, float centerX,
                                      float centerY) {
    // A destination point p maps to the source point c + R(p - position - c), R turning by the
    // angle; the source corners therefore land at position + c + R^-1(corner - c).
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    const double corners[4][2] = {
        {0, 0},
        {static_cast<double>(srcRect.mWidth), 0},
        {0, static_cast<double>(srcRect.mHeight)},
        {static_cast<double>(srcRect.mWidth), static_cast<double>(srcRect.mHeight)}};
    // The i == 0 tests below seed these values from the first corner, so the zero start values
    // never count.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const double dx = corners[i][0] - centerX;
        const double dy = corners[i][1] - centerY;
        // Example: with angle π/2, centre (0,0) and corner (w,0), this gives px = x and py = y -
        // w.
        const double px = x + centerX + cosA * dx + sinA * dy;
        const double py = y + centerY - sinA * dx + cosA * dy;
        minX = i == 0 ? px : std::min(minX, px);
        maxX = i == 0 ? px : std::max(maxX, px);
        minY = i == 0 ? py : std::min(minY, py);
        maxY = i == 0 ? py : std::max(maxY, py);
    }
    // The integer clip is converted so it can be intersected with the floating-point bounds.
    const FRect clip(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight);
    outBounds = FRect(minX, minY, maxX - minX, maxY - minY).Intersection(clip);
    return !IsEmpty(outBounds);
}

}  // namespace Zest

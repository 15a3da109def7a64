// Test helpers for the triangle rasterizer: a destination buffer with a guard band around it,
// and short ways to draw one fixed-point triangle through the variant table.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/graphics/Rect.h"
#include "framework/swtri/TriRasterizer.h"

namespace Zest::TriTest {

inline constexpr uint32_t kGuardPattern = 0xA5C3E10Fu;

// width x height pixels of the given size, with `guard` pixels of known content on every side
// (and extra padding at the end of each row) that no drawing may touch.
class Canvas {
public:
    Canvas(int width, int height, int pixelBytes = 4, int guard = 3)
        : mWidth(width),
          mHeight(height),
          mPixelBytes(pixelBytes),
          mGuard(guard),
          mStride(width + 2 * guard + 1),
          mBytes(static_cast<size_t>(mStride) * (height + 2 * guard) * pixelBytes) {
        for (int y = -guard; y < height + guard; ++y) {
            for (int x = -guard; x < mStride - guard; ++x) {
                Set(x, y, kGuardPattern);
            }
        }
        Fill(0);
    }

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int Pitch() const { return mStride * mPixelBytes; }
    Rect Bounds() const { return Rect(0, 0, mWidth, mHeight); }
    void* Bits() { return mBytes.data() + Offset(0, 0); }

    // Pixels outside the drawing area may be addressed too: they are the guard band.
    uint32_t At(int x, int y) const {
        if (mPixelBytes == 2) {
            uint16_t value;
            std::memcpy(&value, mBytes.data() + Offset(x, y), 2);
            return value;
        }
        uint32_t value;
        std::memcpy(&value, mBytes.data() + Offset(x, y), 4);
        return value;
    }

    void Set(int x, int y, uint32_t value) {
        if (mPixelBytes == 2) {
            const auto narrow = static_cast<uint16_t>(value);
            std::memcpy(mBytes.data() + Offset(x, y), &narrow, 2);
            return;
        }
        std::memcpy(mBytes.data() + Offset(x, y), &value, 4);
    }

    void Fill(uint32_t value) {
        for (int y = 0; y < mHeight; ++y) {
            for (int x = 0; x < mWidth; ++x) {
                Set(x, y, value);
            }
        }
    }

    bool GuardIntact() const {
        const uint32_t expected = mPixelBytes == 2 ? (kGuardPattern & 0xFFFF) : kGuardPattern;
        for (int y = -mGuard; y < mHeight + mGuard; ++y) {
            for (int x = -mGuard; x < mStride - mGuard; ++x) {
                const bool inside = x >= 0 && x < mWidth && y >= 0 && y < mHeight;
                if (!inside && At(x, y) != expected) {
                    return false;
                }
            }
        }
        return true;
    }

    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    size_t Offset(int x, int y) const {
        return (static_cast<size_t>(y + mGuard) * mStride + (x + mGuard)) * mPixelBytes;
    }

    int mWidth;
    int mHeight;
    int mPixelBytes;
    int mGuard;
    int mStride;
    std::vector<uint8_t> mBytes;
};

// A vertex in pixels and texels, converted to 16.16.
inline TriScanVertex ScanVertex(double x, double y, double u = 0, double v = 0,
                                uint32_t color = 0xFFFFFFFF) {
    TriScanVertex vertex;
    vertex.x = static_cast<int32_t>(x * 65536);
    vertex.y = static_cast<int32_t>(y * 65536);
    vertex.u = static_cast<int32_t>(u * 65536);
    vertex.v = static_cast<int32_t>(v * 65536);
    vertex.a = static_cast<int32_t>((color >> 24) << 16);
    vertex.r = static_cast<int32_t>(((color >> 16) & 0xFF) << 16);
    vertex.g = static_cast<int32_t>(((color >> 8) & 0xFF) << 16);
    vertex.b = static_cast<int32_t>((color & 0xFF) << 16);
    return vertex;
}

// A texture description over caller-owned texels.
inline TriTexture MakeTexture(const std::vector<uint32_t>& texels, int width) {
    TriTexture texture;
    texture.bits = texels.data();
    texture.width = width;
    texture.height = width > 0 ? static_cast<int>(texels.size()) / width : 0;
    texture.texelCount = static_cast<uint32_t>(texels.size());
    texture.uLimit = (width - 1) << 16;
    texture.vLimit = (texture.height - 1) << 16;
    return texture;
}

// Runs the span filler at the table index on one triangle of the canvas.
inline void DrawIndexed(int index, const TriScanVertex (&v)[3], Canvas& canvas,
                        const TriTexture& texture, const TriColor& color = {},
                        const Rect* clip = nullptr) {
    TriRasterizer::Variant(index)(v, canvas.Bits(), canvas.Pitch(), texture, color,
                                  clip != nullptr ? *clip : canvas.Bounds());
}

// Two triangles covering the whole canvas, every vertex with the same texel coordinates and
// colour, so that every pixel samples exactly (u, v) and sees exactly that colour.
inline void FillIndexed(int index, Canvas& canvas, const TriTexture& texture, double u, double v,
                        const TriColor& color = {}, uint32_t vertexColor = 0xFFFFFFFF) {
    const double w = canvas.Width();
    const double h = canvas.Height();
    const TriScanVertex first[3] = {ScanVertex(0, 0, u, v, vertexColor),
                                    ScanVertex(w, 0, u, v, vertexColor),
                                    ScanVertex(0, h, u, v, vertexColor)};
    const TriScanVertex second[3] = {ScanVertex(w, 0, u, v, vertexColor),
                                     ScanVertex(w, h, u, v, vertexColor),
                                     ScanVertex(0, h, u, v, vertexColor)};
    DrawIndexed(index, first, canvas, texture, color);
    DrawIndexed(index, second, canvas, texture, color);
}

// The pixel size of the destination format an index was made for.
inline int PixelBytesOf(int index) {
    return index / 32 >= 2 ? 2 : 4;
}

// One pixel drawn by the filler at the index: a 2x2 destination of `dst` covered by two
// triangles over a 4x4 texture of `texel` sampled at (u, v) (a texel centre by default).
inline uint32_t DrawUniformPixel(int index, uint32_t texel, uint32_t dst, const TriColor& tint,
                                 uint32_t vertexColor, double u = 1.5, double v = 1.5) {
    const std::vector<uint32_t> texels(16, texel);
    Canvas canvas(2, 2, PixelBytesOf(index));
    canvas.Fill(dst);
    FillIndexed(index, canvas, MakeTexture(texels, 4), u, v, tint, vertexColor);
    return canvas.GuardIntact() ? canvas.At(1, 1) : 0xDEADBEEF;
}

}  // namespace Zest::TriTest

// The triangle-strip driver: clips each strip triangle, converts the polygon to fixed point and
// draws it as a fan through the span filler that the pixel format and the flags select.

#include "framework/swtri/TriRasterizer.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "framework/graphics/MemoryImage.h"
#include "framework/swtri/TriFixed.h"

namespace Zest {
namespace {

// Pixel-format code to the format number of the table index.
int FormatNumber(int format) {
    switch (format) {
        case kTriFormatRGB888:
            return 1;
        case kTriFormatRGB565:
            return 2;
        case kTriFormatRGB555:
            return 3;
        default:
            return 0;
    }
}

int ClampChannel(int value) {
    return std::clamp(value, 0, 255);
}

// A vertex the fixed-point conversion cannot represent makes its whole triangle draw nothing.
bool IsFinite(const TriVertex& vertex, bool textured) {
    return std::isfinite(vertex.x) && std::isfinite(vertex.y) &&
           (!textured || (std::isfinite(vertex.u) && std::isfinite(vertex.v)));
}

TriTexture MakeTexture(MemoryImage& image) {
    const auto width = static_cast<uint32_t>(image.GetWidth());
    const auto height = static_cast<uint32_t>(image.GetHeight());
    TriTexture texture;
    texture.bits = image.GetArgbBits();
    texture.shift = width <= 1 ? 16 : 16 - (std::bit_width(width) - 1);
    texture.uLimit = static_cast<int>((width - 1) << 16);
    texture.vLimit = static_cast<int>((height - 1) << 16);
    texture.width = static_cast<int>(width);
    texture.texelCount = width * height;
    texture.height = static_cast<int>(height);
    return texture;
}

// Converts the clipped polygon to fixed point: positions x 65536, texture coordinates x texture
// size x 65536, colour bytes to 8.16 channels. Returns false when a value is not finite.
bool ToScanVertices(const TriVertex* const* polygon, int count, const MemoryImage* texture,
                    bool vertexColors, TriScanVertex* out) {
    const auto fixed = [](double value, int32_t& field) {
        if (!std::isfinite(value)) {
            return false;
        }
        field = TriFixed::ToFixed(value);
        return true;
    };
    for (int i = 0; i < count; ++i) {
        const TriVertex& vertex = *polygon[i];
        TriScanVertex& scan = out[i];
        if (!fixed(vertex.x * 65536.0, scan.x) || !fixed(vertex.y * 65536.0, scan.y)) {
            return false;
        }
        if (texture != nullptr) {
            const double width = static_cast<float>(texture->GetWidth());
            const double height = static_cast<float>(texture->GetHeight());
            if (!fixed(vertex.u * width * 65536.0, scan.u) ||
                !fixed(vertex.v * height * 65536.0, scan.v)) {
                return false;
            }
        }
        if (vertexColors) {
            scan.a = static_cast<int32_t>((vertex.color >> 24) << 16);
            scan.r = static_cast<int32_t>(((vertex.color >> 16) & 0xFF) << 16);
            scan.g = static_cast<int32_t>(((vertex.color >> 8) & 0xFF) << 16);
            scan.b = static_cast<int32_t>((vertex.color & 0xFF) << 16);
        }
    }
    return true;
}

}  // namespace

void TriRasterizer::DrawTriangleStrip(const TriVertex* vertices, int count, MemoryImage* texture,
                                      const Color& color, int /*drawMode*/, const Rect& clipRect,
                                      void* bits, int pitch, int format, bool blend,
                                      bool vertexColors) {
    // Polygons are cut at the clip's exclusive bounds: the fill rule already leaves the right
    // and bottom edges out, so cutting one pixel short would lose the clip's last column and row.
    const float left = static_cast<float>(clipRect.mX);
    const float right = static_cast<float>(int64_t{clipRect.mX} + clipRect.mWidth);
    const float top = static_cast<float>(clipRect.mY);
    const float bottom = static_cast<float>(int64_t{clipRect.mY} + clipRect.mHeight);
    const TriColor triColor{ClampChannel(color.mAlpha), ClampChannel(color.mRed),
                            ClampChannel(color.mGreen), ClampChannel(color.mBlue)};
    const bool tinted = color != Color::White;
    const bool textured = texture != nullptr;
    bool blended = false;
    if (textured) {
        texture->RecheckAlphaFlags();
        blended = texture->mHasAlpha || texture->mHasTrans || blend;
    }
    if (count < 3 || vertices == nullptr || bits == nullptr) {
        return;
    }

    TriScanVertex scan[kClipCapacity] = {};
    const TriVertex* polygon[kClipCapacity];
    TriTexture triTexture;
    bool flipped = false;
    for (int k = 2; k < count; ++k, flipped = !flipped) {
        // Every other strip triangle is reversed so that all keep the strip's winding.
        const TriVertex* triangle[3] = {&vertices[k - 2], &vertices[flipped ? k : k - 1],
                                        &vertices[flipped ? k - 1 : k]};
        if (!IsFinite(*triangle[0], textured) || !IsFinite(*triangle[1], textured) ||
            !IsFinite(*triangle[2], textured)) {
            continue;
        }
        const int corners = ClipPolygon(triangle, polygon, left, right, top, bottom);
        if (corners < 3 || !ToScanVertices(polygon, corners, texture, vertexColors, scan)) {
            continue;
        }
        if (textured) {
            triTexture = MakeTexture(*texture);
        }
        // The polygon is drawn as a fan from its first vertex, every triangle handed over in
        // the first three records.
        for (int i = 2; i < corners; ++i) {
            if (i > 2) {
                scan[1] = scan[i - 1];
                scan[2] = scan[i];
            }
            DrawTriangle(textured, blended, vertexColors, tinted, scan, bits, pitch, triTexture,
                         triColor, format, blend, clipRect);
        }
    }
}

int TriRasterizer::VariantIndex(int format, bool textured, bool blended, bool vertexColors,
                                bool tinted, bool linear) {
    return FormatNumber(format) * 32 + textured * 16 + blended * 8 + vertexColors * 4 + tinted * 2 +
           linear;
}

void TriRasterizer::DrawTriangle(bool textured, bool blended, bool vertexColors, bool tinted,
                                 const TriScanVertex* v, void* bits, int pitch,
                                 const TriTexture& texture, const TriColor& color, int format,
                                 bool linear, const Rect& clip) {
    const int index = VariantIndex(format, textured, blended, vertexColors, tinted, linear);
    Variant(index)(v, bits, pitch, texture, color, clip);
}

}  // namespace Zest

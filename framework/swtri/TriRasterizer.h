// The software triangle rasterizer: draws textured, tinted and vertex-coloured triangle strips
// into a caller's pixel buffer in one of four pixel formats.
#pragma once

#include <cstdint>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

namespace Zest {
class MemoryImage;

// The caller's floating-point vertex: position, texture coordinates (0 to 1 across the whole
// texture) and colour 0xAARRGGBB.
struct TriVertex {
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
    uint32_t color = 0xFFFFFFFF;
};

// Destination pixel formats. Every value other than the three named ones means ARGB8888.
enum TriPixelFormat : int {
    kTriFormatARGB8888 = 0x8888,
    kTriFormatRGB888 = 0x888,
    kTriFormatRGB565 = 0x565,
    kTriFormatRGB555 = 0x555,
};

// One vertex in fixed point: position and texel coordinates in 16.16, colour channels in 8.16
// (channel x 65536).
struct TriScanVertex {
    int32_t x = 0;
    int32_t y = 0;
    int32_t a = 0;
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    int32_t u = 0;
    int32_t v = 0;
};

// The texture of a textured triangle. Span fillers read bits, width and texelCount only.
struct TriTexture {
    const uint32_t* bits = nullptr;  // width x height texels 0xAARRGGBB, rows without gaps
    int shift = 16;                  // 16 - floor(log2 width); 16 for a width of 0 or 1
    int uLimit = 0;                  // (width - 1) << 16
    int vLimit = 0;                  // (height - 1) << 16
    int width = 0;
    uint32_t texelCount = 0;  // width x height as a 32-bit product
    int height = 0;
};

// The draw colour, each channel 0-255; tinted span fillers read it.
struct TriColor {
    int alpha = 255;
    int red = 255;
    int green = 255;
    int blue = 255;
};

// A span filler: draws the triangle of three consecutive records into the destination, writing
// only pixels inside the clip rectangle. The records, texture and colour are read-only.
using TriVariantFn = void (*)(const TriScanVertex* v, void* bits, int pitch,
                              const TriTexture& texture, const TriColor& color, const Rect& clip);

class TriRasterizer {
public:
    static constexpr int kVariantCount = 128;
    static constexpr int kClipCapacity = 64;

    // Draws the vertices as a triangle strip, clipped to clipRect. Fewer than three vertices
    // draw nothing; a colour other than white tints the texture; drawMode is not used.
    static void DrawTriangleStrip(const TriVertex* vertices, int count, MemoryImage* texture,
                                  const Color& color, int drawMode, const Rect& clipRect,
                                  void* bits, int pitch, int format, bool blend, bool vertexColors);
    // Kept for the callers that fill the table at start-up: the table is built by the compiler
    // and ready before any call, so this does nothing.
    static void InitTable();

    // Clips one strip triangle against the given bounds. Writes a null-terminated list of
    // pointers (into the triangle or into ClipPool) and returns its length: 0 or at least 3.
    static int ClipPolygon(const TriVertex* const input[3], const TriVertex** output, float left,
                           float right, float top, float bottom);
    // One edge stage each: reads a null-terminated list, writes one, returns its length.
    static int ClipLeft(const TriVertex* const* input, const TriVertex** output, float bound);
    static int ClipRight(const TriVertex* const* input, const TriVertex** output, float bound);
    static int ClipTop(const TriVertex* const* input, const TriVertex** output, float bound);
    static int ClipBottom(const TriVertex* const* input, const TriVertex** output, float bound);
    // The vertex of the segment from the outside vertex a to the inside vertex b at the bound.
    static void IntersectX(const TriVertex& a, const TriVertex& b, float x, TriVertex& result);
    static void IntersectY(const TriVertex& a, const TriVertex& b, float y, TriVertex& result);

    // Picks the span filler for the pixel format and flags and draws the three records.
    static void DrawTriangle(bool textured, bool blended, bool vertexColors, bool tinted,
                             const TriScanVertex* v, void* bits, int pitch,
                             const TriTexture& texture, const TriColor& color, int format,
                             bool linear, const Rect& clip);
    // The table index: format number x 32 + T x 16 + B x 8 + V x 4 + M x 2 + L.
    static int VariantIndex(int format, bool textured, bool blended, bool vertexColors, bool tinted,
                            bool linear);
    // The span filler at a table index and its name ("DrawTri_RGB888_TBM"), for diagnostics.
    // Out-of-range indices give the empty filler.
    static TriVariantFn Variant(int index);
    static const char* VariantName(int index);

    // The empty span filler.
    static void DrawTri_Null(const TriScanVertex* v, void* bits, int pitch,
                             const TriTexture& texture, const TriColor& color, const Rect& clip);

    // The largest multiple of 0x10000 not greater than a 16.16 value.
    static constexpr int32_t FloorFixed(int32_t a) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) & 0xFFFF0000u);
    }

    // Vertices made at the clip bounds; valid until the next strip triangle is clipped. One pool
    // per thread, so that threads drawing at the same time cannot overwrite each other's.
    static thread_local TriVertex ClipPool[kClipCapacity];
    static thread_local int ClipPoolUsed;
};

}  // namespace Zest

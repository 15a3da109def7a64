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

class TriRasterizer {
public:
    // Draws the vertices as a triangle strip, clipped to clipRect. Fewer than three vertices
    // draw nothing; a colour other than white tints the texture; drawMode is not used.
    static void DrawTriangleStrip(const TriVertex* vertices, int count, MemoryImage* texture,
                                  const Color& color, int drawMode, const Rect& clipRect,
                                  void* bits, int pitch, int format, bool blend, bool vertexColors);
    // Fills the table of span fillers.
    static void InitTable();
};

}  // namespace Zest

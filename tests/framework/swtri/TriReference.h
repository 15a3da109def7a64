// A deliberately plain second implementation of the triangle rasterizer's rules, used only to
// check the real one byte for byte: one loop per row with every value computed where it is
// needed, 128-bit products, per-channel arithmetic and the flags tested at every pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/swtri/TriRasterizer.h"
#include "tests/framework/swtri/TriTestCanvas.h"

namespace Zest::TriReference {

struct Texture {
    std::vector<uint32_t> texels;
    int width = 0;
    int height = 0;
};

struct Flags {
    int formatNumber = 0;  // 0 ARGB8888, 1 RGB888, 2 RGB565, 3 RGB555
    bool textured = false;
    bool blended = false;
    bool vertexColors = false;
    bool tinted = false;
    bool linear = false;
};

// Whether the rasterizer has a span filler for these flags (the others draw nothing).
bool IsBuilt(const Flags& flags);

// One fixed-point triangle with the given flags.
void DrawTriangle(const Flags& flags, const TriScanVertex (&v)[3], TriTest::Canvas& canvas,
                  const Texture* texture, const TriColor& color, const Rect& clip);

// A whole strip the way the driver draws it. hasAlpha and hasTrans are the texture's flags.
void DrawStrip(const std::vector<TriVertex>& strip, const Texture* texture, bool hasAlpha,
               bool hasTrans, const Color& color, const Rect& clip, TriTest::Canvas& canvas,
               int format, bool linear, bool vertexColors);

}  // namespace Zest::TriReference

#include "framework/swtri/TriRasterizer.h"

namespace Zest {

// Placeholder until the span fillers exist: every triangle draws nothing.
void TriRasterizer::DrawTriangleStrip(const TriVertex*, int, MemoryImage*, const Color&, int,
                                      const Rect&, void*, int, int, bool, bool) {}

void TriRasterizer::InitTable() {}

}  // namespace Zest

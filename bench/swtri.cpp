// The software triangle rasterizer drawing a rotated 512x512 textured quad through each family
// of span fillers, against a plain memcpy of as many destination pixels in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/swtri/TriRasterizer.h"

namespace {

using Zest::Color;
using Zest::MemoryImage;
using Zest::Rect;
using Zest::TriRasterizer;
using Zest::TriVertex;

constexpr int kSize = 768;
constexpr int kQuad = 512;

struct Scene {
    MemoryImage texture;
    std::vector<uint32_t> target = std::vector<uint32_t>(kSize * kSize, 0x80402010);
    TriVertex strip[4];

    explicit Scene(bool translucent) {
        std::vector<uint32_t> texels(256 * 256);
        for (int i = 0; i < 256 * 256; ++i) {
            const uint32_t alpha = translucent ? static_cast<uint32_t>((i * 7) & 0xFF) : 0xFF;
            texels[i] = alpha << 24 | static_cast<uint32_t>(i * 2654435761u >> 8);
        }
        texture.SetBits(texels.data(), 256, 256, true);
        // Turned by 0.3 radians about the centre of the target.
        const float c = std::cos(0.3f) * kQuad / 2;
        const float s = std::sin(0.3f) * kQuad / 2;
        const float m = kSize / 2.0f;
        strip[0] = {m - c + s, m - s - c, 0, 0, 0xFFFFFFFF};
        strip[1] = {m + c + s, m + s - c, 1, 0, 0xC0FF8040};
        strip[2] = {m - c - s, m - s + c, 0, 1, 0x80FFFFFF};
        strip[3] = {m + c - s, m + s + c, 1, 1, 0xFF4080FF};
    }

    void Draw(const Color& color, int format, bool linear, bool vertexColors) {
        TriRasterizer::DrawTriangleStrip(strip, 4, &texture, color, 0, Rect(0, 0, kSize, kSize),
                                         target.data(), kSize * 4, format, linear, vertexColors);
    }
};

// Arguments: format code, translucent texture, linear, tinted, vertex colours.
void BM_Quad(benchmark::State& state) {
    Scene scene(state.range(1) != 0);
    const Color color = state.range(3) != 0 ? Color(200, 180, 255, 220) : Color::White;
    for (auto _ : state) {
        scene.Draw(color, static_cast<int>(state.range(0)), state.range(2) != 0,
                   state.range(4) != 0);
        benchmark::DoNotOptimize(scene.target.data());
    }
    state.SetItemsProcessed(state.iterations() * kQuad * kQuad);
}
BENCHMARK(BM_Quad)
    ->ArgNames({"format", "alpha", "linear", "tint", "vcol"})
    ->Args({0x8888, 0, 0, 0, 0})  // T
    ->Args({0x8888, 1, 0, 0, 0})  // TB
    ->Args({0x8888, 0, 1, 0, 0})  // TBL
    ->Args({0x8888, 1, 0, 1, 1})  // TBVM
    ->Args({0x888, 1, 0, 0, 0})   // RGB888 TB
    ->Args({0x888, 1, 1, 1, 0})   // RGB888 TBML
    ->Args({0x565, 0, 0, 0, 0});  // RGB565 T

// The floor: copying as many 32-bit pixels as the quad covers.
void BM_MemcpyQuadPixels(benchmark::State& state) {
    std::vector<uint32_t> source(kQuad * kQuad, 0xFF102030);
    std::vector<uint32_t> target(kQuad * kQuad);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(state.iterations() * kQuad * kQuad);
}
BENCHMARK(BM_MemcpyQuadPixels);

}  // namespace

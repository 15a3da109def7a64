// The 128-entry table of span fillers, indexed by pixel format and rendering flags. It is built
// by the compiler, so it is complete before any drawing call and can be read from any thread.

#include <array>

#include "framework/swtri/TriPixelFormats.h"
#include "framework/swtri/TriPixelStages.h"
#include "framework/swtri/TriRasterizer.h"
#include "framework/swtri/TriSamplers.h"
#include "framework/swtri/TriWalk.h"

namespace Zest {
namespace {

struct TriVariantEntry {
    int index = 0;
    TriVariantFn fill = nullptr;
    const char* name = nullptr;
};

template <class Format, class Sampler>
constexpr TriVariantFn kOpaque = &TriWalk<TriOpaqueStage<Format, Sampler>>::Draw;

template <class Format, class Sampler, class Modulation>
constexpr TriVariantFn kBlended = &TriWalk<TriBlendStage<Format, Sampler, Modulation>>::Draw;

using Argb = TriFormatArgb8888;
using Rgb = TriFormatRgb888;
using Point = TriPointSampler;
using Bilinear = TriBilinearSampler;

// Every filler that exists, at each index it serves. RGB888 uses the ARGB8888 opaque fillers,
// whose 32-bit store suits it. Untextured fills, the unblended tinted and vertex-coloured
// fillers and 16-bit blending are not built yet; their entries draw nothing.
constexpr TriVariantEntry kBuilt[] = {
    {16, kOpaque<Argb, Point>, "DrawTri_ARGB8888_T"},
    {17, kOpaque<Argb, Bilinear>, "DrawTri_ARGB8888_TL"},
    {24, kBlended<Argb, Point, TriPlainColor>, "DrawTri_ARGB8888_TB"},
    {25, kBlended<Argb, Bilinear, TriPlainColor>, "DrawTri_ARGB8888_TBL"},
    {26, kBlended<Argb, Point, TriTint>, "DrawTri_ARGB8888_TBM"},
    {27, kBlended<Argb, Bilinear, TriTint>, "DrawTri_ARGB8888_TBML"},
    {28, kBlended<Argb, Point, TriVertexColor>, "DrawTri_ARGB8888_TBV"},
    {29, kBlended<Argb, Bilinear, TriVertexColor>, "DrawTri_ARGB8888_TBVL"},
    {30, kBlended<Argb, Point, TriVertexTint>, "DrawTri_ARGB8888_TBVM"},
    {31, kBlended<Argb, Bilinear, TriVertexTint>, "DrawTri_ARGB8888_TBVML"},

    {48, kOpaque<Argb, Point>, "DrawTri_ARGB8888_T"},
    {49, kOpaque<Argb, Bilinear>, "DrawTri_ARGB8888_TL"},
    {56, kBlended<Rgb, Point, TriPlainColor>, "DrawTri_RGB888_TB"},
    {57, kBlended<Rgb, Bilinear, TriPlainColor>, "DrawTri_RGB888_TBL"},
    {58, kBlended<Rgb, Point, TriTint>, "DrawTri_RGB888_TBM"},
    {59, kBlended<Rgb, Bilinear, TriTint>, "DrawTri_RGB888_TBML"},
    {60, kBlended<Rgb, Point, TriVertexColor>, "DrawTri_RGB888_TBV"},
    {61, kBlended<Rgb, Bilinear, TriVertexColor>, "DrawTri_RGB888_TBVL"},
    {62, kBlended<Rgb, Point, TriVertexTint>, "DrawTri_RGB888_TBVM"},
    {63, kBlended<Rgb, Bilinear, TriVertexTint>, "DrawTri_RGB888_TBVML"},

    {80, kOpaque<TriFormatRgb565, Point>, "DrawTri_RGB565_T"},
    {81, kOpaque<TriFormatRgb565, Bilinear>, "DrawTri_RGB565_TL"},

    {112, kOpaque<TriFormatRgb555, Point>, "DrawTri_RGB555_T"},
    {113, kOpaque<TriFormatRgb555, Bilinear>, "DrawTri_RGB555_TL"},
};

constexpr std::array<TriVariantEntry, TriRasterizer::kVariantCount> kTable = [] {
    std::array<TriVariantEntry, TriRasterizer::kVariantCount> table{};
    for (int index = 0; index < TriRasterizer::kVariantCount; ++index) {
        table[index] = {index, &TriRasterizer::DrawTri_Null, "DrawTri_Null"};
    }
    for (const TriVariantEntry& entry : kBuilt) {
        table[entry.index] = entry;
    }
    return table;
}();

const TriVariantEntry& EntryAt(int index) {
    return kTable[index >= 0 && index < TriRasterizer::kVariantCount ? index : 0];
}

}  // namespace

void TriRasterizer::InitTable() {}

TriVariantFn TriRasterizer::Variant(int index) {
    return EntryAt(index).fill;
}

const char* TriRasterizer::VariantName(int index) {
    return EntryAt(index).name;
}

void TriRasterizer::DrawTri_Null(const TriScanVertex*, void*, int, const TriTexture&,
                                 const TriColor&, const Rect&) {}

}  // namespace Zest

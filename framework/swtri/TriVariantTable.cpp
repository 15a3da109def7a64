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

using Argb = TriFormatArgb8888;
using Rgb = TriFormatRgb888;
using Rgb565 = TriFormatRgb565;
using Rgb555 = TriFormatRgb555;
using Point = TriPointSampler;
using Bilinear = TriBilinearSampler;

// A stage's filler with each sampler: point, bilinear.
template <template <class, class, class> class Stage, class Format, class Modulation>
constexpr TriVariantFn kSamplerPair[2] = {
    &TriWalk<Stage<Format, Point, Modulation>>::Draw,
    &TriWalk<Stage<Format, Bilinear, Modulation>>::Draw,
};

// The unblended textured fillers of a format by the V, M and L bits: T, TL, TM, TML, TV, TVL,
// TVM, TVML.
template <class Format>
constexpr TriVariantFn kUnblendedFamily[8] = {
    &TriWalk<TriOpaqueStage<Format, Point>>::Draw,
    &TriWalk<TriOpaqueStage<Format, Bilinear>>::Draw,
    kSamplerPair<TriColoredStage, Format, TriTint>[0],
    kSamplerPair<TriColoredStage, Format, TriTint>[1],
    kSamplerPair<TriColoredStage, Format, TriVertexColor>[0],
    kSamplerPair<TriColoredStage, Format, TriVertexColor>[1],
    kSamplerPair<TriColoredStage, Format, TriVertexTint>[0],
    kSamplerPair<TriColoredStage, Format, TriVertexTint>[1],
};

// The blended textured fillers of a format by the V, M and L bits: TB, TBL, TBM, TBML, TBV,
// TBVL, TBVM, TBVML.
template <class Format>
constexpr TriVariantFn kBlendedFamily[8] = {
    kSamplerPair<TriBlendStage, Format, TriPlainColor>[0],
    kSamplerPair<TriBlendStage, Format, TriPlainColor>[1],
    kSamplerPair<TriBlendStage, Format, TriTint>[0],
    kSamplerPair<TriBlendStage, Format, TriTint>[1],
    kSamplerPair<TriBlendStage, Format, TriVertexColor>[0],
    kSamplerPair<TriBlendStage, Format, TriVertexColor>[1],
    kSamplerPair<TriBlendStage, Format, TriVertexTint>[0],
    kSamplerPair<TriBlendStage, Format, TriVertexTint>[1],
};

// The untextured fills of a format by the M bit: V, VM.
template <class Format>
constexpr TriVariantFn kUntexturedFamily[2] = {
    &TriWalk<TriVertexFillStage<Format, false>>::Draw,
    &TriWalk<TriVertexFillStage<Format, true>>::Draw,
};

// Only triangles with neither texture nor vertex colours have nothing to draw.
constexpr bool HasFiller(int flags) {
    return (flags & 16) != 0 || (flags & 4) != 0;
}

// Every filler of a format by the low five bits of its index.
template <class Format>
constexpr std::array<TriVariantFn, 32> FormatBlock() {
    std::array<TriVariantFn, 32> block{};
    for (TriVariantFn& fill : block) {
        fill = &TriRasterizer::DrawTri_Null;
    }
    for (int flags = 0; flags < 8; ++flags) {
        block[16 + flags] = kUnblendedFamily<Format>[flags];
        block[24 + flags] = kBlendedFamily<Format>[flags];
    }
    // Without a texture the blended and linear bits change nothing.
    for (int unused : {0, 1, 8, 9}) {
        block[4 + unused] = kUntexturedFamily<Format>[0];
        block[6 + unused] = kUntexturedFamily<Format>[1];
    }
    return block;
}

// A filler's name: its format and the letters of its flags in the order T, B, V, M, L, as in
// "DrawTri_RGB565_TBM".
struct TriVariantName {
    char text[24] = {};

    constexpr void Append(const char* part) {
        int end = 0;
        while (text[end] != 0) {
            ++end;
        }
        for (int i = 0; part[i] != 0; ++i) {
            text[end++] = part[i];
        }
    }
};

constexpr TriVariantName NameOf(int formatNumber, int flags) {
    constexpr const char* kFormats[] = {"ARGB8888", "RGB888", "RGB565", "RGB555"};
    constexpr const char* kLetters[] = {"T", "B", "V", "M", "L"};
    TriVariantName name;
    name.Append("DrawTri_");
    name.Append(kFormats[formatNumber]);
    name.Append("_");
    for (int bit = 0; bit < 5; ++bit) {
        if ((flags & (16 >> bit)) != 0) {
            name.Append(kLetters[bit]);
        }
    }
    return name;
}

constexpr TriVariantName NullName() {
    TriVariantName name;
    name.Append("DrawTri_Null");
    return name;
}

struct TriVariantEntry {
    TriVariantFn fill = nullptr;
    TriVariantName name;
};

constexpr std::array<TriVariantEntry, TriRasterizer::kVariantCount> kTable = [] {
    std::array<TriVariantEntry, TriRasterizer::kVariantCount> table{};
    const std::array<TriVariantFn, 32> blocks[4] = {FormatBlock<Argb>(), FormatBlock<Rgb>(),
                                                    FormatBlock<Rgb565>(), FormatBlock<Rgb555>()};
    for (int index = 0; index < TriRasterizer::kVariantCount; ++index) {
        const int flags = index % 32;
        // Without a texture the name carries only the V and M letters.
        table[index] = {
            blocks[index / 32][flags],
            HasFiller(flags) ? NameOf(index / 32, flags & (flags & 16 ? 31 : 6)) : NullName()};
    }
    // RGB888 draws opaque textures through the ARGB8888 fillers, whose 32-bit store suits it.
    for (int linear = 0; linear < 2; ++linear) {
        table[32 + 16 + linear] = table[16 + linear];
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
    return EntryAt(index).name.text;
}

void TriRasterizer::DrawTri_Null(const TriScanVertex*, void*, int, const TriTexture&,
                                 const TriColor&, const Rect&) {}

}  // namespace Zest

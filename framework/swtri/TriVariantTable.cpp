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
using Point = TriPointSampler;
using Bilinear = TriBilinearSampler;

// The opaque textured fillers of a format by the L bit: T, TL.
template <class Format>
constexpr TriVariantFn kOpaqueFamily[2] = {
    &TriWalk<TriOpaqueStage<Format, Point>>::Draw,
    &TriWalk<TriOpaqueStage<Format, Bilinear>>::Draw,
};

template <class Format, class Modulation>
constexpr TriVariantFn kBlendedPair[2] = {
    &TriWalk<TriBlendStage<Format, Point, Modulation>>::Draw,
    &TriWalk<TriBlendStage<Format, Bilinear, Modulation>>::Draw,
};

// The blended textured fillers of a format by the V, M and L bits: TB, TBL, TBM, TBML, TBV,
// TBVL, TBVM, TBVML.
template <class Format>
constexpr TriVariantFn kBlendedFamily[8] = {
    kBlendedPair<Format, TriPlainColor>[0],  kBlendedPair<Format, TriPlainColor>[1],
    kBlendedPair<Format, TriTint>[0],        kBlendedPair<Format, TriTint>[1],
    kBlendedPair<Format, TriVertexColor>[0], kBlendedPair<Format, TriVertexColor>[1],
    kBlendedPair<Format, TriVertexTint>[0],  kBlendedPair<Format, TriVertexTint>[1],
};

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

// Untextured fills, the unblended tinted and vertex-coloured fillers and 16-bit blending are
// not built yet; their entries, like those of untextured triangles without vertex colours,
// draw nothing.
constexpr std::array<TriVariantEntry, TriRasterizer::kVariantCount> kTable = [] {
    std::array<TriVariantEntry, TriRasterizer::kVariantCount> table{};
    for (TriVariantEntry& entry : table) {
        entry = {&TriRasterizer::DrawTri_Null, NullName()};
    }
    // The filler at an index, named after the format it was made for.
    const auto place = [&table](int index, int fillerFormat, TriVariantFn fill) {
        table[index] = {fill, NameOf(fillerFormat, index % 32)};
    };
    constexpr int kT = 16;
    constexpr int kTB = 24;
    for (int linear = 0; linear < 2; ++linear) {
        place(0 * 32 + kT + linear, 0, kOpaqueFamily<Argb>[linear]);
        // The 32-bit store of the ARGB8888 fillers suits RGB888 targets.
        place(1 * 32 + kT + linear, 0, kOpaqueFamily<Argb>[linear]);
        place(2 * 32 + kT + linear, 2, kOpaqueFamily<TriFormatRgb565>[linear]);
        place(3 * 32 + kT + linear, 3, kOpaqueFamily<TriFormatRgb555>[linear]);
    }
    for (int flags = 0; flags < 8; ++flags) {
        place(0 * 32 + kTB + flags, 0, kBlendedFamily<Argb>[flags]);
        place(1 * 32 + kTB + flags, 1, kBlendedFamily<Rgb>[flags]);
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

// JPEG 2000 through the loader: a picture of many tiles in four components decoded in full,
// against codestreams of a hundred bytes whose headers claim seconds of the decoder's work, which
// the loader refuses from its markers alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "framework/files/PakFileHooks.h"
#include "framework/graphics/ImageFixtures.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/ImageLibDecoders.h"

namespace {

// Loads the bytes as the application loads a file; whether a picture came out.
bool Load(std::vector<uint8_t>& bytes) {
    FILE* file = ::fmemopen(bytes.data(), bytes.size(), "rb");
    // No reader is published here, so the handle is a plain file for every function.
    auto* handle = new Zest::PakHandle{nullptr, 0, file};
    const bool loaded = Zest::ImageLib::ReadJPEG2000Image(handle) != nullptr;
    Zest::PakFClose(handle);
    return loaded;
}

// SOC; SIZ of one 8-bit component, side x side; the main header's markers; QCD; an empty
// tile-part; EOC.
std::vector<uint8_t> Claim(uint32_t side, const std::vector<uint8_t>& markers) {
    std::vector<uint8_t> bytes = {0xFF, 0x4F, 0xFF, 0x51, 0, 41, 0, 0};
    for (uint32_t value : {side, side, 0u, 0u, side, side, 0u, 0u}) {
        bytes.insert(bytes.end(),
                     {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                      static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
    }
    bytes.insert(bytes.end(), {0, 1, 7, 1, 1});
    bytes.insert(bytes.end(), markers.begin(), markers.end());
    bytes.insert(bytes.end(), {0xFF, 0x5C, 0, 40, 0x40});
    bytes.insert(bytes.end(), 37, 0x40);
    bytes.insert(bytes.end(), {0xFF, 0x90, 0, 10, 0, 0, 0, 0, 0, 14, 0, 1, 0xFF, 0x93, 0xFF, 0xD9});
    return bytes;
}

// COD markers: 12 levels of 4 x 4 code-blocks; 5 levels of 64 x 64 code-blocks in 65535 layers of
// precincts of one sample, then of 2 x 2. A COC marker of 5 levels of 64 x 64 code-blocks.
const std::vector<uint8_t> kTinyBlocks = {0xFF, 0x52, 0, 12, 0, 0, 0, 1, 0, 12, 0, 0, 0, 1};
const std::vector<uint8_t> kManyLayers = {0xFF, 0x52, 0, 18, 1, 0,    0xFF, 0xFF, 0,    5,
                                          4,    4,    0, 1,  0, 0x11, 0x11, 0x11, 0x11, 0x11};
const std::vector<uint8_t> kOrdinaryComponent = {0xFF, 0x53, 0, 9, 0, 0, 5, 4, 4, 0, 1};

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Headers of a hundred bytes that claim seconds of the decoder's work: 4 x 4 code-blocks over
// 4096 x 4096, the same after a COC marker of ordinary code-blocks (the decoder applies the COD
// marker over it), and 65535 layers of the smallest precincts of 64 x 64.
void BM_RefuseJpeg2000Claim(benchmark::State& state, std::vector<uint8_t> bytes) {
    Zest::LoadJ2KCodecLibrary();
    for (auto _ : state) {
        if (Load(bytes)) {
            state.SkipWithError("the claim was not refused");
            break;
        }
    }
}
BENCHMARK_CAPTURE(BM_RefuseJpeg2000Claim, TinyCodeBlocks, Claim(4096, kTinyBlocks))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RefuseJpeg2000Claim, CodAfterCoc,
                  Claim(4096, kOrdinaryComponent + kTinyBlocks))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RefuseJpeg2000Claim, LayerWalk, Claim(64, kManyLayers))
    ->Unit(benchmark::kMicrosecond);

// 512 x 512 in 64 tiles of 64 x 64, colour and alpha, five levels, 32 x 32 code-blocks.
void BM_DecodeTiledJpeg2000(benchmark::State& state) {
    Zest::LoadJ2KCodecLibrary();
    std::vector<uint8_t> bytes =
        Zest::Fixtures::EncodeJpeg2000(Zest::Fixtures::Gradient(512, 512), false, {4, 64, 5, 32});
    for (auto _ : state) {
        if (!Load(bytes)) {
            state.SkipWithError("the picture did not decode");
            break;
        }
    }
}
BENCHMARK(BM_DecodeTiledJpeg2000)->Unit(benchmark::kMillisecond);

}  // namespace

// JPEG 2000 through the loader: a picture of many tiles in four components decoded in full,
// against a codestream of a hundred bytes whose header claims 4 x 4 code-blocks over twelve
// levels of a 4096 x 4096 picture, which the loader refuses from its markers alone.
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

// SOC; SIZ of one 8-bit component; COD of 12 levels and 4 x 4 code-blocks; QCD; an empty
// tile-part; EOC.
std::vector<uint8_t> TinyBlocksClaim() {
    std::vector<uint8_t> bytes = {0xFF, 0x4F, 0xFF, 0x51, 0, 41, 0, 0};
    for (uint32_t value : {4096u, 4096u, 0u, 0u, 4096u, 4096u, 0u, 0u}) {
        bytes.insert(bytes.end(),
                     {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                      static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
    }
    bytes.insert(bytes.end(), {0, 1, 7, 1, 1});
    bytes.insert(bytes.end(), {0xFF, 0x52, 0, 12, 0, 0, 0, 1, 0, 12, 0, 0, 0, 1});
    bytes.insert(bytes.end(), {0xFF, 0x5C, 0, 40, 0x40});
    bytes.insert(bytes.end(), 37, 0x40);
    bytes.insert(bytes.end(), {0xFF, 0x90, 0, 10, 0, 0, 0, 0, 0, 14, 0, 1, 0xFF, 0x93, 0xFF, 0xD9});
    return bytes;
}

void BM_RefuseJpeg2000ClaimingTinyCodeBlocks(benchmark::State& state) {
    Zest::LoadJ2KCodecLibrary();
    std::vector<uint8_t> bytes = TinyBlocksClaim();
    for (auto _ : state) {
        if (Load(bytes)) {
            state.SkipWithError("the claim was not refused");
            break;
        }
    }
}
BENCHMARK(BM_RefuseJpeg2000ClaimingTinyCodeBlocks)->Unit(benchmark::kMicrosecond);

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

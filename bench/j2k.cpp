// JPEG 2000 through the loader, which decodes in the decoder program, against the same decoding
// in the benchmark's own process: the cost of a process for each picture. Then the largest
// pictures in costly ordinary codings, which the program's limits must let through, and files of
// a few hundred bytes that cost the decoder minutes or gigabytes, which its limits stop: how long
// each takes to be refused.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "framework/files/PakFileHooks.h"
#include "framework/graphics/ImageFixtures.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/ImageLibDecoders.h"
#include "j2kdecoder/J2kDecode.h"
#include "support/J2kCodestreams.h"

namespace {

namespace J2k = TestSupport::J2k;

// The loader with the decoder program this build made (the benchmark runs from another folder).
void UseDecoderProgram() {
    Zest::LoadJ2KCodecLibrary();
    Zest::SetJ2KDecoderProgram(ZEST_J2K_DECODER_PROGRAM);
}

// Loads the bytes as the application loads a file; whether a picture came out.
bool Load(std::vector<uint8_t>& bytes) {
    FILE* file = ::fmemopen(bytes.data(), bytes.size(), "rb");
    // No reader is published here, so the handle is a plain file for every function.
    auto* handle = new Zest::PakHandle{nullptr, 0, file};
    const bool loaded = Zest::ImageLib::ReadJPEG2000Image(handle) != nullptr;
    Zest::PakFClose(handle);
    return loaded;
}

std::uint32_t* Allocate(void* context, int width, int height) {
    auto* pixels = static_cast<std::vector<std::uint32_t>*>(context);
    pixels->resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return pixels->data();
}

// A picture of colour and alpha, five levels, code-blocks of 64 x 64.
std::vector<uint8_t> Ordinary(int side) {
    return Zest::Fixtures::EncodeJpeg2000(Zest::Fixtures::Gradient(side, side), false,
                                          {4, 0, 5, 64});
}

void BM_LoadJpeg2000InProgram(benchmark::State& state) {
    UseDecoderProgram();
    std::vector<uint8_t> bytes = Ordinary(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!Load(bytes)) {
            state.SkipWithError("the picture did not decode");
            break;
        }
    }
}
BENCHMARK(BM_LoadJpeg2000InProgram)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg2000InProcess(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::vector<uint8_t> bytes = Ordinary(side);
    std::vector<std::uint32_t> pixels;
    for (auto _ : state) {
        if (!J2kDecoder::DecodeInProcess(bytes.data(), bytes.size(), J2kDecoder::Format::Codestream,
                                         side, side, &Allocate, &pixels)) {
            state.SkipWithError("the picture did not decode");
            break;
        }
    }
}
BENCHMARK(BM_DecodeJpeg2000InProcess)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);

// 4096 x 4096 in four components with code-blocks of 16 x 16, in one tile or in tiles of
// 64 x 64: the costliest ordinary codings of a largest picture load.
void BM_LoadLargestJpeg2000(benchmark::State& state, Zest::Fixtures::Jpeg2000Coding coding) {
    UseDecoderProgram();
    std::vector<uint8_t> bytes =
        Zest::Fixtures::EncodeJpeg2000(Zest::Fixtures::Gradient(4096, 4096), false, coding);
    for (auto _ : state) {
        if (!Load(bytes)) {
            state.SkipWithError("the picture did not decode");
            break;
        }
    }
}
BENCHMARK_CAPTURE(BM_LoadLargestJpeg2000, OneTile, Zest::Fixtures::Jpeg2000Coding{4, 0, 5, 16})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLargestJpeg2000, Tiles64, Zest::Fixtures::Jpeg2000Coding{4, 64, 5, 16})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_RefuseJpeg2000Claim(benchmark::State& state, std::vector<uint8_t> bytes) {
    UseDecoderProgram();
    for (auto _ : state) {
        if (Load(bytes)) {
            state.SkipWithError("the claim was not refused");
            break;
        }
    }
}
// side x side in tiles of 32 x 32, each coded in 65535 layers of the smallest precincts, the
// first tiles with a byte of data each: about 2 s of the decoder's time and 200 MB a tile, in a
// file of a few hundred bytes.
std::vector<uint8_t> TilesOfLayers(uint32_t side, int tiles) {
    using J2k::operator+;
    J2k::Bytes bytes = J2k::Siz(side, side, 32, 1) +
                       J2k::Style(5, 6, {0x00, 0x11, 0x11, 0x11, 0x11, 0x11}, {.mLayers = 65535}) +
                       J2k::Quantisation(5);
    for (int tile = 0; tile < tiles; ++tile) {
        bytes = bytes + J2k::TilePart(tile, 0, 1, {}, {0});
    }
    return bytes + J2k::EndOfCodestream();
}

// 4 x 4 code-blocks over 12 levels of 4096 x 4096, without data; the tiles of layers claiming a
// largest picture and a megapixel, which run into the processor time of each; 65535 layers of
// the smallest precincts of 64 x 64 with a byte of data, which runs out of memory.
BENCHMARK_CAPTURE(BM_RefuseJpeg2000Claim, TinyCodeBlocks,
                  J2k::Claiming(4096, 4096, 4096, 1, 12, J2k::Style(12, 2)))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RefuseJpeg2000Claim, LargestTilesOfLayers, TilesOfLayers(4096, 16))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RefuseJpeg2000Claim, MegapixelTilesOfLayers, TilesOfLayers(1024, 8))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RefuseJpeg2000Claim, LayerWalk,
                  J2k::Claiming(64, 64, 64, 1, 5,
                                J2k::Style(5, 6, {0x00, 0x11, 0x11, 0x11, 0x11, 0x11},
                                           {.mLayers = 65535}),
                                {}, {0}))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

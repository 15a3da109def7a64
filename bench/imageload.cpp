// Loading a large PNG the way the application does (decode, then hand the pixels to a memory
// image), against a plain copy of the same pixel bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "framework/files/PakFileHooks.h"
#include "framework/graphics/ImageLibDecoders.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PngWriter.h"

namespace {

constexpr int kWidth = 2048;
constexpr int kHeight = 1536;
constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;

// Smooth gradients, which compress and inflate as readily as much of the game's artwork.
std::vector<uint8_t> MakePng() {
    std::vector<uint32_t> pixels(kPixels);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t r = static_cast<uint32_t>(x) * 255 / kWidth;
            const uint32_t g = static_cast<uint32_t>(y) * 255 / kHeight;
            const uint32_t b = static_cast<uint32_t>(x + y) / 16 & 0xFF;
            pixels[static_cast<size_t>(y) * kWidth + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "zest-bench-imageload.png";
    Zest::WritePngFile(path.string(), pixels.data(), kWidth, kHeight, kWidth, true);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(path);
    return bytes;
}

const std::vector<uint8_t>& PngBytes() {
    static const std::vector<uint8_t> bytes = MakePng();
    return bytes;
}

void BM_LoadPngIntoMemoryImage(benchmark::State& state) {
    std::vector<uint8_t> bytes = PngBytes();
    for (auto _ : state) {
        FILE* file = ::fmemopen(bytes.data(), bytes.size(), "rb");
        // No reader is published here, so the handle is a plain file for every function.
        auto* handle = new Zest::PakHandle{nullptr, 0, file};
        std::unique_ptr<Zest::ImageLib::Image> image = Zest::ImageLib::ReadPNGImage(handle);
        Zest::PakFClose(handle);
        Zest::MemoryImage memory;
        memory.SetBits(image->mBits.get(), image->mWidth, image->mHeight, true);
        benchmark::DoNotOptimize(memory.GetArgbBits());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels * 4));
}
BENCHMARK(BM_LoadPngIntoMemoryImage)->Unit(benchmark::kMillisecond);

void BM_ReferenceCopyOfThePixels(benchmark::State& state) {
    std::vector<uint32_t> from(kPixels, 0xFF336699u);
    for (auto _ : state) {
        std::vector<uint32_t> to(kPixels);
        std::memcpy(to.data(), from.data(), kPixels * 4);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels * 4));
}
BENCHMARK(BM_ReferenceCopyOfThePixels)->Unit(benchmark::kMillisecond);

}  // namespace

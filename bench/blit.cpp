// Normal and alpha blits and smooth stretches of 1024x768 frames, against a plain memcpy of the
// same bytes in the same run; the ratio of the times is the figure to watch.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "framework/graphics/MemoryImage.h"

namespace {

using Zest::Color;
using Zest::MemoryImage;
using Zest::Rect;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;

// A frame whose pixels follow the given rule of x and y.
template <typename Rule>
void MakeFrame(MemoryImage& image, int width, int height, Rule rule) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[static_cast<size_t>(y) * width + x] = rule(x, y);
        }
    }
    image.SetBits(pixels.data(), width, height, true);
}

uint32_t Opaque(int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(x * 2654435761u ^ y);
}

// Sprite-like: transparent background, opaque shapes, translucent edges.
uint32_t Sprite(int x, int y) {
    const int cell = (x / 32 + y / 32) % 3;
    const uint32_t rgb = static_cast<uint32_t>(x * 7 + y * 13) & 0xFFFFFF;
    if (cell == 0) {
        return rgb;
    }
    const bool edge = x % 32 < 2 || y % 32 < 2;
    return (edge ? 0x80000000u : 0xFF000000u) | rgb;
}

uint32_t Translucent(int x, int y) {
    return static_cast<uint32_t>(((x + y) & 0xFF) | 1) << 24 | static_cast<uint32_t>(x ^ y);
}

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kPixels * 4));
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint32_t> src(kPixels, 0xFF123456), dest(kPixels);
    for (auto _ : state) {
        std::memcpy(dest.data(), src.data(), kPixels * 4);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}
BENCHMARK(BM_Memcpy);

// Source rule, destination alpha (opaque or not), blit colour and mode.
template <uint32_t (*kSource)(int, int)>
void BlitFrame(benchmark::State& state, bool opaqueTarget, const Color& color, int mode) {
    MemoryImage source;
    MakeFrame(source, kWidth, kHeight, kSource);
    MemoryImage target;
    MakeFrame(target, kWidth, kHeight, opaqueTarget ? Opaque : Translucent);
    for (auto _ : state) {
        target.Blt(&source, 0, 0, Rect(0, 0, kWidth, kHeight), color, mode);
        benchmark::DoNotOptimize(target.mBits.get());
    }
    SetBytes(state);
}

void BM_BltOpaqueOntoOpaque(benchmark::State& state) {
    BlitFrame<Opaque>(state, true, Color::White, Zest::kDrawModeNormal);
}
void BM_BltSpriteOntoOpaque(benchmark::State& state) {
    BlitFrame<Sprite>(state, true, Color::White, Zest::kDrawModeNormal);
}
void BM_BltAlphaOntoOpaque(benchmark::State& state) {
    BlitFrame<Translucent>(state, true, Color::White, Zest::kDrawModeNormal);
}
void BM_BltAlphaOntoAlpha(benchmark::State& state) {
    BlitFrame<Translucent>(state, false, Color::White, Zest::kDrawModeNormal);
}
void BM_BltAlphaTinted(benchmark::State& state) {
    BlitFrame<Translucent>(state, true, Color(200, 150, 100, 180), Zest::kDrawModeNormal);
}
void BM_BltAlphaAdditive(benchmark::State& state) {
    BlitFrame<Translucent>(state, true, Color::White, Zest::kDrawModeAdditive);
}
BENCHMARK(BM_BltOpaqueOntoOpaque);
BENCHMARK(BM_BltSpriteOntoOpaque);
BENCHMARK(BM_BltAlphaOntoOpaque);
BENCHMARK(BM_BltAlphaOntoAlpha);
BENCHMARK(BM_BltAlphaTinted);
BENCHMARK(BM_BltAlphaAdditive);

// A smooth stretch to a full 1024x768 frame from a source of the given size.
void BM_StretchSmooth(benchmark::State& state) {
    const int srcWidth = static_cast<int>(state.range(0));
    const int srcHeight = static_cast<int>(state.range(1));
    MemoryImage source;
    MakeFrame(source, srcWidth, srcHeight, Sprite);
    MemoryImage target;
    MakeFrame(target, kWidth, kHeight, Opaque);
    const Rect frame(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        target.StretchBlt(&source, frame, Rect(0, 0, srcWidth, srcHeight), frame, Color::White,
                          Zest::kDrawModeNormal, false);
        benchmark::DoNotOptimize(target.mBits.get());
    }
    SetBytes(state);
}
BENCHMARK(BM_StretchSmooth)->Args({512, 384})->Args({1024, 768})->Args({2048, 1536});

void BM_StretchFast(benchmark::State& state) {
    MemoryImage source;
    MakeFrame(source, 512, 384, Sprite);
    MemoryImage target;
    MakeFrame(target, kWidth, kHeight, Opaque);
    const Rect frame(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        target.StretchBlt(&source, frame, Rect(0, 0, 512, 384), frame, Color::White,
                          Zest::kDrawModeNormal, true);
        benchmark::DoNotOptimize(target.mBits.get());
    }
    SetBytes(state);
}
BENCHMARK(BM_StretchFast);

}  // namespace

// A frame's way to the window: the back buffer blitted onto the primary surface and presented
// through the window presenter the program uses, into a window-sized buffer (the window's surface;
// a 16-bit primary is converted into it). Each is measured against a plain memcpy of the same bytes
// in the same run, and against the per-pixel rule the blits follow, so the ratios are the figures
// to watch.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/DDraw.h"
#include "platform/Window.h"
#include "platform/WindowPresenter.h"

namespace {

using namespace Plat;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kPatch = 64;

// Windows of the dummy video driver (unless the environment chooses another): their surfaces
// are plain memory, so that the figures are those of this program, not of a display server.
class Windowing {
public:
    Windowing() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        InitWindowing();
    }
    ~Windowing() { QuitWindowing(); }
};

// A display object with a primary of the desktop's size, a frame-sized back buffer in the given
// format filled with a pattern, and a window of the desktop's size with the presenter the
// program uses.
struct Scene {
    Scene(int desktopWidth, int desktopHeight, const DDPixelFormat& format, bool flipping = false) {
        DDConfig config;
        config.desktop = {desktopWidth, desktopHeight, format};
        SetDDConfig(config);
        WindowDesc windowDesc;
        windowDesc.width = desktopWidth;
        windowDesc.height = desktopHeight;
        window = Window::Create(windowDesc);
        presenter = std::make_unique<WindowPresenter>(window.get());
        DDrawCreate(&dd);
        DDSurfaceDesc desc;
        desc.flags = kDDDescCaps;
        desc.caps = kDDCapsPrimary;
        if (flipping) {
            dd->SetCooperativeLevel(window->Id(), kDDCoopFullScreen | kDDCoopExclusive);
            desc.flags |= kDDDescBackBufferCount;
            desc.caps |= kDDCapsFlip | kDDCapsComplex;
            desc.backBufferCount = 1;
        }
        dd->CreateSurface(desc, &primary);
        if (flipping) {
            primary->GetAttachedSurface(kDDCapsBackBuffer, &flipBuffer);
        }
        desc.flags = kDDDescCaps | kDDDescWidth | kDDDescHeight;
        desc.caps = kDDCapsOffscreenPlain | kDDCapsSystemMemory;
        desc.width = kWidth;
        desc.height = kHeight;
        dd->CreateSurface(desc, &back);
        DDSurfaceDesc locked;
        back->Lock(nullptr, &locked, kDDLockWait);
        auto* pixels = static_cast<std::uint8_t*>(locked.pixels);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < locked.pitch; ++x) {
                pixels[std::size_t(y) * locked.pitch + x] = std::uint8_t(x * 7 + y * 13);
            }
        }
        back->Unlock();
        SetDDPresenter(presenter.get());
    }
    ~Scene() {
        SetDDPresenter(nullptr);
        flipBuffer.reset();
        primary.reset();
        presenter.reset();
        window.reset();
        ResetDDConfig();
    }

    Windowing windowing;
    std::unique_ptr<Window> window;
    std::unique_ptr<WindowPresenter> presenter;
    std::shared_ptr<DDraw> dd;
    std::shared_ptr<DDSurface> primary;
    std::shared_ptr<DDSurface> flipBuffer;  // the primary's own back buffer, when it flips
    std::shared_ptr<DDSurface> back;
};

void PresentFrame(benchmark::State& state, const DDPixelFormat& format) {
    Scene scene(kWidth, kHeight, format);
    for (auto _ : state) {
        scene.primary->Blt(nullptr, scene.back.get(), nullptr, kDDBltWait);
        scene.primary->PresentChanges();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * (format.bitCount / 8));
}

void BM_PresentFrame32(benchmark::State& state) {
    PresentFrame(state, kDDFormat888);
}
void BM_PresentFrame16(benchmark::State& state) {
    PresentFrame(state, kDDFormat565);
}

void BM_BlitChangedRect(benchmark::State& state) {
    Scene scene(kWidth, kHeight, kDDFormat888);
    const DDRect rect{480, 352, 480 + kPatch, 352 + kPatch};
    for (auto _ : state) {
        scene.primary->Blt(&rect, scene.back.get(), &rect, kDDBltWait);
    }
    state.SetBytesProcessed(state.iterations() * kPatch * kPatch * 4);
}

void BM_PresentChangedRect(benchmark::State& state) {
    Scene scene(kWidth, kHeight, kDDFormat888);
    const DDRect rect{480, 352, 480 + kPatch, 352 + kPatch};
    for (auto _ : state) {
        scene.primary->Blt(&rect, scene.back.get(), &rect, kDDBltWait);
        scene.primary->PresentChanges();
    }
    state.SetBytesProcessed(state.iterations() * kPatch * kPatch * 4);
}

// Full screen on a 1920 x 1080 desktop: the frame scaled into (240, 0, 1440, 1080), onto the
// primary while a popup is up, else onto its back buffer and flipped.
void BM_PresentScaledFrame(benchmark::State& state) {
    Scene scene(1920, 1080, kDDFormat888, true);
    const DDRect shown{240, 0, 1680, 1080};
    for (auto _ : state) {
        scene.primary->Blt(&shown, scene.back.get(), nullptr, kDDBltWait);
        scene.primary->PresentChanges();
    }
    state.SetBytesProcessed(state.iterations() * 1440 * 1080 * 4);
}

void BM_FlipScaledFrame(benchmark::State& state) {
    Scene scene(1920, 1080, kDDFormat888, true);
    const DDRect shown{240, 0, 1680, 1080};
    for (auto _ : state) {
        scene.flipBuffer->Blt(&shown, scene.back.get(), nullptr, kDDBltWait);
        scene.primary->Flip(kDDBltWait);
        scene.primary->PresentChanges();
    }
    state.SetBytesProcessed(state.iterations() * 1440 * 1080 * 4);
}

void BM_KeyedFrame(benchmark::State& state) {
    Scene scene(kWidth, kHeight, kDDFormat888);
    const DDColorKey key{0, 0x3FFFFF};  // about a quarter of the pattern is transparent
    scene.back->SetColorKey(&key);
    for (auto _ : state) {
        scene.primary->Blt(nullptr, scene.back.get(), nullptr, kDDBltWait | kDDBltKeySrc);
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

// The rule the blits follow, one pixel at a time with a division per pixel: the reference.
void BM_PerPixelFrame(benchmark::State& state) {
    std::vector<std::uint8_t> source(std::size_t(kWidth) * kHeight * 4, 1);
    std::vector<std::uint8_t> dest(source.size());
    // The sizes come from the surfaces at run time: the divisions stay divisions.
    std::int64_t width = kWidth;
    std::int64_t height = kHeight;
    benchmark::DoNotOptimize(width);
    benchmark::DoNotOptimize(height);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            const int sy = int(y * height / height);
            for (int x = 0; x < kWidth; ++x) {
                const int sx = int(x * width / width);
                const std::uint8_t* from = source.data() + (std::size_t(sy) * kWidth + sx) * 4;
                std::uint32_t value = 0;
                for (int i = 3; i >= 0; --i) {
                    value = value << 8 | from[i];
                }
                std::uint8_t* to = dest.data() + (std::size_t(y) * kWidth + x) * 4;
                for (int i = 0; i < 4; ++i) {
                    to[i] = std::uint8_t(value >> (8 * i));
                }
            }
        }
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void Memcpy(benchmark::State& state, std::size_t bytes) {
    std::vector<std::uint8_t> source(bytes, 1);
    std::vector<std::uint8_t> dest(bytes);
    for (auto _ : state) {
        std::memcpy(dest.data(), source.data(), bytes);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
}

void BM_MemcpyFrame32(benchmark::State& state) {
    Memcpy(state, std::size_t(kWidth) * kHeight * 4);
}
void BM_MemcpyFrame16(benchmark::State& state) {
    Memcpy(state, std::size_t(kWidth) * kHeight * 2);
}
void BM_MemcpyRect(benchmark::State& state) {
    Memcpy(state, std::size_t(kPatch) * kPatch * 4);
}
// The rectangle's rows where they lie in two frames: a row of 256 bytes every 4096, which the
// caches take less kindly than one block.
void BM_MemcpyRectRows(benchmark::State& state) {
    std::vector<std::uint8_t> source(std::size_t(kWidth) * kHeight * 4, 1);
    std::vector<std::uint8_t> dest(source.size());
    const std::size_t pitch = std::size_t(kWidth) * 4;
    for (auto _ : state) {
        for (std::size_t y = 352; y < 352 + kPatch; ++y) {
            std::memcpy(dest.data() + y * pitch + 480 * 4, source.data() + y * pitch + 480 * 4,
                        kPatch * 4);
        }
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPatch * kPatch * 4);
}
void BM_MemcpyScaledFrame(benchmark::State& state) {
    Memcpy(state, std::size_t(1440) * 1080 * 4);
}

}  // namespace

BENCHMARK(BM_MemcpyFrame32);
BENCHMARK(BM_PresentFrame32);
BENCHMARK(BM_MemcpyFrame16);
BENCHMARK(BM_PresentFrame16);
BENCHMARK(BM_MemcpyRect);
BENCHMARK(BM_MemcpyRectRows);
BENCHMARK(BM_BlitChangedRect);
BENCHMARK(BM_PresentChangedRect);
BENCHMARK(BM_MemcpyScaledFrame);
BENCHMARK(BM_PresentScaledFrame);
BENCHMARK(BM_FlipScaledFrame);
BENCHMARK(BM_KeyedFrame);
BENCHMARK(BM_PerPixelFrame);

// One frame of a busy scene through the software 3D device: a full-screen background and 200
// blended 128x128 quads into a 1024x768 target, against the same frame drawn by the memory
// image's blits in the same run; the ratio of the times is the figure to watch.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "platform/D3D.h"

namespace {

using Zest::Color;
using Zest::MemoryImage;
using Zest::Rect;

// 200 sprites of 128x128 are drawn over a 1024x768 frame.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSprite = 128;
constexpr int kSprites = 200;

std::uint32_t Background(int x, int y) {
    // Alpha is forced to 0xFF, so the background is fully opaque.
    return 0xFF000000u | static_cast<std::uint32_t>(x * 2654435761u ^ y);
}

// Opaque middle, translucent ring, transparent corners.
std::uint32_t Sprite(int x, int y) {
    // The squared distance from the centre picks alpha. Under 1600 (40²) is opaque, under 3600
    // (60²) is 0x80, and beyond is clear; e.g. corner pixel 0,0 has 64² + 64² = 8192 and is clear.
    const int dx = x - kSprite / 2;
    const int dy = y - kSprite / 2;
    const int distance = dx * dx + dy * dy;
    const std::uint32_t alpha = distance < 40 * 40 ? 0xFF : distance < 60 * 60 ? 0x80 : 0;
    // The colour is masked to 24 bits, so it never reaches the alpha byte.
    return alpha << 24 | (static_cast<std::uint32_t>(x * 7 + y * 13) & 0xFFFFFF);
}

template <typename Rule>
std::vector<std::uint32_t> Pixels(int width, int height, Rule rule) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[static_cast<std::size_t>(y) * width + x] = rule(x, y);
        }
    }
    return pixels;
}

// Where the sprites go: spread over the frame, some of them partly outside.
struct Placement {
    int x;
    int y;
};

std::vector<Placement> Placements() {
    std::vector<Placement> placements;
    for (int i = 0; i < kSprites; ++i) {
        // x is (i*397) % 1152 - 64 and y is (i*211) % 896 - 64, so a sprite can hang up to 64
        // pixels off the top or left and past the right and bottom edges. E.g. i = 3 gives 1191 %
        // 1152 - 64 = -25 and 633 - 64 = 569.
        placements.push_back({(i * 397) % (kWidth + kSprite) - kSprite / 2,
                              (i * 211) % (kHeight + kSprite) - kSprite / 2});
    }
    return placements;
}

// Pre-transformed vertices: x, y in pixels, z 0 and rhw 1, a white diffuse colour, no specular,
// and u, v texture coordinates; Quad passes them with kD3DFvfScreenVertex.
struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse;
    std::uint32_t specular;
    float u, v;
};

class Device {
public:
    // The 3D config is set before DDrawCreate, and the destructor resets it, so later benchmarks
    // start from the default config.
    Device() {
        Plat::DDConfig config;
        config.device3D = true;
        Plat::SetDDConfig(config);
        Plat::DDrawCreate(&mDD);
        mTarget = Surface(Plat::kDDCapsOffscreenPlain | Plat::kDDCaps3DDevice, Plat::kDDFormat888,
                          kWidth, kHeight);
        mBackground = Texture(kWidth, kHeight, Background);
        mSprite = Texture(kSprite, kSprite, Sprite);
        std::shared_ptr<Plat::D3D> d3d;
        Plat::QueryDirect3D(mDD, &d3d);
        d3d->CreateDevice(mTarget, &mDevice);
        // With no culling, the strip's winding does not matter.
        mDevice->SetRenderState(Plat::D3DRenderState::CullMode, Plat::kD3DCullNone);
        // Blending is source times its alpha plus destination times one minus that alpha.
        mDevice->SetRenderState(Plat::D3DRenderState::AlphaBlendEnable, 1);
        mDevice->SetRenderState(Plat::D3DRenderState::SrcBlend, Plat::kD3DBlendSrcAlpha);
        mDevice->SetRenderState(Plat::D3DRenderState::DestBlend, Plat::kD3DBlendInvSrcAlpha);
        // Clamped addressing keeps texels from the opposite edge from wrapping into a quad's
        // border.
        mDevice->SetTextureStageState(0, Plat::D3DStageState::AddressU, Plat::kD3DTaddressClamp);
        mDevice->SetTextureStageState(0, Plat::D3DStageState::AddressV, Plat::kD3DTaddressClamp);
    }
    ~Device() { Plat::ResetDDConfig(); }

    // The background is redrawn over the whole target each frame, so blending starts from the same
    // pixels every iteration.
    void Frame(const std::vector<Placement>& placements) {
        mDevice->BeginScene();
        mDevice->SetTexture(0, mBackground);
        Quad(0, 0, kWidth, kHeight);
        mDevice->SetTexture(0, mSprite);
        for (const Placement& placement : placements) {
            Quad(placement.x, placement.y, kSprite, kSprite);
        }
        mDevice->EndScene();
    }

    Plat::DDSurface& Target() { return *mTarget; }

private:
    void Quad(int x, int y, int width, int height) {
        // The half-pixel shift lines texel centres up with pixel centres, so a 128-pixel quad maps
        // one texel per pixel.
        const float left = float(x) - 0.5f;
        const float top = float(y) - 0.5f;
        const float right = left + float(width);
        const float bottom = top + float(height);
        // The order top-left, bottom-left, top-right, bottom-right makes two triangles covering
        // the quad, with u and v running 0..1.
        const ScreenVertex strip[4] = {{left, top, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                       {left, bottom, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                                       {right, top, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                                       {right, bottom, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
        mDevice->DrawPrimitive(Plat::D3DPrimitive::TriangleStrip, Plat::kD3DFvfScreenVertex, strip,
                               4, 0);
    }

    std::shared_ptr<Plat::DDSurface> Surface(std::uint32_t caps, const Plat::DDPixelFormat& format,
                                             int width, int height) {
        Plat::DDSurfaceDesc desc;
        desc.flags =
            Plat::kDDDescCaps | Plat::kDDDescWidth | Plat::kDDDescHeight | Plat::kDDDescPixelFormat;
        desc.caps = caps;
        desc.width = width;
        desc.height = height;
        desc.format = format;
        std::shared_ptr<Plat::DDSurface> surface;
        mDD->CreateSurface(desc, &surface);
        return surface;
    }

    template <typename Rule>
    std::shared_ptr<Plat::DDSurface> Texture(int width, int height, Rule rule) {
        // Textures are managed A8R8G8B8 surfaces, filled once through a write-only lock before any
        // timing.
        auto texture = Surface(Plat::kDDCapsTexture | Plat::kDDCapsTextureManaged,
                               Plat::kDDFormatA8R8G8B8, width, height);
        const std::vector<std::uint32_t> pixels = Pixels(width, height, rule);
        Plat::DDSurfaceDesc desc;
        texture->Lock(nullptr, &desc, Plat::kDDLockWait | Plat::kDDLockWriteOnly);
        for (int y = 0; y < height; ++y) {
            // The copy goes row by row because the locked pitch may be wider than width*4.
            std::memcpy(static_cast<std::uint8_t*>(desc.pixels) + y * desc.pitch,
                        pixels.data() + static_cast<std::size_t>(y) * width,
                        static_cast<std::size_t>(width) * 4);
        }
        texture->Unlock();
        return texture;
    }

    std::shared_ptr<Plat::DDraw> mDD;
    std::shared_ptr<Plat::DDSurface> mTarget;
    std::shared_ptr<Plat::DDSurface> mBackground;
    std::shared_ptr<Plat::DDSurface> mSprite;
    std::shared_ptr<Plat::D3DDevice> mDevice;
};

void SetPixels(benchmark::State& state) {
    // Items are pixels drawn per frame: 786,432 for the background plus 200*16,384 = 3,276,800 for
    // the sprites, 4,063,232 in all, clipped sprite pixels included.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            (int64_t{kWidth} * kHeight + int64_t{kSprites} * kSprite * kSprite));
}

void BM_FrameThroughTheDevice(benchmark::State& state) {
    Device device;
    const std::vector<Placement> placements = Placements();
    for (auto _ : state) {
        device.Frame(placements);
        benchmark::ClobberMemory();
    }
    SetPixels(state);
}
BENCHMARK(BM_FrameThroughTheDevice)->Unit(benchmark::kMillisecond);

void BM_FrameThroughMemoryImageBlits(benchmark::State& state) {
    // The reference frame draws the same pixels through MemoryImage: one Blt for the background,
    // then a BltF at float positions for each sprite, clipped to the frame.
    MemoryImage background;
    std::vector<std::uint32_t> pixels = Pixels(kWidth, kHeight, Background);
    background.SetBits(pixels.data(), kWidth, kHeight, true);
    MemoryImage sprite;
    pixels = Pixels(kSprite, kSprite, Sprite);
    sprite.SetBits(pixels.data(), kSprite, kSprite, true);
    MemoryImage target;
    target.Create(kWidth, kHeight);
    const std::vector<Placement> placements = Placements();
    const Rect frame(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        target.Blt(&background, 0, 0, frame, Color::White, Zest::kDrawModeNormal);
        for (const Placement& placement : placements) {
            target.BltF(&sprite, float(placement.x), float(placement.y),
                        Rect(0, 0, kSprite, kSprite), frame, Color::White, Zest::kDrawModeNormal);
        }
        benchmark::DoNotOptimize(target.mBits.get());
    }
    SetPixels(state);
}
BENCHMARK(BM_FrameThroughMemoryImageBlits)->Unit(benchmark::kMillisecond);

}  // namespace

// The display's 3D layer on the software device: a busy frame of blended sprites drawn through the
// layer (piece walk, stage and filter state, one strip per sprite) against the same quads sent to
// the device straight; and refilling the textures of a 512x512 picture that changes every frame,
// against a plain copy of its pixels. The ratios are the figures to watch.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/app/ZestAppBase.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/display/ScreenVertex.h"
#include "framework/display/TextureData.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/D3D.h"
#include "platform/DDraw.h"

namespace {

using namespace Zest;

constexpr int kSprite = 128;
constexpr int kSprites = 200;
constexpr int kPicture = 512;

// An application whose windowed display runs in 3D on the software device.
struct Scene {
    // The 3D config is set before the display is made. Init's result is kept in ok, so each
    // benchmark can skip when there is no device.
    Scene() {
        Plat::DDConfig config;
        config.device3D = true;
        Plat::SetDDConfig(config);
        app.mAuto3D = false;
        app.mTest3D = false;
        app.mDisplay = new DDInterface(&app);
        app.mDisplay->mIs3D = true;
        ok = app.mDisplay->Init(nullptr, true) == RESULT_OK;
        std::vector<uint32_t> pixels(kSprite * kSprite);
        for (int y = 0; y < kSprite; ++y) {
            for (int x = 0; x < kSprite; ++x) {
                const int dx = x - kSprite / 2;
                const int dy = y - kSprite / 2;
                // Within radius 40 the pixel is opaque and elsewhere alpha is 0x80, so every pixel
                // goes through the blend.
                const uint32_t alpha = dx * dx + dy * dy < 40 * 40 ? 0xFF : 0x80;
                // x*7 + y*13 is at most 127*20 = 2540, well below the alpha byte.
                pixels[std::size_t(y * kSprite + x)] = alpha << 24 | uint32_t(x * 7 + y * 13);
            }
        }
        sprite.SetBits(pixels.data(), kSprite, kSprite, true);
    }
    ~Scene() { Plat::ResetDDConfig(); }
    D3DInterface& D3D() { return *app.mDisplay->mD3D; }

    ZestAppBase app;
    MemoryImage sprite;
    bool ok = false;
};

void SpriteAt(int i, float& x, float& y) {
    // x = (i*97) % 896 and y = (i*61) % 640, so every sprite lies wholly inside 1024x768; e.g. i =
    // 10 gives 970 % 896 = 74 and 610.
    x = float((i * 97) % (1024 - kSprite));
    y = float((i * 61) % (768 - kSprite));
}

void BM_LayerSprites(benchmark::State& state) {
    Scene scene;
    // The texture is prepared once before timing, so the loop measures drawing rather than upload.
    if (!scene.ok || !scene.D3D().PrepareImageTexture(&scene.sprite)) {
        state.SkipWithError("no 3D device");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kSprites; ++i) {
            float x = 0;
            float y = 0;
            SpriteAt(i, x, y);
            scene.D3D().Blt(&scene.sprite, x, y, Rect(0, 0, kSprite, kSprite), Color::White, 0,
                            false);
        }
        // Flush ends each frame inside the timed work, so the batched strips are drawn within the
        // measured time.
        scene.D3D().Flush();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_LayerSprites)->Unit(benchmark::kMillisecond);

// The reference: the same strips handed to the device with the texture set once.
void BM_DeviceSprites(benchmark::State& state) {
    Scene scene;
    if (!scene.ok || !scene.D3D().PrepareImageTexture(&scene.sprite)) {
        state.SkipWithError("no 3D device");
        return;
    }
    // Drawing begins, the mode is set and Flush is called once before timing, so the loop below
    // sends only strips to the device.
    scene.D3D().BeginDraw();
    scene.D3D().SetDrawMode(0);
    Plat::D3DDevice& device = *scene.D3D().GetDevice();
    // The first piece's texture is set once for all 200 strips.
    const TexturePiece& piece = scene.sprite.mD3DData->mPieces.front();
    device.SetTexture(0, piece.mTexture);
    scene.D3D().Flush();
    for (auto _ : state) {
        device.BeginScene();
        for (int i = 0; i < kSprites; ++i) {
            float x = 0;
            float y = 0;
            SpriteAt(i, x, y);
            const float s = float(kSprite);
            const ScreenVertex strip[4] = {{x - 0.5f, y - 0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                           {x - 0.5f, y + s - 0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                                           {x + s - 0.5f, y - 0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                                           {x + s - 0.5f, y + s - 0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
            device.DrawPrimitive(Plat::D3DPrimitive::TriangleStrip, ScreenVertex::kFormat, strip, 4,
                                 0);
        }
        device.EndScene();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_DeviceSprites)->Unit(benchmark::kMillisecond);

void BM_RefillChangingPicture(benchmark::State& state) {
    Scene scene;
    MemoryImage picture;
    std::vector<uint32_t> pixels(kPicture * kPicture, 0x80204060);
    picture.SetBits(pixels.data(), kPicture, kPicture, true);
    // state.range(0) picks the texture flags, kTextureKeep8888 or kTexturePrefer4444, from the
    // Args below.
    picture.mD3DFlags = static_cast<uint32_t>(state.range(0));
    if (!scene.ok || !scene.D3D().PrepareImageTexture(&picture)) {
        state.SkipWithError("no 3D device");
        return;
    }
    uint32_t frame = 0;
    for (auto _ : state) {
        // Each frame writes a new first pixel and calls BitsChanged before PrepareImageTexture, so
        // every iteration hands over changed pixels.
        picture.GetArgbBits()[0] = 0x80000000u | ++frame;
        picture.BitsChanged();
        scene.D3D().PrepareImageTexture(&picture);
    }
    state.SetBytesProcessed(state.iterations() * kPicture * kPicture * 4);
}
BENCHMARK(BM_RefillChangingPicture)
    ->Arg(kTextureKeep8888)
    ->Arg(kTexturePrefer4444)
    ->Unit(benchmark::kMicrosecond);

void BM_CopyPicture(benchmark::State& state) {
    std::vector<uint32_t> from(kPicture * kPicture, 0x80204060);
    std::vector<uint32_t> to(kPicture * kPicture);
    for (auto _ : state) {
        // One word changes each time, mirroring the picture's per-frame change.
        from[0] += 1;
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * kPicture * kPicture * 4);
}
BENCHMARK(BM_CopyPicture)->Unit(benchmark::kMicrosecond);

}  // namespace

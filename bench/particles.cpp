// A frame of eight particle systems at full pools: every system updated by one 10 ms step and
// drawn into a 1024x768 memory image. The reference in the same run draws as many sprites of
// the same sizes without the particle update; the ratio of the times is the cost of the
// simulation and of the colour and state changes per particle.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/fx/ParticleRegistry.h"
#include "framework/app/CrtRandom.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "tests/engine/RegistryHostDouble.h"

namespace {

constexpr int kSystems = 8;
constexpr float kStep = 0.01f;

// The goal splash's star: 30 per second for a second, keyed alpha, spread all around.
KCParticleParams StarParams(int index) {
    KCParticleParams params;
    std::strcpy(params.mTextureName, "fx_star");
    params.mColorKeyCount = 3;
    params.mColorKeys[0] = {0.0f, 255, 255, 255, 1};
    params.mColorKeys[1] = {0.1f, 255, 255, 255, 255};
    params.mColorKeys[2] = {1.01f, 255, 255, 255, 1};
    params.mEmissionRate = 30.0f;
    params.mSpeed = 400.0f;
    params.mStartScale = 0.3f;
    params.mEndScale = 1.2f;
    params.mLifetime = 1.0f;
    params.mEmitterX = 128.0f + 112.0f * index;
    params.mEmitterY = 384.0f;
    params.mDriftY = 20.0;
    params.mDirectionSpread = 360.0f;
    params.mSpeedFadeTime = 1.3f;
    params.mRandomSpread = 0.5f;
    params.mRandomFlags = KCParticleParams::kRandomStartScale | KCParticleParams::kRandomEndScale |
                          KCParticleParams::kRandomSpeed;
    return params;
}

struct Scene {
    Scene() {
        Zest::CrtSrand(1);
        host.SetPicture("star.png", 16, 16, [](int x, int y) {
            const int dx = x - 8;
            const int dy = y - 8;
            return dx * dx + dy * dy < 48 ? 0xFFFFFFFFu : 0x40FFFFFFu;
        });
        textures.Add("fx_star", "star.png");
        for (int i = 0; i < kSystems; ++i) {
            const KCParticleParams params = StarParams(i);
            systems.push_back(particles.Create(&owner, &params));
            systems.back()->Start();
        }
        // Two seconds: every pool is full and stays full.
        for (int i = 0; i < 200; ++i) {
            particles.UpdateOwner(&owner, kStep);
        }
        screen.Create(1024, 768);
        screen.GetArgbBits();
    }

    int Sprites() const {
        int count = 0;
        for (const KCParticleSystem* system : systems) {
            count += static_cast<int>(system->GetParticles().size());
        }
        return count;
    }

    EngineTest::RegistryHostDouble host;
    KCImageRegistry textures{host};
    KCParticleRegistry particles{&textures};
    std::vector<KCParticleSystem*> systems;
    const int owner = 0;
    Zest::MemoryImage screen;
};

void BM_ParticleFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        Zest::Graphics graphics(&scene.screen);
        scene.particles.UpdateOwner(&scene.owner, kStep);
        for (KCParticleSystem* system : scene.systems) {
            system->Render(graphics);
        }
        benchmark::ClobberMemory();
    }
    state.counters["sprites"] = scene.Sprites();
}

// The same sprites as one frame of the systems, each stretched to its particle's size, with
// nothing simulated.
void BM_SpritesOnly(benchmark::State& state) {
    Scene scene;
    KCImageHandle texture = scene.textures.GetHandle("fx_star");
    Zest::Image* image = texture.GetImage();
    const Zest::Rect source(0, 0, image->GetWidth(), image->GetHeight());
    std::vector<Zest::Rect> sprites;
    for (const KCParticleSystem* system : scene.systems) {
        for (const KCParticle* particle : system->GetParticles()) {
            const int w = static_cast<int>(source.mWidth * particle->mScale);
            const int h = static_cast<int>(source.mHeight * particle->mScale);
            sprites.emplace_back(static_cast<int>(particle->mX - w / 2),
                                 static_cast<int>(particle->mY - h / 2), w, h);
        }
    }
    for (auto _ : state) {
        Zest::Graphics graphics(&scene.screen);
        for (const Zest::Rect& sprite : sprites) {
            graphics.DrawImage(image, sprite, source);
        }
        benchmark::ClobberMemory();
    }
    state.counters["sprites"] = static_cast<double>(sprites.size());
}

}  // namespace

BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpritesOnly)->Unit(benchmark::kMicrosecond);

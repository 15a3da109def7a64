// Particle systems: textured sprites emitted from one point at a fixed rate, each flying off in a
// random direction within a cone, slowing down, drifting, growing or shrinking, and changing
// colour along a list of colour keys over its lifetime. Systems are made in code from a
// parameter block, belong to the effect that made them (KCParticleRegistry), are advanced by
// that effect's owner and drawn when the effect renders its particles. Particles live in a pool
// allocated once per system, so emission allocates nothing. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/ImageRegistry.h"
#include "engine/fx/BlockPool.h"
#include "framework/graphics/Color.h"

namespace Zest {
class Graphics;
}

struct KCParticleColorKey {
    float mAge = 0.0f;  // fraction of the particle's lifetime
    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    int mAlpha = 0;
};

struct KCParticleParams {
    static constexpr int kMaxColorKeys = 8;
    // Bits of mRandomFlags: the values each particle varies by the random spread.
    static constexpr int kRandomStartScale = 1;
    static constexpr int kRandomEndScale = 2;
    static constexpr int kRandomSpeed = 4;
    static constexpr int kRandomLifetime = 8;

    // Texture id in the texture registry, zero-terminated.
    char mTextureName[128] = {};
    // 0 (particles stay opaque white) or 2 to kMaxColorKeys, in ascending age; the first age
    // 0 or less, the last above 1.
    int mColorKeyCount = 0;
    KCParticleColorKey mColorKeys[kMaxColorKeys];
    float mEmissionRate = 0.0f;  // particles per second
    float mSpeed = 0.0f;         // pixels per second along the particle's direction
    float mStartScale = 0.0f;
    float mEndScale = 0.0f;
    float mLifetime = 0.0f;  // seconds
    int mSpawnShape = 0;     // 0: every particle starts at the emitter
    float mEmitterX = 0.0f;  // in the owner's drawing coordinates
    float mEmitterY = 0.0f;
    double mDriftX = 0.0;  // pixels per second added to every particle
    double mDriftY = 0.0;
    // Centre of the emission cone in degrees: 0 points down the screen, 90 to -x, 180 up.
    float mDirection = 0.0f;
    float mDirectionSpread = 0.0f;  // width of the cone in degrees
    float mSpeedFadeTime = 0.0f;    // the flying speed falls linearly to 0 over this time
    float mRandomSpread = 0.0f;     // relative spread of the randomised values
    int mRandomFlags = 0;
    // Set by KCParticleSystem::SetParams.
    int mPoolSize = 0;
};

struct KCParticle {
    double mX = 0.0;
    double mY = 0.0;
    float mAge = 0.0f;
    Zest::Color mColor;
    float mScale = 0.0f;
    int mColorKeyIndex = 0;
    float mStartScale = 0.0f;
    float mEndScale = 0.0f;
    float mLifetime = 0.0f;
    double mDirectionX = 0.0;  // a unit vector
    double mDirectionY = 0.0;
    float mSpeed = 0.0f;
    float mSpeedFadeRemaining = 0.0f;
};

class KCParticleSystem {
public:
    // The largest pool a parameter block can ask for.
    static constexpr int kMaxPoolSize = 1 << 16;

    // Takes the parameters (SetParams); textures are looked up in the registry, which may be
    // null (the system then draws nothing).
    KCParticleSystem(const KCParticleParams* params, const KCImageRegistry* textures);
    KCParticleSystem(const KCParticleSystem&) = delete;
    KCParticleSystem& operator=(const KCParticleSystem&) = delete;
    ~KCParticleSystem() { Clear(); }

    // Copies the block, checks its colour keys, sizes the pool for rate x lifetime particles
    // and looks up the texture. Invalid keys are logged and leave a system that never emits
    // (false). A null block changes nothing.
    bool SetParams(const KCParticleParams* params);

    void Start() { mStarted = true; }
    // Emission stops; live particles fly on until they die.
    void Stop();
    // Stops and removes every live particle.
    void Reset();
    // Removes every particle, deletes the pool and lets go of the texture.
    void Clear();

    // Ages, moves and colours every particle, then emits when started.
    void Update(float dt);
    // Emits the particles the owed emission time pays for, as far as the pool allows.
    void Emit();
    void Render(Zest::Graphics& graphics);

    bool IsStarted() const { return mStarted; }
    const KCParticleParams& GetParams() const { return mParams; }
    const std::vector<KCParticle*>& GetParticles() const { return mParticles; }
    float GetEmissionTime() const { return mEmissionTime; }
    const KCBlockPool* GetPool() const { return mPool.get(); }

private:
    bool CheckColorKeys() const;
    void LoadTexture();
    void CreatePool();
    void ReleaseAll();
    void UpdateParticle(KCParticle& particle, float dt) const;
    void UpdateColor(KCParticle& particle, float f) const;
    float Randomized(float value, int flag) const;

    std::vector<KCParticle*> mParticles;
    std::unique_ptr<KCBlockPool> mPool;
    KCParticleParams mParams;
    float mEmissionTime = 0.0f;
    bool mStarted = false;
    KCImageHandle mTexture;
    const KCImageRegistry* mTextures;
};

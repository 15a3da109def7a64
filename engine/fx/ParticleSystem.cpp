/*
 * SetParams copies the parameter block, checks the colour keys, sizes a block pool for rate times
 * lifetime particles and looks up the texture. Update ages the particles, returns dead ones to the
 * pool by swapping in the last, and moves and colours the survivors. When the system is started,
 * Update then adds dt to the emission time, and Emit turns whole emission intervals of it into
 * particles built in pool blocks. Particles are raw pointers into the pool, and each is destroyed
 * explicitly before its block is released. Render draws each one as the texture scaled about its
 * position and tinted with its colour.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "engine/core/EngineUtil.h"
#include "framework/app/CrtRandom.h"
#include "framework/graphics/Graphics.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
const Zest::Color kOpaqueWhite(255, 255, 255, 255);

// Truncates toward zero; NaN gives 0 and values beyond the int range stop at its ends.
int TruncToInt(double value) {
    // NaN is the only value that compares unequal to itself.
    if (!(value == value)) {
        return 0;
    }
    constexpr double kLow = std::numeric_limits<int>::min();
    constexpr double kHigh = std::numeric_limits<int>::max();
    // For example, 3e9 gives the int maximum and -2.7 gives -2.
    return static_cast<int>(std::clamp(value, kLow, kHigh));
}

}  // namespace

KCParticleSystem::KCParticleSystem(const KCParticleParams* params, const KCImageRegistry* textures)
    : mTextures(textures) {
    SetParams(params);
}

bool KCParticleSystem::SetParams(const KCParticleParams* params) {
    if (params == nullptr) {
        return true;
    }
    Clear();
    mEmissionTime = 0.0f;
    mParams = *params;
    // Terminates the copied name even when the source fills all 128 bytes.
    mParams.mTextureName[sizeof(mParams.mTextureName) - 1] = '\0';
    // Clear has already dropped the pool, so a false return leaves mPool null and Emit returns at
    // once.
    if (mParams.mColorKeyCount != 0 && !CheckColorKeys()) {
        return false;
    }
    // For example, a rate of 20 per second and a lifetime of 1.25 s give ceil(25) = 25 particles.
    const float wanted = std::ceil(mParams.mEmissionRate * mParams.mLifetime);
    // A rate or lifetime that is not positive asks for no particles; an absurd one is capped.
    mParams.mPoolSize = wanted > 0.0f ? TruncToInt(std::min<float>(wanted, kMaxPoolSize)) : 0;
    CreatePool();
    LoadTexture();
    return true;
}

bool KCParticleSystem::CheckColorKeys() const {
    const int count = mParams.mColorKeyCount;
    const char* error = nullptr;
    if (count < 2) {
        error = "ERROR: [PS: ] age color count less than 2 !..";
    } else if (count > KCParticleParams::kMaxColorKeys) {
        error = "ERROR: [PS: ] age color count greater than 8 !..";
    } else if (mParams.mColorKeys[0].mAge > 0.0f) {
        error = "ERROR: [PS: ] first color age must be equal to 0!..";
    } else if (!(mParams.mColorKeys[count - 1].mAge > 1.0f)) {
        error = "ERROR: [PS: ] last color age must be greater than 1!..";
    }
    if (error != nullptr) {
        LogWrite("%s", error);
        return false;
    }
    return true;
}

void KCParticleSystem::LoadTexture() {
    mTexture.Reset();
    if (mParams.mTextureName[0] != '\0' && mTextures != nullptr) {
        mTexture = mTextures->GetHandle(mParams.mTextureName);
    }
}

void KCParticleSystem::CreatePool() {
    const auto size = static_cast<std::size_t>(mParams.mPoolSize);
    mParticles.reserve(size);
    // Emit stops at mPoolSize live particles, so at most that many of the size + 1 blocks are in
    // use at once.
    mPool = std::make_unique<KCBlockPool>(sizeof(KCParticle), size + 1);
}

void KCParticleSystem::Stop() {
    mStarted = false;
    mEmissionTime = 0.0f;
}

void KCParticleSystem::Reset() {
    Stop();
    ReleaseAll();
}

void KCParticleSystem::Clear() {
    // ReleaseAll touches the pool only while particles exist, so the first SetParams, with no pool
    // and no particles, passes here safely.
    ReleaseAll();
    mPool.reset();
    mTexture.Reset();
}

void KCParticleSystem::ReleaseAll() {
    for (KCParticle* particle : mParticles) {
        particle->~KCParticle();
        mPool->Release(particle);
    }
    mParticles.clear();
}

void KCParticleSystem::Update(float dt) {
    // The index moves on only when a particle survives, because a removal puts an unexamined
    // particle at i.
    for (std::size_t i = 0; i < mParticles.size();) {
        KCParticle* particle = mParticles[i];
        particle->mAge += dt;
        if (particle->mAge > particle->mLifetime) {
            // The last particle takes its place and is examined next.
            mParticles[i] = mParticles.back();
            mParticles.pop_back();
            particle->~KCParticle();
            mPool->Release(particle);
            continue;
        }
        UpdateParticle(*particle, dt);
        ++i;
    }
    // Particles emitted here are not moved until the next Update.
    if (mStarted) {
        mEmissionTime += dt;
        Emit();
    }
}

void KCParticleSystem::UpdateParticle(KCParticle& particle, float dt) const {
    particle.mSpeedFadeRemaining = std::max(0.0f, particle.mSpeedFadeRemaining - dt);
    const float f = particle.mAge / particle.mLifetime;
    // Without a fade time the speed is gone at once.
    const float k = mParams.mSpeedFadeTime > 0.0f
                        ? particle.mSpeedFadeRemaining / mParams.mSpeedFadeTime
                        : 0.0f;
    const double step = static_cast<double>(dt) * k * particle.mSpeed;
    particle.mX += step * particle.mDirectionX + dt * mParams.mDriftX;
    particle.mY += step * particle.mDirectionY + dt * mParams.mDriftY;
    UpdateColor(particle, f);
    particle.mScale = particle.mStartScale + (particle.mEndScale - particle.mStartScale) * f;
}

void KCParticleSystem::UpdateColor(KCParticle& particle, float f) const {
    const int count = mParams.mColorKeyCount;
    if (count == 0) {
        particle.mColor = kOpaqueWhite;
        return;
    }
    const KCParticleColorKey* keys = mParams.mColorKeys;
    // The first key older than f, searched from the current one upwards; the last key once f
    // passes every key (which a valid list prevents, but a lifetime of 0 does not).
    int i = std::max(particle.mColorKeyIndex, 1);
    while (i < count - 1 && !(keys[i].mAge > f)) {
        ++i;
    }
    particle.mColorKeyIndex = i;
    const KCParticleColorKey& a = keys[i - 1];
    const KCParticleColorKey& b = keys[i];
    // Example: keys at ages 0 and 0.5 with red 0 and 200; at f = 0.25, u = 0.5 and red = 100.
    const float u = std::clamp((f - a.mAge) / (b.mAge - a.mAge), 0.0f, 1.0f);
    const auto mix = [u](int from, int to) {
        return TruncToInt(static_cast<float>(from) + static_cast<float>(to - from) * u);
    };
    particle.mColor = Zest::Color(mix(a.mRed, b.mRed), mix(a.mGreen, b.mGreen),
                                  mix(a.mBlue, b.mBlue), mix(a.mAlpha, b.mAlpha));
}

float KCParticleSystem::Randomized(float value, int flag) const {
    if ((mParams.mRandomFlags & flag) == 0) {
        return value;
    }
    // r lies in [-1, 1]: a value of 10 with a spread of 0.2 becomes anything from 8 to 12.
    const float r = 2.0f * static_cast<float>(Zest::CrtRand()) / Zest::kCrtRandMax - 1.0f;
    return value + r * mParams.mRandomSpread * value;
}

void KCParticleSystem::Emit() {
    if (mPool == nullptr || !(mParams.mEmissionRate > 0.0f)) {
        return;
    }
    const float interval = 1.0f / mParams.mEmissionRate;
    // Example: a rate of 50 gives an interval of 0.02; an emission time of 0.05 owes 2 particles
    // and 0.01 is carried to the next call.
    const double owed = std::trunc(static_cast<double>(mEmissionTime / interval));
    const auto poolSize = static_cast<std::size_t>(mParams.mPoolSize);
    // Time owed for particles the pool cannot take stays in mEmissionTime.
    for (int k = 0; k < owed && mParticles.size() < poolSize; ++k) {
        void* block = mPool->Take();
        if (block == nullptr) {
            break;
        }
        auto* particle = new (block) KCParticle;
        particle->mSpeed = Randomized(mParams.mSpeed, KCParticleParams::kRandomSpeed);
        particle->mStartScale =
            Randomized(mParams.mStartScale, KCParticleParams::kRandomStartScale);
        particle->mEndScale = Randomized(mParams.mEndScale, KCParticleParams::kRandomEndScale);
        particle->mLifetime = Randomized(mParams.mLifetime, KCParticleParams::kRandomLifetime);
        particle->mX = TruncToInt(mParams.mEmitterX);
        particle->mY = TruncToInt(mParams.mEmitterY);
        // Particle k of a batch starts k intervals old.
        particle->mAge = static_cast<float>(k) * interval;
        particle->mSpeedFadeRemaining = mParams.mSpeedFadeTime;
        particle->mColor = Zest::Color(0, 0, 0, 0);
        particle->mScale = 0.0f;
        particle->mColorKeyIndex = 0;
        // The angle falls within half the spread on either side of the direction: a direction of
        // 180 with a spread of 60 gives 150 to 210.
        const float angle =
            mParams.mDirection + (static_cast<float>(Zest::CrtRand()) / Zest::kCrtRandMax - 0.5f) *
                                     mParams.mDirectionSpread;
        const float radians = angle * kRadiansPerDegree;
        // 0 degrees gives (0, 1), down the screen; 90 degrees gives (-1, 0).
        particle->mDirectionX = -std::sin(radians);
        particle->mDirectionY = std::cos(radians);
        mParticles.push_back(particle);
        mEmissionTime -= interval;
    }
}

void KCParticleSystem::Render(Zest::Graphics& graphics) {
    if (mParticles.empty()) {
        return;
    }
    Zest::Image* image = mTexture.GetImage();
    // A system without a texture, for example one made with a null texture registry, draws
    // nothing.
    if (image == nullptr) {
        return;
    }
    const Zest::Rect source(0, 0, image->GetWidth(), image->GetHeight());
    for (const KCParticle* particle : mParticles) {
        // Example: a 64x32 texture at scale 0.5 becomes 32x16, placed so that its centre is at the
        // particle's position.
        const int w = TruncToInt(static_cast<double>(source.mWidth) * particle->mScale);
        const int h = TruncToInt(static_cast<double>(source.mHeight) * particle->mScale);
        const Zest::Rect destination(TruncToInt(particle->mX - w / 2),
                                     TruncToInt(particle->mY - h / 2), w, h);
        graphics.SetColor(particle->mColor);
        // The colorize flag is restored after each draw, so the caller's graphics state is
        // unchanged.
        const bool colorize = graphics.GetColorizeImages();
        graphics.SetColorizeImages(true);
        graphics.DrawImage(image, destination, source);
        graphics.SetColorizeImages(colorize);
    }
}

/*
 * Tests the particle code: KCBlockPool, a fixed-size block allocator; KCParticleSystem's emission,
 * colour keys, lifetime, motion, random draws and drawing; and KCParticleRegistry's grouping of
 * systems by owner. The ParticleSystem fixture seeds the CRT generator with 1 and provides a
 * texture registry backed by a host double, whose pictures each test sets. Helpers build a plain
 * parameter block, fill colour keys, and fetch the first particle a system emits. The last test
 * draws a star burst into a screen-sized image and writes it as a PNG.
 */
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/fx/BlockPool.h"
#include "engine/fx/ParticleRegistry.h"
#include "engine/fx/ParticleSystem.h"
#include "framework/app/CrtRandom.h"
#include "framework/app/Log.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PngWriter.h"
#include "tests/engine/RegistryHostDouble.h"

namespace {

// A plain block: no randomness, no keys, no speed, scale 1.
KCParticleParams Plain(float rate, float lifetime) {
    KCParticleParams params;
    params.mEmissionRate = rate;
    params.mLifetime = lifetime;
    params.mStartScale = 1.0f;
    params.mEndScale = 1.0f;
    params.mSpeedFadeTime = 1.0f;
    return params;
}

void SetKeys(KCParticleParams& params, std::vector<KCParticleColorKey> keys) {
    // The count is taken from the whole vector even when more than kMaxColorKeys keys are given,
    // so the nine-key case reaches validation with a count of 9.
    params.mColorKeyCount = static_cast<int>(keys.size());
    for (size_t i = 0; i < keys.size() && i < KCParticleParams::kMaxColorKeys; ++i) {
        params.mColorKeys[i] = keys[i];
    }
}

// A white key, since channels follow age in red, green, blue, alpha order, with the given alpha.
KCParticleColorKey Key(float age, int alpha) {
    return KCParticleColorKey{age, 255, 255, 255, alpha};
}

// Updates in steps of dt until the system holds a particle.
KCParticle& FirstParticle(KCParticleSystem& system) {
    // Stop comes after the first emission, so no more particles arrive. The returned reference
    // stays usable while the system keeps that particle.
    system.Start();
    while (system.GetParticles().empty()) {
        system.Update(0.01f);
    }
    system.Stop();
    return *system.GetParticles().front();
}

class ParticleSystem : public ::testing::Test {
protected:
    // A fixed seed makes the random draws the same on every run.
    void SetUp() override { Zest::CrtSrand(1); }

    EngineTest::RegistryHostDouble mHost;
    // Declared after mHost, so it is built after the host double it reads from.
    KCImageRegistry mTextures{mHost};
};

TEST(ParticlePool, HandsOutEveryBlockOnceInAddressOrder) {
    // Three blocks of 12 bytes.
    KCBlockPool pool(12, 3);
    std::vector<char*> blocks;
    for (int i = 0; i < 3; ++i) {
        blocks.push_back(static_cast<char*>(pool.Take()));
        ASSERT_NE(blocks.back(), nullptr);
        // Each block is aligned for max_align_t.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks.back()) % alignof(std::max_align_t), 0u);
    }
    EXPECT_LT(blocks[0], blocks[1]);
    EXPECT_LT(blocks[1], blocks[2]);
    EXPECT_EQ(pool.Take(), nullptr);
    // A take from an empty pool returns null and adds one to the overflow count.
    EXPECT_EQ(pool.GetOverflowCount(), 1u);
    pool.Release(blocks[1]);
    // A released block is the next one handed out.
    EXPECT_EQ(pool.Take(), blocks[1]);
    EXPECT_EQ(pool.GetTakenCount(), 3u);
}

TEST_F(ParticleSystem, ThePoolHoldsRateTimesLifetimeAndEmissionWaitsForIt) {
    const KCParticleParams params = Plain(30.0f, 1.0f);
    KCParticleSystem system(&params, &mTextures);
    // Pool size is rate times lifetime: 30 × 1 = 30. The block pool holds one more than that.
    EXPECT_EQ(system.GetParams().mPoolSize, 30);
    EXPECT_EQ(system.GetPool()->GetCapacity(), 31u);

    system.Start();
    size_t most = 0;
    bool waited = false;
    for (int i = 0; i < 400; ++i) {
        system.Update(0.01f);
        most = std::max(most, system.GetParticles().size());
        // A full pool keeps the time owed for the particles it could not take.
        waited |= system.GetParticles().size() == 30 && system.GetEmissionTime() >= 1.0f / 30;
    }
    EXPECT_EQ(most, 30u);
    EXPECT_TRUE(waited);
    // A zero overflow count means emission waited for free blocks and never asked an empty pool.
    EXPECT_EQ(system.GetPool()->GetOverflowCount(), 0u);
}

// A rate of 5 gives one particle per 0.2 seconds, which is 20 updates of 0.01, so 100 updates emit
// 5.
TEST_F(ParticleSystem, EmitsOneParticlePerIntervalOfOwedTime) {
    const KCParticleParams params = Plain(5.0f, 100.0f);
    KCParticleSystem steady(&params, &mTextures);
    steady.Start();
    std::vector<int> emittedAt;
    for (int update = 1; update <= 100; ++update) {
        const size_t before = steady.GetParticles().size();
        steady.Update(0.01f);
        if (steady.GetParticles().size() != before) {
            emittedAt.push_back(update);
        }
    }
    ASSERT_EQ(emittedAt.size(), 5u);
    for (size_t i = 1; i < emittedAt.size(); ++i) {
        EXPECT_EQ(emittedAt[i] - emittedAt[i - 1], 20);
    }

    KCParticleSystem burst(&params, &mTextures);
    burst.Start();
    // 0.45 seconds owed pays for two intervals of 0.2. The newest particle is first with age 0,
    // the other has aged 0.2, and 0.05 stays owed.
    burst.Update(0.45f);
    ASSERT_EQ(burst.GetParticles().size(), 2u);
    EXPECT_FLOAT_EQ(burst.GetParticles()[0]->mAge, 0.0f);
    EXPECT_FLOAT_EQ(burst.GetParticles()[1]->mAge, 0.2f);
    EXPECT_NEAR(burst.GetEmissionTime(), 0.05f, 1e-6f);
}

TEST_F(ParticleSystem, InvalidColourKeysAreReportedAndNothingIsEmitted) {
    struct Case {
        std::vector<KCParticleColorKey> keys;
        const char* message;
    };
    // Each invalid key set must log exactly its one line.
    const Case cases[] = {
        {{Key(0.0f, 255)}, "ERROR: [PS: ] age color count less than 2 !.."},
        {{Key(0.1f, 1), Key(1.01f, 1)}, "ERROR: [PS: ] first color age must be equal to 0!.."},
        {{Key(0.0f, 1), Key(1.0f, 1)}, "ERROR: [PS: ] last color age must be greater than 1!.."},
        {std::vector<KCParticleColorKey>(9, Key(0.0f, 1)),
         "ERROR: [PS: ] age color count greater than 8 !.."},
    };
    for (const Case& c : cases) {
        KCParticleParams params = Plain(30.0f, 1.0f);
        SetKeys(params, c.keys);
        // The count is set again after SetKeys.
        params.mColorKeyCount = static_cast<int>(c.keys.size());
        Zest::LogCapture log;
        // Built without params, then refused the bad block: the system makes no pool and never
        // emits.
        KCParticleSystem system(nullptr, &mTextures);
        EXPECT_FALSE(system.SetParams(&params)) << c.message;
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.message});
        system.Start();
        system.Update(1.0f);
        EXPECT_TRUE(system.GetParticles().empty()) << c.message;
        EXPECT_EQ(system.GetPool(), nullptr);
    }

    // A null block changes nothing.
    const KCParticleParams params = Plain(30.0f, 1.0f);
    KCParticleSystem system(&params, &mTextures);
    // A null block returns true and keeps the params already set.
    EXPECT_TRUE(system.SetParams(nullptr));
    EXPECT_EQ(system.GetParams().mPoolSize, 30);
}

TEST_F(ParticleSystem, ColourFollowsTheKeysOverTheLifetime) {
    KCParticleParams params = Plain(100.0f, 1.0f);
    // Alpha is 1 at age 0, rises to 255 at 0.1, and falls to 1 at 1.01.
    SetKeys(params, {Key(0.0f, 1), Key(0.1f, 255), Key(1.01f, 1)});
    KCParticleSystem system(&params, &mTextures);
    KCParticle& particle = FirstParticle(system);
    EXPECT_EQ(particle.mColor, Zest::Color(0, 0, 0, 0));  // until its first update
    struct Case {
        float age;
        int alpha;
    };
    // With lifetime 1, age 0.05 is half of the first span: 1 + 254 × 0.5 = 128. Age 1.0 is 0.9 /
    // 0.91 of the second span: 255 - 254 × 0.989 ≈ 3.8, cut to 3.
    for (const Case& c : {Case{0.0f, 1}, Case{0.05f, 128}, Case{1.0f, 3}}) {
        particle.mAge = c.age;
        system.Update(0.0f);
        EXPECT_EQ(particle.mColor, Zest::Color(255, 255, 255, c.alpha)) << c.age;
    }
    // Half way through the second span: 255 - 254 x 0.5, yet 0.555 has no exact binary form
    // and the channel lands a hair below 128 before it is cut.
    particle.mAge = 0.555f;
    system.Update(0.0f);
    EXPECT_EQ(particle.mColorKeyIndex, 2);
    EXPECT_GE(particle.mColor.mAlpha, 127);
    EXPECT_LE(particle.mColor.mAlpha, 128);

    // The assignment resets params to a plain block with no keys, and the particle comes out
    // opaque white.
    KCParticleSystem white(&(params = Plain(100.0f, 1.0f)), &mTextures);
    KCParticle& plain = FirstParticle(white);
    white.Update(0.0f);
    EXPECT_EQ(plain.mColor, Zest::Color(255, 255, 255, 255));
}

TEST_F(ParticleSystem, AParticleLivesUntilItsAgePassesItsLifetime) {
    KCParticleParams params = Plain(100.0f, 0.5f);
    params.mStartScale = 0.5f;
    params.mEndScale = 1.5f;
    KCParticleSystem system(&params, &mTextures);
    KCParticle& particle = FirstParticle(system);
    // At age equal to the lifetime the particle is still alive and at its end scale. One more
    // millisecond removes it.
    particle.mAge = 0.5f;
    system.Update(0.0f);
    ASSERT_EQ(system.GetParticles().size(), 1u);
    EXPECT_FLOAT_EQ(particle.mScale, 1.5f);
    system.Update(0.001f);
    EXPECT_TRUE(system.GetParticles().empty());
}

TEST_F(ParticleSystem, StopKeepsTheParticlesFlyingAndResetRemovesThem) {
    const KCParticleParams params = Plain(100.0f, 10.0f);
    KCParticleSystem system(&params, &mTextures);
    system.Start();
    // 100 per second for 0.1 seconds makes 10 particles.
    system.Update(0.1f);
    const size_t alive = system.GetParticles().size();
    ASSERT_EQ(alive, 10u);
    system.Stop();
    // Stop drops the time owed for emission, yet the particles go on ageing.
    EXPECT_EQ(system.GetEmissionTime(), 0.0f);
    system.Update(0.5f);
    EXPECT_EQ(system.GetParticles().size(), alive);
    EXPECT_FLOAT_EQ(system.GetParticles().front()->mAge, 0.5f);
    system.Reset();
    EXPECT_TRUE(system.GetParticles().empty());
    // Reset empties the list and returns every block to the pool.
    EXPECT_EQ(system.GetPool()->GetTakenCount(), 0u);
    system.Start();
    system.Update(0.05f);
    // After a restart, 0.05 seconds emits 5 particles.
    EXPECT_EQ(system.GetParticles().size(), 5u);
}

TEST_F(ParticleSystem, DirectionsSpreadOverTheCone) {
    KCParticleParams params = Plain(1000.0f, 10.0f);
    params.mSpeed = 100.0f;
    params.mEmitterX = 10.7f;
    params.mEmitterY = -3.7f;
    KCParticleSystem straight(&params, &mTextures);
    straight.Start();
    straight.Update(0.1f);
    ASSERT_EQ(straight.GetParticles().size(), 100u);
    for (const KCParticle* particle : straight.GetParticles()) {
        // With no spread, every direction is straight along positive y.
        EXPECT_EQ(particle->mDirectionX, 0.0);
        EXPECT_EQ(particle->mDirectionY, 1.0);
    }
    // Born at the emitter cut to whole pixels, the youngest not yet moved.
    EXPECT_EQ(straight.GetParticles().front()->mX, 10.0);
    EXPECT_EQ(straight.GetParticles().front()->mY, -3.0);
    straight.Stop();
    straight.Update(0.1f);
    EXPECT_EQ(straight.GetParticles().front()->mX, 10.0);
    // At speed 100 for 0.1 seconds, the particle moves from -3 to about 7.
    EXPECT_GT(straight.GetParticles().front()->mY, 5.0);  // down the screen

    params.mDirectionSpread = 360.0f;
    KCParticleSystem around(&params, &mTextures);
    around.Start();
    around.Update(0.1f);
    int quadrants[4] = {};
    for (const KCParticle* particle : around.GetParticles()) {
        EXPECT_NEAR(std::hypot(particle->mDirectionX, particle->mDirectionY), 1.0, 1e-6);
        // Bit 0 of the index marks a negative x direction and bit 1 a negative y direction.
        ++quadrants[(particle->mDirectionX < 0 ? 1 : 0) + (particle->mDirectionY < 0 ? 2 : 0)];
    }
    for (int count : quadrants) {
        EXPECT_GT(count, 10);
    }
}

TEST_F(ParticleSystem, RandomisedValuesDrawFromTheGeneratorInOrder) {
    KCParticleParams params = Plain(10.0f, 2.0f);
    params.mSpeed = 100.0f;
    params.mStartScale = 0.4f;
    params.mEndScale = 1.2f;
    params.mDirection = 90.0f;
    params.mDirectionSpread = 180.0f;
    params.mRandomSpread = 0.5f;
    params.mRandomFlags = 15;
    Zest::CrtSrand(42);
    int draws[5];
    for (int& draw : draws) {
        // Draws the same sequence the system will draw after reseeding with 42: speed, start
        // scale, end scale, lifetime, then direction.
        draw = Zest::CrtRand();
    }
    const auto randomized = [&](float value, int draw) {
        // Maps a draw from 0..32767 onto -1..1 and scales it by the spread 0.5, so each value ends
        // within 50% of its base.
        return value + (2.0f * static_cast<float>(draw) / 32767 - 1.0f) * 0.5f * value;
    };

    Zest::CrtSrand(42);
    KCParticleSystem system(&params, &mTextures);
    system.Start();
    system.Update(0.1f);
    ASSERT_EQ(system.GetParticles().size(), 1u);
    const KCParticle& particle = *system.GetParticles().front();
    EXPECT_FLOAT_EQ(particle.mSpeed, randomized(100.0f, draws[0]));
    EXPECT_FLOAT_EQ(particle.mStartScale, randomized(0.4f, draws[1]));
    EXPECT_FLOAT_EQ(particle.mEndScale, randomized(1.2f, draws[2]));
    EXPECT_FLOAT_EQ(particle.mLifetime, randomized(2.0f, draws[3]));
    const float angle =
        (90.0f + (static_cast<float>(draws[4]) / 32767 - 0.5f) * 180.0f) * 0.017453292f;
    // The direction is (-sin, cos), which gives (0, 1) at angle 0, as in
    // DirectionsSpreadOverTheCone.
    EXPECT_DOUBLE_EQ(particle.mDirectionX, -std::sin(angle));
    EXPECT_DOUBLE_EQ(particle.mDirectionY, std::cos(angle));
}

TEST_F(ParticleSystem, RendersColourizedSpritesScaledAroundTheParticle) {
    mTextures.Add("fx_dot", "dot.png");
    // A 4 × 4 texture at scale 2 covers 8 × 8 pixels, from 6 to 13 around the emitter at 10, 10.
    mHost.SetPicture("dot.png", 4, 4, 0xFFFFFFFFu);
    KCParticleParams params = Plain(100.0f, 1.0f);
    std::strcpy(params.mTextureName, "fx_dot");
    params.mEmitterX = 10.0f;
    params.mEmitterY = 10.0f;
    params.mStartScale = 2.0f;
    params.mEndScale = 2.0f;
    SetKeys(params,
            {KCParticleColorKey{0.0f, 255, 0, 0, 255}, KCParticleColorKey{1.5f, 255, 0, 0, 255}});
    KCParticleSystem system(&params, &mTextures);
    FirstParticle(system);
    system.Update(0.0f);

    Zest::MemoryImage target;
    target.Create(20, 20);
    Zest::Graphics graphics(&target);
    system.Render(graphics);
    const auto pixel = [&](int x, int y) { return target.GetArgbBits()[y * 20 + x]; };
    // An 8 x 8 square centred on (10, 10). (A memory image's stretch takes no colour: the
    // particle's colour shows on the display's 3D path.)
    EXPECT_NE(pixel(6, 6), 0u);
    EXPECT_NE(pixel(13, 13), 0u);
    EXPECT_EQ(pixel(5, 6), 0u);
    EXPECT_EQ(pixel(14, 13), 0u);
    EXPECT_FALSE(graphics.GetColorizeImages());
    // The graphics colour is left at the particle's red key colour.
    EXPECT_EQ(graphics.GetColor(), Zest::Color(255, 0, 0, 255));
    // The texture is loaded only once.
    EXPECT_EQ(mHost.Loads("dot.png"), 1);

    // A texture the registry does not have: the system simulates but draws nothing.
    std::strcpy(params.mTextureName, "fx_missing");
    KCParticleSystem unseen(&params, &mTextures);
    FirstParticle(unseen);
    target.Clear();
    unseen.Render(graphics);
    EXPECT_EQ(pixel(10, 10), 0u);
}

TEST(ParticleRegistry, SystemsBelongToTheirOwnerUntilItIsDestroyed) {
    // Stands in for an effect: its destructor removes its systems.
    struct Owner {
        explicit Owner(KCParticleRegistry& registry) : mRegistry(registry) {}
        ~Owner() { mRegistry.RemoveOwner(this); }
        KCParticleRegistry& mRegistry;
    };
    // A null texture registry is enough here, as these systems are never drawn.
    KCParticleRegistry registry(nullptr);
    const KCParticleParams params = Plain(100.0f, 10.0f);
    auto* first = new Owner(registry);
    auto* second = new Owner(registry);
    KCParticleSystem* a = registry.Create(first, &params);
    KCParticleSystem* b = registry.Create(first, &params);
    KCParticleSystem* c = registry.Create(second, &params);
    for (KCParticleSystem* system : {a, b, c}) {
        system->Start();
    }
    // Only the first owner's two systems are updated.
    registry.UpdateOwner(first, 0.1f);
    EXPECT_EQ(a->GetParticles().size(), 10u);
    EXPECT_EQ(b->GetParticles().size(), 10u);
    EXPECT_TRUE(c->GetParticles().empty());

    registry.UpdateOwner(second, 0.1f);
    // ResetAll empties every system and leaves them all unstarted.
    registry.ResetAll();
    EXPECT_TRUE(a->GetParticles().empty());
    EXPECT_TRUE(c->GetParticles().empty());
    EXPECT_FALSE(c->IsStarted());

    // Owners come and go with every level: their systems go with them, and an owner made
    // at a freed one's address starts without any.
    for (int level = 0; level < 3; ++level) {
        delete first;
        // Deleting the first owner removes its systems, leaving the second owner's one.
        EXPECT_EQ(registry.GetCount(), 1u);
        first = new Owner(registry);
        EXPECT_EQ(registry.GetCount(first), 0u);
        registry.Create(first, &params)->Start();
        registry.UpdateOwner(first, 0.1f);
        // The new owner's one system plus the second owner's one.
        EXPECT_EQ(registry.GetCount(), 2u);
    }
    delete first;
    delete second;
    EXPECT_EQ(registry.GetCount(), 0u);
}

// A star burst of the goal splash drawn into a screen-sized image, written where the tests run
// so that it can be looked at.
TEST_F(ParticleSystem, StarBurstPicture) {
    // A soft four-pointed star.
    const auto star = [](int size) {
        // Returns a colour for each pixel: white, with alpha from a shape that falls off from the
        // centre.
        return [size](int x, int y) -> uint32_t {
            const float c = (size - 1) / 2.0f;
            const float dx = std::fabs(x - c) / c;
            const float dy = std::fabs(y - c) / c;
            // The sqrt(dx × dy) term dims the diagonals, leaving four points along the axes. The
            // (dx + dy) term fades the star toward its edges.
            const float v = std::max(0.0f, 1.0f - std::sqrt(dx * dy) * 3.0f - (dx + dy) * 0.45f);
            return static_cast<uint32_t>(v * 255.0f) << 24 | 0x00FFFFFFu;
        };
    };
    mTextures.Add("fx_goal_star_small", "star_small.png");
    mTextures.Add("fx_goal_star_big", "star_big.png");
    mHost.SetPicture("star_small.png", 16, 16, star(16));
    mHost.SetPicture("star_big.png", 32, 32, star(32));

    const auto stars = [](const char* texture, float speed, float lifetime, double driftY) {
        KCParticleParams params;
        std::strcpy(params.mTextureName, texture);
        SetKeys(params, {Key(0.0f, 1), Key(0.1f, 255), Key(1.01f, 1)});
        params.mEmissionRate = 30.0f;
        params.mSpeed = speed;
        params.mStartScale = 0.3f;
        params.mEndScale = 1.2f;
        params.mLifetime = lifetime;
        params.mEmitterX = 512.0f;
        params.mEmitterY = 384.0f;
        params.mDriftY = driftY;
        params.mDirectionSpread = 360.0f;
        params.mSpeedFadeTime = 1.3f;
        params.mRandomSpread = 0.5f;
        params.mRandomFlags = 15;
        return params;
    };
    const KCParticleParams small = stars("fx_goal_star_small", 400.0f, 1.0f, 20.0);
    const KCParticleParams big = stars("fx_goal_star_big", 300.0f, 0.8f, 50.0);
    KCParticleRegistry registry(&mTextures);
    // The address of a local int serves as the owner key shared by both systems.
    const int effect = 0;
    KCParticleSystem* systems[] = {registry.Create(&effect, &small),
                                   registry.Create(&effect, &big)};
    for (KCParticleSystem* system : systems) {
        system->Start();
    }
    for (int i = 0; i < 60; ++i) {
        // 60 updates of 0.01 make 0.6 seconds of burst.
        registry.UpdateOwner(&effect, 0.01f);
    }

    Zest::MemoryImage screen;
    screen.Create(1024, 768);
    Zest::Graphics graphics(&screen);
    graphics.SetColor(Zest::Color(24, 16, 48, 255));
    graphics.FillRect(0, 0, 1024, 768);
    for (KCParticleSystem* system : systems) {
        EXPECT_GT(system->GetParticles().size(), 10u);
        system->Render(graphics);
    }
    int lit = 0;
    const uint32_t* bits = screen.GetArgbBits();
    for (int i = 0; i < 1024 * 768; ++i) {
        // The low byte is blue. The background's blue is 48, so this counts pixels the stars made
        // brighter.
        lit += (bits[i] & 0xFF) > 48 ? 1 : 0;
    }
    EXPECT_GT(lit, 500);
    const std::string path = "particle_star_burst.png";
    // The image is written to the working directory.
    ASSERT_TRUE(Zest::WritePngFile(path, screen));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

}  // namespace

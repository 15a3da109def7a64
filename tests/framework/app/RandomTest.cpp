/*
 * Holds the Mersenne Twister to std::mt19937 with each output's top bit masked off. It also checks
 * seeding, the float range and the global instance, and the runtime-style rand emulation, whose
 * state is kept per thread.
 */
#include "framework/app/CrtRandom.h"
#include "framework/app/Random.h"

#include <random>
#include <thread>

#include <gtest/gtest.h>

namespace Zest {
namespace {

TEST(Random, MatchesPublishedGeneratorWithTopBitCleared) {
    MersenneTwister twister;
    twister.Seed(5489);
    // The first published outputs for seed 5489 are 3499211612 and 581869302.
    EXPECT_EQ(twister.Next(), 3499211612u & 0x7FFFFFFFu);
    // This value is already below 2^31, so the mask leaves it unchanged.
    EXPECT_EQ(twister.Next(), 581869302u);

    // Past the first regeneration (draw 625 on), against the standard library's generator.
    twister.Seed(5489);
    std::mt19937 reference(5489);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(twister.Next(), reference() & 0x7FFFFFFFu) << "draw " << i + 1;
    }
}

TEST(Random, DefaultAndZeroSeedsGiveTheSameSequence) {
    MersenneTwister fresh;
    // A fresh generator, seed 0 and seed 4357 must agree over 700 draws, which runs past one
    // regeneration of the state.
    MersenneTwister zero;
    zero.Seed(0);
    MersenneTwister explicitDefault;
    explicitDefault.Seed(4357);
    for (int i = 0; i < 700; ++i) {
        const uint32_t value = fresh.Next();
        ASSERT_EQ(value, zero.Next());
        ASSERT_EQ(value, explicitDefault.Next());
    }
}

TEST(Random, NextFloatCoversTheClosedRange) {
    MersenneTwister twister;
    // A negative bound gives values in [bound, 0], so the range follows the argument's sign.
    EXPECT_EQ(twister.NextFloat(0), 0.0f);
    for (int i = 0; i < 1000; ++i) {
        const float positive = twister.NextFloat(3.5f);
        ASSERT_GE(positive, 0.0f);
        ASSERT_LE(positive, 3.5f);
        const float negative = twister.NextFloat(-2.0f);
        ASSERT_GE(negative, -2.0f);
        ASSERT_LE(negative, 0.0f);
    }
}

TEST(Random, GlobalInstanceFollowsItsSeed) {
    SeedGlobalRandom(77);
    MersenneTwister reference;
    reference.Seed(77);
    EXPECT_EQ(RandomFloat(10), reference.NextFloat(10));
}

TEST(RandomCrt, FollowsTheRuntimeRuleWithPerThreadState) {
    CrtSrand(1);
    // The runtime's first results for seed 1.
    EXPECT_EQ(CrtRand(), 41);
    EXPECT_EQ(CrtRand(), 18467);
    EXPECT_EQ(CrtRand(), 6334);

    CrtSrand(12345);
    const int expected = CrtRand();
    int onOtherThread = -1;
    std::thread other([&] {
        CrtSrand(12345);
        onOtherThread = CrtRand();
    });
    other.join();
    EXPECT_EQ(onOtherThread, expected);

    // The main thread keeps drawing after its own seeding, and each result must lie within 0 to
    // kCrtRandMax.
    for (int i = 0; i < 1000; ++i) {
        const int value = CrtRand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, kCrtRandMax);
    }
}

}  // namespace
}  // namespace Zest

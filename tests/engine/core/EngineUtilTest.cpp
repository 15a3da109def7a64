/*
 * Checks the engine core's free helpers: seeded random draws, fixed line-crossing cases, order
 * codes, the shared log, the working folder and the global font lookup. Each random check reseeds
 * the standard generator first, so its draw sequence is fixed. The working-folder and font checks
 * change process-wide state. Each puts that state back before it ends, so later tests see the
 * original folder and an empty lookup.
 */
#include "engine/core/EngineUtil.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "engine/core/EngineGlobals.h"
#include "framework/app/CrtRandom.h"
#include "framework/fonts/Font.h"
#include "platform/System.h"

namespace {

// With seed 1, every one of 200 draws from 0..3 must stay inside the closed range, and together
// they must hit all four values, so both ends can be reached.
TEST(EngineUtil, RandomIntRangeCoversBothEnds) {
    Zest::CrtSrand(1);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        const int value = RandomIntRange(0, 3);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 3);
        seen.insert(value);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));

    // The draw is the standard generator's value modulo the count.
    Zest::CrtSrand(77);
    // Reseeding with 77 twice makes both sides use the same first draw. The range 10..14 holds 5
    // values, so the result must be 10 plus that draw modulo 5.
    const int expected = 10 + Zest::CrtRand() % 5;
    Zest::CrtSrand(77);
    EXPECT_EQ(RandomIntRange(10, 14), expected);
}

TEST(EngineUtil, RandomIntRangeDegenerateAndHugeRanges) {
    // When the upper bound is at or below the lower one, the lower bound comes back as the result,
    // down to the INT_MAX..INT_MIN extreme.
    EXPECT_EQ(RandomIntRange(5, 5), 5);
    EXPECT_EQ(RandomIntRange(5, 4), 5);
    EXPECT_EQ(RandomIntRange(0, -1), 0);
    EXPECT_EQ(RandomIntRange(INT_MAX, INT_MIN), INT_MAX);
    for (int i = 0; i < 50; ++i) {
        const int value = RandomIntRange(INT_MIN, INT_MAX);
        // Over the whole int range a draw reaches no further than the generator's maximum above
        // INT_MIN. A range ending at INT_MAX must not wrap below its lower bound.
        EXPECT_LE(value, INT_MIN + Zest::kCrtRandMax);
        EXPECT_GE(RandomIntRange(INT_MAX - 3, INT_MAX), INT_MAX - 3);
    }
}

TEST(EngineUtil, RandomFloatRangeTakesEitherOrder) {
    Zest::CrtSrand(3);
    for (int i = 0; i < 500; ++i) {
        const float up = RandomFloatRange(1.0f, 2.0f);
        // Bounds given high-first must still give values between them.
        const float down = RandomFloatRange(2.0f, 1.0f);
        ASSERT_GE(up, 1.0f);
        ASSERT_LE(up, 2.0f);
        ASSERT_GE(down, 1.0f);
        ASSERT_LE(down, 2.0f);
    }
    // An empty float range must return its one value exactly.
    EXPECT_EQ(RandomFloatRange(4.0f, 4.0f), 4.0f);
}

TEST(EngineUtil, IntersectLinesByAngle) {
    struct Case {
        int x1, y1;
        float angle1;
        int x2, y2;
        float angle2;
        bool found;
        int x, y;
    };
    const Case cases[] = {
        // A horizontal line through y = 10 and a 45-degree line rising to the right from the
        // origin (screen y grows downwards, so it goes to negative y).
        {0, 10, 0.0f, 0, 0, 45.0f, true, -10, 10},
        {0, 10, 0.0f, 0, 0, 135.0f, true, 10, 10},
        // The scene's z-order angles: lines mirrored about x = 200.5.
        {100, 200, -23.0f, 301, 200, 203.0f, true, 200, 242},
        {100, 200, -23.0f, 301, 200, -23.0f, false, -1, -1},
        {3, 4, 30.0f, 7, 9, 30.0f, false, -1, -1},
        // Nearly parallel lines cross too far away to be a point of the scene.
        {0, 0, 10.0f, 0, 1000000, 10.0001f, false, -1, -1},
        {0, 0, NAN, 0, 10, 0.0f, false, -1, -1},
        // The most negative y has no int negation: a line through it lies outside any scene.
        {0, INT_MIN, 0.0f, 0, 0, 45.0f, false, -1, -1},
    };
    // x and y start at -1 and every failing case expects -1 back, so a false result must leave
    // both outputs untouched. In the mirrored case the lines meet at x 200.5 and y about 242.66,
    // which is 100.5 times tan 23 degrees past 200. The expected (200, 242) shows that both
    // fractions are dropped, not rounded.
    for (const Case& c : cases) {
        int x = -1;
        int y = -1;
        EXPECT_EQ(IntersectLinesByAngle(c.x1, c.y1, c.angle1, c.x2, c.y2, c.angle2, x, y), c.found)
            << c.angle1 << " " << c.angle2;
        EXPECT_EQ(x, c.x) << c.angle1 << " " << c.angle2;
        EXPECT_EQ(y, c.y) << c.angle1 << " " << c.angle2;
    }
}

TEST(EngineUtil, NormalizeOrderCode) {
    struct Case {
        const char* code;
        bool ascending;
        const char* result;
    };
    // Four-digit codes act as two two-digit halves put in the asked order: "0312" descending gives
    // "1203", and "1203" ascending gives "0312". Equal halves, a "00" half, other lengths,
    // letters, spaces and the empty code all come back unchanged.
    const Case cases[] = {
        {"0312", false, "1203"},   {"1203", false, "1203"}, {"1203", true, "0312"},
        {"0312", true, "0312"},    {"0505", true, "0505"},  {"0505", false, "0505"},
        {"0300", false, "0300"},   {"0300", true, "0300"},  {"012", true, "012"},
        {"01203", false, "01203"}, {"03a2", false, "03a2"}, {"", true, ""},
        {"99 1", false, "99 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizeOrderCode(c.code, c.ascending), c.result)
            << c.code << " " << c.ascending;
    }
}

TEST(EngineUtil, LogAndTraceGoToTheOneLog) {
    Zest::LogCapture capture;
    // Both calls must land in the one capture in call order, and the trace's trailing carriage
    // return and newline do not appear in its line.
    LogWrite("ERROR: no sound \"%s\"", "ding");
    DebugTrace("%d ms\r\n", 12);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"ERROR: no sound \"ding\"", "12 ms"}));
}

TEST(EngineUtil, SetCurrentDirToExe) {
    const std::filesystem::path before = std::filesystem::current_path();
    SetCurrentDirToExe();
    const std::filesystem::path now = std::filesystem::current_path();
    // The old folder is restored before the check, so a failing expectation cannot leave later
    // tests running in the executable's folder.
    std::filesystem::current_path(before);
    EXPECT_EQ(now, std::filesystem::path(Plat::ExecutablePath()).parent_path());
}

TEST(EngineUtil, GetFontByNameAsksTheInstalledRegistry) {
    // Starts from cleared globals, so the first lookup finds no installed function and gives null.
    ResetEngineGlobals();
    EXPECT_EQ(GetFontByName("ui18b"), nullptr);
    struct TestFont : Zest::Font {
        Zest::Font* Duplicate() override { return nullptr; }
    };
    // Static storage lets the captureless lambda refer to the font and keeps the font alive while
    // the lookup is installed.
    static TestFont font;
    gFontLookup = [](const std::string& name) -> Zest::Font* {
        return name == "ui18b" ? &font : nullptr;
    };
    EXPECT_EQ(GetFontByName("ui18b"), &font);
    EXPECT_EQ(GetFontByName("other"), nullptr);
    // Resetting removes the installed lookup, so the same name gives null again and later tests
    // start clean.
    ResetEngineGlobals();
    EXPECT_EQ(GetFontByName("ui18b"), nullptr);
}

}  // namespace

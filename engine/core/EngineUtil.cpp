/*
 * Implements the engine's free helpers on top of the framework: formatted tracing, random ranges
 * from the standard generator, the working-directory set-up, the float line crossing behind depth
 * order, product-code normalisation and the font lookup through the installed hook.
 */
#include "engine/core/EngineUtil.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "engine/core/EngineGlobals.h"
#include "framework/app/CrtRandom.h"
#include "framework/app/Strings.h"
#include "platform/System.h"

void DebugTrace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = Zest::VFormatString(format, args);
    va_end(args);
    Zest::DebugOutput(text);
}

float RandomFloatRange(float a, float b) {
    const float r = static_cast<float>(Zest::CrtRand()) / static_cast<float>(Zest::kCrtRandMax);
    return a + (b - a) * r;
}

int RandomIntRange(int a, int b) {
    if (b <= a) {
        return a;
    }
    // Counted in 64 bits so that a span of every int does not overflow; for example a = 3 and b =
    // 5 give a count of 3 and results 3, 4 or 5.
    const int64_t count = int64_t{b} - a + 1;
    return static_cast<int>(a + Zest::CrtRand() % count);
}

void SetCurrentDirToExe() {
    const std::string program = Plat::ExecutablePath();
    if (program.empty()) {
        return;
    }
    // The error code swallows a failed change, so this never throws and the directory stays as it
    // was.
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::path(program).parent_path(), ignored);
}

bool IntersectLinesByAngle(int x1, int y1, float angle1, int x2, int y2, float angle2, int& x,
                           int& y) {
    constexpr float kPi = 3.1415927f;
    constexpr float kLimit = 1073741824.0f;  // 2^30: far beyond any scene, and safe to truncate
    // For the engine's angles -23 and 203 the slopes come out at about -0.42 and 0.42, so the
    // equality test below passes them.
    const float m1 = std::tan(angle1 * kPi / 180.0f);
    const float m2 = std::tan(angle2 * kPi / 180.0f);
    if (m1 == m2) {
        return false;
    }
    // With Y = -y each line reads Y = m X + c; y is negated as a float, since the most negative
    // int has no int negation.
    const float c1 = -static_cast<float>(y1) - m1 * static_cast<float>(x1);
    const float c2 = -static_cast<float>(y2) - m2 * static_cast<float>(x2);
    const float crossX = (c2 - c1) / (m1 - m2);
    const float crossY = m1 * crossX + c1;
    // Written as negated comparisons so that a NaN or infinite crossing, as near-parallel or
    // vertical lines give, also fails.
    if (!(std::fabs(crossX) < kLimit) || !(std::fabs(crossY) < kLimit)) {
        return false;
    }
    x = static_cast<int>(crossX);
    y = static_cast<int>(-crossY);
    return true;
}

std::string NormalizeOrderCode(const std::string& code, bool ascending) {
    if (code.size() != 4) {
        return code;
    }
    for (char c : code) {
        if (c < '0' || c > '9') {
            return code;
        }
    }
    if (code.compare(2, 2, "00") == 0) {
        return code;
    }
    const int first = (code[0] - '0') * 10 + (code[1] - '0');
    const int second = (code[2] - '0') * 10 + (code[3] - '0');
    // Equal halves swap only when ascending, which yields the same code; for example "0312"
    // descending has 3 < 12 and becomes "1203".
    const bool swap = ascending ? first >= second : first < second;
    return swap ? code.substr(2, 2) + code.substr(0, 2) : code;
}

Zest::Font* GetFontByName(const std::string& name) {
    return gFontLookup != nullptr ? gFontLookup(name) : nullptr;
}

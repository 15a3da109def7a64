/*
 * Maps rule names to easing functions through a fixed table that is searched in order for the
 * exact name.
 */
#include "game/screens/ComixRules.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831855f;

float RuleLerp(float x) {
    return x;
}

// Rises linearly to 1 at x = 0.5 and falls back; e.g. x = 0.25 and x = 0.75 both give 0.5.
float RuleRoof(float x) {
    return x < 0.5f ? 2.0f * x : 2.0f - 2.0f * x;
}

// Feeds a sine of the phase into a faster sine, so the value swings several times per phase while
// staying in [0, 1].
float RuleCrazy(float x) {
    const float inner = std::sin(kTwoPi * x);
    return (std::sin(6.0f * inner) + 1.0f) / 2.0f;
}

float RuleSin(float x) {
    return (std::sin(kTwoPi * x) + 1.0f) / 2.0f;
}

float RuleEaseIn(float x) {
    return x * x;
}

float RuleEaseOut(float x) {
    // Steep at first: x = 0.25 already gives 0.5.
    return std::sqrt(x);
}

struct NamedRule {
    std::string_view mName;
    KCComixRule mRule;
};

constexpr NamedRule kRules[] = {
    {"lerp", RuleLerp}, {"roof", RuleRoof},     {"crazy", RuleCrazy},
    {"sin", RuleSin},   {"easeIn", RuleEaseIn}, {"easeOut", RuleEaseOut},
};

}  // namespace

KCComixRule GetComixRule(std::string_view name) {
    for (const NamedRule& rule : kRules) {
        if (rule.mName == name) {
            return rule.mRule;
        }
    }
    // Unknown names, including ones that differ only in case, give null.
    return nullptr;
}

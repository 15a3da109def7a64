// The easing rules of the comic strips' animated actions: each maps a phase x in [0, 1) to the
// share of the way from the start value to the end value. lerp, easeIn and easeOut run from
// start to end; roof, crazy and sin come back to where they began within one phase (roof begins
// at the start value, sin and crazy half-way), which suits looping actions. Every step is
// computed in single precision, with 2 pi as the float 6.2831855.
#pragma once

#include <string_view>

using KCComixRule = float (*)(float phase);

// The rule of that exact name, or null.
KCComixRule GetComixRule(std::string_view name);

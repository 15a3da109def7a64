// The plainest possible mixer: one output value at a time, every voice's gain worked out again
// for each. The sound library's mixer must give the same values; the benchmark measures both.
#pragma once

#include <cstdint>
#include <span>

#include "platform/linux/SoundMixer.h"

namespace PlatTest {

void MixVoicesReference(std::span<Plat::MixVoice> voices, std::span<std::int16_t> out);

}  // namespace PlatTest

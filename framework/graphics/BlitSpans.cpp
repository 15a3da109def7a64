/*
 * Selects the kernel table that the drawing calls use. One process-wide atomic level, first set to
 * the best level this processor supports, maps to the AVX2 or SSE2 table, or to null for Plain, in
 * which case callers use the plain loops.
 */
#include "framework/graphics/BlitSpans.h"

#include <atomic>

namespace Zest::BlitSpans {

namespace {

const Kernels* KernelsOf(Level level) {
    switch (level) {
        case Level::Avx2:
            return &Avx2Kernels();
        case Level::Sse2:
            return &Sse2Kernels();
        case Level::Plain:
            break;
    }
    return nullptr;
}

std::atomic<Level>& CurrentLevel() {
    // Initialised once, on first use, from the processor check.
    static std::atomic<Level> level{Best()};
    return level;
}

}  // namespace

bool Supported(Level level) {
    // Only AVX2 is checked at run time; SSE2 and Plain always count as supported.
    return level != Level::Avx2 || __builtin_cpu_supports("avx2");
}

Level Best() {
    return Supported(Level::Avx2) ? Level::Avx2 : Level::Sse2;
}

Level Current() {
    return CurrentLevel().load(std::memory_order_relaxed);
}

const Kernels* Active() {
    return KernelsOf(Current());
}

void Force(Level level) {
    if (Supported(level)) {
        CurrentLevel().store(level, std::memory_order_relaxed);
    }
}

ScopedLevel::ScopedLevel(Level level) {
    Force(level);
}

// Goes back to the best level, not to the level in force before this object was made.
ScopedLevel::~ScopedLevel() {
    Force(Best());
}

}  // namespace Zest::BlitSpans

#include "framework/graphics/BlitSpans.h"

#include <atomic>
#include <vector>

#include "framework/graphics/PixelBlend.h"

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
    static std::atomic<Level> level{Best()};
    return level;
}

}  // namespace

bool Supported(Level level) {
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

const uint16_t* OverTable() {
    // Built from the over rule itself, so that the two cannot differ.
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> entries(256 * 256);
        for (uint32_t a = 1; a < 256; ++a) {
            for (uint32_t destAlpha = 0; destAlpha < 256; ++destAlpha) {
                const uint32_t newAlpha = PixelBlend::OverAlpha(destAlpha, a);
                const uint32_t weight = PixelBlend::OverWeight(a, newAlpha);
                entries[a << 8 | destAlpha] = static_cast<uint16_t>(newAlpha << 8 | weight);
            }
        }
        return entries;
    }();
    return table.data();
}

}  // namespace Zest::BlitSpans

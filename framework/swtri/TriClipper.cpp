// Clipping of one strip triangle against four bounds (the driver passes the clip rectangle's
// exclusive ones), Sutherland-Hodgman with one stage per bound, with the vertices it makes kept
// in a per-thread pool.

#include <cstdint>

#include "framework/swtri/TriRasterizer.h"

namespace Zest {

thread_local TriVertex TriRasterizer::ClipPool[TriRasterizer::kClipCapacity];
thread_local int TriRasterizer::ClipPoolUsed = 0;

namespace {

// A vertex beyond the bound is outside; one on it, or with a coordinate that is not a number,
// is inside.
template <bool kVertical, bool kBelowBound>
bool IsOutside(const TriVertex& vertex, float bound) {
    const float coordinate = kVertical ? vertex.y : vertex.x;
    return kBelowBound ? coordinate < bound : coordinate > bound;
}

// The next free pool record, or null when the pool is used up. A strip triangle needs at most
// 20 records; the check only keeps a pathological polygon from writing past the pool.
TriVertex* NewPoolVertex() {
    if (TriRasterizer::ClipPoolUsed >= TriRasterizer::kClipCapacity) {
        return nullptr;
    }
    return &TriRasterizer::ClipPool[TriRasterizer::ClipPoolUsed++];
}

// One clip stage: walks the list once, keeping inside vertices and putting a made vertex where
// an edge crosses the bound, always computed from the outside end towards the inside one.
template <bool kVertical, bool kBelowBound>
int ClipStage(const TriVertex* const* input, const TriVertex** output, float bound) {
    constexpr int kMaxEntries = TriRasterizer::kClipCapacity - 1;
    int count = 0;
    const auto append = [&](const TriVertex* vertex) {
        if (count >= kMaxEntries) {
            return false;
        }
        output[count++] = vertex;
        return true;
    };
    const auto fail = [&] {
        output[0] = nullptr;
        return 0;
    };

    for (int i = 0; input[i] != nullptr; ++i) {
        const TriVertex* current = input[i];
        const TriVertex* next = input[i + 1] != nullptr ? input[i + 1] : input[0];
        const bool currentOutside = IsOutside<kVertical, kBelowBound>(*current, bound);
        const bool nextOutside = IsOutside<kVertical, kBelowBound>(*next, bound);
        if (!currentOutside && !append(current)) {
            return fail();
        }
        if (currentOutside == nextOutside) {
            continue;
        }
        TriVertex* made = NewPoolVertex();
        if (made == nullptr) {
            return fail();
        }
        const TriVertex& outside = currentOutside ? *current : *next;
        const TriVertex& inside = currentOutside ? *next : *current;
        if constexpr (kVertical) {
            TriRasterizer::IntersectY(outside, inside, bound, *made);
        } else {
            TriRasterizer::IntersectX(outside, inside, bound, *made);
        }
        if (!append(made)) {
            return fail();
        }
    }
    output[count] = nullptr;
    return count;
}

// Fills result with the point at parameter t of the segment a-b, the colour byte by byte.
void Interpolate(const TriVertex& a, const TriVertex& b, float t, TriVertex& result) {
    const double weight = t;
    const auto lerp = [weight](float from, float to) {
        return static_cast<float>(from + weight * (static_cast<double>(to) - from));
    };
    result.x = lerp(a.x, b.x);
    result.y = lerp(a.y, b.y);
    result.u = lerp(a.u, b.u);
    result.v = lerp(a.v, b.v);
    uint32_t color = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const int from = static_cast<int>((a.color >> shift) & 0xFF);
        const int to = static_cast<int>((b.color >> shift) & 0xFF);
        // Truncated toward zero; a parameter made from a coordinate that is not a number
        // gives channel 0 rather than an undefined conversion.
        const double channel = from + weight * (to - from);
        const bool valid = channel >= 0 && channel < 256;
        color |= (valid ? static_cast<uint32_t>(channel) : 0u) << shift;
    }
    result.color = color;
}

// (bound - a) / (b - a), rounded to single precision.
float CrossingParameter(float bound, float a, float b) {
    return static_cast<float>((static_cast<double>(bound) - a) / (static_cast<double>(b) - a));
}

}  // namespace

void TriRasterizer::IntersectX(const TriVertex& a, const TriVertex& b, float x, TriVertex& result) {
    Interpolate(a, b, CrossingParameter(x, a.x, b.x), result);
}

void TriRasterizer::IntersectY(const TriVertex& a, const TriVertex& b, float y, TriVertex& result) {
    Interpolate(a, b, CrossingParameter(y, a.y, b.y), result);
}

int TriRasterizer::ClipLeft(const TriVertex* const* input, const TriVertex** output, float bound) {
    return ClipStage<false, true>(input, output, bound);
}

int TriRasterizer::ClipRight(const TriVertex* const* input, const TriVertex** output, float bound) {
    return ClipStage<false, false>(input, output, bound);
}

int TriRasterizer::ClipTop(const TriVertex* const* input, const TriVertex** output, float bound) {
    return ClipStage<true, true>(input, output, bound);
}

int TriRasterizer::ClipBottom(const TriVertex* const* input, const TriVertex** output,
                              float bound) {
    return ClipStage<true, false>(input, output, bound);
}

int TriRasterizer::ClipPolygon(const TriVertex* const input[3], const TriVertex** output,
                               float left, float right, float top, float bottom) {
    const TriVertex* first[kClipCapacity] = {input[0], input[1], input[2], nullptr};
    const TriVertex* second[kClipCapacity];
    ClipPoolUsed = 0;
    output[0] = nullptr;
    if (ClipLeft(first, second, left) < 3 || ClipRight(second, first, right) < 3 ||
        ClipTop(first, second, top) < 3) {
        return 0;
    }
    return ClipBottom(second, output, bottom);
}

}  // namespace Zest

#include "platform/linux/SurfaceBlit.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace Plat {

namespace {

// Surfaces store each pixel as its value's bytes, lowest first: on this host that is the
// value's own memory layout for 16- and 32-bit pixels.
static_assert(std::endian::native == std::endian::little);

template <int N>
std::uint32_t Load(const std::uint8_t* at) {
    if constexpr (N == 2) {
        std::uint16_t value;
        std::memcpy(&value, at, 2);
        return value;
    } else if constexpr (N == 4) {
        std::uint32_t value;
        std::memcpy(&value, at, 4);
        return value;
    } else {
        std::uint32_t value = 0;
        for (int i = N - 1; i >= 0; --i) {
            value = value << 8 | at[i];
        }
        return value;
    }
}

template <int N>
void Store(std::uint8_t* at, std::uint32_t value) {
    if constexpr (N == 2) {
        const auto narrow = std::uint16_t(value);
        std::memcpy(at, &narrow, 2);
    } else if constexpr (N == 4) {
        std::memcpy(at, &value, 4);
    } else {
        for (int i = 0; i < N; ++i) {
            at[i] = std::uint8_t(value >> (8 * i));
        }
    }
}

bool Skips(const DDColorKey& key, std::uint32_t value) {
    return value >= key.low && value <= key.high;
}

bool Overlap(const DDRect& a, const DDRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Destination rows in an order that reads every source row before it is written: when the
// destination lies below its source within one surface, from the bottom up.
class RowOrder {
public:
    RowOrder(const SurfaceBlit& blit, bool upward)
        : mFirst(upward ? blit.clipped.bottom - 1 : blit.clipped.top), mStep(upward ? -1 : 1) {}
    int Row(int i) const { return mFirst + i * mStep; }

private:
    int mFirst;
    int mStep;
};

template <int N>
void CopyRows(const SurfaceBlit& blit) {
    const DDRect& clip = blit.clipped;
    const int dx = blit.sourceRect.left - blit.destRect.left;
    const int dy = blit.sourceRect.top - blit.destRect.top;
    const std::size_t bytes = std::size_t(clip.Width()) * N;
    const std::uint8_t* first =
        blit.source + (clip.top + dy) * blit.sourcePitch + (clip.left + dx) * N;
    std::uint8_t* firstTo = blit.dest + clip.top * blit.destPitch + clip.left * N;
    // Whole rows without gaps on both sides are one block: one move does them all, in the
    // direction an overlap within one surface needs.
    if (std::ptrdiff_t(bytes) == blit.sourcePitch && blit.sourcePitch == blit.destPitch) {
        std::memmove(firstTo, first, bytes * std::size_t(clip.Height()));
        return;
    }
    const RowOrder order(blit, blit.sameSurface && dy < 0);
    for (int i = 0; i < clip.Height(); ++i) {
        const int y = order.Row(i);
        const std::uint8_t* from = blit.source + (y + dy) * blit.sourcePitch + (clip.left + dx) * N;
        std::uint8_t* to = blit.dest + y * blit.destPitch + clip.left * N;
        std::memmove(to, from, bytes);  // a row may overlap itself within one surface
    }
}

template <int N>
void CopyKeyedRows(const SurfaceBlit& blit) {
    const DDRect& clip = blit.clipped;
    const DDColorKey& key = *blit.key;
    const int dx = blit.sourceRect.left - blit.destRect.left;
    const int dy = blit.sourceRect.top - blit.destRect.top;
    const int width = clip.Width();
    const RowOrder order(blit, blit.sameSurface && dy < 0);
    // A row that reads itself within one surface is read from a copy of its source span.
    std::vector<std::uint8_t> scratch(blit.sameSurface && dy == 0 ? std::size_t(width) * N : 0);
    for (int i = 0; i < clip.Height(); ++i) {
        const int y = order.Row(i);
        const std::uint8_t* from = blit.source + (y + dy) * blit.sourcePitch + (clip.left + dx) * N;
        std::uint8_t* to = blit.dest + y * blit.destPitch + clip.left * N;
        if (!scratch.empty()) {
            std::memcpy(scratch.data(), from, scratch.size());
            from = scratch.data();
        }
        int x = 0;
        while (x < width) {
            while (x < width && Skips(key, Load<N>(from + x * N))) {
                ++x;
            }
            const int start = x;
            while (x < width && !Skips(key, Load<N>(from + x * N))) {
                ++x;
            }
            std::memcpy(to + start * N, from + start * N, std::size_t(x - start) * N);
        }
    }
}

// Walks offset * sourceSize / destSize for offset = first, first + 1, ... (offsets from the
// destination rectangle's edge, never negative) without a division per step: the quotient and
// remainder grow by those of sourceSize / destSize, with a carry.
class SourceStep {
public:
    SourceStep(int first, int sourceSize, int destSize)
        : mDestSize(destSize), mStep(sourceSize / destSize), mStepRest(sourceSize % destSize) {
        const std::int64_t scaled = std::int64_t(first) * sourceSize;
        mQuotient = int(scaled / destSize);
        mRest = int(scaled % destSize);
    }
    int Value() const { return mQuotient; }
    void Next() {
        mQuotient += mStep;
        mRest += mStepRest;
        if (mRest >= mDestSize) {
            mRest -= mDestSize;
            ++mQuotient;
        }
    }

private:
    int mDestSize;
    int mStep;
    int mStepRest;
    int mQuotient = 0;
    int mRest = 0;
};

// The source is a different surface here, or a copy of the source rectangle.
template <int N>
void StretchRows(const SurfaceBlit& blit) {
    const DDRect& clip = blit.clipped;
    const DDRect& dest = blit.destRect;
    const DDRect& from = blit.sourceRect;
    const int width = clip.Width();
    std::vector<std::int32_t> table(static_cast<std::size_t>(width));
    SourceStep column(clip.left - dest.left, from.Width(), dest.Width());
    for (std::int32_t& offset : table) {
        offset = (from.left + column.Value()) * N;
        column.Next();
    }
    const std::int32_t* columns = table.data();
    const bool keyed = blit.key != nullptr;
    const DDColorKey key = keyed ? *blit.key : DDColorKey();
    const std::size_t rowBytes = std::size_t(width) * N;
    const std::uint8_t* previous = nullptr;
    int previousSourceRow = -1;
    SourceStep row(clip.top - dest.top, from.Height(), dest.Height());
    for (int y = clip.top; y < clip.bottom; ++y, row.Next()) {
        const int sy = from.top + row.Value();
        std::uint8_t* to = blit.dest + y * blit.destPitch + clip.left * N;
        // Without a key a row that samples the same source row as the one above is that row.
        if (!keyed && sy == previousSourceRow) {
            std::memcpy(to, previous, rowBytes);
            continue;
        }
        const std::uint8_t* source = blit.source + sy * blit.sourcePitch;
        if (!keyed) {
            for (int i = 0; i < width; ++i) {
                Store<N>(to + i * N, Load<N>(source + columns[i]));
            }
        } else {
            for (int i = 0; i < width; ++i) {
                const std::uint32_t value = Load<N>(source + columns[i]);
                if (!Skips(key, value)) {
                    Store<N>(to + i * N, value);
                }
            }
        }
        previous = to;
        previousSourceRow = sy;
    }
}

template <int N>
void BlitRowsOf(const SurfaceBlit& blit) {
    const bool unscaled = blit.sourceRect.Width() == blit.destRect.Width() &&
                          blit.sourceRect.Height() == blit.destRect.Height();
    if (unscaled) {
        if (blit.key == nullptr) {
            CopyRows<N>(blit);
        } else {
            CopyKeyedRows<N>(blit);
        }
        return;
    }
    if (!blit.sameSurface || !Overlap(blit.sourceRect, blit.clipped)) {
        StretchRows<N>(blit);
        return;
    }
    // A stretch onto its own source rectangle reads from a copy of that rectangle only.
    const DDRect& from = blit.sourceRect;
    const std::size_t rowBytes = std::size_t(from.Width()) * N;
    std::vector<std::uint8_t> copy(rowBytes * std::size_t(from.Height()));
    for (int y = 0; y < from.Height(); ++y) {
        std::memcpy(copy.data() + y * rowBytes,
                    blit.source + (from.top + y) * blit.sourcePitch + from.left * N, rowBytes);
    }
    SurfaceBlit fromCopy = blit;
    fromCopy.source = copy.data();
    fromCopy.sourcePitch = std::ptrdiff_t(rowBytes);
    fromCopy.sourceRect = {0, 0, from.Width(), from.Height()};
    fromCopy.sameSurface = false;
    StretchRows<N>(fromCopy);
}

}  // namespace

void BlitRows(const SurfaceBlit& blit) {
    if (blit.clipped.Width() <= 0 || blit.clipped.Height() <= 0) {
        return;
    }
    switch (blit.bytesPerPixel) {
        case 1:
            return BlitRowsOf<1>(blit);
        case 2:
            return BlitRowsOf<2>(blit);
        case 3:
            return BlitRowsOf<3>(blit);
        case 4:
            return BlitRowsOf<4>(blit);
        default:
            return;
    }
}

}  // namespace Plat

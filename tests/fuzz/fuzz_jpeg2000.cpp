// Fuzz target: what runs of JPEG 2000 decoding in the game's process, over arbitrary bytes. The
// input is both a file for the header check and, after a first byte and two 16-bit sides (a
// picture of at most 64 x 64), the decoder program's answer for a picture of that size. The
// decoder itself runs in a program of its own, under limits; that program's own pixel conversion
// has a target of its own (fuzz_j2kpixels.cpp).
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/J2k.h"

namespace {

class FuzzAnswer : public Plat::J2kAnswerStream {
public:
    FuzzAnswer(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    size_t Read(void* buffer, size_t count) override {
        const size_t read = count < mSize - mAt ? count : mSize - mAt;
        std::memcpy(buffer, mData + mAt, read);
        mAt += read;
        return read;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

uint32_t* Allocate(void* context, int width, int height) {
    auto* pixels = static_cast<std::vector<uint32_t>*>(context);
    pixels->resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    return pixels->data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Plat::J2kLimits limits{16384, int64_t{1} << 24};
    Plat::J2kClaim claim;
    Plat::CheckJ2kHeader(data, size, Plat::DetectJ2kFormat(data, size), limits, claim);
    constexpr size_t kSides = 5;
    if (size < kSides) {
        return 0;
    }
    claim.width = (data[1] << 8 | data[2]) % 65;
    claim.height = (data[3] << 8 | data[4]) % 65;
    FuzzAnswer answer(data + kSides, size - kSides);
    std::vector<uint32_t> pixels;
    const Plat::J2kOutcome outcome = Plat::ReadJ2kAnswer(answer, claim, &Allocate, &pixels);
    if (outcome.result == Plat::J2kResult::Decoded) {
        // Touch every pixel so that a short buffer shows up.
        volatile uint32_t sum = 0;
        for (size_t i = 0; i < static_cast<size_t>(claim.width) * claim.height; ++i) {
            sum = sum + pixels[i];
        }
    }
    return 0;
}

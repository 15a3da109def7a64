// Fuzz target: the JPEG 2000 decoder program's own pixel conversion, over pictures as the
// decoding library may hand them for a hostile file. The input gives the picture's area on the
// reference grid, its colour space and up to four components (steps, sizes, origins, precision,
// signedness), then their samples; every pixel that comes out must be opaque.
#include <cstdint>
#include <cstring>
#include <vector>

#include "j2kdecoder/PixelConversion.h"

namespace {

// Bytes read from the front of the input; zeros once it runs out.
class Input {
public:
    Input(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    uint32_t Take(int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value = value << 8 | (mAt < mSize ? mData[mAt++] : 0);
        }
        return value;
    }
    bool Empty() const { return mAt >= mSize; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

// A buffer for small pictures only, as the program's own limits would hold a large one.
uint32_t* Allocate(void* context, int width, int height) {
    constexpr int64_t kMostPixels = 1 << 16;
    if (int64_t{width} * height > kMostPixels) {
        return nullptr;
    }
    auto* pixels = static_cast<std::vector<uint32_t>*>(context);
    pixels->assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return pixels->data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    opj_image_t image = {};
    image.numcomps = 1 + input.Take(1) % 4;
    image.color_space = static_cast<OPJ_COLOR_SPACE>(static_cast<int>(input.Take(1) % 6) - 1);
    image.x0 = input.Take(2);
    image.y0 = input.Take(2);
    image.x1 = input.Take(2);
    image.y1 = input.Take(2);
    std::vector<opj_image_comp_t> components(image.numcomps);
    std::vector<std::vector<OPJ_INT32>> samples(image.numcomps);
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
        opj_image_comp_t& component = components[c];
        component.dx = input.Take(1);
        component.dy = input.Take(1);
        component.w = input.Take(1);
        component.h = input.Take(1);
        component.x0 = input.Take(1);
        component.y0 = input.Take(1);
        component.prec = input.Take(1) % 40;
        component.sgnd = input.Take(1) & 1;
        samples[c].resize(size_t{component.w} * component.h);
    }
    // The samples, in turn from each component, four bytes each, until the input ends.
    for (size_t i = 0; !input.Empty(); ++i) {
        for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
            if (i < samples[c].size()) {
                samples[c][i] = static_cast<OPJ_INT32>(input.Take(4));
            }
        }
        if (i > size) {
            break;
        }
    }
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
        components[c].data = samples[c].empty() ? nullptr : samples[c].data();
    }
    image.comps = components.data();
    std::vector<uint32_t> pixels;
    if (J2kDecoder::ConvertPixels(image, &Allocate, &pixels)) {
        for (const uint32_t pixel : pixels) {
            if ((pixel >> 24) != 0xFF) {
                __builtin_trap();
            }
        }
    }
    return 0;
}

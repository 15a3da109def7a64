#include "j2kdecoder/PixelConversion.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace J2kDecoder {
namespace {

// The largest side of a picture the game asks for.
constexpr std::int64_t kMaxSide = 65535;

// A component sample as 8 bits.
int Sample(const opj_image_comp_t& component, std::size_t index) {
    std::int64_t value = component.data[index];
    if (component.sgnd) {
        value += std::int64_t{1} << (component.prec - 1);
    }
    if (component.prec > 8) {
        value >>= component.prec - 8;
    } else if (component.prec < 8) {
        value = value * 255 / ((std::int64_t{1} << component.prec) - 1);
    }
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, 255));
}

// A component covers the picture with at most one sample per pixel, spaced by its step.
bool UsableComponent(const opj_image_comp_t& component, int width, int height) {
    return component.data != nullptr && component.dx >= 1 && component.dy >= 1 &&
           component.w >= 1 && component.h >= 1 && component.w <= static_cast<OPJ_UINT32>(width) &&
           component.h <= static_cast<OPJ_UINT32>(height) && component.prec >= 1 &&
           component.prec <= 31;
}

// For each pixel along one axis, the index of the component sample that covers it. Samples sit
// on every step-th position of the reference grid, counted from the component's own origin; a
// pixel takes the sample at or before it, so subsampled components (4:2:0, 4:2:2) are upsampled
// by repetition.
std::vector<std::uint32_t> SampleIndices(std::uint32_t pictureOrigin, int count, std::uint32_t step,
                                         std::uint32_t componentOrigin, std::uint32_t samples) {
    std::vector<std::uint32_t> indices(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::int64_t at = (std::int64_t{pictureOrigin} + i) / step - componentOrigin;
        indices[static_cast<std::size_t>(i)] =
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(at, 0, samples - 1));
    }
    return indices;
}

// Luma and chroma rather than RGB: marked sYCC in a JP2 file, or a codestream without a colour
// space whose second and third components are subsampled (RGB pictures never are).
bool IsYcc(const opj_image_t& decoded, int channels) {
    if (channels != 3) {
        return false;
    }
    if (decoded.color_space == OPJ_CLRSPC_SYCC) {
        return true;
    }
    const opj_image_comp_t* c = decoded.comps;
    return (decoded.color_space == OPJ_CLRSPC_UNSPECIFIED ||
            decoded.color_space == OPJ_CLRSPC_UNKNOWN) &&
           c[0].dx == 1 && c[0].dy == 1 && (c[1].dx != 1 || c[1].dy != 1) && c[1].dx == c[2].dx &&
           c[1].dy == c[2].dy;
}

std::uint32_t Opaque(int red, int green, int blue) {
    return 0xFF000000u | static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
}

// Full-range YCbCr with chroma centred on 128 (sYCC) to RGB, the factors in 16.16 fixed point
// rounded to nearest.
std::uint32_t YccToRgb(int luma, int blueChroma, int redChroma) {
    const int cb = blueChroma - 128;
    const int cr = redChroma - 128;
    auto scaled = [](int factor, int value) { return (factor * value + 32768) >> 16; };
    const int red = luma + scaled(91881, cr);                        // 1.402
    const int green = luma - scaled(22554, cb) - scaled(46802, cr);  // 0.344136, 0.714136
    const int blue = luma + scaled(116130, cb);                      // 1.772
    return Opaque(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

}  // namespace

bool ConvertPixels(const opj_image_t& decoded, Allocate allocate, void* context) {
    const std::int64_t wide = std::int64_t{decoded.x1} - decoded.x0;
    const std::int64_t high = std::int64_t{decoded.y1} - decoded.y0;
    if (decoded.numcomps < 1 || decoded.comps == nullptr || wide < 1 || high < 1 ||
        wide > kMaxSide || high > kMaxSide) {
        return false;
    }
    const int width = static_cast<int>(wide);
    const int height = static_cast<int>(high);
    const int channels = decoded.numcomps >= 3 ? 3 : 1;
    std::vector<std::uint32_t> columns[3];
    std::vector<std::uint32_t> rows[3];
    for (int c = 0; c < channels; ++c) {
        const opj_image_comp_t& component = decoded.comps[c];
        if (!UsableComponent(component, width, height)) {
            return false;
        }
        columns[c] = SampleIndices(decoded.x0, width, component.dx, component.x0, component.w);
        rows[c] = SampleIndices(decoded.y0, height, component.dy, component.y0, component.h);
    }
    std::uint32_t* pixels = allocate(context, width, height);
    if (pixels == nullptr) {
        return false;
    }
    const bool ycc = IsYcc(decoded, channels);
    for (int y = 0; y < height; ++y) {
        std::size_t rowStart[3] = {};
        for (int c = 0; c < channels; ++c) {
            rowStart[c] = std::size_t{rows[c][static_cast<std::size_t>(y)]} * decoded.comps[c].w;
        }
        std::uint32_t* out = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            int value[3] = {};
            for (int c = 0; c < channels; ++c) {
                value[c] =
                    Sample(decoded.comps[c], rowStart[c] + columns[c][static_cast<std::size_t>(x)]);
            }
            if (channels == 1) {
                out[x] = Opaque(value[0], value[0], value[0]);
            } else if (ycc) {
                out[x] = YccToRgb(value[0], value[1], value[2]);
            } else {
                out[x] = Opaque(value[0], value[1], value[2]);
            }
        }
    }
    return true;
}

}  // namespace J2kDecoder

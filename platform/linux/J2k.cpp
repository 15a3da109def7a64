#include "platform/J2k.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Plat {
namespace {

constexpr std::uint8_t kCodestreamSignature[] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr std::uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                          0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
static_assert(sizeof kJp2Signature == kJ2kSignatureSize);

OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T count, void* data) {
    const std::size_t read = static_cast<J2kSource*>(data)->Read(buffer, count);
    return read == 0 ? static_cast<OPJ_SIZE_T>(-1) : read;
}

OPJ_OFF_T SkipStream(OPJ_OFF_T count, void* data) {
    auto* source = static_cast<J2kSource*>(data);
    const auto from = static_cast<OPJ_OFF_T>(source->Position());
    const OPJ_OFF_T to = std::clamp<OPJ_OFF_T>(from + count, 0, OPJ_OFF_T(source->Size()));
    if (!source->Seek(static_cast<std::uint64_t>(to))) {
        return -1;
    }
    return to - from;
}

OPJ_BOOL SeekStream(OPJ_OFF_T position, void* data) {
    auto* source = static_cast<J2kSource*>(data);
    if (position < 0 || static_cast<std::uint64_t>(position) > source->Size()) {
        return OPJ_FALSE;
    }
    return source->Seek(static_cast<std::uint64_t>(position)) ? OPJ_TRUE : OPJ_FALSE;
}

void IgnoreMessage(const char*, void*) {}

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

bool WithinLimits(const opj_image_t& header, const J2kLimits& limits) {
    const std::int64_t width = std::int64_t{header.x1} - header.x0;
    const std::int64_t height = std::int64_t{header.y1} - header.y0;
    return width > 0 && height > 0 && width <= limits.maxSide && height <= limits.maxSide &&
           width * height <= limits.maxPixels;
}

// Reads big-endian unsigned integers of 1 to 8 bytes; false at the end of the source.
bool ReadBigEndian(J2kSource& source, int bytes, std::uint64_t& value) {
    std::uint8_t buffer[8];
    if (source.Read(buffer, static_cast<std::size_t>(bytes)) != static_cast<std::size_t>(bytes)) {
        return false;
    }
    value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = value << 8 | buffer[i];
    }
    return true;
}

// Moves a JP2 file's source to the start of its codestream, the contents of the first "jp2c"
// box at the top level.
bool SeekJp2Codestream(J2kSource& source) {
    constexpr std::uint64_t kCodestreamBox = 0x6A703263;  // "jp2c"
    std::uint64_t at = 0;
    const std::uint64_t size = source.Size();
    while (at + 8 <= size && source.Seek(at)) {
        std::uint64_t length = 0;
        std::uint64_t type = 0;
        if (!ReadBigEndian(source, 4, length) || !ReadBigEndian(source, 4, type)) {
            return false;
        }
        std::uint64_t header = 8;
        if (length == 1) {
            header = 16;
            if (!ReadBigEndian(source, 8, length)) {
                return false;
            }
        } else if (length == 0) {
            length = size - at;
        }
        if (type == kCodestreamBox) {
            return true;
        }
        if (length < header || length > size - at) {
            return false;
        }
        at += length;
    }
    return false;
}

// The picture size and tile grid the SIZ marker at the start of the codestream claims, held
// within the limits. Only the marker's fixed part is read: nothing a file claims is allocated.
bool SizWithinLimits(J2kSource& source, const J2kLimits& limits) {
    constexpr std::uint64_t kSocAndSiz = 0xFF4FFF51;
    std::uint64_t markers = 0;
    std::uint64_t length = 0;
    std::uint64_t capabilities = 0;
    // Xsiz, Ysiz, XOsiz, YOsiz, XTsiz, YTsiz, XTOsiz, YTOsiz.
    std::uint64_t grid[8] = {};
    std::uint64_t components = 0;
    if (!ReadBigEndian(source, 4, markers) || markers != kSocAndSiz ||
        !ReadBigEndian(source, 2, length) || !ReadBigEndian(source, 2, capabilities)) {
        return false;
    }
    for (std::uint64_t& value : grid) {
        if (!ReadBigEndian(source, 4, value)) {
            return false;
        }
    }
    if (!ReadBigEndian(source, 2, components)) {
        return false;
    }
    const auto [right, bottom, left, top, tileWidth, tileHeight, tileLeft, tileTop] = grid;
    // The tile grid starts at or before the picture and its first tile reaches into it.
    if (right <= left || bottom <= top || tileWidth == 0 || tileHeight == 0 || tileLeft > left ||
        tileTop > top || tileLeft + tileWidth <= left || tileTop + tileHeight <= top ||
        components == 0) {
        return false;
    }
    const auto width = static_cast<std::int64_t>(right - left);
    const auto height = static_cast<std::int64_t>(bottom - top);
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels) {
        return false;
    }
    const auto across = static_cast<std::int64_t>((right - tileLeft + tileWidth - 1) / tileWidth);
    const auto down = static_cast<std::int64_t>((bottom - tileTop + tileHeight - 1) / tileHeight);
    // Each count is held to a side's limit first, so that the product cannot overflow.
    return across <= limits.maxSide && down <= limits.maxSide &&
           across * down * static_cast<std::int64_t>(components) <= limits.maxTileComponents;
}

// Checks the claimed size before the decoder reads the header, then rewinds the source.
bool HeaderWithinLimits(J2kSource& source, J2kFormat format, const J2kLimits& limits) {
    const bool within = source.Seek(0) && (format != J2kFormat::Jp2 || SeekJp2Codestream(source)) &&
                        SizWithinLimits(source, limits);
    return within && source.Seek(0);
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

bool ConvertPixels(const opj_image_t& decoded, J2kAllocate allocate, void* context) {
    const int width = static_cast<int>(decoded.x1 - decoded.x0);
    const int height = static_cast<int>(decoded.y1 - decoded.y0);
    if (decoded.numcomps < 1) {
        return false;
    }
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

// Owns the decoder's three objects for one picture.
class J2kDecode {
public:
    J2kDecode(J2kSource& source, J2kFormat format) {
        mStream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        mCodec = opj_create_decompress(format == J2kFormat::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
        if (mStream == nullptr || mCodec == nullptr) {
            return;
        }
        opj_stream_set_user_data(mStream, &source, nullptr);
        opj_stream_set_user_data_length(mStream, source.Size());
        opj_stream_set_read_function(mStream, ReadStream);
        opj_stream_set_skip_function(mStream, SkipStream);
        opj_stream_set_seek_function(mStream, SeekStream);
        opj_set_info_handler(mCodec, IgnoreMessage, nullptr);
        opj_set_warning_handler(mCodec, IgnoreMessage, nullptr);
        opj_set_error_handler(mCodec, IgnoreMessage, nullptr);
    }
    ~J2kDecode() {
        if (mImage != nullptr) {
            opj_image_destroy(mImage);
        }
        if (mCodec != nullptr) {
            opj_destroy_codec(mCodec);
        }
        if (mStream != nullptr) {
            opj_stream_destroy(mStream);
        }
    }
    J2kDecode(const J2kDecode&) = delete;
    J2kDecode& operator=(const J2kDecode&) = delete;

    bool Run(const J2kLimits& limits, J2kAllocate allocate, void* context) {
        if (mStream == nullptr || mCodec == nullptr) {
            return false;
        }
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        if (!opj_setup_decoder(mCodec, &parameters) || !opj_read_header(mStream, mCodec, &mImage) ||
            !WithinLimits(*mImage, limits) || !opj_decode(mCodec, mStream, mImage) ||
            !opj_end_decompress(mCodec, mStream)) {
            return false;
        }
        return ConvertPixels(*mImage, allocate, context);
    }

private:
    opj_stream_t* mStream = nullptr;
    opj_codec_t* mCodec = nullptr;
    opj_image_t* mImage = nullptr;
};

}  // namespace

J2kFormat DetectJ2kFormat(const std::uint8_t* head, std::size_t size) {
    if (size >= sizeof kCodestreamSignature &&
        std::memcmp(head, kCodestreamSignature, sizeof kCodestreamSignature) == 0) {
        return J2kFormat::Codestream;
    }
    if (size >= sizeof kJp2Signature &&
        std::memcmp(head, kJp2Signature, sizeof kJp2Signature) == 0) {
        return J2kFormat::Jp2;
    }
    return J2kFormat::None;
}

bool DecodeJ2k(J2kSource& source, J2kFormat format, const J2kLimits& limits, J2kAllocate allocate,
               void* context) {
    if (format == J2kFormat::None || !HeaderWithinLimits(source, format, limits)) {
        return false;
    }
    J2kDecode decode(source, format);
    return decode.Run(limits, allocate, context);
}

}  // namespace Plat

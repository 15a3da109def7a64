#include "platform/J2k.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>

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

bool UsableComponent(const opj_image_comp_t& component, int width, int height) {
    return component.data != nullptr && static_cast<int>(component.w) == width &&
           static_cast<int>(component.h) == height && component.prec >= 1 && component.prec <= 31;
}

bool WithinLimits(const opj_image_t& header, const J2kLimits& limits) {
    const std::int64_t width = std::int64_t{header.x1} - header.x0;
    const std::int64_t height = std::int64_t{header.y1} - header.y0;
    return width > 0 && height > 0 && width <= limits.maxSide && height <= limits.maxSide &&
           width * height <= limits.maxPixels;
}

bool ConvertPixels(const opj_image_t& decoded, J2kAllocate allocate, void* context) {
    const int width = static_cast<int>(decoded.x1 - decoded.x0);
    const int height = static_cast<int>(decoded.y1 - decoded.y0);
    const int channels = decoded.numcomps >= 3 ? 3 : 1;
    if (decoded.numcomps < 1) {
        return false;
    }
    for (int c = 0; c < channels; ++c) {
        if (!UsableComponent(decoded.comps[c], width, height)) {
            return false;
        }
    }
    std::uint32_t* pixels = allocate(context, width, height);
    if (pixels == nullptr) {
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i) {
        const int red = Sample(decoded.comps[0], i);
        const int green = channels == 3 ? Sample(decoded.comps[1], i) : red;
        const int blue = channels == 3 ? Sample(decoded.comps[2], i) : red;
        pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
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
    if (format == J2kFormat::None) {
        return false;
    }
    J2kDecode decode(source, format);
    return decode.Run(limits, allocate, context);
}

}  // namespace Plat

// JPEG 2000 through OpenJPEG: raw codestreams (".j2k") and JP2 files (".jp2"), told apart by
// their first bytes and read through the file functions. The result is always fully opaque.
#include <openjpeg.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "framework/files/PakFileHooks.h"
#include "framework/graphics/ImageLibDecoders.h"

namespace Zest {
namespace {

std::atomic<bool> gJ2kCodecLoaded{false};

constexpr uint8_t kCodestreamSignature[] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                     0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};

struct StreamSource {
    PakHandle* mHandle;
    long mSize;
};

OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T count, void* data) {
    auto* source = static_cast<StreamSource*>(data);
    const size_t read = PakFRead(buffer, 1, count, source->mHandle);
    return read == 0 ? static_cast<OPJ_SIZE_T>(-1) : read;
}

OPJ_OFF_T SkipStream(OPJ_OFF_T count, void* data) {
    auto* source = static_cast<StreamSource*>(data);
    const long from = PakFTell(source->mHandle);
    const long to = static_cast<long>(std::clamp<OPJ_OFF_T>(from + count, 0, source->mSize));
    if (PakFSeek(source->mHandle, to, SEEK_SET) != 0) {
        return -1;
    }
    return to - from;
}

OPJ_BOOL SeekStream(OPJ_OFF_T position, void* data) {
    auto* source = static_cast<StreamSource*>(data);
    if (position < 0 || position > source->mSize) {
        return OPJ_FALSE;
    }
    return PakFSeek(source->mHandle, static_cast<long>(position), SEEK_SET) == 0;
}

void IgnoreMessage(const char*, void*) {}

// Which of the two layouts the file has, or false for neither.
bool DetectFormat(PakHandle* handle, OPJ_CODEC_FORMAT& format) {
    uint8_t head[sizeof kJp2Signature] = {};
    const size_t read = PakFRead(head, 1, sizeof head, handle);
    PakFSeek(handle, 0, SEEK_SET);
    if (read >= sizeof kCodestreamSignature &&
        std::memcmp(head, kCodestreamSignature, sizeof kCodestreamSignature) == 0) {
        format = OPJ_CODEC_J2K;
        return true;
    }
    if (read == sizeof kJp2Signature && std::memcmp(head, kJp2Signature, sizeof head) == 0) {
        format = OPJ_CODEC_JP2;
        return true;
    }
    return false;
}

// A component sample as 8 bits.
int Sample(const opj_image_comp_t& component, size_t index) {
    int64_t value = component.data[index];
    if (component.sgnd) {
        value += int64_t{1} << (component.prec - 1);
    }
    if (component.prec > 8) {
        value >>= component.prec - 8;
    } else if (component.prec < 8) {
        value = value * 255 / ((int64_t{1} << component.prec) - 1);
    }
    return static_cast<int>(std::clamp<int64_t>(value, 0, 255));
}

bool UsableComponent(const opj_image_comp_t& component, int width, int height) {
    return component.data != nullptr && static_cast<int>(component.w) == width &&
           static_cast<int>(component.h) == height && component.prec >= 1 && component.prec <= 31;
}

// Grey from one component, colour from the first three; every pixel opaque.
bool ConvertPixels(const opj_image_t& decoded, ImageLib::Image& image) {
    const int width = static_cast<int>(decoded.x1 - decoded.x0);
    const int height = static_cast<int>(decoded.y1 - decoded.y0);
    const int channels = decoded.numcomps >= 3 ? 3 : 1;
    if (decoded.numcomps < 1 || decoded.x1 <= decoded.x0 || decoded.y1 <= decoded.y0) {
        return false;
    }
    for (int c = 0; c < channels; ++c) {
        if (!UsableComponent(decoded.comps[c], width, height)) {
            return false;
        }
    }
    if (!image.Allocate(width, height)) {
        return false;
    }
    for (uint32_t i = 0; i < image.PixelCount(); ++i) {
        const int red = Sample(decoded.comps[0], i);
        const int green = channels == 3 ? Sample(decoded.comps[1], i) : red;
        const int blue = channels == 3 ? Sample(decoded.comps[2], i) : red;
        image.mBits[i] = 0xFF000000u | red << 16 | green << 8 | blue;
    }
    return true;
}

bool HeaderWithinCaps(const opj_image_t& header) {
    const int64_t width = int64_t{header.x1} - header.x0;
    const int64_t height = int64_t{header.y1} - header.y0;
    return width > 0 && height > 0 && width <= ImageLib::kMaxImageSide &&
           height <= ImageLib::kMaxImageSide && width * height <= ImageLib::kMaxImagePixels;
}

// Owns the decoder's three objects for one load.
class J2kDecode {
public:
    J2kDecode(StreamSource& source, OPJ_CODEC_FORMAT format) {
        mStream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        mCodec = opj_create_decompress(format);
        if (mStream == nullptr || mCodec == nullptr) {
            return;
        }
        opj_stream_set_user_data(mStream, &source, nullptr);
        opj_stream_set_user_data_length(mStream, static_cast<OPJ_UINT64>(source.mSize));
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

    bool Run(ImageLib::Image& image) {
        if (mStream == nullptr || mCodec == nullptr) {
            return false;
        }
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        if (!opj_setup_decoder(mCodec, &parameters) || !opj_read_header(mStream, mCodec, &mImage) ||
            !HeaderWithinCaps(*mImage) || !opj_decode(mCodec, mStream, mImage) ||
            !opj_end_decompress(mCodec, mStream)) {
            return false;
        }
        return ConvertPixels(*mImage, image);
    }

private:
    opj_stream_t* mStream = nullptr;
    opj_codec_t* mCodec = nullptr;
    opj_image_t* mImage = nullptr;
};

}  // namespace

void LoadJ2KCodecLibrary() {
    gJ2kCodecLoaded = true;
}

void FreeJ2KCodecLibrary() {
    gJ2kCodecLoaded = false;
}

namespace ImageLib {

std::unique_ptr<Image> ReadJPEG2000Image(PakHandle* handle) {
    OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
    if (!gJ2kCodecLoaded || !DetectFormat(handle, format)) {
        return nullptr;
    }
    StreamSource source{handle, 0};
    PakFSeek(handle, 0, SEEK_END);
    source.mSize = PakFTell(handle);
    PakFSeek(handle, 0, SEEK_SET);
    auto image = std::make_unique<Image>();
    J2kDecode decode(source, format);
    if (!decode.Run(*image)) {
        return nullptr;
    }
    return image;
}

}  // namespace ImageLib
}  // namespace Zest

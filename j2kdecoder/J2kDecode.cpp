/*
 * Decodes one JPEG 2000 picture from a caller's buffer with OpenJPEG. MemoryFile holds the read
 * position that the three stream callbacks share. J2kDecode wires those callbacks and silent
 * message handlers to a stream and codec. Its Run checks the header's size against the expected
 * one before decoding, then hands the image to ConvertPixels.
 */
#include "j2kdecoder/J2kDecode.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "j2kdecoder/PixelConversion.h"

namespace J2kDecoder {
namespace {

// The file's bytes, read by the decoder through its stream functions.
struct MemoryFile {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t at = 0;
};

// Copies as many of the requested bytes as remain. With nothing left it returns (OPJ_SIZE_T)-1,
// not 0, which the library takes as the end of the stream.
OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T count, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    const std::size_t read = std::min<std::size_t>(count, file->size - file->at);
    if (read == 0) {
        return static_cast<OPJ_SIZE_T>(-1);
    }
    std::memcpy(buffer, file->bytes + file->at, read);
    file->at += read;
    return read;
}

// Clamps the target to 0..size and returns the distance actually moved, which may be negative. At
// 10 of 20, a skip of 15 stops at 20 and returns 10.
OPJ_OFF_T SkipStream(OPJ_OFF_T count, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    const auto from = static_cast<OPJ_OFF_T>(file->at);
    const OPJ_OFF_T to = std::clamp<OPJ_OFF_T>(from + count, 0, static_cast<OPJ_OFF_T>(file->size));
    file->at = static_cast<std::size_t>(to);
    return to - from;
}

// A position equal to the size, the end of the file, is accepted; one past it is refused and
// leaves the position unchanged.
OPJ_BOOL SeekStream(OPJ_OFF_T position, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    if (position < 0 || static_cast<std::uint64_t>(position) > file->size) {
        return OPJ_FALSE;
    }
    file->at = static_cast<std::size_t>(position);
    return OPJ_TRUE;
}

void IgnoreMessage(const char*, void*) {}

// Owns the decoder's three objects for one picture.
class J2kDecode {
public:
    // If either object cannot be made, the constructor stops here; Run then returns false, and the
    // destructor frees whichever objects exist.
    J2kDecode(MemoryFile& file, Format format) {
        mStream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        mCodec = opj_create_decompress(format == Format::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
        if (mStream == nullptr || mCodec == nullptr) {
            return;
        }
        // No free function is given: the caller owns the file, which must outlive this object.
        opj_stream_set_user_data(mStream, &file, nullptr);
        opj_stream_set_user_data_length(mStream, file.size);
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

    bool Run(int width, int height, Allocate allocate, void* context) {
        if (mStream == nullptr || mCodec == nullptr) {
            return false;
        }
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        // The size is compared before opj_decode, so a picture of another size is refused
        // undecoded. The int64 sum keeps x1 - x0 from wrapping.
        if (!opj_setup_decoder(mCodec, &parameters) || !opj_read_header(mStream, mCodec, &mImage) ||
            std::int64_t{mImage->x1} - mImage->x0 != width ||
            std::int64_t{mImage->y1} - mImage->y0 != height ||
            !opj_decode(mCodec, mStream, mImage) || !opj_end_decompress(mCodec, mStream)) {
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

bool DecodeInProcess(const std::uint8_t* bytes, std::size_t size, Format format, int width,
                     int height, Allocate allocate, void* context) {
    // Zero or negative sizes are refused before any library object is made.
    if (width <= 0 || height <= 0) {
        return false;
    }
    MemoryFile file{bytes, size};
    J2kDecode decode(file, format);
    return decode.Run(width, height, allocate, context);
}

}  // namespace J2kDecoder

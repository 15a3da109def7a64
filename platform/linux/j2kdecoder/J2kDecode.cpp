/*
 * Decodes a JPEG 2000 file or bare codestream held in memory with OpenJPEG, writing it as opaque
 * 32-bit ARGB pixels into a buffer the caller provides through its allocate callback.
 * DecodeJ2kInProcess wraps the bytes in a MemoryFile, and J2kDecode feeds that file to an OpenJPEG
 * stream through read, skip and seek callbacks and owns the stream, codec and image. Run reads the
 * header, rejects a picture whose size differs from the expected width and height, then decodes
 * and hands the image to ConvertPixels. That step maps each pixel to a sample of each component,
 * scales samples to 8 bits, and writes grey, RGB or converted YCbCr. Decoder messages are
 * discarded; any failure just returns false.
 */
#include "platform/linux/j2kdecoder/J2kDecode.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Plat {
namespace {

// The file's bytes, read by the decoder through its stream functions.
struct MemoryFile {
    // Not owned; the bytes must stay valid until decoding ends.
    const std::uint8_t* bytes;
    std::size_t size;
    // Offset of the next byte to read.
    std::size_t at = 0;
};

OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T count, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    // Reads at most what remains from the current offset.
    const std::size_t read = std::min<std::size_t>(count, file->size - file->at);
    if (read == 0) {
        // OpenJPEG takes (OPJ_SIZE_T)-1 as the end of the stream.
        return static_cast<OPJ_SIZE_T>(-1);
    }
    std::memcpy(buffer, file->bytes + file->at, read);
    file->at += read;
    return read;
}

OPJ_OFF_T SkipStream(OPJ_OFF_T count, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    const auto from = static_cast<OPJ_OFF_T>(file->at);
    // The target is clamped to the file, so skipping past either end stops there and the distance
    // actually moved is returned: at offset 90 of 100, skipping 30 moves to 100 and returns 10.
    const OPJ_OFF_T to = std::clamp<OPJ_OFF_T>(from + count, 0, static_cast<OPJ_OFF_T>(file->size));
    file->at = static_cast<std::size_t>(to);
    return to - from;
}

OPJ_BOOL SeekStream(OPJ_OFF_T position, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    // Seeking to exactly the size is allowed and leaves nothing to read; beyond it fails.
    if (position < 0 || static_cast<std::uint64_t>(position) > file->size) {
        return OPJ_FALSE;
    }
    file->at = static_cast<std::size_t>(position);
    return OPJ_TRUE;
}

// Installed for info, warning and error messages, so decoding prints nothing.
void IgnoreMessage(const char*, void*) {}

// A component sample as 8 bits.
int Sample(const opj_image_comp_t& component, std::size_t index) {
    // Signed samples are shifted up by half their range first, so with 8 bits -128 becomes 0.
    std::int64_t value = component.data[index];
    if (component.sgnd) {
        value += std::int64_t{1} << (component.prec - 1);
    }
    // Deeper samples lose low bits (12-bit 4095 shifts right by 4 to 255); shallower ones are
    // stretched to 0..255 (4-bit 8 becomes 8*255/15 = 136).
    if (component.prec > 8) {
        value >>= component.prec - 8;
    } else if (component.prec < 8) {
        value = value * 255 / ((std::int64_t{1} << component.prec) - 1);
    }
    // Clamping keeps out-of-range decoded values inside 0..255.
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, 255));
}

// A component covers the picture with at most one sample per pixel, spaced by its step.
bool UsableComponent(const opj_image_comp_t& component, int width, int height) {
    // Precision is kept within 1..31 so the shifts in Sample stay in range.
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
        // With both origins 0 and step 2, pixels 0 and 1 take sample 0 and pixels 2 and 3 sample
        // 1; clamping sends pixels before the component's first sample to 0 and those past its
        // last to the final one.
        const std::int64_t at = (std::int64_t{pictureOrigin} + i) / step - componentOrigin;
        indices[static_cast<std::size_t>(i)] =
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(at, 0, samples - 1));
    }
    return indices;
}

// Luma and chroma rather than RGB: marked sYCC in a JP2 file, or a codestream without a colour
// space whose second and third components are subsampled (RGB pictures never are).
bool IsYcc(const opj_image_t& decoded, int channels) {
    // Only three-channel pictures can be YCbCr.
    if (channels != 3) {
        return false;
    }
    if (decoded.color_space == OPJ_CLRSPC_SYCC) {
        return true;
    }
    const opj_image_comp_t* c = decoded.comps;
    // Outside sYCC, the first component must be full resolution, the second subsampled, and the
    // third subsampled the same way.
    return (decoded.color_space == OPJ_CLRSPC_UNSPECIFIED ||
            decoded.color_space == OPJ_CLRSPC_UNKNOWN) &&
           c[0].dx == 1 && c[0].dy == 1 && (c[1].dx != 1 || c[1].dy != 1) && c[1].dx == c[2].dx &&
           c[1].dy == c[2].dy;
}

std::uint32_t Opaque(int red, int green, int blue) {
    // Alpha is always 0xFF; channel values arrive already within 0..255.
    return 0xFF000000u | static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
}

// Full-range YCbCr with chroma centred on 128 (sYCC) to RGB, the factors in 16.16 fixed point
// rounded to nearest.
std::uint32_t YccToRgb(int luma, int blueChroma, int redChroma) {
    const int cb = blueChroma - 128;
    const int cr = redChroma - 128;
    // Adding 32768 before the shift rounds to nearest: with cr 100, (91881*100 + 32768) >> 16
    // gives 140, as 1.402*100 rounds to.
    auto scaled = [](int factor, int value) { return (factor * value + 32768) >> 16; };
    const int red = luma + scaled(91881, cr);                        // 1.402
    const int green = luma - scaled(22554, cb) - scaled(46802, cr);  // 0.344136, 0.714136
    const int blue = luma + scaled(116130, cb);                      // 1.772
    return Opaque(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

bool ConvertPixels(const opj_image_t& decoded, J2kAllocate allocate, void* context) {
    // The picture is the image area on the reference grid, from x0,y0 to x1,y1.
    const int width = static_cast<int>(decoded.x1 - decoded.x0);
    const int height = static_cast<int>(decoded.y1 - decoded.y0);
    if (decoded.numcomps < 1) {
        return false;
    }
    // One or two components give grey from the first; three or more use the first three.
    const int channels = decoded.numcomps >= 3 ? 3 : 1;
    std::vector<std::uint32_t> columns[3];
    std::vector<std::uint32_t> rows[3];
    for (int c = 0; c < channels; ++c) {
        const opj_image_comp_t& component = decoded.comps[c];
        // Every component is checked before allocate is called, so a rejected picture never asks
        // for memory.
        if (!UsableComponent(component, width, height)) {
            return false;
        }
        columns[c] = SampleIndices(decoded.x0, width, component.dx, component.x0, component.w);
        rows[c] = SampleIndices(decoded.y0, height, component.dy, component.y0, component.h);
    }
    // The buffer holds width*height pixels, row-major with a stride of width; null aborts the
    // decode.
    std::uint32_t* pixels = allocate(context, width, height);
    if (pixels == nullptr) {
        return false;
    }
    const bool ycc = IsYcc(decoded, channels);
    for (int y = 0; y < height; ++y) {
        std::size_t rowStart[3] = {};
        for (int c = 0; c < channels; ++c) {
            // Component data is row-major with w samples per row, so this is the index of the
            // chosen row's first sample.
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
    // If either object cannot be made, setup stops; Run then reports failure and the destructor
    // frees whatever was created.
    J2kDecode(MemoryFile& file, J2kFormat format) {
        mStream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        mCodec = opj_create_decompress(format == J2kFormat::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
        if (mStream == nullptr || mCodec == nullptr) {
            return;
        }
        // No free function is passed because the file belongs to the caller.
        opj_stream_set_user_data(mStream, &file, nullptr);
        // Giving the length lets OpenJPEG know where the stream ends.
        opj_stream_set_user_data_length(mStream, file.size);
        opj_stream_set_read_function(mStream, ReadStream);
        opj_stream_set_skip_function(mStream, SkipStream);
        opj_stream_set_seek_function(mStream, SeekStream);
        opj_set_info_handler(mCodec, IgnoreMessage, nullptr);
        opj_set_warning_handler(mCodec, IgnoreMessage, nullptr);
        opj_set_error_handler(mCodec, IgnoreMessage, nullptr);
    }
    ~J2kDecode() {
        // Each object is freed only if it was made, so a half-built decoder or a failed read tears
        // down cleanly.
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
    // A copy would destroy the same OpenJPEG objects twice.
    J2kDecode(const J2kDecode&) = delete;
    J2kDecode& operator=(const J2kDecode&) = delete;

    bool Run(int width, int height, J2kAllocate allocate, void* context) {
        if (mStream == nullptr || mCodec == nullptr) {
            return false;
        }
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        // The size is checked after the header and before opj_decode, so a picture of the wrong
        // size is never decoded; 64-bit subtraction keeps a bad header from wrapping to a large
        // unsigned width. mImage, once set, is freed by the destructor even on failure.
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

bool DecodeJ2kInProcess(const std::uint8_t* bytes, std::size_t size, J2kFormat format, int width,
                        int height, J2kAllocate allocate, void* context) {
    // Bad arguments are rejected before any decoder object is made.
    if (format == J2kFormat::None || width <= 0 || height <= 0) {
        return false;
    }
    // Declared before the decoder, so the file outlives it; J2kDecode keeps only a pointer to it.
    MemoryFile file{bytes, size};
    J2kDecode decode(file, format);
    return decode.Run(width, height, allocate, context);
}

}  // namespace Plat

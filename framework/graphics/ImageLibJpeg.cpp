// JPEG through libjpeg, fed from the file functions by our own source manager; the library's
// fatal errors come back here through a jump and end the load with no image.
#include <cstdio>
// libjpeg's headers need size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>

#include "framework/app/Log.h"
#include "framework/files/PakFileHooks.h"
#include "framework/graphics/ImageLibDecoders.h"

namespace Zest::ImageLib {
namespace {

constexpr size_t kSourceBufferSize = 4096;
// Progressive and large images keep their coefficients in memory; more than this is refused.
constexpr long kMaxDecoderMemory = 256L << 20;

struct ErrorManager {
    jpeg_error_mgr mPublic;
    jmp_buf mJump;
};

struct SourceManager {
    jpeg_source_mgr mPublic;
    PakHandle* mHandle;
    bool mStartOfFile;
    JOCTET mBuffer[kSourceBufferSize];
};

void OutputMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    LogWrite("%s", text);
}

[[noreturn]] void ErrorExit(j_common_ptr info) {
    (*info->err->output_message)(info);
    longjmp(reinterpret_cast<ErrorManager*>(info->err)->mJump, 1);
}

void InitSource(j_decompress_ptr info) {
    reinterpret_cast<SourceManager*>(info->src)->mStartOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<SourceManager*>(info->src);
    size_t count = PakFRead(source->mBuffer, 1, kSourceBufferSize, source->mHandle);
    if (count == 0) {
        if (source->mStartOfFile) {
            ERREXIT(info, JERR_INPUT_EMPTY);
        }
        // A file cut short ends as if its end-of-image marker had been there.
        WARNMS(info, JWRN_JPEG_EOF);
        source->mBuffer[0] = 0xFF;
        source->mBuffer[1] = JPEG_EOI;
        count = 2;
    }
    source->mPublic.next_input_byte = source->mBuffer;
    source->mPublic.bytes_in_buffer = count;
    source->mStartOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
    jpeg_source_mgr* source = info->src;
    if (count <= 0) {
        return;
    }
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        FillInputBuffer(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

// The decode proper. It may be left by a long jump at any library call, so it keeps nothing
// that needs destroying in its own frame.
bool DecodeScanlines(jpeg_decompress_struct& info, Image& image) {
    jpeg_read_header(&info, TRUE);
    if (info.num_components == 1) {
        info.out_color_space = JCS_GRAYSCALE;
    } else if (info.num_components == 3) {
        info.out_color_space = JCS_RGB;
    } else {
        return false;
    }
    if (info.image_width > static_cast<JDIMENSION>(kMaxImageSide) ||
        info.image_height > static_cast<JDIMENSION>(kMaxImageSide)) {
        return false;
    }
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width);
    if (!image.Allocate(width, static_cast<int>(info.output_height))) {
        return false;
    }
    JSAMPARRAY line = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * info.output_components, 1);
    const bool grey = info.output_components == 1;
    while (info.output_scanline < info.output_height) {
        uint32_t* row = &image.mBits[static_cast<size_t>(info.output_scanline) * width];
        if (jpeg_read_scanlines(&info, line, 1) != 1) {
            return false;
        }
        const JSAMPLE* in = line[0];
        for (int x = 0; x < width; ++x) {
            if (grey) {
                row[x] = 0xFF000000u + in[x] * 0x010101u;
            } else {
                row[x] = 0xFF000000u | in[3 * x] << 16 | in[3 * x + 1] << 8 | in[3 * x + 2];
            }
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

std::unique_ptr<Image> ReadJPEGImage(PakHandle* handle) {
    jpeg_decompress_struct info{};
    ErrorManager error;
    info.err = jpeg_std_error(&error.mPublic);
    error.mPublic.error_exit = ErrorExit;
    error.mPublic.output_message = OutputMessage;
    SourceManager source;
    source.mPublic.init_source = InitSource;
    source.mPublic.fill_input_buffer = FillInputBuffer;
    source.mPublic.skip_input_data = SkipInputData;
    source.mPublic.resync_to_restart = jpeg_resync_to_restart;
    source.mPublic.term_source = TermSource;
    source.mPublic.bytes_in_buffer = 0;
    source.mPublic.next_input_byte = nullptr;
    source.mHandle = handle;
    source.mStartOfFile = true;

    auto image = std::make_unique<Image>();
    volatile bool decoded = false;
    if (setjmp(error.mJump) == 0) {
        jpeg_create_decompress(&info);
        info.src = &source.mPublic;
        decoded = DecodeScanlines(info, *image);
    }
    jpeg_destroy_decompress(&info);
    if (!decoded) {
        return nullptr;
    }
    return image;
}

}  // namespace Zest::ImageLib

// PNG through libpng: every colour type, bit depth and interlace method becomes 8-bit BGRA rows
// written straight into the pixel array.
#include <png.h>

#include <csetjmp>

#include "framework/files/PakFileHooks.h"
#include "framework/graphics/ImageLibDecoders.h"

namespace Zest::ImageLib {
namespace {

void ReadFromHandle(png_structp png, png_bytep data, png_size_t length) {
    auto* handle = static_cast<PakHandle*>(png_get_io_ptr(png));
    if (PakFRead(data, 1, length, handle) != length) {
        png_error(png, "Read Error");
    }
}

// Errors end the decode through the jump buffer; nothing is printed.
[[noreturn]] void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// The most libpng may set aside for one chunk it holds whole; the image data streams through a
// small buffer and is not bounded by this.
constexpr png_alloc_size_t kMaxChunkBytes = 64 * 1024;

// The decode proper. It may be left by a long jump at any library call, so it keeps nothing
// that needs destroying in its own frame.
bool DecodeRows(png_structp png, png_infop info, PakHandle* handle, Image& image) {
    png_set_read_fn(png, handle, ReadFromHandle);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    // Text, calibration, suggested palettes and the rest are skipped unread: libpng would
    // otherwise allocate (and zero) whatever length a chunk claims before finding the file short.
    // Only tRNS, which the expansion to alpha uses, stays handled besides the critical chunks.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    png_set_expand(png);
    png_set_strip_16(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4 ||
        !image.Allocate(static_cast<int>(width), static_cast<int>(height))) {
        return false;
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(&image.mBits[size_t{y} * width]),
                         nullptr);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

std::unique_ptr<Image> ReadPNGImage(PakHandle* handle) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png == nullptr) {
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    auto image = std::make_unique<Image>();
    volatile bool decoded = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        decoded = DecodeRows(png, info, handle, *image);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded) {
        return nullptr;
    }
    return image;
}

}  // namespace Zest::ImageLib

/*
 * Writes 32-bit 0xAARRGGBB pixels to a PNG file through libpng, as 8-bit RGB or RGBA rows.
 * PngWrite holds the file and the libpng structs so that every return path, including a libpng
 * error jump, frees them; the main overload checks its arguments, opens the file, writes the
 * header, converts and writes one row at a time, then closes the file itself. The MemoryImage
 * overload forwards with packed rows and alpha kept.
 */
#include "framework/graphics/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "framework/graphics/MemoryImage.h"

namespace Zest {
namespace {

// Ends the write and closes the file whichever way WritePngFile leaves.
struct PngWrite {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~PngWrite() {
        png_destroy_write_struct(&png, &info);
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};

}  // namespace

bool WritePngFile(const std::string& path, const std::uint32_t* pixels, int width, int height,
                  int pitch, bool keepAlpha) {
    // pitch counts pixels, not bytes, so a row can be no shorter than the width.
    if (pixels == nullptr || width <= 0 || height <= 0 || pitch < width) {
        return false;
    }
    PngWrite write;
    write.file = std::fopen(path.c_str(), "wb");
    if (write.file == nullptr) {
        return false;
    }
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    write.info = write.png != nullptr ? png_create_info_struct(write.png) : nullptr;
    if (write.info == nullptr) {
        return false;
    }
    const int channels = keepAlpha ? 4 : 3;
    std::vector<png_byte> row(static_cast<size_t>(width) * static_cast<size_t>(channels));
    // libpng reports errors by jumping back here; returning false then lets PngWrite's destructor
    // release the structs and close the file.
    if (setjmp(png_jmpbuf(write.png))) {
        return false;
    }
    png_init_io(write.png, write.file);
    png_set_IHDR(write.png, write.info, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height), 8,
                 keepAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(write.png, write.info);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* source = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        png_byte* out = row.data();
        for (int x = 0; x < width; ++x) {
            *out++ = static_cast<png_byte>(source[x] >> 16);
            *out++ = static_cast<png_byte>(source[x] >> 8);
            *out++ = static_cast<png_byte>(source[x]);
            if (keepAlpha) {
                *out++ = static_cast<png_byte>(source[x] >> 24);
            }
        }
        png_write_row(write.png, row.data());
    }
    png_write_end(write.png, nullptr);
    // Closing here lets a failed final flush report false; clearing the pointer keeps the
    // destructor from closing the file again.
    const bool closed = std::fclose(write.file) == 0;
    write.file = nullptr;
    return closed;
}

bool WritePngFile(const std::string& path, MemoryImage& image) {
    // The width doubles as the pitch, so the image's rows are taken as packed.
    return WritePngFile(path, image.GetArgbBits(), image.GetWidth(), image.GetHeight(),
                        image.GetWidth(), true);
}

}  // namespace Zest

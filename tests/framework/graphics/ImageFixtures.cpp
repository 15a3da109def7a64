/*
 * Builds image files in memory for decoder tests. Gradient makes a repeatable Picture of
 * 0xAARRGGBB pixels stored row by row in mPixels. PNG is written through libpng into a vector, and
 * JPEG through libjpeg's memory destination. TGA and GIF are assembled by hand, with the GIF codes
 * packed by CodePacker either as plain literals or as real LZW. JPEG 2000 goes through OpenJPEG,
 * with a MemoryStream behind its write, skip and seek callbacks. Grey outputs take the blue
 * channel as the grey sample.
 */
#include "framework/graphics/ImageFixtures.h"

#include <cstdio>
#include <cstring>
// libjpeg's headers need size_t and FILE declared first.
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace Zest::Fixtures {
namespace {

// These channel helpers read 0xAARRGGBB pixels; after the shift, the cast keeps only the low byte.
uint8_t Alpha(uint32_t p) {
    return static_cast<uint8_t>(p >> 24);
}
uint8_t Red(uint32_t p) {
    return static_cast<uint8_t>(p >> 16);
}
uint8_t Green(uint32_t p) {
    return static_cast<uint8_t>(p >> 8);
}
uint8_t Blue(uint32_t p) {
    return static_cast<uint8_t>(p);
}

// libpng's write callback appends each piece of output to the vector registered as the io pointer.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// All output already sits in the vector, so flushing has nothing to do.
void FlushNothing(png_structp) {}

// Writes rows of samples already laid out for the colour type and depth.
std::vector<uint8_t> WritePng(int width, int height, int colourType, int bitDepth, bool interlaced,
                              const std::vector<std::vector<uint8_t>>& rows,
                              const std::vector<uint32_t>* palette = nullptr,
                              const std::vector<uint8_t>* alphas = nullptr) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Output goes to out through AppendToVector, so no file is involved.
    png_set_write_fn(png, &out, AppendToVector, FlushNothing);
    // png_write_image makes the Adam7 passes itself from the full rows when interlacing is chosen
    // here.
    png_set_IHDR(png, info, width, height, bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    // Palette entries carry no alpha; transparency goes through tRNS instead.
    if (palette != nullptr) {
        for (uint32_t p : *palette) {
            colours.push_back({Red(p), Green(p), Blue(p)});
        }
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    }
    if (alphas != nullptr) {
        // tRNS holds one alpha per palette index, in order, and indices past its end stay opaque.
        png_set_tRNS(png, info, alphas->data(), static_cast<int>(alphas->size()), nullptr);
    }
    png_write_info(png, info);
    // libpng takes mutable row pointers, but the rows are only read.
    std::vector<png_bytep> pointers;
    for (const auto& row : rows) {
        pointers.push_back(const_cast<png_bytep>(row.data()));
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// For 16-bit samples the byte is written twice, as both the high and the low byte, which scales it
// by 257: 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF.
void PutSample(std::vector<uint8_t>& row, uint8_t value, int bitDepth) {
    row.push_back(value);
    if (bitDepth == 16) {
        row.push_back(value);
    }
}

// Packs codes of varying width, least significant bit first.
class CodePacker {
public:
    // The code is ORed in above the pending bits, then whole bytes are taken from the bottom.
    // mBitCount stays below 8 between calls, so codes of up to 12 bits fit the 32-bit buffer. For
    // example, a 3-bit code 5 followed by a 6-bit code 1 emits 0x0D and leaves one bit pending.
    void Put(int code, int width) {
        mBits |= static_cast<uint32_t>(code) << mBitCount;
        mBitCount += width;
        while (mBitCount >= 8) {
            mData.push_back(static_cast<uint8_t>(mBits));
            mBits >>= 8;
            mBitCount -= 8;
        }
    }
    // A partial last byte is padded with zero bits, and the buffer is moved out to the caller.
    std::vector<uint8_t> Finish() {
        if (mBitCount > 0) {
            mData.push_back(static_cast<uint8_t>(mBits));
        }
        return std::move(mData);
    }

private:
    std::vector<uint8_t> mData;
    uint32_t mBits = 0;
    int mBitCount = 0;
};

// Every index a literal code, with a clear code before the table would widen the codes.
std::vector<uint8_t> LiteralCodes(const std::vector<uint8_t>& indices, int minimumCodeSize) {
    // Codes below clear are literal indices; clear + 1 is the end code.
    const int clear = 1 << minimumCodeSize;
    const int width = minimumCodeSize + 1;
    // After a clear, a decoder adds one table entry for each code after the first, starting at
    // clear + 2. Sending a clear every clear - 2 literals keeps those entries below 2 * clear,
    // where the width would grow. With a minimum size of 2, clear is 4, codes are 3 bits wide and
    // a clear comes every 2 literals.
    const int literalsPerClear = clear - 2;
    CodePacker packer;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i % literalsPerClear == 0) {
            packer.Put(clear, width);
        }
        packer.Put(indices[i], width);
    }
    // The end code closes the data at the current width.
    packer.Put(clear + 1, width);
    return packer.Finish();
}

// Textbook LZW: the longest string already in the table is sent, then that string plus the next
// index becomes the next entry. The decoder makes each entry one code later, so the code width
// grows once the entry just made no longer fits it.
std::vector<uint8_t> LzwCodes(const std::vector<uint8_t>& indices, int minimumCodeSize,
                              bool deferredClear) {
    // GIF codes stop at 12 bits, so the table holds at most 4096 codes.
    constexpr int kTableSize = 4096;
    const int clear = 1 << minimumCodeSize;
    // The table maps a pair of prefix code and next index to a code. Single indices are their own
    // codes and are never stored.
    std::map<std::pair<int, uint8_t>, int> table;
    int nextFree = clear + 2;
    int width = minimumCodeSize + 1;
    CodePacker packer;
    // The stream starts with a clear code at the starting width.
    packer.Put(clear, width);
    int current = -1;
    for (uint8_t index : indices) {
        // The first index starts the current string.
        if (current < 0) {
            current = index;
            continue;
        }
        // If the current string plus this index already has a code, the string grows and nothing
        // is sent yet.
        const auto found = table.find({current, index});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        // Otherwise the current string is sent, and the longer string takes the next free code.
        // The width grows when that code equals 1 << width, because the decoder, one entry behind,
        // reads the next code at the wider size. For example, with a minimum size of 2 and width
        // 3, assigning code 8 raises the width to 4.
        packer.Put(current, width);
        if (nextFree < kTableSize) {
            table[{current, index}] = nextFree;
            if (nextFree == 1 << width) {
                ++width;
            }
            ++nextFree;
        } else if (!deferredClear) {
            packer.Put(clear, width);
            table.clear();
            nextFree = clear + 2;
            width = minimumCodeSize + 1;
        }
        // The index that did not extend the string starts the next one.
        current = index;
    }
    // The last string is flushed, and empty input sends only the clear and end codes.
    if (current >= 0) {
        packer.Put(current, width);
    }
    packer.Put(clear + 1, width);
    return packer.Finish();
}

// Writes 16-bit values little-endian, as GIF and TGA store them.
void PutWord(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Pads with black past the palette's end, so the table always has the requested number of entries.
void PutColourTable(std::vector<uint8_t>& out, const std::vector<uint32_t>& palette, int entries) {
    for (int i = 0; i < entries; ++i) {
        const uint32_t p = i < static_cast<int>(palette.size()) ? palette[i] : 0;
        out.push_back(Red(p));
        out.push_back(Green(p));
        out.push_back(Blue(p));
    }
}

// OpenJPEG's output target. Seeks can move mPos back, so earlier bytes may be overwritten.
struct MemoryStream {
    std::vector<uint8_t> mBytes;
    size_t mPos = 0;
};

// Grows the buffer to cover the write at mPos, then copies, so a write after a seek back
// overwrites in place.
OPJ_SIZE_T WriteMemory(void* buffer, OPJ_SIZE_T count, void* data) {
    auto* stream = static_cast<MemoryStream*>(data);
    if (stream->mBytes.size() < stream->mPos + count) {
        stream->mBytes.resize(stream->mPos + count);
    }
    std::memcpy(stream->mBytes.data() + stream->mPos, buffer, count);
    stream->mPos += count;
    return count;
}

// Skipping only moves mPos; a later write past the end zero-fills the gap through resize.
OPJ_OFF_T SkipMemory(OPJ_OFF_T count, void* data) {
    auto* stream = static_cast<MemoryStream*>(data);
    stream->mPos += static_cast<size_t>(count);
    return count;
}

// Seeks are taken as given and always report success.
OPJ_BOOL SeekMemory(OPJ_OFF_T position, void* data) {
    static_cast<MemoryStream*>(data)->mPos = static_cast<size_t>(position);
    return OPJ_TRUE;
}

}  // namespace

// Makes a repeatable test picture. Alpha falls by 7 for each step of x + y, wrapping mod 256; red
// rises by 40 per column and green by 30 per row. At (1, 2): alpha is 255 - 21 = 234, red 40,
// green 60, and blue 13 + 34 = 47.
Picture Gradient(int width, int height) {
    Picture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t a = static_cast<uint32_t>(255 - (x + y) * 7 % 256);
            const uint32_t r = static_cast<uint32_t>(x * 40 % 256);
            const uint32_t g = static_cast<uint32_t>(y * 30 % 256);
            const uint32_t b = static_cast<uint32_t>((x * 13 + y * 17) % 256);
            picture.mPixels.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    }
    return picture;
}

std::vector<uint8_t> EncodePng(const Picture& picture, const PngOptions& options) {
    // The colour-type mask bits decide the row layout. With the colour bit, red, green and blue
    // are written; without it, only blue is written, as the grey sample. The alpha bit adds alpha
    // after them.
    const bool colour = (options.mColourType & PNG_COLOR_MASK_COLOR) != 0;
    const bool alpha = (options.mColourType & PNG_COLOR_MASK_ALPHA) != 0;
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < picture.mHeight; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < picture.mWidth; ++x) {
            const uint32_t p = picture.mPixels[static_cast<size_t>(y) * picture.mWidth + x];
            if (colour) {
                PutSample(row, Red(p), options.mBitDepth);
                PutSample(row, Green(p), options.mBitDepth);
            }
            PutSample(row, Blue(p), options.mBitDepth);
            if (alpha) {
                PutSample(row, Alpha(p), options.mBitDepth);
            }
        }
        rows.push_back(std::move(row));
    }
    return WritePng(picture.mWidth, picture.mHeight, options.mColourType, options.mBitDepth,
                    options.mInterlaced, rows);
}

// indices are row-major with one byte per pixel at bit depth 8 and must hold width * height
// entries; alphas becomes the tRNS chunk.
std::vector<uint8_t> EncodePalettePng(int width, int height, const std::vector<uint8_t>& indices,
                                      const std::vector<uint32_t>& palette,
                                      const std::vector<uint8_t>& alphas) {
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < height; ++y) {
        rows.emplace_back(indices.begin() + y * width, indices.begin() + (y + 1) * width);
    }
    return WritePng(width, height, PNG_COLOR_TYPE_PALETTE, 8, false, rows, &palette, &alphas);
}

std::vector<uint8_t> EncodeJpeg(const Picture& picture, bool grey) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates buffer and keeps size current as compression proceeds, so both are
    // final after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(picture.mWidth);
    info.image_height = static_cast<JDIMENSION>(picture.mHeight);
    // These must be set before jpeg_set_defaults, which chooses its settings from the input colour
    // space.
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row;
    for (int y = 0; y < picture.mHeight; ++y) {
        row.clear();
        for (int x = 0; x < picture.mWidth; ++x) {
            const uint32_t p = picture.mPixels[static_cast<size_t>(y) * picture.mWidth + x];
            if (grey) {
                // Grey pictures use blue as the grey sample, as grey PNGs do.
                row.push_back(Blue(p));
            } else {
                row.insert(row.end(), {Red(p), Green(p), Blue(p)});
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The library's buffer is copied out, then released with free.
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> MakeTga(const Picture& picture, int depth, int descriptor, int idLength) {
    // Starts the 18-byte TGA header: the ID length, no colour map, image type 2 (uncompressed true
    // colour), then nine zero bytes for the colour-map fields and the origin, followed below by
    // width, height, depth and descriptor.
    std::vector<uint8_t> out = {static_cast<uint8_t>(idLength), 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutWord(out, picture.mWidth);
    PutWord(out, picture.mHeight);
    out.push_back(static_cast<uint8_t>(depth));
    out.push_back(static_cast<uint8_t>(descriptor));
    // The ID field is filled with idLength bytes of 'I'.
    out.insert(out.end(), static_cast<size_t>(idLength), 'I');
    // Pixels are written in picture order, blue first, whatever the descriptor says. Only depth 32
    // adds alpha; any other depth writes three bytes per pixel.
    for (uint32_t p : picture.mPixels) {
        out.insert(out.end(), {Blue(p), Green(p), Red(p)});
        if (depth == 32) {
            out.push_back(Alpha(p));
        }
    }
    return out;
}

std::vector<uint8_t> EncodeGif(int width, int height, const std::vector<uint8_t>& indices,
                               const std::vector<uint32_t>& palette, const GifOptions& options) {
    // A table-size field n means 2^(n + 1) entries, so every table written has 256 colours.
    const int tableBits = 7;  // 256 entries
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(out, width);
    PutWord(out, height);
    // The logical screen flags mark a 256-entry global table, or no global table when a local one
    // is used. The background index and aspect ratio follow, both 0.
    out.push_back(options.mLocalTable ? 0x00 : static_cast<uint8_t>(0x80 | tableBits));
    out.insert(out.end(), {0, 0});
    if (!options.mLocalTable) {
        PutColourTable(out, palette, 256);
    }
    // Adds a graphic control extension with its transparency flag set and the given index; delay
    // and disposal are 0.
    if (options.mTransparentIndex >= 0) {
        out.insert(out.end(),
                   {0x21, 0xF9, 4, 1, 0, 0, static_cast<uint8_t>(options.mTransparentIndex), 0});
    }
    out.insert(out.end(), {0x21, 0xFE, 3, 'h', 'i', '!', 0});  // a comment, skipped
    // Writes an image descriptor at (0, 0) covering the whole screen. The 0x40 flag marks
    // interlacing, but the indices are still written in the order given.
    out.push_back(0x2C);
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, width);
    PutWord(out, height);
    uint8_t flags = options.mInterlaced ? 0x40 : 0;
    if (options.mLocalTable) {
        flags |= 0x80 | tableBits;
    }
    out.push_back(flags);
    if (options.mLocalTable) {
        PutColourTable(out, palette, 256);
    }

    // The minimum code size byte precedes the codes.
    out.push_back(static_cast<uint8_t>(options.mMinimumCodeSize));
    const std::vector<uint8_t> data =
        options.mCompressed ? LzwCodes(indices, options.mMinimumCodeSize, options.mDeferredClear)
                            : LiteralCodes(indices, options.mMinimumCodeSize);
    // The code bytes go out in sub-blocks of at most 255, each led by its length; a zero-length
    // block then ends the image and 0x3B ends the file. For example, 600 bytes give blocks of 255,
    // 255 and 90.
    for (size_t pos = 0; pos < data.size(); pos += 255) {
        const size_t chunk = std::min<size_t>(255, data.size() - pos);
        out.push_back(static_cast<uint8_t>(chunk));
        out.insert(out.end(), data.begin() + pos, data.begin() + pos + chunk);
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

namespace {

// 8-bit components over the picture's area, the first of them whole; the others hold every
// stepX-th column and stepY-th row.
opj_image_t* CreateJpeg2000Image(const Picture& picture, OPJ_COLOR_SPACE colourSpace, int stepX,
                                 int stepY, int components = 3) {
    // parameters has room for at most 4 components.
    opj_image_cmptparm_t parameters[4] = {};
    for (int c = 0; c < components; ++c) {
        // Component 0 is full size; the others are subsampled and their size rounds up, so a width
        // of 5 with stepX 2 gives 3 columns.
        const int dx = c == 0 ? 1 : stepX;
        const int dy = c == 0 ? 1 : stepY;
        parameters[c].dx = static_cast<OPJ_UINT32>(dx);
        parameters[c].dy = static_cast<OPJ_UINT32>(dy);
        parameters[c].w = static_cast<OPJ_UINT32>((picture.mWidth + dx - 1) / dx);
        parameters[c].h = static_cast<OPJ_UINT32>((picture.mHeight + dy - 1) / dy);
        parameters[c].prec = 8;
    }
    opj_image_t* image =
        opj_image_create(static_cast<OPJ_UINT32>(components), parameters, colourSpace);
    // The image area is set to the picture's size, so the subsampled components map onto it.
    image->x1 = static_cast<OPJ_UINT32>(picture.mWidth);
    image->y1 = static_cast<OPJ_UINT32>(picture.mHeight);
    return image;
}

// Encodes losslessly, with the colour transform of the codestream when the components allow it.
std::vector<uint8_t> WriteJpeg2000(opj_image_t* image, bool jp2, bool colourTransform,
                                   const Jpeg2000Coding& coding = {}) {
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    // numresolution counts resolutions, one more than the number of decomposition levels.
    settings.numresolution = coding.mLevels + 1;
    settings.cblockw_init = coding.mBlock;
    settings.cblockh_init = coding.mBlock;
    if (coding.mTile > 0) {
        settings.tile_size_on = OPJ_TRUE;
        settings.cp_tdx = coding.mTile;
        settings.cp_tdy = coding.mTile;
    }
    // A single layer with rate 0 under distortion allocation sets no size target.
    settings.tcp_numlayers = 1;
    settings.tcp_rates[0] = 0;
    settings.cp_disto_alloc = 1;
    // The component transform is applied only when colourTransform asks for it.
    settings.tcp_mct = colourTransform ? 1 : 0;
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &settings, image);
    MemoryStream memory;
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    // OpenJPEG writes, skips and seeks through the MemoryStream callbacks. No free function is
    // given, since memory lives on this stack frame.
    opj_stream_set_user_data(stream, &memory, nullptr);
    opj_stream_set_write_function(stream, WriteMemory);
    opj_stream_set_skip_function(stream, SkipMemory);
    opj_stream_set_seek_function(stream, SeekMemory);
    // The three steps run in order and stop at the first failure.
    const bool encoded = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                         opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    // The image is destroyed here, so the caller hands over ownership and must not use it
    // afterwards.
    opj_image_destroy(image);
    // A failure gives an empty vector rather than partial bytes.
    return encoded ? memory.mBytes : std::vector<uint8_t>();
}

// A colour difference as a chroma sample centred on 128.
int Chroma(double difference, double scale) {
    // Rounds first, then clamps to the 0..255 sample range.
    return std::clamp(static_cast<int>(std::lround(difference / scale + 128)), 0, 255);
}

}  // namespace

std::vector<uint8_t> EncodeJpeg2000(const Picture& picture, bool jp2,
                                    const Jpeg2000Coding& coding) {
    // The image takes the first components channels of red, green, blue and alpha. One component
    // is tagged grey and any other count sRGB.
    const int components = coding.mComponents;
    opj_image_t* image = CreateJpeg2000Image(
        picture, components == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB, 1, 1, components);
    for (size_t i = 0; i < picture.mPixels.size(); ++i) {
        const uint32_t p = picture.mPixels[i];
        const int channels[4] = {Red(p), Green(p), Blue(p), Alpha(p)};
        for (int c = 0; c < components; ++c) {
            // Full-size components share the picture's row-major index.
            image->comps[c].data[i] = channels[c];
        }
    }
    // The colour transform is requested only when there are at least three components.
    return WriteJpeg2000(image, jp2, components >= 3, coding);
}

std::vector<uint8_t> EncodeJpeg2000Ycc(const Picture& picture, bool jp2, int stepX, int stepY) {
    opj_image_t* image = CreateJpeg2000Image(picture, OPJ_CLRSPC_SYCC, stepX, stepY);
    for (int y = 0; y < picture.mHeight; ++y) {
        for (int x = 0; x < picture.mWidth; ++x) {
            const uint32_t p = picture.mPixels[static_cast<size_t>(y) * picture.mWidth + x];
            const double r = Red(p);
            const double g = Green(p);
            const double b = Blue(p);
            // Uses the BT.601 luma weights; the chroma below is computed from this unrounded luma.
            const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
            image->comps[0].data[y * picture.mWidth + x] = static_cast<int>(std::lround(luma));
            // Chroma is taken only at the top-left pixel of each stepX by stepY block, with no
            // averaging.
            if (x % stepX != 0 || y % stepY != 0) {
                continue;
            }
            // Chroma rows are comps[1].w wide, the rounded-up subsampled width, not the picture
            // width.
            const size_t chroma = static_cast<size_t>(y / stepY) * image->comps[1].w + x / stepX;
            // Cb is (B - Y) / 1.772 + 128 and Cr is (R - Y) / 1.402 + 128. For pure red, Y is
            // 76.245 and Cr is 178.755 / 1.402 + 128 = 255.5, which rounds to 256 and is clamped
            // to 255.
            image->comps[1].data[chroma] = Chroma(b - luma, 1.772);
            image->comps[2].data[chroma] = Chroma(r - luma, 1.402);
        }
    }
    // The samples are already luma and chroma, so no component transform is requested.
    return WriteJpeg2000(image, jp2, false);
}

}  // namespace Zest::Fixtures

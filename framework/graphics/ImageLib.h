// Image file loading: turns a TGA, JPEG, PNG, GIF or JPEG 2000 file, read through the pak-aware
// file functions, into plain 32-bit 0xAARRGGBB pixels. A name without an extension tries every
// type in a fixed order; a second file named with a leading '_' can supply the alpha channel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Zest {

class MemoryImage;

namespace ImageLib {

// No decoder makes an image wider or taller than this, or with more pixels than the second cap:
// larger sizes in a file are treated as corrupt rather than allocated.
inline constexpr int kMaxImageSide = 16384;
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 24;

class Image {
public:
    Image() = default;
    virtual ~Image() = default;

    // A picture of the given size with its pixels not yet set (the decoder writes every one),
    // followed by the memory image's guard word so that the buffer can be handed over as it is.
    // False, leaving the image empty, when the size is not positive or beyond the caps.
    bool Allocate(int width, int height);
    uint32_t PixelCount() const {
        return static_cast<uint32_t>(mWidth) * static_cast<uint32_t>(mHeight);
    }

    int mWidth = 0;
    int mHeight = 0;
    std::unique_ptr<uint32_t[]> mBits;  // mWidth x mHeight pixels, rows top to bottom
};

// Loads path (extension optional); with lookForAlpha also the alpha image "_name" or "name_".
std::unique_ptr<Image> GetImage(const std::string& path, bool lookForAlpha);

// Each loader opens its file with PakFOpen(path, "rb") and closes it before it returns.
std::unique_ptr<Image> GetTGAImage(const std::string& path);
std::unique_ptr<Image> GetJPEGImage(const std::string& path);
std::unique_ptr<Image> GetPNGImage(const std::string& path);
std::unique_ptr<Image> GetGIFImage(const std::string& path);
std::unique_ptr<Image> GetJPEG2000Image(const std::string& path);

// Copies a loaded image's pixels into a memory image.
void CopyToMemoryImage(const Image& image, MemoryImage& target);

}  // namespace ImageLib

// The JPEG 2000 decoder is made available at start and withdrawn at shutdown by the application;
// while it is not available, JPEG 2000 files load nothing. A file the decoder refused is refused
// at once, without a new decode or log line, until the decoder is withdrawn: the same name, size
// and modification time, with the same decoder program, are taken for the same file.
void LoadJ2KCodecLibrary();
void FreeJ2KCodecLibrary();
// The decoder program JPEG 2000 files are decoded with (a path with a folder). Empty, as at
// start, takes the one beside the running program.
void SetJ2KDecoderProgram(const std::string& path);

}  // namespace Zest

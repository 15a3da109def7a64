/*
 * Loads a picture by path. LoadColourImage keeps only the loader whose extension matches
 * case-insensitively, or, for a bare name, tries the formats in kLoaderSteps order until one
 * decodes. GetImage can then load an alpha picture named "_name" or "name_" and put its blue
 * channel in each pixel's top byte. Each loader opens the file with PakFOpen, passes the handle to
 * its decoder and closes it. Allocate gives every decoder's buffer a trailing guard word.
 */
#include "framework/graphics/ImageLib.h"

#include <array>
#include <string_view>

#include "framework/files/DataPath.h"
#include "framework/files/PakFileHooks.h"
#include "framework/graphics/ImageLibDecoders.h"
#include "framework/graphics/MemoryImage.h"

namespace Zest::ImageLib {
namespace {

struct LoaderStep {
    std::string_view mExtension;
    std::unique_ptr<Image> (*mLoad)(const std::string& path);
};

// The order in which a name without an extension is tried.
constexpr std::array<LoaderStep, 6> kLoaderSteps = {{
    {".tga", GetTGAImage},
    {".jpg", GetJPEGImage},
    {".png", GetPNGImage},
    {".gif", GetGIFImage},
    {".j2k", GetJPEG2000Image},
    {".jp2", GetJPEG2000Image},
}};

size_t LastSeparator(const std::string& path) {
    return path.find_last_of("\\/");
}

std::unique_ptr<Image> LoadColourImage(const std::string& path) {
    const size_t separator = LastSeparator(path);
    const size_t dot = path.rfind('.');
    // A dot counts only after the last separator, so "dir.v2/pic" is a bare name and every format
    // is tried.
    const bool hasExtension =
        dot != std::string::npos && (separator == std::string::npos || dot > separator);
    const std::string_view extension =
        hasExtension ? std::string_view(path).substr(dot) : std::string_view();
    const std::string base = hasExtension ? path.substr(0, dot) : path;
    for (const LoaderStep& step : kLoaderSteps) {
        // An extension not in the list, such as ".bmp", matches no step, so the load gives null.
        if (extension.empty() || EqualsNoCase(extension, step.mExtension)) {
            // The list's spelling replaces the caller's, so "Pic.PNG" opens "Pic.png".
            if (auto image = step.mLoad(base + std::string(step.mExtension))) {
                return image;
            }
        }
    }
    return nullptr;
}

std::unique_ptr<Image> LoadAlphaImage(const std::string& path) {
    const size_t separator = LastSeparator(path);
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    // For "img/logo" this tries "img/_logo" first, then "img/logo_"; both pass false so the alpha
    // picture never looks for an alpha of its own.
    const std::string prefixed = path.substr(0, nameStart) + "_" + path.substr(nameStart);
    if (auto alpha = GetImage(prefixed, false)) {
        return alpha;
    }
    return GetImage(path + "_", false);
}

uint32_t BlueByte(uint32_t pixel) {
    return pixel & 0xFF;
}

}  // namespace

bool Image::Allocate(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        int64_t{width} * height > kMaxImagePixels) {
        return false;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Left unset: every decoder writes each pixel, and zeroing them first would nearly double
    // the time a large picture takes to load.
    mBits = std::make_unique_for_overwrite<uint32_t[]>(count + 1);
    // One word past the last pixel holds the guard, hence count + 1.
    mBits[count] = kPixelGuard;
    mWidth = width;
    mHeight = height;
    return true;
}

std::unique_ptr<Image> LoadWith(const std::string& path,
                                std::unique_ptr<Image> (*read)(PakHandle*)) {
    PakHandle* handle = PakFOpen(path.c_str(), "rb");
    if (handle == nullptr) {
        return nullptr;
    }
    std::unique_ptr<Image> image = read(handle);
    // The handle is closed whether or not the decoder produced an image.
    PakFClose(handle);
    return image;
}

std::unique_ptr<Image> GetTGAImage(const std::string& path) {
    return LoadWith(path, ReadTGAImage);
}
std::unique_ptr<Image> GetJPEGImage(const std::string& path) {
    return LoadWith(path, ReadJPEGImage);
}
std::unique_ptr<Image> GetPNGImage(const std::string& path) {
    return LoadWith(path, ReadPNGImage);
}
std::unique_ptr<Image> GetGIFImage(const std::string& path) {
    return LoadWith(path, ReadGIFImage);
}
std::unique_ptr<Image> GetJPEG2000Image(const std::string& path) {
    // Opened here rather than through LoadWith because this decoder also takes the path for its
    // log line.
    PakHandle* handle = PakFOpen(path.c_str(), "rb");
    if (handle == nullptr) {
        return nullptr;
    }
    std::unique_ptr<Image> image = ReadJPEG2000Image(handle, path);
    PakFClose(handle);
    return image;
}

std::unique_ptr<Image> GetImage(const std::string& path, bool lookForAlpha) {
    std::unique_ptr<Image> image = LoadColourImage(path);
    if (!lookForAlpha) {
        return image;
    }
    std::unique_ptr<Image> alpha = LoadAlphaImage(path);
    if (!alpha) {
        return image;
    }
    if (!image) {
        // The alpha image alone: white, with its blue channel as alpha.
        for (uint32_t i = 0; i < alpha->PixelCount(); ++i) {
            // A blue byte of 0x80 gives 0x80FFFFFF.
            alpha->mBits[i] = BlueByte(alpha->mBits[i]) << 24 | 0xFFFFFF;
        }
        return alpha;
    }
    // When the sizes differ the alpha picture is dropped and the colour image returned unchanged.
    if (image->mWidth == alpha->mWidth && image->mHeight == alpha->mHeight) {
        for (uint32_t i = 0; i < image->PixelCount(); ++i) {
            image->mBits[i] = (image->mBits[i] & 0xFFFFFF) | BlueByte(alpha->mBits[i]) << 24;
        }
    }
    return image;
}

void CopyToMemoryImage(const Image& image, MemoryImage& target) {
    target.SetBits(image.mBits.get(), image.mWidth, image.mHeight, true);
}

}  // namespace Zest::ImageLib

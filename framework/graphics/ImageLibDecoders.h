// The per-format decoders behind the ImageLib loaders, each reading from an open handle of the
// file functions. The fuzz targets drive them directly.
#pragma once

#include <memory>

#include "framework/files/PakInterface.h"
#include "framework/graphics/ImageLib.h"

namespace Zest::ImageLib {

std::unique_ptr<Image> ReadTGAImage(PakHandle* handle);
std::unique_ptr<Image> ReadJPEGImage(PakHandle* handle);
std::unique_ptr<Image> ReadPNGImage(PakHandle* handle);
std::unique_ptr<Image> ReadGIFImage(PakHandle* handle);
std::unique_ptr<Image> ReadJPEG2000Image(PakHandle* handle);

// Opens path with PakFOpen(path, "rb"), decodes it with read and closes it.
std::unique_ptr<Image> LoadWith(const std::string& path,
                                std::unique_ptr<Image> (*read)(PakHandle*));

}  // namespace Zest::ImageLib

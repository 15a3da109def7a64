// The per-format decoders behind the ImageLib loaders, each reading from an open handle of the
// file functions. The fuzz targets drive them directly.
#pragma once

#include <memory>
#include <string>

#include "framework/files/PakInterface.h"
#include "framework/graphics/ImageLib.h"

namespace Zest::ImageLib {

std::unique_ptr<Image> ReadTGAImage(PakHandle* handle);
std::unique_ptr<Image> ReadJPEGImage(PakHandle* handle);
std::unique_ptr<Image> ReadPNGImage(PakHandle* handle);
std::unique_ptr<Image> ReadGIFImage(PakHandle* handle);
std::unique_ptr<Image> ReadJPEG2000Image(PakHandle* handle);
// The same, naming the file in the log line of a picture that cannot be decoded.
std::unique_ptr<Image> ReadJPEG2000Image(PakHandle* handle, const std::string& name);

// Opens path with PakFOpen(path, "rb"), decodes it with read and closes it.
std::unique_ptr<Image> LoadWith(const std::string& path,
                                std::unique_ptr<Image> (*read)(PakHandle*));

}  // namespace Zest::ImageLib
